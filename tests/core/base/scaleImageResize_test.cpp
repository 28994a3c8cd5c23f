/*
 * Exercises the resizing scaler and its tile variant, which also warps. The first tests pin the
 * mapping between interpolation flags and kind numbers; the others draw tiles and compare them
 * with a whole resize, the source or a background colour. The tile calls rely on members set
 * beforehand, such as the factors, the offsets and the interpolation. On failure they return
 * false, and clipError tells a tile outside the source from a transform that could not be carried
 * out.
 */
#include "core/base/scaleImageResize.h"

#include "core/base/bmpifAdapters.h"
#include "core/base/dib32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace morvane {
namespace {

struct Rgba {
    Dib32 image;
    DibBMPIF bmp{&image, true};
    Rgba(int w, int h, unsigned seed = 0, std::uint8_t fill = 0) {
        EXPECT_TRUE(image.create(w, h, true));
        std::mt19937 rng(seed);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 4; ++k)
                    image.getPixelPtr(x, y)[k] = seed ? std::uint8_t(rng()) : fill;
    }
    const std::uint8_t *at(int x, int y) const { return image.getPixelPtr(x, y); }
    // The offset applies to this image only; the other one is read from its top-left corner. Whole
    // rows of w pixels are compared, all four channels.
    bool samePixels(const Rgba &o, int w, int h, int ox = 0, int oy = 0) const {
        for (int y = 0; y < h; ++y)
            if (std::memcmp(at(ox, oy + y), o.at(0, y), std::size_t(w) * 4) != 0)
                return false;
        return true;
    }
};

TEST(ScaleImageResize, KindFollowsTheInterpolation) {
    Rgba a(2, 2);
    ScaleImageResize32 s(&a.bmp, &a.bmp);
    // The single flags 1, 2, 4, 8 and 16 each have a kind, while the combination 3 falls to 21.
    // The last entry sets the top bit on top of 8 and still gives 20, so that bit is ignored.
    const std::pair<std::int32_t, int> cases[] = {
        {1, 16}, {2, 17}, {4, 18}, {8, 20}, {16, 19}, {3, 21}, {8 | INT32_MIN, 20}};
    for (auto [interp, kind] : cases) {
        s.interpolation = interp;
        EXPECT_EQ(s.kind(), kind) << interp;
    }
}

TEST(ScaleImageResize, SetInterpolation) {
    Rgba a(2, 2);
    ScaleImageResize32 s(&a.bmp, &a.bmp);
    struct Case {
        int kind;
        double factor;
        bool flag;
        std::int32_t result;
    };
    // Kind 3 lets the factor choose: 8 for a reduction, 4 for an enlargement, and NaN counts as a
    // reduction. The flag replaces 8 by 4 for kind 3 and 16 by 4 for kind 19. Kinds 16, 17, 18 and
    // 20 lead back to the flag that kind() turns into them.
    const Case cases[] = {{3, 0.5, false, 8},   {3, 2.0, false, 4},   {3, NAN, false, 8},
                          {3, 0.5, true, 4},    {20, 0.25, false, 8}, {1, 0.5, false, 1},
                          {16, 2.0, true, 1},   {18, 0.5, false, 4},  {19, 0.5, true, 4},
                          {19, 0.5, false, 16}, {17, 1.0, false, 2},  {2, 0.5, false, 2}};
    for (const auto &c : cases) {
        EXPECT_EQ(s.setInterpolation(c.kind, c.factor, c.flag), c.result) << c.kind;
        EXPECT_EQ(s.interpolation, c.result);
    }
}

