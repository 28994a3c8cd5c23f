/*
 * Checks a bitmap that keeps its 40-byte header, colour table or masks, and pixel rows in one
 * contiguous block. Most expectations are therefore byte offsets from the start of that block.
 * Packed input comes from the test encoder through a helper that paints a known pattern, and the
 * tests attach it, read it back, or damage it first. The last test follows one block as it is
 * detached, attached elsewhere and moved on, checking who holds it after each step.
 */
#include "core/base/gbmp.h"

#include "bmpTestEncoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace morvane {
namespace {

using testbmp::Color;
using testbmp::Layout;

// A packed bitmap of distinct colours; returns it and the expected top-down pixels.
std::vector<std::uint8_t> packedOf(Layout s) {
    // A negative height marks top-down storage, so only its magnitude counts rows.
    const int h = s.height < 0 ? -s.height : s.height;
    s.colors.assign(h, std::vector<Color>(s.width));
    s.indices.assign(h, std::vector<std::uint32_t>(s.width));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < s.width; ++x) {
            // Red encodes the column and green the row, so a pixel read back tells where it came
            // from.
            s.colors[y][x] = {std::uint8_t(16 * x), std::uint8_t(16 * y), 0xFF, 0};
            s.indices[y][x] = static_cast<std::uint32_t>((x + y) % 2);
        }
    std::size_t rowsAt = 0;
    return testbmp::packed(s, rowsAt);
}

TEST(GBMP, AllocBitsLaysOutOneBlock) {
    GBMP g;
    ASSERT_TRUE(g.create(5, 3, 24));
    EXPECT_EQ(g.colorTable(), nullptr);
    EXPECT_EQ(g.getBits(), g.block().data() + 40);
    EXPECT_EQ(g.block().size(), 40u + 16 * 3);
    EXPECT_EQ(g.getBitsSize(), 48u);
    // Growing the table again (24 -> 8 bits) keeps every write inside the new block.
    ASSERT_TRUE(g.create(5, 3, 8));
    // Five 8-bit pixels pad to 8 bytes a row, and 256 table entries of 4 bytes take 1024: 40 +
    // 1024 + 24 = 1088.
    EXPECT_EQ(g.block().size(), 40u + 1024 + 8 * 3);
    EXPECT_EQ(reinterpret_cast<std::uint8_t *>(g.colorTable()), g.block().data() + 40);
    EXPECT_EQ(g.getBits(), g.block().data() + 40 + 1024);
    g.fillBytes(0xAB);
    EXPECT_EQ(g.block().back(), 0xAB);
}

TEST(GBMP, AttachesPackedBitmaps) {
    struct Case {
        const char *name;
        Layout layout;
        std::int32_t colors;
        // Offset of the rows after attaching: 40 + 3 masks * 4 = 52, or 40 + 2 colours * 4 = 48.
        // The 124-byte header also ends up at 40, because it is reduced to the short form.
        std::size_t bitsAt;
    };
    const std::vector<Case> cases = {
        {"32-bit bit fields",
         {.width = 3, .height = 2, .bits = 32, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF}},
         3,
         52},
        {"1-bit with two colours",
         {.width = 9, .height = 2, .bits = 1, .palette = {{1, 2, 3, 0}, {4, 5, 6, 0}}},
         2,
         48},
        {"24-bit top-down", {.width = 3, .height = -2, .bits = 24}, 0, 40},
        {"32-bit version 5 header",
         {.headerSize = 124, .width = 2, .height = 2, .bits = 32},
         0,
         40},
    };
    for (const auto &c : cases) {
        const auto block = packedOf(c.layout);
        GBMP g;
        ASSERT_TRUE(g.attachGlobal(block)) << c.name;
        EXPECT_EQ(g.colorCount, c.colors) << c.name;
        EXPECT_EQ(g.getBits(), g.block().data() + c.bitsAt) << c.name;
        EXPECT_EQ(g.headerSize(), 40u) << c.name;
        // Holds for the top-down case too, whose height went in as -2.
        EXPECT_GT(g.headerHeight(), 0) << c.name;
        // The header's image size of 0 is replaced by the real row bytes.
        EXPECT_EQ(g.getBitsSize(), g.rowBytes() * std::uint32_t(g.headerHeight())) << c.name;
        EXPECT_EQ(g.fileHeader().offBits, 14u + c.bitsAt) << c.name;
        if (c.layout.bits >= 24) {
            // Pixel (2, 1) of the top-down grid, wherever the block stored it.
            const std::uint8_t *p = g.rowAddress(1, 1);
            // Bytes run blue, green, red: red 16 * 1 and green 16 * 1 confirm column 1 of row 1.
            // Rows in the wrong order would give green 0.
            EXPECT_EQ(p[2], 16) << c.name;
            EXPECT_EQ(p[1], 16) << c.name;
        }
    }
}

