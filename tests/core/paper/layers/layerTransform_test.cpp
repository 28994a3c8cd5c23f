/*
 * Moves and warps layer pixels and checks the results against values worked out by hand or one
 * pixel at a time. The fixture tests share one path: planes are extracted once from a small inked
 * layer, a duplicate of that layer is handed over to draw into, and a geometry with both matrix
 * and corners says where the pixels go. renderTransform returns the drawn layer, while
 * transformLayer also puts it into the list and hands back the former one. The alpha tests at the
 * end cover the weighting of colours and its removal, also at several thread counts.
 */
#include "core/paper/layers/layerTransform.h"

#include "core/base/blkPlanes.h"
#include "core/base/paperLimits.h"
#include "core/base/planeArray.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/blend/blendRowSet.h"
#include "core/paper/layers/layerBase.h"
#include "platform/cpuLevel.h"
#include "platform/workerPool.h"
#include "support/rationedList.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace morvane {
namespace {

constexpr std::int32_t kOne = 0x10000;

// Pixels to 16.16 fixed point, cut off toward zero. Halves and quarters come out exact (10.5 is
// 688128), so the canvas cases do not depend on rounding here.
Point fx(double x, double y) {
    return {static_cast<std::int32_t>(x * kOne), static_cast<std::int32_t>(y * kOne)};
}

TEST(TransformCanvas, CoversTheCornersAndThePaper) {
    struct Case {
        // The canvas joins the paper with the bounds of the corners, rounded outward. In the
        // second case -10.5 becomes -11, and the paper's right edge at 20 makes the width 31. In
        // the third, 100.25 becomes 101, and -3 to 12.5 gives a height of 16.
        Point corners[4];
        Box canvas;
    } cases[] = {
        {{fx(1, 1), fx(10, 1), fx(10, 8), fx(1, 8)}, {0, 0, 20, 10}},
        {{fx(-10.5, 2), fx(10, 2), fx(10, 8), fx(-10.5, 8)}, {-11, 0, 31, 10}},
        {{fx(2, -3), fx(100.25, 2), fx(10, 12.5), fx(2, 8)}, {0, -3, 101, 16}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(transformCanvas(c.corners, {20, 10}), c.canvas);
}

TEST(TransformGeometry, RefusesRecordedNonsense) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        // Two rows of three: x' = m[0]x + m[1]y + m[2], y' = m[3]x + m[4]y + m[5]. The singular
        // case has the determinant 1 * 4 - 2 * 2 = 0 and so no inverse; the turned one has 0.5 and
        // passes.
        double m[6];
        bool valid;
    } cases[] = {
        {{1, 0, 0, 0, 1, 0}, true},     {{0.5, -0.5, 3, 0.5, 0.5, -2}, true},
        {{nan, 0, 0, 0, 1, 0}, false},  {{1, 0, inf, 0, 1, 0}, false},
        {{1e12, 0, 0, 0, 1, 0}, false}, {{1, 0, 0, 0, 1, 1e9}, false},
        {{1, 2, 0, 2, 4, 0}, false}, // singular
    };
    for (const Case &c : cases) {
        LayerTransformGeometry g;
        g.srcRect = {0, 0, 4, 4};
        g.hasMatrix = true;
        std::copy(std::begin(c.m), std::end(c.m), g.matrix);
        EXPECT_EQ(transformGeometryValid(g), c.valid) << c.m[0] << " " << c.m[2];
    }
    LayerTransformGeometry empty;
    EXPECT_FALSE(transformGeometryValid(empty));
}

// The alpha byte is 0xFF, so a comparison with kInk also fails when just the coverage of a pixel
// has changed.
constexpr std::uint32_t kInk = 0xFF112233;

// A 20 x 10 paper; row 0 holds ink at 2..4 x 3..5.
class LayerTransform : public ::testing::Test {
protected:
    // The planes are taken before any transform and belong to the fixture, so a test draws from
    // the untouched ink even after the layer in the list has been replaced.
    void SetUp() override {
        list.setPaperSize({20, 10});
        ASSERT_EQ(list.addLayer(0, {0, 0, 20, 10}, 0, 255, kLayerTypeNormal), 0);
        ASSERT_TRUE(list.at(0)->fillChannels({2, 3, 2, 2}, kInk, 15));
        Box all = list.at(0)->rect();
        ASSERT_TRUE(list.at(0)->image()->extractPlanes(all, source));
        ASSERT_NE(source, nullptr);
    }
    // A shift by (dx, dy) as a matrix over the whole layer, corners at the moved paper.
    static LayerTransformGeometry shift(double dx, double dy) {
        // Matrix and corners are separate inputs and have to describe the same move. Just the two
        // shift terms are written, which relies on the default matrix being the identity.
        LayerTransformGeometry g;
        g.srcRect = {0, 0, 20, 10};
        g.hasMatrix = true;
        g.matrix[2] = dx;
        g.matrix[5] = dy;
        g.corners[0] = fx(dx, dy);
        g.corners[1] = fx(20 + dx, dy);
        g.corners[2] = fx(20 + dx, 10 + dy);
        g.corners[3] = fx(dx, 10 + dy);
        g.interpolation = 1;
        return g;
    }
    // A new duplicate for each call, since the transform takes ownership of the work layer. The
    // duplicate does not enter the list.
    std::unique_ptr<LayerBase> work() { return list.duplicateLayerObject(list.at(0), 0, true); }
    static std::uint32_t px(const LayerBase &l, int x, int y) {
        std::uint32_t v = 0;
        EXPECT_TRUE(l.getPixel({x, y}, v)) << x << "," << y;
        return v;
    }
    static int inkCount(const LayerBase &l) {
        int n = 0;
        const Box r = l.rect();
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                n += px(l, x, y) == kInk;
        return n;
    }
    static std::vector<std::uint32_t> thumbnailOf(const LayerBase &l) {
        const Dib32 &t = l.thumbnail();
        std::vector<std::uint32_t> pixels;
        for (std::int32_t y = 0; y < t.height; ++y)
            pixels.insert(pixels.end(), t.pixel32(0, y), t.pixel32(0, y) + t.width);
        return pixels;
    }
    PaperLimits limits;
    // Holds the address of limits, so limits has to be declared first and outlive it.
    test::RationedList list{&limits};
    std::unique_ptr<PlaneArrayN> source;
};

// renderTransform leaves the list alone, so row 0 still holds the original to compare with.
TEST_F(LayerTransform, IdentityKeepsEveryPixel) {
    Box dirty;
    auto r = renderTransform(list, 0, work(), *source, nullptr, shift(0, 0), dirty);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rect(), (Box{0, 0, 20, 10}));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(px(*r, x, y) >> 24, px(*list.at(0), x, y) >> 24) << x << "," << y;
    EXPECT_EQ(px(*r, 2, 3), kInk);
}

