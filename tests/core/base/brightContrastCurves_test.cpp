/*
 * Checks the lookup table built from a brightness and a contrast setting by sampling five entries,
 * and checks that the setters report real changes. The order is reset, set both values, then build
 * the table.
 */
#include "core/base/brightContrastCurves.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(BrightContrastCurves, TablesMatchTheReferenceLevels) {
    struct Case {
        int brightness, contrast;
        int at0, at64, at128, at192, at255;
    };
    // Both ends stay fixed in these cases. Brightness shifts the middle, 128 to 163 at 50, while
    // contrast keeps 128 and spreads its neighbours: 64 to 24 and 192 to 227.
    const Case cases[] = {{0, 0, 0, 64, 128, 192, 255},
                          {50, 0, 0, 104, 163, 212, 255},
                          {-50, 0, 0, 30, 88, 165, 255},
                          {0, 50, 0, 24, 128, 227, 255},
                          {0, -50, 0, 99, 128, 152, 255}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.brightness << "/" << c.contrast);
        BrightContrastCurves curves;
        curves.reset();
        curves.setBrightness(c.brightness);
        curves.setContrast(c.contrast);
        curves.buildTable();
        EXPECT_EQ(curves.table[0], c.at0);
        EXPECT_EQ(curves.table[64], c.at64);
        EXPECT_EQ(curves.table[128], c.at128);
        EXPECT_EQ(curves.table[192], c.at192);
        EXPECT_EQ(curves.table[255], c.at255);
    }
}

TEST(BrightContrastCurves, SettersReportChanges) {
    BrightContrastCurves curves;
    curves.reset();
    // After reset the brightness is already 0, so setting it again is no change.
    EXPECT_FALSE(curves.setBrightness(0));
    EXPECT_TRUE(curves.setBrightness(1));
    EXPECT_FALSE(curves.setBrightness(1));
    EXPECT_TRUE(curves.setContrast(-3));
}

} // namespace
} // namespace morvane
