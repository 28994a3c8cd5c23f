/*
 * Renders single blocks of a 32-bit block image from a source bitmap and compares the pixels with
 * values worked out by hand. SmoothImage supplies the block storage, and Source a gradient whose
 * bytes tell where a pixel came from. scaleIntoBlock() covers plain scaling and
 * transformIntoBlock() rotation; the type of scaler handed in decides between area averaging and
 * linear resizing. Scales, sines and cosines are 16.16 fixed point, and a scale counts source
 * pixels per display pixel. Rendering depends on a block's stale mark, so the tests check it along
 * with the result code.
 */
#include "core/base/blockResample.h"

#include "core/base/bmpifAdapters.h"
#include "core/base/dib32.h"
#include "core/base/exScaleImageHQ.h"
#include "core/base/scaleImageResize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace morvane {
namespace {

// A four-byte block image in the manner of the view's smooth image.
class SmoothImage : public BlockImgCore {
public:
    SmoothImage() : BlockImgCore(64, 4) {}
    // A base destructor can no longer reach the overrides below, so the buffers go while this
    // object is still whole.
    ~SmoothImage() override { freeAllBlocks(); }
    void deleteBlock(ImgBlock &b) override { freeBlockData(b); }
    // Fills the new buffer with the block's value, so making a uniform block real does not change
    // its look. The unique_ptr owns the buffer until create() has succeeded; after release() the
    // block owns it and freeBlockData() has to delete it.
    bool allocBlockData(ImgBlock &b) override {
        if (b.hasData)
            return true;
        auto im = std::make_unique<Dib32>();
        if (!im->create(blockSize, blockSize, true))
            return false;
        im->fillAll(b.value);
        b.image = im.release();
        b.hasData = true;
        return true;
    }
    bool freeBlockData(ImgBlock &b) override {
        delete b.image;
        b.image = nullptr;
        b.hasData = false;
        return true;
    }
    // Needs a block that already has a buffer, as a missing one is not checked for. The mask gives
    // the place inside the block for negative coordinates too: -1 & 63 is 63.
    std::uint32_t at(int x, int y) {
        ImgBlock *b = findBlock(blockOfPixel(x, y));
        std::uint32_t v;
        std::memcpy(&v, b->image->getPixelPtr(x & 63, y & 63), 4);
        return v;
    }
};

// A 32-bit source whose pixel (x, y) is (x / 2, y / 2, 77, 255) as B, G, R, A.
struct Source {
    Dib32 image;
    DibBMPIF bmp{&image, true};
    Source(int w, int h) {
        EXPECT_TRUE(image.create(w, h, true));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t *p = image.getPixelPtr(x, y);
                // Columns come in equal pairs, so averaging 2X and 2X + 1 gives exactly X, with no
                // rounding to allow for.
                p[0] = std::uint8_t(x / 2), p[1] = std::uint8_t(y / 2), p[2] = 77, p[3] = 255;
            }
    }
};

// Packs the bytes as at() returns them on a little-endian machine: pixel(3, 5) is 0xFF4D0503.
// Widening to unsigned comes before the shift, as 255 << 24 does not fit in a 32-bit int.
std::uint32_t pixel(int b, int g, int r = 77, int a = 255) {
    return std::uint32_t(b) | std::uint32_t(g) << 8 | std::uint32_t(r) << 16 |
           std::uint32_t(a) << 24;
}

TEST(ScaleIntoBlock, AreaRouteReadsTheScaledSourceTiles) {
    Source src(256, 256);
    SmoothImage smooth;
    ASSERT_TRUE(smooth.create({0, 0, 128, 128}, true));
    ExScaleImageHQ32 scaler(&src.bmp, nullptr);
    const std::int32_t scale = 0x20000; // two source pixels per display pixel
    ASSERT_EQ(scaleIntoBlock(smooth, scaler, {0, 0}, scale, nullptr), kBlockRendered);
    // Display pixel X averages source columns 2X and 2X + 1, whose first byte is X.
    for (int y = 0; y < 64; y += 9)
        for (int x = 0; x < 64; x += 7)
            ASSERT_EQ(smooth.at(x, y), pixel(x, y)) << x << "," << y;
    EXPECT_FALSE(smooth.findBlock({0, 0})->stale);
    // Rendered once: not again until marked stale.
    EXPECT_EQ(scaleIntoBlock(smooth, scaler, {0, 0}, scale, nullptr), kBlockNotStale);
}

