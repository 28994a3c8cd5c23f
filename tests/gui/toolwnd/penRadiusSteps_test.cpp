/*
 * Checks two maps of the pen radius as tables: stepping a radius up or down at a given speed, and
 * turning a position on the radius bar into a size and back. Both take the upper limit as their
 * last argument.
 */
#include "gui/toolwnd/penRadiusSteps_p.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// The step depends on the direction at a bound: from 1000 at speed 1 it is 250 up but 100 down.
// Speeds 0, 1 and 2 add 125, 250 and 500 there. Results stay within 10 and 50000, so 49800 goes up
// by 200 only.
TEST(PenRadiusStepsTest, StepsLandOnTheBoundsFromBothSides) {
    struct Case {
        std::int32_t radius;
        bool up;
        std::int32_t speed;
        std::int32_t expected;
    } cases[] = {
        {100, true, 1, 150},    {100, false, 1, 80},     {10, true, 1, 20},
        {10, false, 2, 10},     {1000, false, 1, 900},   {1000, true, 1, 1250},
        {1000, true, 0, 1125},  {1000, true, 2, 1500},   {150, true, 1, 200},
        {200, false, 1, 150},   {200, true, 1, 300},     {5000, true, 1, 6000},
        {5000, false, 1, 4500}, {49800, true, 1, 50000}, {50000, true, 2, 50000},
        {30, true, 1, 50},      {20, false, 0, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.radius);
        EXPECT_EQ(stepRadius(c.radius, c.up, c.speed, 50000), c.expected);
    }
}

TEST(PenRadiusStepsTest, TheRadiusBarMapsPositionsToSizesAndBack) {
    struct Case {
        std::int32_t position;
        std::int32_t tenths;
    } cases[] = {{0, 1},      {1, 5},      {20, 100},   {50, 400},   {80, 1000},
                 {105, 2000}, {130, 4000}, {150, 8000}, {160, 12000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(sliderPosToSize(c.position, 500), c.tenths);
        // Position 0 is checked one way only; from 1 on the two maps must undo each other.
        if (c.position > 0) {
            EXPECT_EQ(sizeToBarPos(c.tenths, 500), c.position);
        }
    }
    // At a 200-pixel limit the finer pieces run to the end of the track.
    EXPECT_EQ(sliderPosToSize(130, 200), 2000);
    // The limit changes the map: position 130 means 4000 tenths at 500 but 2000 at 200.
    EXPECT_EQ(sizeToBarPos(2000, 200), 130);
}

} // namespace
} // namespace morvane