// The ink at 2..3 x 3..4 moves to -3..-2 x 6..7. The canvas runs from the moved left edge at -5 to
// the paper's right edge at 20, and down to 10 + 3 = 13, hence 25 x 13.
TEST_F(LayerTransform, CutOutReplacesTheRowWithTheMovedPixels) {
    Box dirty;
    std::unique_ptr<LayerBase> old;
    const LayerBase *before = list.at(0);
    ASSERT_TRUE(transformLayer(list, 0, work(), *source, nullptr, shift(-5, 3), true, dirty, &old));
    EXPECT_EQ(old.get(), before);
    const LayerBase &moved = *list.at(0);
    EXPECT_EQ(moved.rect(), (Box{-5, 0, 25, 13}));
    EXPECT_EQ(px(moved, -3, 6), kInk);
    EXPECT_EQ(px(moved, -2, 7), kInk);
    EXPECT_EQ(px(moved, 2, 3) >> 24, 0u);
    EXPECT_EQ(inkCount(moved), 4);
    // The drawn area (the moved source rectangle) joined with the former content.
    EXPECT_EQ(dirty.x, -5);
    // Moved rectangle and former ink both begin at y 3. The far edges, 20 - 5 = 15 and 10 + 3 =
    // 13, are lower limits, so a somewhat larger dirty box still passes.
    EXPECT_EQ(dirty.y, 3);
    EXPECT_GE(dirty.x + dirty.w, 15);
    EXPECT_GE(dirty.y + dirty.h, 13);
}

