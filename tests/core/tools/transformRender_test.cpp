/*
 * Renders small noise-filled sources through an affine matrix or four corner points and checks the
 * destination bytes, then checks the matrix fits and inverses on their own. Expected values come
 * from a formula worked out per pixel, a reference warp, a block-by-block warp or a one-thread run
 * of the same call. Uniform blocks, those whose hasData is false, are compared apart from the
 * bytes, because reading a row hides which kind a block is. A render rewrites the source rectangle
 * it is given, so the tests set it again before each call.
 */
#include "core/tools/transformRender.h"

#include "core/base/channel.h"
#include "platform/workerPool.h"
#include "support/warpReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace morvane {
namespace {

// Mixes the coordinates into a byte that depends on nothing else, so a failing pixel fails again
// on the next run. Neighbours get unrelated values, which makes a shift of one pixel show. The
// arithmetic is unsigned: overflow wraps and negative coordinates are well defined.
std::uint8_t noise(int x, int y) {
    std::uint32_t v =
        static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return static_cast<std::uint8_t>(v ^ (v >> 15));
}

// A one-plane source at origin (-30, -20) and a mask-like destination crossing negative blocks.
struct Images {
    // The source spans paper x -30 to 59 and y -20 to 49, the destination x -100 to 199 and y -80
    // to 179, which leaves background on all sides of an unmoved source.
    const Box srcBox{-30, -20, 90, 70};
    const Box dstBox{-100, -80, 300, 260};
    PlaneArray1 src;
    BlkPlaneA8 dst;
    // Pixels are written by their position inside the plane, so plane (0, 0) is paper (-30, -20).
    // The background of 7 marks what a render left alone; the checks for 7 below rely on this
    // default.
    Images(std::uint8_t background = 7) {
        src.create(srcBox, true);
        for (int y = 0; y < srcBox.h; ++y)
            for (int x = 0; x < srcBox.w; ++x)
                *src.entryAt(0)->getPixelPtr(x, y) = noise(x, y);
        dst.create(dstBox, true);
        dst.fill(background);
    }
    // Source pixel at plane coordinates.
    int s(int x, int y) const { return *src.entryAt(0)->getPixelPtr(x, y); }
    // Takes paper coordinates, negative ones included, unlike s. It goes through readRow so that
    // the same call serves blocks with pixel data and uniform ones.
    int d(int x, int y) const {
        std::uint8_t v = 0;
        dst.plane(0)->readRow({x, y}, 1, &v, 1);
        return v;
    }
};

TEST(RenderLayerByMatrix, IdentityAndQuarterTurnWithNearestCopyPixels) {
    Images img;
    Box rect = img.srcBox;
    Box result{};
    // Plane coordinates to paper: translate back to the source's place.
    const Matrix3 identity = {1, 0, -30, 0, 1, -20, 0, 0, 1};
    ASSERT_TRUE(
        renderLayerByMatrix(img.dst, img.src, rect, result, identity, kInterNearest, nullptr));
    // The rectangle went in as paper coordinates (-30, -20) and comes back relative to the source
    // planes, with its size unchanged.
    EXPECT_EQ(rect, (Box{0, 0, 90, 70}));
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x)
            ASSERT_EQ(img.d(x - 30, y - 20), img.s(x, y)) << x << "," << y;
    // Paper x -31 is one column left of the source's first (-30), and 60 is one past its last
    // (59), so an edge drawn one pixel too wide fails here.
    EXPECT_EQ(img.d(-31, 0), 7) << "outside the source nothing changes";
    EXPECT_EQ(img.d(60, 0), 7);

