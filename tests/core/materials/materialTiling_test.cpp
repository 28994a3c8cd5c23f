/*
 * Checks how texture and pattern images repeat over a plane, read row by row or drawn as tiles
 * into another image. Small images with known pixel values let the expected result be worked out
 * from coordinates, including negative ones. The last test covers the helpers that invert an image
 * rectangle and compute its checksum.
 */
#include "core/materials/materialTiling.h"

#include "core/materials/materialFixtures.h"
#include "core/materials/materialItem.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

// Pixel value encodes its position: 16 * y + x.
std::uint8_t pos(std::int32_t x, std::int32_t y) {
    // Values are distinct while x and y stay below 16; the images built from it are at most 8 by
    // 8.
    return static_cast<std::uint8_t>(16 * y + x);
}

std::vector<std::uint8_t> readTexture(const TextureItem &t, std::int32_t x, std::int32_t y,
                                      std::int32_t n) {
    // Sized before the read, so callers can index n bytes even after a refused read has been
    // reported.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(n));
    EXPECT_TRUE(t.readRow(x, y, out.data(), n));
    return out;
}

TEST(MaterialTiling, WrapAroundReadsTheImageModulo) {
    Channel img;
    greyImage(img, 8, 8, pos);
    TextureItem t;
    ASSERT_TRUE(t.assignImage(img, false));
    EXPECT_EQ(readTexture(t, -1, -1, 1)[0], pos(7, 7));
    // Row 19 falls on image row 3 (19 - 2 * 8). The first column, -10, falls on image column 6.
    const auto row = readTexture(t, -10, 19, 20);
    for (std::int32_t i = 0; i < 20; ++i)
        EXPECT_EQ(row[i], pos(((i - 10) % 8 + 8) % 8, 3));
}

TEST(MaterialTiling, MirrorRepeatAgreesWithTheMirrorImage) {
    Channel img;
    greyImage(img, 4, 3, pos);
    TextureItem t;
    ASSERT_TRUE(t.assignImage(img, false));
    ASSERT_TRUE(t.setMirrored(true));
    EXPECT_EQ(readTexture(t, 0, 0, 12),
              (std::vector<std::uint8_t>{0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3}));
    // Tile row 5 is odd: read upside down (image row 2 - 1 = 1 for tile position 16).
    EXPECT_EQ(readTexture(t, 0, 16, 1)[0], pos(0, 1));
    // On both sides of the origin the repeat is the doubled mirror image wrapped around.
    for (std::int32_t y = -9; y < 9; ++y) {
        const auto row = readTexture(t, -13, y, 30);
        for (std::int32_t i = 0; i < 30; ++i) {
            // The mirror image is twice the 4 by 3 source, hence the periods 8 and 6. The
            // remainder of a negative number is negative in C++, so the period is added before the
            // second modulo: -13 gives -5, then 3.
            const std::int32_t mx = ((-13 + i) % 8 + 8) % 8, my = (y % 6 + 6) % 6;
            ASSERT_EQ(row[i], *t.mirror.getPixelPtr(mx, my)) << -13 + i << "," << y;
        }
    }
}

TEST(MaterialTiling, PatternRowsFromTheTileOrigin) {
    Dib32 colour;
    colourImage(colour, 4, 4, [](std::int32_t x, std::int32_t y) {
        return 0xFF000000u | static_cast<std::uint32_t>(x + 10 * y);
    });
    PatternItem p;
    ASSERT_TRUE(p.assignImage(colour, false));
    std::uint8_t b[6], g[6], r[6], a[6];
    // The colour planes are passed separately in the order blue, green, red, alpha. The pattern's
    // x + 10 * y lies in the low byte, which is blue.
    std::uint8_t *const rows[4] = {b, g, r, a};
    ASSERT_TRUE(p.readTiledRow(-1, 0, rows, 6)); // layer 0 with offset 1
    EXPECT_EQ(std::vector<std::uint8_t>(b, b + 6), (std::vector<std::uint8_t>{3, 0, 1, 2, 3, 0}));
    EXPECT_EQ(a[0], 255);
}