TEST(GBMP, RefusesBlocksThatDoNotHoldWhatTheyClaim) {
    const Layout rgb{.width = 4, .height = 3, .bits = 24};
    const auto good = packedOf(rgb);
    auto cut = [&](std::size_t n) {
        return std::vector<std::uint8_t>(good.begin(), good.begin() + n);
    };
    // Overwrites one 32-bit header field: offset 0 is the header size, 4 the width, 8 the height,
    // 16 the compression and 32 the colour count.
    auto patched = [&](std::size_t at, std::uint32_t v) {
        auto b = good;
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    struct Case {
        const char *name;
        std::vector<std::uint8_t> block;
    };
    // The intact block is 40 + 3 rows * 12 = 76 bytes, so a 124-byte header, 200 table entries or
    // 30000 rows cannot fit in it.
    const std::vector<Case> cases = {
        {"shorter than a header", cut(39)},
        {"rows cut short", cut(good.size() - 1)},
        {"header size 12", patched(0, 12)},
        {"header size 64", patched(0, 64)},
        {"header size past the block", patched(0, 124)},
        {"colour count beyond the block", patched(32, 200)},
        {"colour count above 256", patched(32, 257)},
        {"width 0", patched(4, 0)},
        {"height of 2^31", patched(8, 0x80000000u)},
        {"height past the block", patched(8, 30000)},
        {"run-length compression", patched(16, 1)},
    };
    GBMP g;
    // Starts from a live bitmap, so that a refused attach can be seen to leave the old block and
    // pixel type alone.
    ASSERT_TRUE(g.create(2, 2, 32));
    const std::vector<std::uint8_t> before = g.block();
    for (const auto &c : cases) {
        EXPECT_FALSE(g.attachGlobal(c.block)) << c.name;
        EXPECT_EQ(g.block(), before) << c.name;
        EXPECT_EQ(g.pixelType, 5) << c.name;
    }
}

TEST(GBMP, DetachHandsTheBlockOver) {
    GBMP g;
    ASSERT_TRUE(g.create(3, 2, 8));
    g.colorTable()[1] = {9, 8, 7, 0};
    *g.rowAddress(2, 0) = 1;
    const std::vector<std::uint8_t> block = g.detachGlobal();
    EXPECT_FALSE(g.hasBits());
    EXPECT_EQ(g.pixelType, -1);
    GBMP other;
    ASSERT_TRUE(other.attachGlobal(block));
    EXPECT_EQ(other.colorTable()[1], (RgbQuad{9, 8, 7, 0}));
    EXPECT_EQ(*other.rowAddress(2, 0), 1);
    // A plain bitmap copies the same bytes back out of the block.
    BMP plain;
    // Header and table fill the first 1064 bytes; the 8 left are two rows of 3 pixels, each padded
    // to 4 bytes.
    ASSERT_TRUE(plain.createFromDib(block.data(), 40 + 1024, block.data() + 40 + 1024,
                                    block.size() - 40 - 1024));
    EXPECT_EQ(*plain.rowAddress(2, 0), 1);

    GBMP moved;
    // Assigning from another GBMP takes its block and leaves the source empty, while a plain BMP
    // is refused as a source.
    ASSERT_TRUE(moved.assign(other));
    EXPECT_EQ(*moved.rowAddress(2, 0), 1);
    EXPECT_FALSE(other.hasBits());
    EXPECT_FALSE(moved.assign(plain));
}

} // namespace
} // namespace morvane