    // A quarter turn clockwise: paper (X, Y) = (-y + 50, x - 40).
    Images turned;
    // A fresh pair of images keeps the first draw out of this one, and the rectangle is set again
    // because the first call rewrote it.
    rect = turned.srcBox;
    // Plane (0, 0) lands on paper (50, -40) and plane (89, 69) on (-19, 49), so the whole turned
    // source stays inside the destination.
    const Matrix3 quarter = {0, -1, 50, 1, 0, -40, 0, 0, 1};
    ASSERT_TRUE(
        renderLayerByMatrix(turned.dst, turned.src, rect, result, quarter, kInterNearest, nullptr));
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x)
            ASSERT_EQ(turned.d(-y + 50, x - 40), turned.s(x, y)) << x << "," << y;
}

// Recomputes the bilinear mix in doubles for a shift with a fraction on both axes. The matrix
// starts from plane coordinates, so the source's paper origin plays no part in the expected
// values.
TEST(RenderLayerByMatrix, LinearShiftInterpolatesNeighbours) {
    Images img;
    Box rect = img.srcBox;
    Box result{};
    const Matrix3 shift = {1, 0, 10.25, 0, 1, 5.5, 0, 0, 1};
    ASSERT_TRUE(renderLayerByMatrix(img.dst, img.src, rect, result, shift, kInterLinear, nullptr));
    // The bounds keep the source position between 0.75 and 87.75 across and between 0.5 and 67.5
    // down. All four taps then lie inside the source and no edge handling enters the comparison.
    for (int y = 6; y < 70 + 4; ++y)
        for (int x = 11; x < 90 + 9; ++x) {
            const double sx = x - 10.25, sy = y - 5.5;
            // The cast truncates, which equals rounding down here because sx and sy are positive.
            const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
            const int x1 = std::min(x0 + 1, 89), y1 = std::min(y0 + 1, 69);
            // With this shift ax is 0.75 and ay 0.5 throughout. Paper (11, 6) takes a quarter of
            // column 0 and three quarters of column 1, averaged over rows 0 and 1.
            const double ax = sx - x0, ay = sy - y0;
            const double top = img.s(x0, y0) * (1 - ax) + img.s(x1, y0) * ax;
            const double bottom = img.s(x0, y1) * (1 - ax) + img.s(x1, y1) * ax;
            // Half a level is what rounding to the nearest byte can cost; the tiny extra absorbs
            // error in the doubles.
            ASSERT_NEAR(img.d(x, y), top * (1 - ay) + bottom * ay, 0.5 + 1e-9) << x << "," << y;
        }
    // The result box starts at the shift rounded down: 10.25 gives 10 and 5.5 gives 5.
    EXPECT_EQ(result.x, 10);
    EXPECT_EQ(result.y, 5);
}

// Turning by 15 degrees puts the source's corner pixels near (0, 0), (86, 23), (68, 90) and (-18,
// 67). That is clear of blocks (-2, -2) and (2, 2) but runs through block (0, 0).
TEST(RenderLayerByMatrix, BlocksTheSourceCannotReachStayUniform) {
    Images img;
    Box rect = img.srcBox;
    Box result{};
    const double a = 15.0 * std::numbers::pi / 180.0;
    const Matrix3 rot = {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1};
    // The clip equals the destination box, so a clip is passed without cutting anything away.
    const Box clip{-100, -80, 300, 260};
    ASSERT_TRUE(renderLayerByMatrix(img.dst, img.src, rect, result, rot, kInterLinear, &clip));
    EXPECT_FALSE(img.dst.plane(0)->findBlock({-2, -2})->hasData);
    EXPECT_FALSE(img.dst.plane(0)->findBlock({2, 2})->hasData);
    EXPECT_TRUE(img.dst.plane(0)->findBlock({0, 0})->hasData);
}