TEST(ScaleIntoBlock, EarlyResults) {
    Source src(32, 32);
    SmoothImage smooth;
    ASSERT_TRUE(smooth.create({0, 0, 256, 128}, true));
    ExScaleImageHQ32 scaler(&src.bmp, nullptr);
    const std::int32_t one = 0x10000;
    EXPECT_EQ(scaleIntoBlock(smooth, scaler, {9, 0}, one, nullptr), kBlockOutOfRange);
    const Box clip{200, 0, 10, 10};
    // The clip covers x 200 to 209, inside block 3, so block 0 is only put off and stays stale.
    EXPECT_EQ(scaleIntoBlock(smooth, scaler, {0, 0}, one, &clip), kBlockOutsideClip);
    EXPECT_TRUE(smooth.findBlock({0, 0})->stale);
    // Block 2 lies wholly right of the 32-pixel source: every tile is skipped.
    EXPECT_EQ(scaleIntoBlock(smooth, scaler, {2, 0}, one, nullptr), kBlockNoSource);
    EXPECT_FALSE(smooth.findBlock({2, 0})->stale);
}

TEST(ScaleIntoBlock, PlatformRouteFillsTheBlock) {
    Source src(128, 128);
    Dib32 display;
    ASSERT_TRUE(display.create(64, 64, true));
    DibBMPIF displayBmp(&display, true);
    SmoothImage smooth;
    ASSERT_TRUE(smooth.create({0, 0, 64, 64}, true));
    ScaleImageResize32 scaler(&src.bmp, &displayBmp); // kind 17: linear
    const std::int32_t scale = 0x20000;
    ASSERT_EQ(scaleIntoBlock(smooth, scaler, {0, 0}, scale, nullptr), kBlockRendered);
    // Linear at 2:1 samples between columns 2X and 2X + 1 (both X / 2 ... ) within a level.
    for (int x = 0; x < 64; x += 5) {
        const int b = int(smooth.at(x, 10) & 0xFF);
        // Neighbouring pairs differ by one level, so a sample that touches column 2X - 1 or 2X + 2
        // is still within one of X.
        EXPECT_LE(std::abs(b - x), 1) << x;
    }
}

TEST(RotScaleParams, QuarterTurnsStayExact) {
    RotScaleParams p;
    RotScaleParams::init(p, 0x20000, 0, 0x10000, 0.0, {100, 50}, {50, 25});
    EXPECT_EQ(p.sin, 0.0);
    EXPECT_EQ(p.cos, 1.0);
    EXPECT_EQ(p.b, 0x20000);
    EXPECT_EQ(p.a, 0);
    EXPECT_EQ(p.zoom, 2.0);
    EXPECT_EQ(p.srcHalfW, 50.0);
    RotScaleParams::init(p, 0x10000, 0x10000, 0, 1.5707963267948966, {10, 10}, {10, 10});
    EXPECT_EQ(p.sin, 1.0);
    // In doubles the cosine of this angle comes out near 6e-17, so an exact 0.0 means that
    // rounding did not get through.
    EXPECT_EQ(p.cos, 0.0);
    EXPECT_EQ(std::vector<int>(p.matrix, p.matrix + 4),
              (std::vector<int>{0, 0x10000, -0x10000, 0}));
}

TEST(RotatedBoxSize, TurnsAndScales) {
    // Unturned at scale 1 the size stays; a quarter turn swaps; 45 degrees widens by sqrt 2.
    EXPECT_EQ(rotatedBoxSize({64, 32}, 0x10000, 0, 0x10000), (Size{64, 32}));
    EXPECT_EQ(rotatedBoxSize({64, 32}, 0x10000, 0x10000, 0), (Size{32, 64}));
    // The scale multiplies, so a display size becomes the source size it covers: 64 * 2 = 128.
    // With sides in 16.16 the product 2^22 * 2^17 needs more than 32 bits on the way.
    EXPECT_EQ(rotatedBoxSize({64 << 16, 64 << 16}, 0x20000, 0, 0x10000),
              (Size{128 << 16, 128 << 16}));
    // 46341 is 65536 / sqrt 2, so the width is 64 * 0.7071 + 64 * 0.7071, about 90.5.
    const Size d = rotatedBoxSize({64 << 16, 64 << 16}, 0x10000, 46341, 46341);
    EXPECT_NEAR(d.w / 65536.0, 90.5, 0.1);
}

