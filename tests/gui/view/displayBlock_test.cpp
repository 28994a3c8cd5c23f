// The display image's own nearest and bilinear block samplings against the general resampler
// they stand in for: the same pixels (bilinear within one level), the same blocks beside the
// paper.
#include "core/view/displayBlock.h"

#include "core/base/blockAdapters.h"
#include "core/base/blockResample.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/dib32.h"
#include "core/base/scaleImageResize.h"
#include "gui/base/blkImgDC32.h"
#include "gui/base/guiTestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

namespace morvane {
namespace {

std::uint32_t pixelOf(BlkImgDC32 &image, std::int32_t x, std::int32_t y) {
    const ImgBlock *block = image.findBlock(image.blockOfPixel(x, y));
    if (!block->hasData)
        return block->value;
    std::uint32_t v;
    std::memcpy(&v, block->image->getPixelPtr(x & 63, y & 63), 4);
    return v;
}

TEST(DisplayBlock, MatchesTheGeneralResampler) {
    guiTestApp();
    Dib32 paper;
    ASSERT_TRUE(paper.create(300, 200, true));
    std::mt19937 rng(7);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            std::uint8_t *p = paper.getPixelPtr(x, y);
            // Gradients with noise: neighbours differ, so a shifted sample shows.
            p[0] = std::uint8_t(x * 3 + (rng() & 15));
            p[1] = std::uint8_t(y * 5 + (rng() & 15));
            p[2] = std::uint8_t(rng());
            p[3] = 255;
        }
    DibBMPIF source(&paper, true);
    struct Case {
        std::int32_t scale; // display pixels per paper pixel, 16.16
        double angle;
        bool bilinear;
        int tolerance;
    };
    const Case cases[] = {
        {0x8000, 0, false, 0},
        {0x18000, 0, false, 0},
        {0x5555, 0, false, 0},
        {0x18000, 0, true, 1},
        {0x30000, 0, true, 1},
        {0x10000, std::numbers::pi / 2, false, 0},
        {0x18000, std::numbers::pi, false, 0},
        {0x10000, std::numbers::pi / 6, true, 1},
        {0x8000, 2.0, true, 1},
    };
    for (const Case &c : cases) {
        const bool rotated = c.angle != 0;
        const std::int32_t inv = static_cast<std::int32_t>(65536.0 / (c.scale / 65536.0));
        std::int32_t sin16 = static_cast<std::int32_t>(std::sin(c.angle) * 65536);
        std::int32_t cos16 = static_cast<std::int32_t>(std::cos(c.angle) * 65536);
        if (std::abs(sin16) < 2)
            sin16 = 0;
        if (std::abs(cos16) < 2)
            cos16 = 0;
        const Size size = rotated ? rotatedBoxSize({300, 200}, c.scale, sin16, cos16)
                                  : Size{(300 * c.scale) >> 16, (200 * c.scale) >> 16};
        BlkImgDC32 ours, theirs;
        ASSERT_TRUE(ours.create({0, 0, size.w, size.h}));
        ASSERT_TRUE(theirs.create({0, 0, size.w, size.h}));
        RotScaleParams params;
        RotScaleParams::init(params, inv, sin16, cos16, c.angle, {300, 200}, size);
        BlkImgBMPIF target(&theirs);
        ScaleImageResize32 scaler(&source, &target);
        scaler.interpolation = c.bilinear ? 2 : 1;
        for (std::int32_t by = 0; by < ours.rows; ++by)
            for (std::int32_t bx = 0; bx < ours.cols; ++bx) {
                const std::int32_t a = renderDisplayBlock(ours, {bx, by}, paper, c.bilinear,
                                                          rotated ? &params : nullptr, 0xFF123456);
                const std::int32_t b =
                    rotated ? transformIntoBlock(theirs, scaler, {bx, by}, params, 0xFF123456)
                            : scaleIntoBlock(theirs, scaler, {bx, by}, inv, nullptr);
                ASSERT_EQ(a, b) << bx << "," << by;
                if (a == kBlockNoSource) { // the view shows such a block as the background
                    ours.setBlockUniform({bx, by}, 0xFF123456);
                    theirs.setBlockUniform({bx, by}, 0xFF123456);
                }
            }
        int worst = 0;
        for (std::int32_t y = 0; y < size.h; ++y)
            for (std::int32_t x = 0; x < size.w; ++x) {
                const std::uint32_t p = pixelOf(ours, x, y);
                // The resampler rounds centres on pixel edges either way; the nearest pixel
                // is checked against the exact centre instead.
                const std::uint32_t q = rotated || c.bilinear
                                            ? pixelOf(theirs, x, y)
                                            : *reinterpret_cast<std::uint32_t *>(paper.getPixelPtr(
                                                  int((2 * x + 1) * 300 / (2 * size.w)),
                                                  int((2 * y + 1) * 200 / (2 * size.h))));
                for (int k = 0; k < 32; k += 8) {
                    const int d = std::abs(int((p >> k) & 0xFF) - int((q >> k) & 0xFF));
                    if (d > c.tolerance && worst <= c.tolerance)
                        ADD_FAILURE() << "at " << x << ", " << y;
                    worst = std::max(worst, d);
                }
            }
        EXPECT_LE(worst, c.tolerance) << std::hex << c.scale << " " << c.angle << " " << c.bilinear;
    }
}

// Unrotated bilinear in plain integers: per axis the centre (X + 0.5) * paper / image - 0.5,
// its floor and the next pixel clamped, the fraction in 256ths (256 moves to the next pixel);
// across each row to 16 bits, then down with one rounding.
std::uint32_t bilinearModel(const Dib32 &paper, Size image, std::int32_t x, std::int32_t y) {
    struct Tap {
        std::int32_t index, next;
        std::uint32_t frac;
    };
    const auto axis = [](std::int32_t i, std::int32_t srcLen, std::int32_t dstLen) {
        const double centre = (i + 0.5) * (double(srcLen) / dstLen) - 0.5;
        const double base = std::floor(centre);
        const auto k = static_cast<std::int32_t>(base);
        Tap t{std::clamp(k, 0, srcLen - 1), std::clamp(k + 1, 0, srcLen - 1),
              static_cast<std::uint32_t>(std::lround((centre - base) * 256.0))};
        if (t.frac == 256)
            t = {t.next, t.next, 0};
        return t;
    };
    const Tap tx = axis(x, paper.width, image.w), ty = axis(y, paper.height, image.h);
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        const auto across = [&](std::int32_t row) {
            const std::uint8_t a = paper.getPixelPtr(tx.index, row)[c];
            const std::uint8_t b = paper.getPixelPtr(tx.next, row)[c];
            return a * (256 - tx.frac) + b * tx.frac;
        };
        const std::uint32_t v =
            (across(ty.index) * (256 - ty.frac) + across(ty.next) * ty.frac + 32768) >> 16;
        out |= v << (8 * c);
    }
    return out;
}