// Every interpolation through the blocks (negative ones included) against the definitions,
// within one level; pixels the source does not reach keep the background.
TEST(RenderLayerByMatrix, EveryInterpolationMatchesItsDefinitionAcrossBlocks) {
    const double a = 20.0 * std::numbers::pi / 180.0, k = 0.8;
    const Matrix3 m = {
        k * std::cos(a), -k * std::sin(a), -12.3, k * std::sin(a), k * std::cos(a), -40.6, 0, 0, 1};
    // The render takes the map from source to paper, while the reference asks for each paper pixel
    // where it comes from, hence the inverse. Six numbers suffice because the last row of an
    // affine matrix is 0, 0, 1.
    Matrix3 inv;
    ASSERT_TRUE(invertAffine(m, inv));
    const double map[6] = {inv[0], inv[1], inv[2], inv[3], inv[4], inv[5]};
    for (int interpolation :
         {kInterNearest, kInterLinear, kInterCubic, kInterSuper, kInterLanczos}) {
        SCOPED_TRACE(interpolation);
        // New images for each interpolation, or the pixels drawn by the previous one would stand
        // where background is expected.
        Images img;
        test::RefPlane ref(90, 70);
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 90; ++x)
                ref.row(y)[x] = static_cast<std::uint8_t>(img.s(x, y));
        Box rect = img.srcBox, result{};
        ASSERT_TRUE(renderLayerByMatrix(img.dst, img.src, rect, result, m, interpolation, nullptr));
        int drawn = 0;
        // The loops go past the warped source, which lies at about x -31 to 55 and y -41 to 36, so
        // the background around it is checked too.
        for (int y = -80; y < 100; ++y)
            for (int x = -100; x < 100; ++x) {
                double value = 0, near = 0;
                const bool hit = test::refWarpPixel(ref, map, x, y, interpolation, value, near);
                // A pixel with a near value this small is left out of both checks below, the
                // background one and the value one.
                if (near < 1e-3)
                    continue;
                if (!hit) {
                    ASSERT_EQ(img.d(x, y), 7) << x << "," << y;
                    continue;
                }
                ++drawn;
                ASSERT_NEAR(img.d(x, y), value, 1.0 + 1e-9) << x << "," << y;
            }
        // Guards against a loop that compares next to nothing. The source has 90 * 70 = 6300
        // pixels and a scale of 0.8 shrinks the area by 0.64, so about 4030 are expected.
        EXPECT_GT(drawn, 3000);
    }
}

// The planes of a set are warped together; each plane on its own through the channel's block
// warp gives the same bytes.
TEST(RenderLayerByMatrix, PlaneSetsAndSinglePlanesAgree) {
    // Each plane's noise is shifted by 31 columns from the one before, so a plane drawn into the
    // wrong place would not match.
    const Box srcBox{-40, -10, 120, 90};
    PlaneArray4 src;
    src.create(srcBox, true);
    for (int p = 0; p < 4; ++p)
        for (int y = 0; y < srcBox.h; ++y)
            for (int x = 0; x < srcBox.w; ++x)
                *src.entryAt(p)->getPixelPtr(x, y) = noise(x + 31 * p, y);
    const Matrix3 m = {0.9, -0.4, 5.5, 0.4, 0.9, -20.25, 0, 0, 1};
    for (int interpolation : {kInterNearest, kInterLinear, kInterSuper, kInterLanczos}) {
        SCOPED_TRACE(interpolation);
        BlkPlaneBGRA8 together, alone;
        // Both destinations are created alike and not filled, so pixels that neither warp touches
        // compare equal as well.
        together.create({-70, -70, 200, 200}, true);
        alone.create({-70, -70, 200, 200}, true);
        Box rect = srcBox, result{};
        ASSERT_TRUE(renderLayerByMatrix(together, src, rect, result, m, interpolation, nullptr));
        // Blocks -2 to 2 cover the destination's -70 to 129 on both axes. The block warp is handed
        // the same forward matrix as the render, not its inverse.
        for (int p = 0; p < 4; ++p)
            for (int by = -2; by <= 2; ++by)
                for (int bx = -2; bx <= 2; ++bx)
                    warpAffineBlock(*alone.plane(p), {bx, by}, *src.entryAt(p), m, interpolation);
        for (int p = 0; p < 4; ++p)
            for (int y = -70; y < 130; ++y) {
                std::uint8_t a[200], b[200];
                together.plane(p)->readRow({-70, y}, 200, a, 200);
                alone.plane(p)->readRow({-70, y}, 200, b, 200);
                ASSERT_EQ(std::memcmp(a, b, 200), 0) << "plane " << p << " row " << y;
            }
    }
}