TEST_F(LayerTransform, ACutOutLayerShowsItsMovedPixelsInItsThumbnail) {
    Box dirty;
    std::unique_ptr<LayerBase> old;
    ASSERT_TRUE(transformLayer(list, 0, work(), *source, nullptr, shift(9, 4), true, dirty, &old));
    const std::vector<std::uint32_t> shown = thumbnailOf(*list.at(0));
    // Rebuilds the thumbnail over the whole layer. Had transformLayer left it stale, the copy
    // taken before would differ; the comparison with the old layer then rules out that nothing
    // changed at all.
    list.at(0)->updateThumbnail(list.at(0)->rect());
    EXPECT_EQ(shown, thumbnailOf(*list.at(0))) << "the thumbnail is the one rebuilt";
    EXPECT_NE(shown, thumbnailOf(*old)) << "the thumbnail followed the ink";
}

// The four source pixels stay and four more arrive ten columns to the right, so eight match. A
// caller that does not want the old layer back may pass null.
TEST_F(LayerTransform, WithoutCutOutTheMovedCopyJoinsTheLayer) {
    Box dirty;
    ASSERT_TRUE(
        transformLayer(list, 0, work(), *source, nullptr, shift(10, 0), false, dirty, nullptr));
    const LayerBase &merged = *list.at(0);
    EXPECT_EQ(px(merged, 2, 3), kInk);
    EXPECT_EQ(px(merged, 12, 3), kInk);
    EXPECT_EQ(inkCount(merged), 8);
}

TEST_F(LayerTransform, AJoinedCopyKeepsWhatWentBeyondTheCanvasAndTheLayerLooksTheSame) {
    // Joining has to move the attribute into the pixels, 255 * 128 / 255 = 128, and reset it to
    // 255; with both in force the layer would be dimmed twice.
    list.at(0)->attrs().opacity = 128;
    Box dirty;
    // The ink lands at -18..-17: left of the paper and of the layer's canvas.
    ASSERT_TRUE(
        transformLayer(list, 0, work(), *source, nullptr, shift(-20, 0), false, dirty, nullptr));
    const LayerBase &merged = *list.at(0);
    // The moved rectangle starts at -20, but the canvas grows just as far as the ink, at 2 - 20 =
    // -18.
    EXPECT_EQ(merged.rect().x, -18) << "the canvas grew to hold the ink";
    EXPECT_EQ(inkCount(merged), 0) << "the layer's opacity went into its alpha";
    EXPECT_EQ(merged.attrs().opacity, 255);
    EXPECT_EQ(px(merged, 2, 3) >> 24, 128u);
    EXPECT_EQ(px(merged, -18, 3) >> 24, 128u);
    EXPECT_EQ(px(merged, -18, 3) & 0xFFFFFF, kInk & 0xFFFFFF);
}

