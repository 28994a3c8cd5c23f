/*
 * Covers the path from grid settings to pixels: setAxes() takes the axes, origin and window size,
 * build() then fills up to two line families, and segments(), segmentAt() and hitIntersection()
 * query the result. Further tests check plotLine(), which writes a clipped line into a pixel
 * buffer, and movedGridOrigin(), which wraps a dragged origin back into its cell.
 */
#include "core/tools/gridBasis.h"
#include "core/tools/gridLines.h"
#include "core/tools/gridOrigin.h"
#include "core/tools/linePlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace morvane {
namespace {

std::vector<GridSegment> segmentsOf(const GridLineFamily &f) {
    return f.segments();
}

// The visible segments of a grid built in a window, per family, for a table of frames.
TEST(GridLines, VisibleSegmentsPerWindow) {
    struct Case {
        const char *name;
        FloatPair axisX, axisY, origin;
        std::int32_t w, h, type;
        std::vector<GridSegment> family1, family2;
    };
    // The type is a bit set: 1 builds family1, whose lines run along axisX and step by axisY, 2
    // builds family2 with the roles swapped, and 3 builds both. Index k counts steps from the
    // origin and can be negative. In the 50 % case the lines lie at -10 + 50k, so k = 0 falls
    // outside and 40 and 90 remain. In the nearly parallel case neighbouring lines are about 0.5
    // pixels apart. The far origin would need k near 3e10 / 5 = 6e9, beyond a 32-bit integer.
    const Case cases[] = {
        {"horizontal lines at 100 %: the one on the bottom edge is kept",
         {100, 0},
         {0, 100},
         {0, 0},
         450,
         300,
         1,
         {{0, 0, 0, 450, 0}, {1, 0, 100, 450, 100}, {2, 0, 200, 450, 200}, {3, 0, 300, 450, 300}},
         {}},
        {"both families, origin inside the window",
         {100, 0},
         {0, 100},
         {50, 20},
         250,
         150,
         3,
         {{0, 0, 20, 250, 20}, {1, 0, 120, 250, 120}},
         {{0, 50, 0, 50, 150}, {1, 150, 0, 150, 150}, {2, 250, 0, 250, 150}}},
        {"vertical lines of a view zoomed to 50 %",
         {50, 0},
         {0, 50},
         {-10, 0},
         100,
         40,
         2,
         {},
         {{1, 40, 0, 40, 40}, {2, 90, 0, 90, 40}}},
        {"45-degree lines: clipped, and the one touching a corner keeps its point",
         {100, 100},
         {-100, 100},
         {0, 0},
         200,
         100,
         1,
         {{-1, 200, 0, 200, 0}, {0, 0, 0, 100, 100}},
         {}},
        {"axes shorter than 5 pixels draw nothing", {4, 0}, {0, 4}, {0, 0}, 100, 100, 3, {}, {}},
        {"nearly parallel axes draw nothing instead of crowding lines",
         {100, 0},
         {100, 0.5f},
         {0, 0},
         1920,
         1080,
         3,
         {},
         {}},
        {"an origin far beyond the 32-bit index range draws nothing",
         {5, 0},
         {0, 5},
         {0, -3e10f},
         100,
         100,
         1,
         {},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GridLines lines;
        // Both calls also succeed for grids that draw nothing; the empty result shows in the
        // segment lists and hasLines().
        ASSERT_TRUE(lines.setAxes(c.axisX, c.axisY, c.origin, c.w, c.h));
        ASSERT_TRUE(lines.build(c.type));
        // Endpoints are compared in order, so a segment with its ends swapped fails. The size
        // assertion leaves only this lambda, but it keeps the loop from reading past the shorter
        // list.
        const auto near = [](const std::vector<GridSegment> &got,
                             const std::vector<GridSegment> &want) {
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].k, want[i].k);
                EXPECT_NEAR(got[i].x0, want[i].x0, 1e-3);
                EXPECT_NEAR(got[i].y0, want[i].y0, 1e-3);
                EXPECT_NEAR(got[i].x1, want[i].x1, 1e-3);
                EXPECT_NEAR(got[i].y1, want[i].y1, 1e-3);
            }
        };
        near(segmentsOf(lines.family1()), c.family1);
        near(segmentsOf(lines.family2()), c.family2);
        EXPECT_EQ(lines.hasLines(), !c.family1.empty() || !c.family2.empty());
    }
}

// The densest grid the settings allow, turned: its float axes may come out a hair under
// 5 pixels, and it is drawn all the same.
TEST(GridLines, FivePixelGridAtAnAngleIsDrawn) {
    for (const std::int32_t degrees : {0, 30, 45, 60, -75}) {
        SCOPED_TRACE(degrees);
        GridSettings s;
        s.lenX = s.lenY = 5;
        s.degX = s.degY = degrees;
        const GridBasis b = GridBasis::fromSettings(s);
        GridLines lines;
        ASSERT_TRUE(lines.setAxes(b.axisX, b.axisY, {0, 0}, 1920, 1080));
        ASSERT_TRUE(lines.build(3));
        // At 0 degrees family1 has the fewest lines: 1080 / 5 = 216 steps, so 217 with both edges.
        // The limit of 200 leaves room for lines lost at the borders.
        EXPECT_GT(lines.family1().segments().size(), 200u);
        EXPECT_GT(lines.family2().segments().size(), 200u);
    }
}

