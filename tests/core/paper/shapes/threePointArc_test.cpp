/*
 * Builds arcs through makeArc and checks the ellipse they describe: its centre, its row range,
 * where horizontal lines cross it and the points sampled along those lines. P1 and P2 are the ends
 * of a diameter, so the centre is their midpoint, and P3 is a further point on the curve. setup()
 * derives what the crossing and sampling calls read, so it runs after the points are assigned. The
 * PointList tests cover the buffer that receives the samples: how compact() reorders row pairs
 * into an outline, and the range helpers.
 */
#include "core/paper/shapes/threePointArc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace morvane {
namespace {

ThreePointArc makeArc(FloatPoint p1, FloatPoint p2, FloatPoint p3) {
    ThreePointArc arc;
    arc.p1 = p1;
    arc.p2 = p2;
    arc.p3 = p3;
    arc.setup();
    return arc;
}

TEST(ThreePointArc, CircleThroughThreePoints) {
    ThreePointArc arc = makeArc({0, 0}, {10, 0}, {5, -5});
    ASSERT_TRUE(arc.valid);
    EXPECT_FLOAT_EQ(arc.center.x, 5.0f);
    EXPECT_FLOAT_EQ(arc.halfHeight, 5.0f);
    EXPECT_EQ(arc.firstRow, -5);
    EXPECT_EQ(arc.lastRow, 5);
    FloatPoint out[2];
    // Half a unit below the centre, x is 5 plus or minus sqrt(25 - 0.25), about 0.025 and 9.975,
    // with the smaller x first. At yMax the two crossings merge into one at x = 5.
    ASSERT_EQ(arc.rowCrossings(0.5f, out), 2);
    EXPECT_NEAR(out[0].x, 0.025f, 1e-3);
    EXPECT_NEAR(out[1].x, 9.975f, 1e-3);
    EXPECT_EQ(arc.rowCrossings(arc.yMax, out), 1);
    EXPECT_NEAR(out[0].x, 5.0f, 1e-4);
    EXPECT_EQ(arc.rowCrossings(arc.yMax + 0.01f, out), 0);
}

TEST(ThreePointArc, EveryCrossingLiesOnTheEllipse) {
    // A tilted ellipse: P3 is not perpendicular to the P1-P2 diameter, and |w| > |u|.
    ThreePointArc arc = makeArc({2, 3}, {14, 9}, {4, 15});
    ASSERT_TRUE(arc.valid);
    PointList list;
    const std::int32_t n = arc.sampleRows(list);
    ASSERT_GT(n, 10);
    for (std::int32_t i = 0; i < n; ++i) {
        const double x = list[i].x - arc.center.x, y = list[i].y - arc.center.y;
        // On the curve the quadratic form equals qk / qa, not qk, so dividing by k brings the
        // expected value to 1 whatever the size of the ellipse.
        const double k = double(arc.qk) / arc.qa;
        const double lhs = arc.qa * x * x + 2 * arc.qb * x * y + arc.qc * y * y;
        EXPECT_NEAR(lhs / k, 1.0, 1e-3) << i;
    }
    // The three defining points lie on it too.
    for (FloatPoint p : {arc.p1, arc.p2, arc.p3}) {
        const double x = p.x - arc.center.x, y = p.y - arc.center.y;
        EXPECT_NEAR((arc.qa * x * x + 2 * arc.qb * x * y + arc.qc * y * y) * arc.qa / arc.qk, 1.0,
                    1e-3);
    }
}

TEST(ThreePointArc, DegeneratePointsDefineNoEllipse) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char *name;
        FloatPoint p1, p2, p3;
    } cases[] = {
        {"collinear", {0, 0}, {10, 0}, {20, 0}},
        {"P1 equals P2", {3, 3}, {3, 3}, {5, 9}},
        {"all equal", {1, 1}, {1, 1}, {1, 1}},
        {"P3 at the centre", {0, 0}, {10, 0}, {5, 0}},
        {"infinite", {0, 0}, {inf, 0}, {5, 5}},
        {"NaN", {0, nan}, {10, 0}, {5, 5}},
        {"taller than any image", {0, 0}, {1e6f, 0}, {5e5f, 3e6f}},
    };
    for (const Case &c : cases) {
        ThreePointArc arc = makeArc(c.p1, c.p2, c.p3);
        EXPECT_FALSE(arc.valid) << c.name;
        PointList list;
        EXPECT_EQ(arcRowCrossings(c.p1, c.p2, c.p3, list), 0) << c.name;
        EXPECT_EQ(arc.appendPolyline(list), 0) << c.name;
    }
}