TEST_F(LayerTransform, FailuresLeaveTheStackExactlyAsBefore) {
    const LayerBase *before = list.at(0);
    LayerTransformGeometry bad = shift(1, 1);
    bad.matrix[0] = std::numeric_limits<double>::quiet_NaN();
    // Odd start values, so that a write to dirty on a failing path would show.
    Box dirty{7, 7, 7, 7};
    std::unique_ptr<LayerBase> old;
    EXPECT_FALSE(transformLayer(list, 0, work(), *source, nullptr, bad, true, dirty, &old));
    EXPECT_FALSE(transformLayer(list, 3, work(), *source, nullptr, shift(1, 1), true, dirty, &old));
    EXPECT_FALSE(
        transformLayer(list, 0, nullptr, *source, nullptr, shift(1, 1), true, dirty, &old));
    // Made before the ration falls to zero, so that the refusal comes from the transform and not
    // from a missing duplicate. A shift by -4 needs a canvas of 24 x 10, wider than the work
    // layer.
    auto w = work();
    list.ration(0); // the moved canvas cannot be made
    EXPECT_FALSE(
        transformLayer(list, 0, std::move(w), *source, nullptr, shift(-4, 0), true, dirty, &old));
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0), before);
    EXPECT_EQ(old, nullptr);
    EXPECT_EQ(dirty, (Box{7, 7, 7, 7}));
    EXPECT_EQ(inkCount(*before), 4);
}

TEST(ApplyAlphaPlane, WeightsColoursByTheirCoverageInsideTheRectOnly) {
    PlaneArray4 planes;
    // Covers x -2..3 and y 1..3. The weighted rectangle starts above that, so the shared part is x
    // 0..2 and y 1..2: (2, 2) is its last pixel and (2, 3) lies just below.
    ASSERT_TRUE(planes.create({-2, 1, 6, 3}, true));
    ASSERT_TRUE(planes.fill(0x80C8FF10)); // B 0x10, G 0xFF, R 0xC8, A 0x80
    ASSERT_TRUE(applyAlphaPlane(planes, {0, 0, 3, 3}));
    std::uint8_t *at[4];
    ASSERT_TRUE(planes.getPixelPtrs({0, 1}, at, 4, nullptr));
    EXPECT_EQ(*at[0], 0x10 * 0x80 / 255);
    EXPECT_EQ(*at[1], 0xFF * 0x80 / 255);
    EXPECT_EQ(*at[2], 0xC8 * 0x80 / 255);
    EXPECT_EQ(*at[3], 0x80) << "the alpha itself stays";
    ASSERT_TRUE(planes.getPixelPtrs({-1, 1}, at, 4, nullptr));
    EXPECT_EQ(*at[1], 0xFF) << "left of the rect";
    ASSERT_TRUE(planes.getPixelPtrs({2, 2}, at, 4, nullptr));
    EXPECT_EQ(*at[1], 0x80);
    ASSERT_TRUE(planes.getPixelPtrs({2, 3}, at, 4, nullptr));
    EXPECT_EQ(*at[1], 0xFF) << "below the rect";
    EXPECT_FALSE(applyAlphaPlane(planes, {10, 10, 2, 2}));
}

// The colour a pixel keeps once its alpha weight is taken out: c * 255 / a rounded by the
// blend engine's kernel, one pixel at a time; an empty pixel keeps its bytes.
std::uint8_t unweighted(std::uint8_t c, std::uint8_t a) {
    // Nothing can be divided by zero alpha, so the byte passes as it is. Otherwise the kernel
    // works in place on the local copy: 32 under alpha 128 is 63.75 and becomes 64.
    if (a == 0)
        return c;
    rowUnpremultiplyRounded(&c, &a, nullptr, nullptr, 1);
    return c;
}