// A 157 x 93 paper of random bytes, whose odd size leaves part blocks at the edges.
bool noisePaper(Dib32 &paper, unsigned seed) {
    if (!paper.create(157, 93, true))
        return false;
    std::mt19937 rng(seed);
    for (int y = 0; y < paper.height; ++y)
        for (int x = 0; x < paper.width; ++x)
            for (int k = 0; k < 4; ++k)
                paper.getPixelPtr(x, y)[k] = std::uint8_t(rng());
    return true;
}

// The unrotated bilinear blocks, worked in vectors, give the integer model's bytes: enlarged,
// at fractions, reduced within a level of two, with part blocks at the image's right and
// bottom edges, where the taps clamp to the paper.
TEST(DisplayBlock, UnrotatedBilinearGivesTheIntegerModelsBytes) {
    guiTestApp();
    Dib32 paper;
    ASSERT_TRUE(noisePaper(paper, 11));
    const Size sizes[] = {{235, 139}, {314, 186}, {471, 279}, {157, 93}, {200, 101}, {161, 97}};
    for (const Size size : sizes) {
        SCOPED_TRACE(testing::Message() << size.w << " x " << size.h);
        BlkImgDC32 image;
        ASSERT_TRUE(image.create({0, 0, size.w, size.h}));
        for (std::int32_t by = 0; by < image.rows; ++by)
            for (std::int32_t bx = 0; bx < image.cols; ++bx)
                ASSERT_EQ(renderDisplayBlock(image, {bx, by}, paper, true, nullptr, 0),
                          kBlockRendered);
        for (std::int32_t y = 0; y < size.h; ++y)
            for (std::int32_t x = 0; x < size.w; ++x)
                ASSERT_EQ(pixelOf(image, x, y), bilinearModel(paper, size, x, y))
                    << "at " << x << ", " << y;
    }
}

