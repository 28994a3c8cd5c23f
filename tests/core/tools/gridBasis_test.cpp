/*
 * Checks the numbers behind the grid and the guides: settings are clamped by validate(), then
 * turned by GridBasis::fromSettings into two axis vectors and an inverse matrix. Guide lines are a
 * point followed by a direction, and the tests cover which ones are usable and how an affine
 * matrix moves them.
 */
#include "core/tools/gridBasis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morvane {
namespace {

TEST(GridSettings, ValidateClampsAndFoldsAngles) {
    struct Case {
        GridSettings in;
        GridSettings out;
    };
    // Angles above 180 drop by full turns: 540 becomes 180 and 541 becomes -179. The low side is
    // not symmetric: -400 becomes -40, but -200 stays, so a valid angle can lie below -180.
    const Case cases[] = {
        {{-1, -5, 1000, 3, 2000, 540, 541, 0x123456, 0},
         {0, 0, 999, 5, 1000, 180, -179, 0x123456, 1}},
        {{9, 999, 0, 1000, 5, -200, -400, 7, 101}, {3, 999, 0, 1000, 5, -200, -40, 7, 100}},
        {{3, 0, 0, 100, 100, 270, -90, 0, 10}, {3, 0, 0, 100, 100, -90, -90, 0, 10}},
    };
    for (const Case &c : cases) {
        GridSettings s = c.in;
        s.validate();
        EXPECT_EQ(s, c.out);
    }
}

TEST(GuideLine, UsableNeedsFiniteValuesAndADirection) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE((GuideLine{1, 2, 0, 3}).isUsable());
    EXPECT_FALSE((GuideLine{1, 2, 0, 0}).isUsable());
    EXPECT_FALSE((GuideLine{inf, 2, 1, 0}).isUsable());
    EXPECT_FALSE((GuideLine{1, 2, std::nanf(""), 1}).isUsable());
}

TEST(GridBasis, FromSettingsBuildsAxesAndInverse) {
    GridSettings s;
    // Default settings give 100-unit axes, x to the right and y downwards, so the inverse scales
    // by 1/100.
    GridBasis b = GridBasis::fromSettings(s);
    EXPECT_EQ(b.axisX.x, 100.0f);
    EXPECT_EQ(b.axisX.y, 0.0f);
    EXPECT_EQ(b.axisY.x, 0.0f);
    EXPECT_EQ(b.axisY.y, 100.0f);
    EXPECT_FLOAT_EQ(b.inverse[0], 0.01f);
    EXPECT_FLOAT_EQ(b.inverse[3], 0.01f);
    EXPECT_EQ(b.width, 100);
    EXPECT_TRUE(b.hasIndependentAxes());

    s.degX = 90; // the x axis turns clockwise onto the screen's downward y
    b = GridBasis::fromSettings(s);
    EXPECT_NEAR(b.axisX.x, 0.0f, 1e-4f);
    EXPECT_NEAR(b.axisX.y, 100.0f, 1e-4f);
    EXPECT_FALSE(b.hasIndependentAxes()); // both axes now point down

    b.setAxes({0, 0}, {0, 100}); // a zero determinant leaves the identity
    EXPECT_EQ(b.inverse[0], 1.0f);
    EXPECT_EQ(b.inverse[1], 0.0f);
    EXPECT_EQ(b.inverse[3], 1.0f);
}

TEST(TransformGuideLines, MapsPointsAndDirections) {
    GuideLine lines[2] = {{10, 20, 1, 0}, {0, 0, 3, 4}};
    // The matrix is two rows of three with the offset last. Points take the offset, (10, 20) to
    // (15, 13), while directions take only the linear part and are not normalised.
    const float move[6] = {1, 0, 5, 0, 1, -7};
    EXPECT_EQ(transformGuideLines(lines, 2, move), 2);
    EXPECT_EQ(lines[0], (GuideLine{15, 13, 1, 0}));
    EXPECT_EQ(lines[1], (GuideLine{5, -7, 3, 4}));
    const float scale[6] = {2, 0, 0, 0, 0.5f, 0};
    transformGuideLines(lines, 2, scale);
    EXPECT_EQ(lines[1], (GuideLine{10, -3.5f, 6, 2}));
}

} // namespace
} // namespace morvane