// Scales without rotation or shear are drawn a row of blocks at a time from rows of
// horizontal sums; every byte and every uniform block must be what the block-by-block warp
// gives, on several threads: enlargements and reductions, fractions and exact grids, mirrored
// axes, steps longer than the vector taps take, and the source's edges inside blocks.
TEST(RenderLayerByMatrix, ScalesByRowsGiveTheBlockWarpsBytes) {
    struct Case {
        const char *what;
        double sx, sy, tx, ty;
    };
    // A negative scale needs a shift that brings the image back into the target: "mirrored across"
    // sends plane column 0 to 150.4 and column 149 to 150.4 - 223.5 = -73.1.
    const Case cases[] = {
        {"twice", 2.0, 2.0, 5.5, -20.25},
        {"half on the pixel grid", 0.5, 0.5, 0.0, 0.0},
        {"half between pixels", 0.5, 0.5, 3.3, 2.6},
        {"mirrored across", -1.5, 1.5, 150.4, 3.0},
        {"mirrored down", 1.25, -0.75, 2.0, 80.3},
        {"a fifth by a third", 0.2, 0.3, 1.0, 1.0},
        {"uneven", 1.37, 0.61, -2.2, 3.1},
        {"moved by half a pixel", 1.0, 1.0, 0.5, 0.5},
        {"seven times", 7.3, 7.3, -300.0, -250.0},
    };
    // In the fill below, && binds before the ?:, so plane 2 takes the plain value 52 everywhere
    // while the other planes alternate in cells of 40 by 30 pixels.
    const Box srcBox{-40, -10, 150, 110};
    PlaneArray4 src;
    src.create(srcBox, true);
    // Noise in a checkerboard, one value elsewhere; plane 2 is one value throughout.
    for (int p = 0; p < 4; ++p)
        for (int y = 0; y < srcBox.h; ++y)
            for (int x = 0; x < srcBox.w; ++x)
                *src.entryAt(p)->getPixelPtr(x, y) =
                    p != 2 && (x / 40 + y / 30) % 2 ? noise(x + 13 * p, y) : std::uint8_t(50 + p);
    // The box is 21 by 17 blocks of 64 pixels and begins on a block border, which gives block
    // columns -5 to 15 and rows -4 to 12 in the loops below. The largest case, 7.3 times from
    // (-300, -250), still fits.
    const Box dstBox{-320, -256, 1344, 1088};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Matrix3 m = {c.sx, 0, c.tx, 0, c.sy, c.ty, 0, 0, 1};
        BlkPlaneBGRA8 rows, blocks;
        // The same fill in both images makes pixels outside the warped source compare equal.
        for (BlkPlaneBGRA8 *d : {&rows, &blocks}) {
            d->create(dstBox, true);
            d->fill(9);
        }
        {
            // These guards live in an inner scope, so they cover the render and end before the
            // reference blocks are warped.
            const ScopedThreadCount threads(3);
            // Small fixtures spread over the threads as large work does.
            const ScopedWorkPerThread spread(0);
            Box rect = srcBox, result{};
            ASSERT_TRUE(renderLayerByMatrix(rows, src, rect, result, m, kInterLinear, nullptr));
        }
        for (int p = 0; p < 4; ++p)
            for (int by = -4; by < 13; ++by)
                for (int bx = -5; bx < 16; ++bx)
                    warpAffineBlock(*blocks.plane(p), {bx, by}, *src.entryAt(p), m, kInterLinear);
        // Counts blocks with pixel data over all four planes. If every block came out uniform, the
        // comparisons would say little about resampling, so the final check wants more than three.
        int resampled = 0;
        for (int p = 0; p < 4; ++p) {
            const BlkImgChannel &a = *rows.plane(p), &b = *blocks.plane(p);
            for (int by = -4; by < 13; ++by)
                for (int bx = -5; bx < 16; ++bx) {
                    // A block holding 4096 equal pixels reads the same as a uniform one, so only
                    // this check catches memory spent on it.
                    ASSERT_EQ(a.findBlock({bx, by})->hasData, b.findBlock({bx, by})->hasData)
                        << "plane " << p << " block " << bx << "," << by;
                    resampled += a.findBlock({bx, by})->hasData;
                }
            std::vector<std::uint8_t> x(dstBox.w), y(dstBox.w);
            for (int row = dstBox.y; row < dstBox.y + dstBox.h; ++row) {
                a.readRow({dstBox.x, row}, dstBox.w, x.data(), dstBox.w);
                b.readRow({dstBox.x, row}, dstBox.w, y.data(), dstBox.w);
                ASSERT_EQ(x, y) << "plane " << p << " row " << row;
            }
        }
        EXPECT_GT(resampled, 3);
    }
}

