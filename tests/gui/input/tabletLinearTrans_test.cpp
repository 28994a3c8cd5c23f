/*
 * Checks how pairs of position and deviation, given as text, become a scale and an offset per
 * axis, and that an axis without a usable scale passes its coordinates through unchanged.
 */
#include "gui/input/tabletLinearTrans.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(TabletLinearTrans, UnusableScalesLeaveTheAxisInactive) {
    // The scale is 1 plus the change in deviation over the change in position: (0,0)(10,-10) gives
    // 1 - 10 / 10 = 0, by which nothing can be divided.
    const char *refused[] = {
        "(0,0)(10,-10)",     // scale 0
        "(0,0)(1,-0.9999)",  // scale nearly 0
        "(0,nan)(1,1)",      // not a number
        "(0,0)(1e-30,1e30)", // infinite
    };
    for (const char *text : refused) {
        SCOPED_TRACE(text);
        TabletLinearTrans t;
        EXPECT_FALSE(t.parse(text, text));
        EXPECT_FALSE(t.enabled);
        EXPECT_EQ(t.x.apply(5 << 16), 5 << 16);
        EXPECT_EQ(t.describe(), "X:disable, Y:disable");
    }
}

TEST(TabletLinearTrans, ApplyCorrectsA16Dot16Coordinate) {
    TabletLinearTrans t;
    ASSERT_TRUE(t.parse("(0,10)(100,10)", "(0,0)(100,100)"));
    EXPECT_EQ(t.x.apply(60 << 16), 50 << 16); // offset 10
    // The deviation grows by 100 over 100 pixels, so the scale is 1 + 1 = 2 and 60 becomes 30.
    EXPECT_EQ(t.y.apply(60 << 16), 30 << 16); // scale 2
}

} // namespace
} // namespace morvane