// The display of a 157 x 93 paper (noisePaper) at a 16.16 scale and an angle in radians: its
// parameters, and in `size` the turned image's size.
RotScaleParams turnedNoisePaper(std::int32_t scale, double angle, Size &size) {
    const std::int32_t inv = static_cast<std::int32_t>(65536.0 / (scale / 65536.0));
    const auto sin16 = static_cast<std::int32_t>(std::sin(angle) * 65536);
    const auto cos16 = static_cast<std::int32_t>(std::cos(angle) * 65536);
    size = rotatedBoxSize({157, 93}, scale, sin16, cos16);
    RotScaleParams params;
    RotScaleParams::init(params, inv, sin16, cos16, angle, {157, 93}, size);
    return params;
}

// Rotated bilinear in plain integers: the 16.16 source position of the block's first column
// stepped along the row, the taps clamped to the paper, each pair blended across and the two
// rows blended down, each with its own rounding; beside the paper the background.
std::uint32_t rotatedModel(const Dib32 &paper, Size image, const RotScaleParams &rp, std::int32_t x,
                           std::int32_t y, std::uint32_t background) {
    const double ck = rp.cos * rp.zoom, sk = rp.sin * rp.zoom;
    const double m = image.w / 2.0 - 0.5, o = image.h / 2.0 - 0.5;
    const double cx = paper.width / 2.0 - 0.5, cy = paper.height / 2.0 - 0.5;
    const std::int32_t first = x & ~63;
    const std::int64_t sx = std::llround((ck * (first - m) - sk * (y - o) + cx) * 65536.0) +
                            std::int64_t{x - first} * std::llround(ck * 65536.0);
    const std::int64_t sy = std::llround((sk * (first - m) + ck * (y - o) + cy) * 65536.0) +
                            std::int64_t{x - first} * std::llround(sk * 65536.0);
    if (sx < -0x8000 || sx >= std::int64_t{paper.width} * 65536 - 0x8000 || sy < -0x8000 ||
        sy >= std::int64_t{paper.height} * 65536 - 0x8000)
        return background;
    const auto ix = static_cast<std::int32_t>(sx >> 16), iy = static_cast<std::int32_t>(sy >> 16);
    const std::uint32_t fx = std::min<std::uint32_t>(((sx & 0xFFFF) + 0x80) >> 8, 256);
    const std::uint32_t fy = std::min<std::uint32_t>(((sy & 0xFFFF) + 0x80) >> 8, 256);
    const auto at = [&](std::int32_t px, std::int32_t py, int c) {
        return paper.getPixelPtr(std::clamp(px, 0, paper.width - 1),
                                 std::clamp(py, 0, paper.height - 1))[c];
    };
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        const auto across = [&](std::int32_t row) {
            return (at(ix, row, c) * (256 - fx) + at(ix + 1, row, c) * fx + 128) >> 8;
        };
        out |= ((across(iy) * (256 - fy) + across(iy + 1) * fy + 128) >> 8) << (8 * c);
    }
    return out;
}