// A source of one value wherever a block's taps reach leaves a wholly covered block uniform
// (of that value) and a block it cannot reach untouched, however it is resampled.
TEST(RenderLayerByMatrix, UniformSourcesCostNoBlockMemory) {
    // The source is turned by 10 degrees and moved 40 to the right, with planes holding 10, 11, 12
    // and 13. Pixel (5, 5) of plane 3 lands near paper (44, 6), inside block (0, 0).
    const Box srcBox{0, 0, 300, 300};
    PlaneArray4 src;
    src.create(srcBox, true);
    for (int p = 0; p < 4; ++p)
        src.entryAt(p)->fillAll(static_cast<std::uint32_t>(10 + p));
    // Plane 3 gets a detail in one corner: only the blocks whose taps reach it are resampled.
    *src.entryAt(3)->getPixelPtr(5, 5) = 200;
    const double a = 10.0 * std::numbers::pi / 180.0;
    const Matrix3 m = {std::cos(a), -std::sin(a), 40, std::sin(a), std::cos(a), 0, 0, 0, 1};
    for (int interpolation : {kInterLinear, kInterCubic, kInterSuper}) {
        SCOPED_TRACE(interpolation);
        BlkPlaneBGRA8 dst;
        dst.create({-64, -64, 512, 512}, true);
        Box rect = srcBox, result{};
        ASSERT_TRUE(renderLayerByMatrix(dst, src, rect, result, m, interpolation, nullptr));
        // Block (2, 2) covers paper 128 to 191 on both axes, which maps back to about x 109 to 182
        // and y 100 to 173 in the source. It is wholly covered with room for the taps.
        const ImgBlock *inside = dst.plane(0)->findBlock({2, 2});
        ASSERT_NE(inside, nullptr);
        EXPECT_FALSE(inside->hasData);
        EXPECT_EQ(inside->value & 0xFF, 10u);
        // Block (6, 0) starts at paper x 384, which maps back to about column 339, past the 300
        // the source has. It keeps the 0 it was created with.
        EXPECT_FALSE(dst.plane(0)->findBlock({6, 0})->hasData) << "beyond the source";
        EXPECT_EQ(dst.plane(0)->findBlock({6, 0})->value & 0xFF, 0u);
        // An edge block is partly covered: drawn pixel by pixel.
        EXPECT_TRUE(dst.plane(0)->findBlock({0, 0})->hasData);
        // Plane 3 stays uniform in block (2, 2) even though its detail forces pixels elsewhere, so
        // the decision is made per block and not per plane.
        EXPECT_TRUE(dst.plane(3)->findBlock({0, 0})->hasData);
        EXPECT_FALSE(dst.plane(3)->findBlock({2, 2})->hasData);
        // Block (2, 2) holds paper (150, 150), so this reads a uniform block through readRow and
        // gets its value.
        std::uint8_t v = 0;
        dst.plane(1)->readRow({150, 150}, 1, &v, 1);
        EXPECT_EQ(v, 11);
    }
}