TEST(ThreePointArc, FixedPointCrossingsMatchFloatOnes) {
    PointList a, b;
    // The integer arguments are 16.16 fixed point, so 10 << 16 is 10.0. Whole numbers convert
    // exactly, which is why the points can be compared for equality.
    const std::int32_t n = buildArcPolyline({0, 0}, {10 << 16, 0}, {5 << 16, -5 << 16}, a);
    ASSERT_EQ(n, arcRowCrossings({0, 0}, {10, 0}, {5, -5}, b));
    for (std::int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].y, b[i].y);
    }
}

TEST(ThreePointArc, PolylineSamplesDenselyOnlyForTallEllipses) {
    PointList rows, poly;
    ThreePointArc small = makeArc({0, 0}, {10, 0}, {5, -5});
    EXPECT_EQ(small.appendPolyline(poly), small.sampleRows(rows));

    ThreePointArc tall = makeArc({0, 0}, {30, 0}, {15, -15});
    // poly still holds the small arc's points; the new ones replace them from index 0. The half
    // height is 15, so the top is -15 and the first lines lie at -14.8, -14.4 and -14.0.
    const std::int32_t n = tall.appendPolyline(poly);
    ASSERT_GT(n, 6);
    EXPECT_LE(n, poly.capacity());
    // The first three lines sit 0.2, 0.6 and 1.0 below the top.
    EXPECT_FLOAT_EQ(poly[0].y, tall.yMin + 0.2f);
    std::vector<float> ys;
    // Two crossings of one line are neighbours with the same y, so comparing with the previous
    // point keeps one entry per line.
    for (std::int32_t i = 0; i < n; ++i)
        if (i == 0 || poly[i].y != poly[i - 1].y)
            ys.push_back(poly[i].y);
    ASSERT_GE(ys.size(), 6u);
    EXPECT_FLOAT_EQ(ys[1], tall.yMin + 0.6f);
    EXPECT_FLOAT_EQ(ys[2], tall.yMin + 1.0f);
    EXPECT_FLOAT_EQ(ys.back(), tall.yMax - 0.2f);
    for (std::size_t i = 1; i < ys.size(); ++i)
        EXPECT_LT(ys[i - 1], ys[i]);
}

TEST(PointList, CompactBuildsAClosedOutline) {
    PointList list;
    ASSERT_TRUE(list.alloc(4));
    list[0] = {1, 0};
    list[1] = {9, 0};
    list[2] = {2, 1};
    list[3] = {8, 1};
    // The input is in row order, left point before right. The outline goes down the left side,
    // (1,0) to (2,1), back up the right, (8,1) to (9,0), and repeats the start: five points from
    // four.
    ASSERT_EQ(list.compact(4), 5);
    const float expected[5][2] = {{1, 0}, {2, 1}, {8, 1}, {9, 0}, {1, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list[i].x, expected[i][0]) << i;
        EXPECT_EQ(list[i].y, expected[i][1]) << i;
    }
}

TEST(PointList, CompactOfSingleRowPointsStaysInsideItsBlock) {
    // Every row holds one point: both passes write nearly every point, more than capacity + 2.
    PointList list;
    ASSERT_TRUE(list.alloc(6));
    for (int i = 0; i < 6; ++i)
        list[i] = {float(i), float(i)};
    // The ten points end at x = 1 instead of repeating x = 0, and they need more room than the six
    // asked of alloc().
    const std::int32_t n = list.compact(6);
    EXPECT_EQ(n, 6 + 4);
    EXPECT_LE(n, list.capacity());
    EXPECT_EQ(list[n - 1].x, 1.0f);

    PointList two;
    ASSERT_TRUE(two.alloc(2));
    EXPECT_EQ(two.compact(2), 2);
}

TEST(PointList, Ranges) {
    const FloatPoint p[] = {{3, 4}, {-1, 9}, {7, -2}, {2, 2}};
    float lo, hi;
    pointListXRange(lo, hi, p, 4);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, 7);
    pointListYRange(lo, hi, p, 4);
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 9);
}

} // namespace
} // namespace morvane
