#include "gui/uiframe/floatPlace.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

// A 1920 x 1080 screen with the right-hand column of four docking bases that a 1280 x 1024
// layout gives there, and a base on the left.
const Box kScreen{0, 0, 1920, 1080};
const std::vector<Box> kBases{
    {1450, 19, 234, 331}, {1691, 19, 218, 339}, {1450, 362, 233, 378},
    {1691, 368, 218, 372}, {4, 492, 190, 355},
};

TEST(FloatPlace, AWindowUnderTheBasesGoesWhereItIsSeenOnItsOwnSide) {
    struct Case {
        const char *what;
        Box window;
        std::vector<Box> extra;
        std::int32_t inner;
        std::optional<Point> to;
    };
    const Case cases[] = {
        {"lies on nothing: stays", {700, 100, 187, 175}, {}, 1450, std::nullopt},
        {"under two bases: below the column, against the nearest base edge",
         {1560, 130, 195, 200},
         {},
         1450,
         Point{1496, 740}},
        {"the second of two at one place: beside the first",
         {1560, 130, 195, 217},
         {{1450, 740, 195, 200}},
         1450,
         Point{1645, 740}},
        {"under a left base: below it, not towards the middle",
         {40, 600, 180, 150},
         {},
         194,
         Point{14, 847}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Box> taken = kBases;
        taken.insert(taken.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(visibleFloatPlace(c.window, taken, kScreen, c.inner), c.to);
    }
}

TEST(FloatPlace, AWindowWithNoFreeRoomOnItsSideKeepsItsPlace) {
    // A 1024 x 768 screen whose right column is full to its bottom: the only free room is the
    // paper area left of the bases, which a tool window must not take.
    const Box screen{0, 0, 1024, 768};
    const std::vector<Box> taken{{554, 19, 234, 331}, {795, 19, 218, 339}, {554, 362, 233, 406},
                                 {795, 368, 218, 400}};
    EXPECT_EQ(visibleFloatPlace({664, 130, 195, 200}, taken, screen, 554), std::nullopt);
    // Given the paper area as its side, the same window would go there.
    EXPECT_NE(visibleFloatPlace({664, 130, 195, 200}, taken, screen, 0), std::nullopt);
}

} // namespace
} // namespace morvane