// Planes over several blocks (negative origin, a partial last block): noisy alpha with empty
// and whole pixels, a block of one partial alpha, a block of whole alpha, a black uniform
// colour block under partial alpha (stays uniform) and a grey one (takes pixels).
TEST(RemoveAlphaWeight, MatchesThePerPixelDivisionAtAnyThreadCount) {
    const Box box{-70, -10, 200, 140};
    const Box rect{-60, -5, 185, 131}; // cuts through blocks on every side
    std::mt19937 rng(5);
    BlkPlaneBGRA8 source;
    ASSERT_TRUE(source.create(box, true));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(box.w));
    for (std::int32_t y = box.y; y < box.y + box.h; ++y)
        for (std::int32_t plane = 0; plane < 4; ++plane) {
            for (std::int32_t x = 0; x < box.w; ++x) {
                const std::uint32_t r = rng();
                // Colours take the low byte of r. For alpha, about a quarter of the values is
                // forced to 0 and another to 255, so empty, whole and partial pixels lie side by
                // side within a block.
                row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(plane < 3    ? r
                                                                             : r % 4 == 0 ? 0
                                                                             : r % 4 == 1 ? 255
                                                                                          : r);
            }
            source.plane(plane)->writeRow({box.x, y}, box.w, row.data(), box.w);
        }
    // These blocks are laid over the noise. Zero stays zero whatever the alpha, so the black block
    // can remain uniform; 77 divided by noisy alpha differs from pixel to pixel, so the grey block
    // needs pixels of its own.
    const BlockPoint partialAlpha{0, 1}, wholeAlpha{1, 1}, blackBlock{-1, 0}, greyBlock{0, 0};
    ASSERT_EQ(source.plane(3)->setBlockUniform(partialAlpha, 99), 4);
    ASSERT_EQ(source.plane(3)->setBlockUniform(wholeAlpha, 255), 4);
    ASSERT_EQ(source.plane(1)->setBlockUniform(blackBlock, 0), 4);
    ASSERT_EQ(source.plane(1)->setBlockUniform(greyBlock, 77), 4);

    const auto pixelOf = [](const BlkPlanes &p, std::int32_t plane, std::int32_t x,
                            std::int32_t y) {
        std::uint8_t v = 0;
        EXPECT_EQ(p.plane(plane)->readRow({x, y}, 1, &v, 1), 1u);
        return v;
    };
    for (std::size_t threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        const ScopedThreadCount workers(threads);
        // Each round works on a new copy, so source stays the reference for the next thread count.
        BlkPlaneBGRA8 planes;
        ASSERT_TRUE(planes.create(box, true));
        Point at{box.x, box.y};
        Box all = box;
        ASSERT_TRUE(planes.copyFrom(source, at, all));
        ASSERT_TRUE(removeAlphaWeight(planes, rect));
        std::int32_t wrong = 0;
        for (std::int32_t y = box.y; y < box.y + box.h; ++y)
            for (std::int32_t x = box.x; x < box.x + box.w; ++x) {
                const std::uint8_t a = pixelOf(source, 3, x, y);
                const bool inside =
                    x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
                for (std::int32_t plane = 0; plane < 4; ++plane) {
                    const std::uint8_t c = pixelOf(source, plane, x, y);
                    const std::uint8_t want = inside && plane < 3 ? unweighted(c, a) : c;
                    wrong += pixelOf(planes, plane, x, y) != want;
                }
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_FALSE(planes.plane(1)->blockAt(blackBlock).hasData);
        EXPECT_TRUE(planes.plane(1)->blockAt(greyBlock).hasData);
    }
}