// The rotated bilinear blocks give the integer model's bytes, inside the paper and along its
// edges, where the taps clamp; a part of a block rendered alone gives the same bytes.
TEST(DisplayBlock, RotatedBilinearGivesTheIntegerModelsBytes) {
    guiTestApp();
    Dib32 paper;
    ASSERT_TRUE(noisePaper(paper, 13));
    struct Case {
        std::int32_t scale;
        double angle;
    };
    const Case cases[] = {{0x10000, std::numbers::pi / 6},
                          {0x5555, std::numbers::pi / 6},
                          {0x18000, 2.0},
                          {0x30000, 4.0}};
    constexpr std::uint32_t kBackground = 0xFF123456;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.scale << " " << c.angle);
        Size size;
        const RotScaleParams params = turnedNoisePaper(c.scale, c.angle, size);
        BlkImgDC32 whole, parts;
        ASSERT_TRUE(whole.create({0, 0, size.w, size.h}));
        ASSERT_TRUE(parts.create({0, 0, size.w, size.h}));
        for (std::int32_t by = 0; by < whole.rows; ++by)
            for (std::int32_t bx = 0; bx < whole.cols; ++bx) {
                const std::int32_t r =
                    renderDisplayBlock(whole, {bx, by}, paper, true, &params, kBackground);
                if (r == kBlockNoSource) {
                    whole.setBlockUniform({bx, by}, kBackground);
                    parts.setBlockUniform({bx, by}, kBackground);
                    continue;
                }
                ASSERT_EQ(r, kBlockRendered);
                // The same block in four parts that do not start at its corner.
                const Box b = whole.blockRect({bx, by});
                const Box pieces[] = {{b.x, b.y, 23, 17},
                                      {b.x + 23, b.y, 41, 17},
                                      {b.x, b.y + 17, 23, 47},
                                      {b.x + 23, b.y + 17, 41, 47}};
                for (const Box &piece : pieces) {
                    parts.findBlock({bx, by})->stale = true;
                    const std::int32_t q = renderDisplayBlock(parts, {bx, by}, paper, true, &params,
                                                              kBackground, &piece);
                    ASSERT_TRUE(q == kBlockRendered || q == kBlockOutsideClip) << q;
                }
            }
        std::int32_t wrong = 0;
        for (std::int32_t y = 0; y < size.h; ++y)
            for (std::int32_t x = 0; x < size.w; ++x) {
                const ImgBlock *block = whole.findBlock(whole.blockOfPixel(x, y));
                const std::uint32_t expected =
                    block->hasData ? rotatedModel(paper, size, params, x, y, kBackground)
                                   : kBackground;
                if ((pixelOf(whole, x, y) != expected || pixelOf(parts, x, y) != expected) &&
                    wrong++ == 0) {
                    ADD_FAILURE() << "at " << x << ", " << y;
                }
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Told which paper rectangle changed, a rotated block renders every pixel whose samples read
// it, with the whole render's bytes, and leaves the pixels that read none of it: inside the
// paper, across its edge, and at a reduced scale.
TEST(DisplayBlock, RotatedChangeRendersThePixelsThatReadIt) {
    guiTestApp();
    struct Case {
        const char *name;
        std::int32_t scale;
        double angle;
        Box changed;
    };
    const Case cases[] = {{"inside", 0x10000, std::numbers::pi / 6, {60, 30, 20, 12}},
                          {"one pixel", 0x10000, 2.0, {77, 41, 1, 1}},
                          {"across the corner", 0x18000, 4.0, {-3, -2, 15, 10}},
                          {"reduced", 0x5555, std::numbers::pi / 6, {100, 50, 40, 30}}};
    constexpr std::uint32_t kBackground = 0xFF123456, kUntouched = 0x01020304;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Dib32 before, after;
        ASSERT_TRUE(noisePaper(before, 17));
        ASSERT_TRUE(noisePaper(after, 17));
        Box inPaper = c.changed;
        ASSERT_TRUE(intersectBox(inPaper, Box{0, 0, after.width, after.height}));
        std::mt19937 rng(5);
        for (std::int32_t y = inPaper.y; y < inPaper.y + inPaper.h; ++y)
            for (std::int32_t x = inPaper.x; x < inPaper.x + inPaper.w; ++x)
                for (int k = 0; k < 4; ++k)
                    after.getPixelPtr(x, y)[k] = std::uint8_t(rng());
        Size size;
        const RotScaleParams params = turnedNoisePaper(c.scale, c.angle, size);
        BlkImgDC32 image;
        ASSERT_TRUE(image.create({0, 0, size.w, size.h}));
        std::int32_t left = 0;
        for (std::int32_t by = 0; by < image.rows; ++by)
            for (std::int32_t bx = 0; bx < image.cols; ++bx) {
                // Rendered from the paper before the change, then every pixel marked, so that
                // the pixels the changed render skips show.
                if (renderDisplayBlock(image, {bx, by}, before, true, &params, kBackground) ==
                    kBlockNoSource)
                    continue;
                const Box b = image.blockClip({bx, by});
                for (std::int32_t y = b.y; y < b.y + b.h; ++y)
                    for (std::int32_t x = b.x; x < b.x + b.w; ++x) {
                        const Point at = image.offsetInBlock({x, y});
                        std::memcpy(image.findBlock({bx, by})->image->getPixelPtr(at.x, at.y),
                                    &kUntouched, 4);
                    }
                image.findBlock({bx, by})->stale = true;
                const std::int32_t r = renderDisplayBlock(image, {bx, by}, after, true, &params,
                                                          kBackground, &b, &c.changed);
                ASSERT_EQ(r, kBlockRendered);
                for (std::int32_t y = b.y; y < b.y + b.h; ++y)
                    for (std::int32_t x = b.x; x < b.x + b.w; ++x) {
                        const std::uint32_t was =
                            rotatedModel(before, size, params, x, y, kBackground);
                        const std::uint32_t now =
                            rotatedModel(after, size, params, x, y, kBackground);
                        const std::uint32_t got = pixelOf(image, x, y);
                        if (got == kUntouched) {
                            ++left;
                            ASSERT_EQ(was, now) << "a changed pixel was left at " << x << ", " << y;
                        } else {
                            ASSERT_EQ(got, now) << "at " << x << ", " << y;
                        }
                    }
            }
        EXPECT_GT(left, 0) << "the change narrowed nothing";
    }
}

} // namespace
} // namespace morvane