// A flat source stays flat through every rotated route; unturned at zoom 1 the reduced route
// copies the source.
TEST(TransformIntoBlock, RoutesKeepAFlatSourceFlat) {
    Dib32 flat;
    ASSERT_TRUE(flat.create(300, 300, true));
    flat.fillAll(0xFF336699);
    DibBMPIF flatBmp(&flat, true);
    struct Case {
        const char *name;
        std::int32_t scale;
        double angle;
        bool area;
    };
    // Scaler type and scale pick the route: the area scaler takes the reduced route up to 100/77
    // and the per-pixel route above it. The exact limit is 85111.69, cut down here to stay within
    // it.
    const Case cases[] = {{"reduced route", 0x10000, 0.3, true},
                          {"limit of the reduced route", 85111, 0.3, true}, // 100/77 * 65536
                          {"per-pixel route", 0x30000, 0.3, true},
                          {"warp route", 0x18000, 0.3, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SmoothImage smooth;
        // Lets the display span the whole source at each scale: sides of 300, 231, 100 and 200.
        const std::int32_t side = std::int32_t(300 * 65536.0 / c.scale);
        ASSERT_TRUE(smooth.create({0, 0, side, side}, true));
        RotScaleParams p;
        RotScaleParams::init(p, c.scale, std::int32_t(std::sin(c.angle) * 65536),
                             std::int32_t(std::cos(c.angle) * 65536), c.angle, {300, 300},
                             {side, side});
        std::unique_ptr<ScaleImage> scaler;
        if (c.area)
            scaler = std::make_unique<ExScaleImageHQ32>(&flatBmp, nullptr);
        else
            scaler = std::make_unique<ScaleImageResize32>(&flatBmp, nullptr);
        // The block at the display centre lies wholly over the source.
        const BlockPoint centre = smooth.blockOfPixel(side / 2, side / 2);
        ASSERT_EQ(transformIntoBlock(smooth, *scaler, centre, p, 0), kBlockRendered);
        // Pixels within 30 display pixels of the centre map well inside the source.
        const Box r = smooth.blockRect(centre);
        // At scale 3 a corner 30 pixels off on both axes is 90 source pixels off, and the turn
        // stretches that to about 90 * (0.955 + 0.296) = 113, within the half side of 150.
        // Clamping to r keeps at() inside the one block that was rendered.
        for (int y = std::max(r.y, side / 2 - 30); y < std::min(r.y + 64, side / 2 + 30); y += 5)
            for (int x = std::max(r.x, side / 2 - 30); x < std::min(r.x + 64, side / 2 + 30);
                 x += 5) {
                const std::uint32_t v = smooth.at(x, y);
                for (int k = 0; k < 32; k += 8)
                    ASSERT_LE(std::abs(int((v >> k) & 0xFF) - int((0xFF336699u >> k) & 0xFF)), 1)
                        << x << "," << y;
            }
        EXPECT_FALSE(smooth.findBlock(centre)->stale);
    }
}

TEST(TransformIntoBlock, UnturnedReducedRouteCopiesTheSource) {
    Source src(128, 128);
    SmoothImage smooth;
    ASSERT_TRUE(smooth.create({0, 0, 128, 128}, true));
    RotScaleParams p;
    RotScaleParams::init(p, 0x10000, 0, 0x10000, 0.0, {128, 128}, {128, 128});
    ExScaleImageHQ32 scaler(&src.bmp, nullptr);
    // A block away from the origin shows that its offset reaches the source position: display x 69
    // must give source column 69, whose blue is 34.
    ASSERT_EQ(transformIntoBlock(smooth, scaler, {1, 1}, p, 0), kBlockRendered);
    for (int y = 64; y < 128; y += 7)
        for (int x = 64; x < 128; x += 5)
            ASSERT_EQ(smooth.at(x, y), pixel(x / 2, y / 2)) << x << "," << y;
}

TEST(TransformIntoBlock, BlockOutsideTheSourceTakesTheBackground) {
    Source src(64, 64);
    SmoothImage smooth;
    ASSERT_TRUE(smooth.create({0, 0, 1024, 64}, true));
    RotScaleParams p;
    // At scale 4 the source covers only 16 x 16 display pixels. Block 15 starts at x 960, which
    // maps to source column (960 - 8) * 4 + 32 = 3840, far past 64.
    RotScaleParams::init(p, 0x40000, 0, 0x10000, 0.0, {64, 64}, {16, 16});
    ExScaleImageHQ32 scaler(&src.bmp, nullptr);
    EXPECT_EQ(transformIntoBlock(smooth, scaler, {15, 0}, p, 0x12345678), kBlockNoSource);
    EXPECT_TRUE(smooth.findBlock({15, 0})->stale); // left to be tried again
    ScaleImageResize32 warp(&src.bmp, nullptr);
    // The result code is the same but the effect is not: the warp route paints the background and
    // clears the stale mark.
    EXPECT_EQ(transformIntoBlock(smooth, warp, {15, 0}, p, 0x12345678), kBlockNoSource);
    EXPECT_EQ(smooth.at(15 * 64 + 3, 3), 0x12345678u);
    EXPECT_FALSE(smooth.findBlock({15, 0})->stale);
}

} // namespace
} // namespace morvane