// The blocks are warped on the worker threads; any thread count gives the same bytes and the
// same uniform blocks as one thread.
TEST(RenderLayerByMatrix, EveryThreadCountWarpsTheSameBytes) {
    const Box srcBox{-20, -30, 420, 560};
    PlaneArray4 src;
    src.create(srcBox, true);
    // Noise in a checkerboard of 100-pixel squares, one value elsewhere: blocks of both kinds.
    for (int p = 0; p < 4; ++p)
        for (int y = 0; y < srcBox.h; ++y)
            for (int x = 0; x < srcBox.w; ++x)
                *src.entryAt(p)->getPixelPtr(x, y) =
                    (x / 100 + y / 100) % 2 ? noise(x + 17 * p, y) : std::uint8_t(40 + p);
    const double a = 15.0 * std::numbers::pi / 180.0;
    const Matrix3 m = {std::cos(a), -std::sin(a), 90.5, std::sin(a), std::cos(a), -40.25, 0, 0, 1};
    // Corner points are fixed-point numbers with 16 fraction bits: 3.5 becomes 229376. The corners
    // run top left, top right, bottom right, bottom left.
    const auto fx = [](double v) { return static_cast<std::int32_t>(v * 65536); };
    const Point corners[4] = {
        {fx(3.5), fx(-10)}, {fx(430), fx(20)}, {fx(400), fx(600)}, {fx(-30), fx(540)}};
    const Box dstBox{-128, -128, 704, 832};
    // Each call creates the destination anew and works on its own copy of the rectangle, so runs
    // with different thread counts start from the same state.
    const auto render = [&](bool byCorners, int interpolation, BlkPlaneBGRA8 &dst) {
        dst.create(dstBox, true);
        Box rect = srcBox, result{};
        return byCorners
                   ? renderLayerByCorners(dst, src, rect, result, corners, interpolation, nullptr)
                   : renderLayerByMatrix(dst, src, rect, result, m, interpolation, nullptr);
    };
    for (const bool byCorners : {false, true}) {
        for (const int interpolation : {kInterLinear, kInterCubic, kInterSuper}) {
            SCOPED_TRACE(std::string(byCorners ? "corners, " : "matrix, ") +
                         std::to_string(interpolation));
            // The one-thread result is the reference for every count below. Its guard ends with
            // the inner scope, before the other counts are set.
            BlkPlaneBGRA8 one;
            {
                const ScopedThreadCount threads(1);
                ASSERT_TRUE(render(byCorners, interpolation, one));
            }
            for (const std::size_t n : {std::size_t{2}, std::size_t{3}, std::size_t{8}}) {
                SCOPED_TRACE(std::to_string(n) + " threads");
                const ScopedThreadCount threads(n);
                // Small fixtures spread over the threads as large work does.
                const ScopedWorkPerThread spread(0);
                BlkPlaneBGRA8 many;
                ASSERT_TRUE(render(byCorners, interpolation, many));
                for (int p = 0; p < 4; ++p) {
                    const BlkImgChannel &x = *one.plane(p), &y = *many.plane(p);
                    for (int by = -2; by < 9; ++by)
                        for (int bx = -2; bx < 7; ++bx)
                            ASSERT_EQ(x.findBlock({bx, by})->hasData,
                                      y.findBlock({bx, by})->hasData)
                                << "plane " << p << " block " << bx << "," << by;
                    std::vector<std::uint8_t> a(dstBox.w), b(dstBox.w);
                    for (int row = dstBox.y; row < dstBox.y + dstBox.h; ++row) {
                        x.readRow({dstBox.x, row}, dstBox.w, a.data(), dstBox.w);
                        y.readRow({dstBox.x, row}, dstBox.w, b.data(), dstBox.w);
                        ASSERT_EQ(a, b) << "plane " << p << " row " << row;
                    }
                }
            }
        }
    }
}

