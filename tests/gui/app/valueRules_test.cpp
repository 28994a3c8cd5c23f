/*
 * Checks how two typed points per axis become a scale and an offset.
 */
#include "gui/input/tabletLinearTrans.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(TabletLinearTrans, TwoPointsGiveScaleAndOffsetPerAxis) {
    TabletLinearTrans t;
    EXPECT_TRUE(t.parse("(0,0)(100,10)", ""));
    EXPECT_TRUE(t.enabled);
    // Each point is a position and the shift added there: 0 stays 0, 100 becomes 110.
    EXPECT_FLOAT_EQ(t.x.scale, 1.1f);
    EXPECT_FLOAT_EQ(t.x.offset, 0.0f);
    EXPECT_FLOAT_EQ(t.x.invScale, 1.0f / 1.1f);
    EXPECT_FALSE(t.y.active());
    EXPECT_EQ(t.describe(), "X:( 0.0, 0.0)(100.0,10.0), Y:disable");

    TabletLinearTrans u;
    EXPECT_TRUE(u.parse("junk", "( 10, 5)(+20, 15)"));
    EXPECT_FALSE(u.x.active());
    EXPECT_FLOAT_EQ(u.y.scale, 2.0f);
    // 10 maps to 15 and 20 to 35: slope 2, offset 15 - 20 = -5.
    EXPECT_FLOAT_EQ(u.y.offset, 10.0f + 5.0f - 2.0f * 10.0f);

    // Equal x values keep the scale at 1; an offset alone still enables the axis.
    TabletLinearTrans v;
    EXPECT_TRUE(v.parse("(4,3)(4,9)", "(1,2,3)"));
    EXPECT_FLOAT_EQ(v.x.scale, 1.0f);
    EXPECT_FLOAT_EQ(v.x.offset, 3.0f);
    EXPECT_FALSE(TabletLinearTrans{}.parse("", "(1,0)(5,0)"));
}

} // namespace
} // namespace morvane