// A turned and scaled layer of soft-edged, half-covered ink over several blocks, drawn from
// alpha-weighted planes as the live preview draws it, nearest and linear: at any thread count
// every pixel is the unweighted warp divided by its alpha, one pixel at a time.
TEST(TransformPreviewRender, UnweightsEachDrawnPixelAtAnyThreadCount) {
    PaperLimits limits;
    test::RationedList list{&limits};
    const Size paper{230, 170};
    list.setPaperSize(paper);
    ASSERT_EQ(list.addLayer(0, Box::fromSize(paper), 0, 255, kLayerTypeNormal), 0);
    BlkPlanes &image = *list.at(0)->image();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(paper.w));
    for (std::int32_t y = 0; y < paper.h; ++y)
        for (std::int32_t plane = 0; plane < 4; ++plane) {
            for (std::int32_t x = 0; x < paper.w; ++x) {
                // Distance to the nearest edge of the ink times 40: near the left edge 0 at x 20,
                // 120 at x 23, and clamped from x 27 on. Outside it is negative and becomes 0.
                // Columns divisible by 7 are capped at 128, which puts half-covered pixels into
                // the middle too.
                const std::int32_t edge = std::min({x - 20, y - 15, 200 - x, 150 - y}) * 40;
                row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(
                    plane == 3 ? std::clamp(edge, 0, x % 7 == 0 ? 128 : 255)
                               : (x * 3 + y * 5 + plane * 70) & 255);
            }
            image.plane(plane)->writeRow({0, y}, paper.w, row.data(), paper.w);
        }
    Box all = list.at(0)->rect();
    std::unique_ptr<PlaneArrayN> source;
    ASSERT_TRUE(image.extractPlanes(all, source));
    ASSERT_TRUE(applyAlphaPlane(*source, all));

    const double a = 0.3, k = 0.85;
    LayerTransformGeometry g;
    g.srcRect = Box::fromSize(paper);
    g.hasMatrix = true;
    const double m[6] = {k * std::cos(a), -k * std::sin(a), 60,
                         k * std::sin(a), k * std::cos(a),  -10};
    std::copy(m, m + 6, g.matrix);
    const auto corner = [&](double x, double y) {
        return fx(m[0] * x + m[1] * y + m[2], m[3] * x + m[4] * y + m[5]);
    };
    g.corners[0] = corner(0, 0);
    g.corners[1] = corner(paper.w, 0);
    g.corners[2] = corner(paper.w, paper.h);
    g.corners[3] = corner(0, paper.h);
    // Both settings read the same weighted planes. With the flag off the weight stays in the drawn
    // colours and the test divides it out itself; with it on the renderer has to do so after the
    // warp.
    const auto draw = [&](bool weighted) {
        g.weightedSource = weighted;
        Box dirty;
        return renderTransform(list, 0, list.duplicateLayerObject(list.at(0), 0, true), *source,
                               nullptr, g, dirty);
    };
    const auto pixels = [](const LayerBase &l) {
        std::vector<std::uint32_t> out;
        const Box r = l.rect();
        for (std::int32_t y = r.y; y < r.y + r.h; ++y)
            for (std::int32_t x = r.x; x < r.x + r.w; ++x) {
                std::uint32_t v = 0;
                l.getPixel({x, y}, v);
                out.push_back(v);
            }
        return out;
    };
    for (std::int32_t interpolation : {1, 2}) {
        g.interpolation = interpolation;
        std::vector<std::uint32_t> want;
        // Counts pixels with alpha strictly between 0 and 255. With few of them the division would
        // hardly be tried, since whole pixels do not change and empty ones are skipped.
        std::int32_t partial = 0;
        {
            const ScopedThreadCount one(1);
            const std::unique_ptr<LayerBase> plain = draw(false);
            ASSERT_NE(plain, nullptr);
            want = pixels(*plain);
        }
        for (std::uint32_t &v : want) {
            const auto alpha = static_cast<std::uint8_t>(v >> 24);
            partial += alpha != 0 && alpha != 255;
            std::uint32_t out = v & 0xFF000000u;
            for (int c = 0; c < 3; ++c)
                out |= std::uint32_t{unweighted(static_cast<std::uint8_t>(v >> (8 * c)), alpha)}
                       << (8 * c);
            v = out;
        }
        EXPECT_GT(partial, 1000) << "the fixture has half-covered pixels";
        for (std::size_t threads : {1, 3, 8}) {
            const ScopedThreadCount workers(threads);
            const std::unique_ptr<LayerBase> drawn = draw(true);
            ASSERT_NE(drawn, nullptr);
            // Compared as a bool, so a failure prints mode and thread count instead of pixel
            // lists.
            EXPECT_TRUE(pixels(*drawn) == want) << interpolation << " at " << threads;
        }
    }
}

} // namespace
} // namespace morvane