// The return value separates input that cannot be drawn from a draw that misses. A shift of 1e7 is
// valid and returns true although nothing lands in the target, while the singular matrix has
// determinant 1 * 4 - 2 * 2 = 0 and returns false.
TEST(RenderLayerByMatrix, RefusesBadInputAndDrawsNothingOutsideTheTarget) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *what;
        Box rect;
        Matrix3 m;
        bool ok;
    };
    const Case cases[] = {
        {"source rectangle outside the planes",
         {500, 500, 10, 10},
         {1, 0, 0, 0, 1, 0, 0, 0, 1},
         false},
        {"not finite", {-30, -20, 90, 70}, {nan, 0, 0, 0, 1, 0, 0, 0, 1}, false},
        {"infinite shift", {-30, -20, 90, 70}, {1, 0, inf, 0, 1, 0, 0, 0, 1}, false},
        {"singular", {-30, -20, 90, 70}, {1, 2, 0, 2, 4, 0, 0, 0, 1}, false},
        {"far away", {-30, -20, 90, 70}, {1, 0, 1e7, 0, 1, 0, 0, 0, 1}, true},
        {"absurd scale", {-30, -20, 90, 70}, {1e300, 0, 0, 0, 1e300, 0, 0, 0, 1}, false},
    };
    for (const auto &c : cases) {
        Images img;
        Box rect = c.rect;
        // Recognisable values, so that a write to the result shows when nothing was drawn.
        Box result{1, 2, 3, 4};
        EXPECT_EQ(renderLayerByMatrix(img.dst, img.src, rect, result, c.m, kInterLinear, nullptr),
                  c.ok)
            << c.what;
        if (c.ok && std::string(c.what) == "far away") {
            EXPECT_EQ(result, (Box{1, 2, 3, 4})) << "the result is only written when drawn";
        }
    }
    Images img;
    // Rectangle and matrix are both valid here; the call is refused because four source planes
    // meet a one-plane destination.
    PlaneArray4 four;
    four.create({0, 0, 8, 8}, true);
    Box rect{0, 0, 8, 8}, result{};
    const Matrix3 id = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_FALSE(renderLayerByMatrix(img.dst, four, rect, result, id, kInterNearest, nullptr));
}

TEST(RenderLayerByCorners, RectangleCornersMoveThePixelsAndDegenerateQuadsDrawNothing) {
    Images img;
    Box rect = img.srcBox;
    Box result{};
    // The source rectangle's corners (x, y) .. (x + w - 1, y + h - 1) moved by (7, -3).
    const auto fx = [](int v) { return v * 65536; };
    // The corners name the centres of the outer pixels, not the far edge: -30 + 7 = -23 on the
    // left and -23 + 89 = 66 on the right for 90 columns. Using 90 would stretch the image
    // slightly.
    const Point corners[4] = {{fx(-23), fx(-23)},
                              {fx(-23 + 89), fx(-23)},
                              {fx(-23 + 89), fx(-23 + 69)},
                              {fx(-23), fx(-23 + 69)}};
    ASSERT_TRUE(
        renderLayerByCorners(img.dst, img.src, rect, result, corners, kInterNearest, nullptr));
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x)
            ASSERT_EQ(img.d(x - 23, y - 23), img.s(x, y)) << x << "," << y;

    // A trapezoid: every drawn pixel comes from inside the source and the top edge keeps the
    // first source row.
    Images trap;
    rect = trap.srcBox;
    // The top edge runs from 0 to 89, one step per source column, so row 0 is copied as it stands.
    // At y 50 the left edge has reached about -15.5, which leaves (-40, 50) outside.
    const Point t[4] = {{fx(0), fx(0)}, {fx(89), fx(0)}, {fx(120), fx(100)}, {fx(-31), fx(100)}};
    ASSERT_TRUE(renderLayerByCorners(trap.dst, trap.src, rect, result, t, kInterNearest, nullptr));
    for (int x = 0; x < 90; ++x)
        ASSERT_EQ(trap.d(x, 0), trap.s(x, 0)) << x;
    EXPECT_EQ(trap.d(-40, 50), 7);

    Images flat;
    rect = flat.srcBox;
    // Three corners lie on the line y = 0, so no proper quad remains. The call still returns true,
    // and (10, 1), which lies within the outline of the points, keeps its background.
    const Point line[4] = {{0, 0}, {fx(50), 0}, {fx(100), 0}, {fx(20), fx(40)}};
    ASSERT_TRUE(
        renderLayerByCorners(flat.dst, flat.src, rect, result, line, kInterLinear, nullptr));
    EXPECT_EQ(flat.d(10, 1), 7);
}