TEST(GridLines, SegmentAtFindsTheLineOfAnIndex) {
    GridLines lines;
    ASSERT_TRUE(lines.setAxes({100, 0}, {0, 100}, {0, 0}, 300, 300));
    ASSERT_TRUE(lines.build(3));
    FloatPair a, b;
    ASSERT_EQ(lines.family1().segmentAt(2, a, b), 2);
    EXPECT_FLOAT_EQ(a.y, 200);
    EXPECT_FLOAT_EQ(b.x, 300);
    EXPECT_EQ(lines.family2().segmentAt(7, a, b), -1);
    // Rebuilding with type 0 must also drop the lines of the earlier build.
    lines.build(0);
    EXPECT_EQ(lines.type(), 0);
    EXPECT_FALSE(lines.hasLines());
}

TEST(GridLines, HitIntersectionWithinAFifthOfACell) {
    GridLines lines;
    ASSERT_TRUE(lines.setAxes({100, 0}, {0, 100}, {200, 200}, 400, 400));
    ASSERT_TRUE(lines.build(3));
    struct Case {
        FloatPair point;
        bool hit;
        std::int32_t u, v;
    };
    // The point is converted to grid coordinates and compared with the nearest whole pair. (315,
    // 215) is (1.15, 0.15), within 0.2 of (1, 0); (325, 200) is (1.25, 0), too far along x. The u
    // and v of a miss are placeholders that are not checked.
    const Case cases[] = {
        {{315, 215}, true, 1, 0},   // 0.15 off
        {{325, 200}, false, 0, 0},  // 0.25 off
        {{100, 100}, true, -1, -1}, // grid coordinates (-1, -1)
        {{290, 310}, true, 1, 1},
    };
    for (const Case &c : cases) {
        std::int32_t u = 99, v = 99;
        EXPECT_EQ(lines.hitIntersection(c.point, &u, &v), c.hit);
        if (c.hit) {
            EXPECT_EQ(u, c.u);
            EXPECT_EQ(v, c.v);
        }
    }
}

TEST(LinePlot, StoresOnlyInsidePixels) {
    std::vector<std::uint32_t> pixels(10 * 6, 0);
    LinePlotContext t{pixels.data(), 10, 6, 10, 0xFF00FF00u};
    struct Case {
        const char *name;
        float x0, y0, x1, y1;
        bool drawn;
        std::int32_t count;
    };
    // Valid pixels are columns 0 to 9 and rows 0 to 5. The diagonal therefore leaves one pixel in
    // each of the six rows, y = 6 is already outside, and (9.9, 5.9) truncates to the last pixel.
    const Case cases[] = {
        {"a crossing diagonal with both ends outside", -3, -3, 12, 12, true, 6},
        {"wholly outside", -5, -1, -1, -5, false, 0},
        {"a horizontal run clamped to the row", -20, 2, 40, 2, true, 10},
        {"a horizontal run beside the image", -20, 2, -5, 2, false, 0},
        {"a vertical run on the bottom edge row", 4, 6, 4, 6, false, 0},
        {"a single point", 9.9f, 5.9f, 9.9f, 5.9f, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(pixels.begin(), pixels.end(), 0);
        EXPECT_EQ(plotLine(t, c.x0, c.y0, c.x1, c.y1), c.drawn);
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), t.value), c.count);
    }
}

TEST(LinePlot, DiagonalVisitsPixelCentres) {
    std::vector<std::uint32_t> pixels(8 * 8, 0);
    LinePlotContext t{pixels.data(), 8, 8, 8, 1};
    ASSERT_TRUE(plotLine(t, 0, 0, 6, 3));
    // x-major: y advances by half a pixel per column from the pixel centre.
    const int expectedRow[7] = {0, 1, 1, 2, 2, 3, 3};
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(pixels[static_cast<std::size_t>(expectedRow[x] * 8 + x)], 1u) << x;
}

TEST(GridOrigin, DragKeepsTheOriginInTheFirstCell) {
    GridSettings s;
    s.orgX = 30;
    s.orgY = 0;
    struct Case {
        double dx, dy;
        std::int32_t x, y;
    };
    // With the default 100-unit cell, 30 - 50 = -20 wraps to 80 and 0 - 10 wraps to 90. A plain
    // remainder would leave both negative.
    const Case cases[] = {
        {100, 0, 30, 0}, // one whole cell: unchanged
        {-100, 200, 30, 0},
        {25, 40, 55, 40},
        {-50, -10, 80, 90}, // negative fractions wrap into the cell
    };
    for (const Case &c : cases) {
        const GridSettings moved = movedGridOrigin(s, c.dx, c.dy);
        EXPECT_EQ(moved.orgX, c.x) << c.dx << "," << c.dy;
        EXPECT_EQ(moved.orgY, c.y) << c.dx << "," << c.dy;
        EXPECT_EQ(moved.lenX, s.lenX);
    }
}

} // namespace
} // namespace morvane
