/*
 * Checks the coverage that the rectangle, ellipse and polygon rasterizers hand out, without
 * painting anything. Each rasterizer gets its points through setup and then walks the rows in run,
 * passing spans to a callback; Canvas::span adds these up per pixel, so tests can compare single
 * pixels, whole areas or the number of rows run returns. The span context and callback must be in
 * place before run. Most cases go through draw, which wires this up for a given kind of shape.
 */
#include "core/paper/shapes/shapeRasterizer.h"

#include "core/base/bmpifAdapters.h"
#include "core/base/channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace morvane {
namespace {

constexpr std::int32_t kFix = 65536;

// Converts pixels to 16.16 fixed point, rounding to the nearest step: 1.25 becomes 81920. Values
// must stay below 32768 in size to fit.
Point fix(double x, double y) {
    return {std::int32_t(std::lround(x * kFix)), std::int32_t(std::lround(y * kFix))};
}

// Accumulates each pixel's coverage (coverage x alpha / 255) and checks the span against the
// target's pixel address.
struct Canvas {
    // The image only supplies pixel addresses for span to compare with; results are collected in
    // cover, which has one entry per pixel, row by row.
    explicit Canvas(std::int32_t w, std::int32_t h) : width(w), height(h), cover(w * h, 0.0) {
        image.create(w, h, true);
        image.fillAll(0);
    }
    // Static, with the canvas passed as context, so that it fits a plain function pointer. A
    // failed ASSERT leaves only this function: the span isn't counted and the rasterizer carries
    // on. Coverage is added rather than stored, so a pixel handed out twice shows up as too high a
    // sum.
    static void span(void *context, std::uint8_t *pixels, std::int32_t x, std::int32_t row,
                     std::int32_t count, std::int32_t, std::int32_t alpha, float *coverage) {
        auto *c = static_cast<Canvas *>(context);
        ASSERT_EQ(pixels, c->image.getPixelPtr(x, row));
        ASSERT_GE(x, 0);
        ASSERT_LE(x + count, c->width);
        ++c->spans;
        for (std::int32_t i = 0; i < count; ++i) {
            ASSERT_GE(coverage[i], 0.0f);
            ASSERT_LE(coverage[i], 1.0f);
            c->cover[row * c->width + x + i] += coverage[i] * alpha / 255.0;
        }
    }
    double sum() const {
        double s = 0;
        for (double v : cover)
            s += v;
        return s;
    }
    double at(std::int32_t x, std::int32_t y) const { return cover[y * width + x]; }