TEST(TransformMatrices, FitsAndInverses) {
    const auto fx = [](double v) { return static_cast<std::int32_t>(v * 65536); };
    // An affine map has six unknowns, which three corners settle, so the fourth is not needed.
    // Completing the parallelogram would put it at (-10, 120); the (0, 0) given here does not
    // disturb the fit.
    const Point corners[4] = {{fx(10), fx(20)}, {fx(110), fx(40)}, {fx(90), fx(140)}, {0, 0}};
    Matrix3 m;
    ASSERT_TRUE(fitAffineToCorners(0, 0, 50, 60, corners, m));
    // Source x and y, then the expected target. The fit has m[0] = 100 / 50 = 2, m[1] = -20 / 60
    // and m[2] = 10, so (50, 60) gives 100 - 20 + 10 = 90.
    const double pts[3][4] = {{0, 0, 10, 20}, {50, 0, 110, 40}, {50, 60, 90, 140}};
    for (const auto &p : pts) {
        EXPECT_NEAR(m[0] * p[0] + m[1] * p[1] + m[2], p[2], 1e-9);
        EXPECT_NEAR(m[3] * p[0] + m[4] * p[1] + m[5], p[3], 1e-9);
    }
    Matrix3 inv, back;
    ASSERT_TRUE(invertMatrix3(m, inv));
    ASSERT_TRUE(invertAffine(m, back));
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(inv[i], back[i], 1e-12);
    // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0.
    const Matrix3 singular = {1, 2, 3, 2, 4, 6, 0, 0, 1};
    EXPECT_FALSE(invertAffine(singular, inv));
    // The earlier inverse held about 0.48 here, so the failed call did write to its output.
    EXPECT_EQ(inv[0], 1);
    // Both x values are 5: a source without width cannot fix the horizontal scale.
    EXPECT_FALSE(fitAffineToCorners(5, 5, 5, 9, corners, m));

    const Box r{4, 6, 21, 11};
    const double quad[8] = {3, 4, 40, -2, 55, 30, -5, 25};
    double c[8];
    ASSERT_TRUE(fitBilinear(r, quad, c));
    // The corners are pixel positions, so the far ones are 4 + 21 - 1 = 24 and 6 + 11 - 1 = 16.
    // The xy term lets the fit meet all four corners, which an affine map in general cannot.
    const double src[4][2] = {{4, 6}, {24, 6}, {24, 16}, {4, 16}};
    for (int i = 0; i < 4; ++i) {
        const double x = src[i][0], y = src[i][1];
        EXPECT_NEAR(c[0] * x * y + c[1] * x + c[2] * y + c[3], quad[2 * i], 1e-9);
        EXPECT_NEAR(c[4] * x * y + c[5] * x + c[6] * y + c[7], quad[2 * i + 1], 1e-9);
    }
    // With a width of 1 the left and right corners fall on the same column. The next line refuses
    // a negative origin, and the last quad repeats the corner (10, 0).
    EXPECT_FALSE(fitBilinear({4, 6, 1, 11}, quad, c));
    EXPECT_FALSE(fitBilinear({-1, 6, 21, 11}, quad, c));
    const double triangle[8] = {0, 0, 10, 0, 10, 0, 0, 10};
    EXPECT_FALSE(fitBilinear(r, triangle, c));
}

} // namespace
} // namespace morvane
