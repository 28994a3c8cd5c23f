// The outline geometry of the area tools: pixel snapping at fractional and whole zooms, the
// square and from-centre rules, 15-degree steps, the stroked rectangle's direction and the free
// zoom's scale.
#include "core/tools/outlineGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace morvane {
namespace {

constexpr std::int32_t fx(std::int32_t v) {
    return v * 65536;
}

TEST(OutlineGeometry, SnapsToWholeZoomedPixels) {
    struct Case {
        std::int32_t scale, v, grid, corner;
    } cases[] = {
        {0x40000, 37, 36, 38}, // 400 %: the grid and the middle of the zoomed pixel
        {0x40000, -1, -4, -2}, // left of the client: still floor
        {0x18000, 37, 37, 37}, // 150 %: the factor is 1, nothing moves
        {0x08000, 5, 5, 5},    // 50 %
        {0x30000, 8, 6, 7},    // 300 %
        {0x10000, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scale);
        const std::int32_t m = outlineZoomFactor(c.scale);
        EXPECT_EQ(snapToZoomGrid(c.v, m), c.grid);
        EXPECT_EQ(snapBoxCorner(c.v, m), c.corner);
    }
}

TEST(OutlineGeometry, TurnsSegmentsToTheNearestFifteenDegrees) {
    struct Case {
        double degrees, expected;
    } cases[] = {{50, 45}, {53, 60},   {80, 75},   {83, 90},  {7.5, 15},
                 {7.4, 0}, {-50, 315}, {179, 180}, {352.6, 0}};
    constexpr double pi = std::numbers::pi;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.degrees);
        const double r = c.degrees * pi / 180;
        const PointF start{10, 20};
        PointF end{10 + 100 * std::cos(r), 20 + 100 * std::sin(r)};
        ASSERT_TRUE(snapTo15Degrees(start, end));
        const double e = c.expected * pi / 180;
        EXPECT_NEAR(end.x, 10 + 100 * std::cos(e), 1e-9);
        EXPECT_NEAR(end.y, 20 + 100 * std::sin(e), 1e-9);
    }
    PointF same{3, 4};
    EXPECT_FALSE(snapTo15Degrees({3, 4}, same));
}

TEST(OutlineGeometry, BoxCornersFollowDragDirectionConstraintAndCentre) {
    struct Case {
        const char *name;
        Point a, p; // paper 16.16
        bool constrain, centre;
        Rect expected;
    } cases[] = {
        {"down right",
         {fx(10) + 0x8000, fx(20) + 0x8000},
         {fx(30) + 0x4000, fx(25) + 0x100},
         false,
         false,
         {10, 20, 31, 26}},
        {"up left gives the same box",
         {fx(31) - 0x100, fx(26) - 0x10},
         {fx(10) + 0x8000, fx(20)},
         false,
         false,
         {10, 20, 31, 26}},
        {"square keeps the direction",
         {fx(10), fx(10)},
         {fx(4), fx(13)},
         true,
         false,
         {4, 10, 10, 16}},
        {"from centre", {fx(10), fx(10)}, {fx(14), fx(12)}, false, true, {6, 8, 14, 12}},
        {"square from centre", {fx(10), fx(10)}, {fx(14), fx(11)}, true, true, {6, 6, 14, 14}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(boxOutlineCorners(c.a, c.p, c.constrain, c.centre).ordered, c.expected);
    }
}

TEST(OutlineGeometry, CommandCornersSquareThenCentreThenOrder) {
    Point f{fx(10), fx(10)}, s{fx(7), fx(16)};
    commandCorners(f, s, true, false, true);
    EXPECT_EQ(f, (Point{fx(4), fx(10)}));
    EXPECT_EQ(s, (Point{fx(10), fx(16)}));
    f = {fx(10), fx(10)};
    s = {fx(12), fx(11)};
    commandCorners(f, s, false, true, false);
    EXPECT_EQ(f, (Point{fx(8), fx(9)}));
    EXPECT_EQ(s, (Point{fx(12), fx(11)}));
}

TEST(OutlineGeometry, StrokedRectangleRunsClockwiseWhicheverWayItWasDragged) {
    // Clockwise on a screen whose y grows downwards: the signed area is positive.
    auto area = [](const Point(&p)[5]) {
        double a = 0;
        for (int i = 0; i < 4; ++i)
            a += double(p[i].x) * p[i + 1].y - double(p[i + 1].x) * p[i].y;
        return a;
    };
    const Point corners[][2] = {
        {{0, 0}, {10, 5}}, {{10, 5}, {0, 0}}, {{10, 0}, {0, 5}}, {{0, 5}, {10, 0}}};
    for (const auto &c : corners) {
        Point path[5];
        shapeRectPath(c[0], c[1], path);
        EXPECT_EQ(path[0], c[0]);
        EXPECT_EQ(path[2], c[1]);
        EXPECT_EQ(path[4], c[0]);
        EXPECT_GT(area(path), 0);
    }
}

TEST(OutlineGeometry, FreeZoomScalesByDistanceWithinItsLimits) {
    EXPECT_EQ(freeZoomScale(0x10000, 100, 200), 0x20000);
    EXPECT_EQ(freeZoomScale(0x10000, 100, 100), 0x10000);
    // Below 0.75 the zoom slows down: k = 1 / (0.5 + 0.25).
    EXPECT_NEAR(freeZoomScale(0x8000, 100, 175), 0x10000, 1);
    EXPECT_EQ(freeZoomScale(0x10000, 100, 0), 655);
    EXPECT_EQ(freeZoomScale(0x10000, 10, 100000), 0x100000);
    // A press on the anchor leaves the scale as it was.
    EXPECT_EQ(freeZoomScale(0x18000, 0, 50), 0x18000);
}

} // namespace
} // namespace morvane