    std::int32_t width, height;
    Channel image;
    std::vector<double> cover;
    int spans = 0;
};

enum class Kind { Rect, Ellipse, Polygon };

// ShapeRasterizer itself handles rectangles, and the other two derive from it, which lets draw run
// any kind through one pointer.
std::unique_ptr<ShapeRasterizer> make(Kind kind, const Rect &clip) {
    switch (kind) {
    case Kind::Rect:
        return std::make_unique<ShapeRasterizer>(clip);
    case Kind::Ellipse:
        return std::make_unique<EllipseRasterizer>(clip);
    case Kind::Polygon:
        return std::make_unique<PolygonRasterizer>(clip);
    }
    return nullptr;
}

// Sets up and runs a rasterizer over a canvas clipped to its whole area (or `clip`).
std::int32_t draw(Canvas &canvas, Kind kind, const std::vector<Point> &points, bool *setupOk,
                  Rect clip = {}) {
    // An empty clip, the default, stands for the whole canvas.
    if (clip.isEmpty())
        clip = {0, 0, canvas.width, canvas.height};
    auto r = make(kind, clip);
    r->spanContext = &canvas;
    r->spanCallback = Canvas::span;
    *setupOk = r->setup(points.data(), std::int32_t(points.size()));
    DibRefBMPIF target(&canvas.image);
    // Runs even when setup has failed, so callers can check that a refused shape yields 0 rows.
    return r->run(&target);
}

TEST(ShapeRasterizer, RectangleEdgeCoverage) {
    ShapeRasterizer r({0, 0, 10, 10});
    const Point p[] = {fix(1.25, 1.0), fix(3.75, 3.0)};
    ASSERT_TRUE(r.setup(p, 2));
    // Whole pixels touched by the shape: x from 1.25 to 3.75 touches columns 1 to 3, and y from 1
    // to 3 fills rows 1 and 2 exactly.
    EXPECT_EQ(r.box(), (Box{1, 1, 3, 2}));
    Canvas canvas(10, 10);
    r.spanContext = &canvas;
    r.spanCallback = Canvas::span;
    DibRefBMPIF target(&canvas.image);
    EXPECT_EQ(r.run(&target), 2);
    for (std::int32_t y : {1, 2}) {
        EXPECT_NEAR(canvas.at(1, y), 0.75, 1e-6);
        EXPECT_NEAR(canvas.at(2, y), 1.0, 1e-6);
        EXPECT_NEAR(canvas.at(3, y), 0.75, 1e-6);
    }
    // One sum is enough for four pixels, because span refuses negative coverage and so the parts
    // can't cancel out.
    EXPECT_EQ(canvas.at(0, 1) + canvas.at(4, 1) + canvas.at(2, 0) + canvas.at(2, 3), 0.0);
}

TEST(ShapeRasterizer, RowFactorsOfPartialRows) {
    for (bool solid : {false, true}) {
        ShapeRasterizer r({0, 0, 10, 10});
        // Rows 0 and 2 are half covered. Normally that lowers the span's alpha to 127; with this
        // flag they are drawn at full alpha, while row 1 is the same either way.
        r.solidEdgeRows = solid;
        const Point p[] = {fix(0, 0.5), fix(4, 2.5)};
        ASSERT_TRUE(r.setup(p, 2));
        Canvas canvas(10, 10);
        r.spanContext = &canvas;
        r.spanCallback = Canvas::span;
        DibRefBMPIF target(&canvas.image);
        EXPECT_EQ(r.run(&target), 3);
        const double edge = solid ? 1.0 : 127.0 / 255.0; // alpha 0.5 x 255 truncated
        EXPECT_NEAR(canvas.at(1, 0), edge, 1e-6) << solid;
        EXPECT_NEAR(canvas.at(1, 1), 1.0, 1e-6) << solid;
        EXPECT_NEAR(canvas.at(1, 2), edge, 1e-6) << solid;
    }
}

TEST(ShapeRasterizer, SpanLeftOfClipStartsAtClipWithFullCoverage) {
    Canvas canvas(10, 4);
    bool ok = false;
    // The shape starts at 0.5, left of the clip at 2. Pixel 2 lies well inside it and must be
    // full, so the soft left edge is dropped and not moved to the clip; the right edge at 5.5
    // still gives pixel 5 a half.
    EXPECT_EQ(draw(canvas, Kind::Rect, {fix(0.5, 0), fix(5.5, 1)}, &ok, {2, 0, 10, 4}), 1);
    ASSERT_TRUE(ok);
    EXPECT_EQ(canvas.at(1, 0), 0.0);
    EXPECT_NEAR(canvas.at(2, 0), 1.0, 1e-6);
    EXPECT_NEAR(canvas.at(5, 0), 0.5, 1e-6);
}

// The exact area of each shape against the sum of the coverage the rasterizer hands out.
TEST(ShapeRasterizer, CoverageSumsMatchExactAreas) {
    const double pi = std::numbers::pi;
    // Every shape fits inside the 100 x 100 canvas, so clipping takes away no area. Ellipses are
    // given by the corners of their box: (5, 5) and (25, 25) make radius 10. The triangle's area
    // is half the cross product of two sides, 0.5 * (4200 - 200) = 2000.
    struct Case {
        const char *name;
        Kind kind;
        std::vector<Point> points;
        double area;
        double tolerance; // relative
    } cases[] = {
        {"integer rectangle", Kind::Rect, {fix(2, 3), fix(12, 9)}, 60, 1e-6},
        {"fractional rectangle", Kind::Rect, {fix(2.25, 3.0), fix(12.5, 9.0)}, 10.25 * 6, 1e-3},
        {"corners given reversed", Kind::Rect, {fix(12, 9), fix(2, 3)}, 60, 1e-6},
        {"circle r=10", Kind::Ellipse, {fix(5, 5), fix(25, 25)}, pi * 100, 0.03},
        {"circle r=40", Kind::Ellipse, {fix(2, 2), fix(82, 82)}, pi * 1600, 0.01},
        // The ramps of flat outline parts run inward from each crossing, so a flat ellipse
        // gives up a little of its area.
        {"ellipse 30x10", Kind::Ellipse, {fix(4, 10), fix(64, 30)}, pi * 30 * 10, 0.05},
        {"square polygon",
         Kind::Polygon,
         {fix(10, 10), fix(40, 10), fix(40, 40), fix(10, 40)},
         900,
         0.01},
        {"triangle",
         Kind::Polygon,
         {fix(10, 10), fix(70, 20), fix(30, 80)},
         0.5 * std::fabs(60.0 * 70 - 10.0 * 20),
         0.02},
        {"concave L",
         Kind::Polygon,
         {fix(10, 10), fix(50, 10), fix(50, 30), fix(30, 30), fix(30, 70), fix(10, 70)},
         40 * 20 + 20 * 40,
         0.01},
        {"wedge", Kind::Polygon, {fix(20, 5), fix(40, 90), fix(20, 90)}, 0.5 * 20 * 85, 0.02},
    };
    for (const Case &c : cases) {
        Canvas canvas(100, 100);
        bool ok = false;
        const std::int32_t rows = draw(canvas, c.kind, c.points, &ok);
        ASSERT_TRUE(ok) << c.name;
        EXPECT_GT(rows, 0) << c.name;
        // The allowed error grows with the shape: 3% of a circle of radius 10 is about 9.4 pixels.
        EXPECT_NEAR(canvas.sum(), c.area, c.area * c.tolerance) << c.name;
    }
}

TEST(ShapeRasterizer, EllipseCoverageIsSymmetricAndFullInside) {
    Canvas canvas(40, 40);
    bool ok = false;
    draw(canvas, Kind::Ellipse, {fix(0, 0), fix(40, 40)}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(canvas.at(20, 20), 1.0, 1e-6);
    EXPECT_NEAR(canvas.at(10, 20), 1.0, 1e-6);
    // This pixel's centre is about 26 from the middle of the circle, beyond the radius of 20, so
    // the value must be exactly 0.
    EXPECT_EQ(canvas.at(1, 1), 0.0);
    // The centre lies at x = 20, between columns 19 and 20, so column x mirrors 39 - x.
    for (std::int32_t y = 1; y < 39; ++y)
        for (std::int32_t x = 0; x < 20; ++x)
            EXPECT_NEAR(canvas.at(x, y), canvas.at(39 - x, y), 0.02) << x << "," << y;
}

TEST(ShapeRasterizer, SteepPolygonEdgeGetsARampInsideTheSpan) {
    // Edge from (10, 0) to (50, 10): 4 pixels per row; row 5's centre crosses it at x = 32, and
    // coverage ramps down over the four pixels before that.
    Canvas canvas(64, 16);
    bool ok = false;
    draw(canvas, Kind::Polygon, {fix(0, 0), fix(10, 0), fix(50, 10), fix(0, 10)}, &ok);
    ASSERT_TRUE(ok);
    // The ramp is the distance from pixel centre to crossing, divided by 4 and capped at 1: (32 -
    // 28.5) / 4 = 0.875 for pixel 28, while pixel 27 would reach 1.125.
    EXPECT_NEAR(canvas.at(27, 5), 1.0, 1e-6);
    EXPECT_NEAR(canvas.at(28, 5), 0.875, 1e-6);
    EXPECT_NEAR(canvas.at(29, 5), 0.625, 1e-6);
    EXPECT_NEAR(canvas.at(30, 5), 0.375, 1e-6);
    EXPECT_NEAR(canvas.at(31, 5), 0.125, 1e-6);
    EXPECT_EQ(canvas.at(32, 5), 0.0);
    // The vertical left edge (dx 0) has no ramp.
    EXPECT_NEAR(canvas.at(0, 5), 1.0, 1e-6);
}

TEST(ShapeRasterizer, TriangleApexOnRowCentreStartsItsEdgesThere) {
    Canvas canvas(20, 20);
    bool ok = false;
    draw(canvas, Kind::Polygon, {fix(10, 2.5), fix(16, 14.5), fix(4, 14.5)}, &ok);
    ASSERT_TRUE(ok);
    for (std::int32_t x = 0; x < 20; ++x)
        EXPECT_EQ(canvas.at(x, 1), 0.0);
    // Row 2's centre is the apex: the edges start there with zero width, row 3 has pixels.
    double row3 = 0;
    for (std::int32_t x = 0; x < 20; ++x)
        row3 += canvas.at(x, 3);
    // Each side moves 6 pixels over 12 rows, half a pixel per row. One row below the apex the
    // triangle is therefore 1 pixel wide.
    EXPECT_NEAR(row3, 1.0, 0.3);
}

// Shapes that must neither crash nor draw outside the image; some draw nothing at all.
TEST(ShapeRasterizer, DegenerateShapes) {
    // The distance between these two is 2^32 - 1, more than 32 bits can hold with a sign, so the
    // huge shapes test widths, heights and slopes against overflow.
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    const std::int32_t small = std::numeric_limits<std::int32_t>::min();
    struct Case {
        const char *name;
        Kind kind;
        std::vector<Point> points;
        // The two flags are separate because a polygon without area passes setup and then draws
        // nothing, while a rectangle or ellipse of zero width or height is refused at setup.
        bool setupOk;
        bool drawsSomething;
    } cases[] = {
        {"rectangle of one point", Kind::Rect, {fix(3, 3)}, false, false},
        {"rectangle of three points", Kind::Rect, {fix(1, 1), fix(3, 3), fix(5, 5)}, false, false},
        {"zero-width rectangle", Kind::Rect, {fix(3, 1), fix(3, 9)}, false, false},
        {"zero-height rectangle", Kind::Rect, {fix(1, 3), fix(9, 3)}, false, false},
        {"rectangle outside the clip", Kind::Rect, {fix(100, 100), fix(120, 120)}, false, false},
        {"huge rectangle", Kind::Rect, {{small, small}, {big, big}}, true, true},
        {"zero-width ellipse", Kind::Ellipse, {fix(5, 1), fix(5, 20)}, false, false},
        {"zero-height ellipse", Kind::Ellipse, {fix(1, 5), fix(20, 5)}, false, false},
        {"huge ellipse", Kind::Ellipse, {{small, small}, {big, big}}, true, true},
        {"ellipse outside the clip", Kind::Ellipse, {fix(-50, -50), fix(-10, -10)}, false, false},
        {"polygon of two points", Kind::Polygon, {fix(1, 1), fix(9, 9)}, false, false},
        {"collinear polygon", Kind::Polygon, {fix(1, 1), fix(5, 5), fix(9, 9)}, true, false},
        {"horizontal polygon", Kind::Polygon, {fix(1, 4), fix(5, 4), fix(9, 4)}, true, false},
        {"all vertices equal", Kind::Polygon, {fix(4, 4), fix(4, 4), fix(4, 4)}, true, false},
        {"duplicate vertices",
         Kind::Polygon,
         {fix(2, 2), fix(2, 2), fix(12, 2), fix(12, 12), fix(12, 12), fix(2, 12)},
         true,
         true},
        {"self-intersecting bow tie",
         Kind::Polygon,
         {fix(2, 2), fix(14, 14), fix(14, 2), fix(2, 14)},
         true,
         true},
        {"huge polygon", Kind::Polygon, {{small, small}, {big, small}, {0, big}}, true, true},
        {"polygon outside the clip",
         Kind::Polygon,
         {fix(-9, -9), fix(-1, -9), fix(-5, -1)},
         false,
         false},
    };
    for (const Case &c : cases) {
        Canvas canvas(16, 16);
        bool ok = false;
        const std::int32_t rows = draw(canvas, c.kind, c.points, &ok);
        EXPECT_EQ(ok, c.setupOk) << c.name;
        // Rows returned and spans received must agree, so a row may not be counted unless
        // something was handed out. The checks inside span catch drawing outside the canvas.
        EXPECT_EQ(rows > 0, c.drawsSomething) << c.name;
        EXPECT_EQ(canvas.spans > 0, c.drawsSomething) << c.name;
    }
}

TEST(ShapeRasterizer, RunWithoutSetupOrWithoutDirectRowsDrawsNothing) {
    Canvas canvas(8, 8);
    ShapeRasterizer r({0, 0, 8, 8});
    DibRefBMPIF target(&canvas.image);
    // Before setup there is no shape, so the result is 0 even with a usable target.
    EXPECT_EQ(r.run(&target), 0);
    const Point p[] = {fix(1, 1), fix(5, 5)};
    ASSERT_TRUE(r.setup(p, 2));
    // Setup has succeeded by now, so this time the 0 must come from the target.
    EmptyBMPIF none;
    EXPECT_EQ(r.run(&none), 0);
}

} // namespace
} // namespace morvane