TEST(MaterialTiling, GreyTilesDrawInkDark) {
    Channel img;
    greyImage(img, 2, 1, [](std::int32_t x, std::int32_t) { return x ? 255 : 0; });
    TextureItem t;
    ASSERT_TRUE(t.assignImage(img, false));
    Dib32 out;
    out.create(5, 3, true);
    // A fill that matches neither tile colour, so a pixel left undrawn would show.
    out.fillAll(0x12345678u);
    ASSERT_TRUE(t.tileInto(out, Box{1, 1, 3, 2}, 1, 0));
    // Tiles start at -1 (origin 1 moved left by whole tiles) and are drawn whole.
    EXPECT_EQ(pixel32(out, 0, 0), 0xFF000000u);
    // Tiles cover columns -1 and 0, 1 and 2, 3 and 4. Column 1 is image column 0 with ink 0, which
    // is drawn white; columns 0 and 4 get ink 255 and are black.
    EXPECT_EQ(pixel32(out, 1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(pixel32(out, 4, 2), 0xFF000000u);

    Channel grey;
    grey.create(3, 1, true);
    ASSERT_TRUE(t.drawTile(1, 0, grey, Box{0, 0, 2, 1}));
    EXPECT_EQ(*grey.getPixelPtr(1, 0), 255);
    EXPECT_EQ(*grey.getPixelPtr(2, 0), 0);
    // The box lies wholly outside the 5 by 3 target, so there is nothing to draw.
    EXPECT_FALSE(t.tileInto(out, Box{10, 10, 3, 3}, 0, 0));
}

TEST(MaterialTiling, PatternsBlendOverByAlpha) {
    Dib32 colour;
    colourImage(colour, 2, 1,
                [](std::int32_t x, std::int32_t) { return x ? 0xFF102030u : 0x00FFFFFFu; });
    PatternItem p;
    ASSERT_TRUE(p.assignImage(colour, false));
    Dib32 out;
    out.create(2, 1, true);
    out.fillAll(0x80405060u);
    ASSERT_TRUE(p.tileInto(out, Box{0, 0, 2, 1}, 0, 0));
    EXPECT_EQ(pixel32(out, 0, 0), 0x80405060u); // alpha 0: unchanged
    EXPECT_EQ(pixel32(out, 1, 0), 0xFF102030u); // alpha 255: the pattern, opaque
}

TEST(MaterialTiling, InvertAndChecksumWithinTheImage) {
    Dib32 img;
    colourImage(img, 3, 2, [](std::int32_t, std::int32_t) { return 0x7F102030u; });
    // Clipping leaves just row 1, so row 0 keeps its colour. Each colour byte v becomes 255 - v
    // (0x10 gives 0xEF) and alpha stays 0x7F.
    ASSERT_TRUE(invertImageRect(img, Box{-5, 1, 100, 100}));
    EXPECT_EQ(pixel32(img, 0, 0), 0x7F102030u);
    EXPECT_EQ(pixel32(img, 2, 1), 0x7FEFDFCFu);
    EXPECT_FALSE(invertImageRect(img, Box{3, 0, 2, 2}));

    // The checksum continues from the value passed in, so row 0 followed by row 1 must equal the
    // whole image in one call. Both therefore have to start from the same value.
    std::uint32_t whole = 0, split = 0;
    ASSERT_TRUE(crc32ImageRect(img, Box{0, 0, 3, 2}, whole));
    ASSERT_TRUE(crc32ImageRect(img, Box{0, 0, 3, 1}, split));
    ASSERT_TRUE(crc32ImageRect(img, Box{0, 1, 3, 5}, split)); // clipped to the image
    EXPECT_EQ(whole, split);
    EXPECT_FALSE(crc32ImageRect(img, Box{0, 2, 3, 1}, split));
}

} // namespace
} // namespace morvane