namespace morvane {
namespace {

// The area routes and the warp route turn the same way and place the source alike.
TEST(TransformIntoBlock, RoutesAgreeOnATurnedGradient) {
    Dib32 grad;
    ASSERT_TRUE(grad.create(256, 256, true));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            std::uint8_t *p = grad.getPixelPtr(x, y);
            p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = 0, p[3] = 255;
        }
    DibBMPIF bmp(&grad, true);
    const double angle = 0.4;
    // The area scaler takes the reduced route at the first scale and, above 100/77, the per-pixel
    // route at the second, so both are held against the warp.
    for (std::int32_t scale : {0x10000, 0x18000}) {
        SCOPED_TRACE(scale);
        const std::int32_t side = std::int32_t(256 * 65536.0 / scale);
        RotScaleParams p;
        RotScaleParams::init(p, scale, std::int32_t(std::sin(angle) * 65536),
                             std::int32_t(std::cos(angle) * 65536), angle, {256, 256},
                             {side, side});
        SmoothImage area, warp;
        ASSERT_TRUE(area.create({0, 0, side, side}, true));
        ASSERT_TRUE(warp.create({0, 0, side, side}, true));
        ExScaleImageHQ32 hq(&bmp, nullptr);
        ScaleImageResize32 linear(&bmp, nullptr);
        const BlockPoint centre = area.blockOfPixel(side / 2, side / 2);
        ASSERT_EQ(transformIntoBlock(area, hq, centre, p, 0), kBlockRendered);
        ASSERT_EQ(transformIntoBlock(warp, linear, centre, p, 0), kBlockRendered);
        const Box r = area.blockRect(centre);
        for (int y = std::max(r.y, side / 2 - 30); y < std::min(r.y + 64, side / 2 + 30); y += 4)
            for (int x = std::max(r.x, side / 2 - 30); x < std::min(r.x + 64, side / 2 + 30);
                 x += 4) {
                const std::uint32_t a = area.at(x, y), w = warp.at(x, y);
                // Only blue and green carry the position, one level per source pixel. A tolerance
                // of 3 absorbs sampling differences, while a turn the wrong way would put green
                // off by about 2 * 28 * sin 0.4, some 22 levels, at the far columns.
                for (int k : {0, 8})
                    ASSERT_LE(std::abs(int((a >> k) & 0xFF) - int((w >> k) & 0xFF)), 3)
                        << x << "," << y;
            }
        // And the turn is the view's: a display step to the right moves the source point by
        // (cos, sin) * zoom, so both bytes grow.
        const std::uint32_t here = warp.at(side / 2, side / 2),
                            right = warp.at(side / 2 + 10, side / 2);
        // At scale one, ten display pixels add about 9 to blue and 4 to green; with the opposite
        // turn green would fall.
        EXPECT_GT(int(right & 0xFF), int(here & 0xFF));
        EXPECT_GT(int((right >> 8) & 0xFF), int((here >> 8) & 0xFF));
    }
}

} // namespace
} // namespace morvane