// Tiles of 32 cover the whole destination like one resize; the last tile of a row takes its
// width from the clipped source span.
TEST(ScaleImageResizeTile, TilesMatchTheWholeResize) {
    Rgba src(100, 70, 3);
    for (std::int32_t interp : {1, 2, 4, 16}) {
        SCOPED_TRACE(interp);
        Rgba whole(50, 35), tiled(50, 35);
        ScaleImageResize32 one(&src.bmp, &whole.bmp);
        one.interpolation = interp;
        ASSERT_TRUE(one.scale({0, 0, 100, 70}, {0, 0, 50, 35}));
        ScaleImageResizeTile tiles(&src.bmp, &tiled.bmp);
        tiles.interpolation = interp;
        // The factor is destination over source. The tile at x = 32 starts at source column 64,
        // where 36 of its 64 columns remain, so it draws 18; the lower tiles likewise draw 3 rows
        // from 6.
        tiles.xFactor = tiles.yFactor = 0.5;
        for (int y = 0; y < 35; y += 32)
            for (int x = 0; x < 50; x += 32)
                ASSERT_TRUE(tiles.resizeTile(src.bmp, tiled.bmp, {0, 0}, {x, y, 32, 32}));
        EXPECT_TRUE(tiled.samePixels(whole, 50, 35));
    }
}

TEST(ScaleImageResizeTile, TileOutsideTheSourceIsAClipError) {
    Rgba src(10, 10, 1), dst(64, 64);
    ScaleImageResizeTile tiles(&src.bmp, &dst.bmp);
    tiles.xFactor = tiles.yFactor = 1.0;
    // At factor 1 the tile starts at source column 32, past the ten that exist.
    EXPECT_FALSE(tiles.resizeTile(src.bmp, dst.bmp, {0, 0}, {32, 0, 32, 32}));
    EXPECT_EQ(tiles.clipError, 1);
}

TEST(ScaleImageResizeTile, WarpWithoutTurnCopiesTheCentredSource) {
    Rgba src(64, 64, 5), dst(64, 64);
    ScaleImageResizeTile t(&src.bmp, &dst.bmp);
    t.interpolation = 2;
    // With an offset of minus half a pixel each destination pixel falls exactly on its source
    // pixel, so the copy is exact and the background colour appears nowhere.
    t.warpOffsetX = t.warpOffsetY = -0.5;
    ASSERT_TRUE(
        t.warpTile(src.bmp, dst.bmp, {64, 64}, 0xFF00FF00, {0, 0}, {0, 0, 64, 64}, 0.0, 1.0, 1.0));
    EXPECT_TRUE(src.samePixels(dst, 64, 64));
}

TEST(ScaleImageResizeTile, WarpOutsideTheSourceFillsTheBackground) {
    // The destination starts as 7 in every byte, so a filled background can be told from untouched
    // pixels. Centred in 400 pixels, the source covers 192 to 207, far from the tile's 0 to 31.
    Rgba src(16, 16, 5), dst(32, 32, 0, 7);
    ScaleImageResizeTile t(&src.bmp, &dst.bmp);
    // Display of 400 x 400 pixels; the tile at its corner maps far outside the small source.
    EXPECT_FALSE(t.warpTile(src.bmp, dst.bmp, {400, 400}, 0x11223344, {0, 0}, {0, 0, 32, 32}, 0.0,
                            1.0, 1.0));
    EXPECT_EQ(t.clipError, 1);
    std::uint32_t v;
    std::memcpy(&v, dst.at(31, 31), 4);
    EXPECT_EQ(v, 0x11223344u);
}

TEST(ScaleImageResizeTile, FailedWarpIsReported) {
    Rgba src(16, 16, 5), dst(16, 16);
    ScaleImageResizeTile t(&src.bmp, &dst.bmp);
    // A last factor of zero gives a transform without an inverse. This is no clipping case, so
    // clipError stays 0 and status carries the failure.
    EXPECT_FALSE(t.warpTile(src.bmp, dst.bmp, {16, 16}, 0, {0, 0}, {0, 0, 16, 16}, 0.0, 1.0, 0.0));
    EXPECT_EQ(t.clipError, 0);
    EXPECT_NE(t.status, 0);
}

} // namespace
} // namespace morvane
