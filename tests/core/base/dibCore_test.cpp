/*
 * Checks the pixel buffers Dib32, Channel and XDib32: how they are created and released, how boxes
 * are filled and combined, and how images are copied and compared. Pixels are addressed by column
 * and row number whichever way the rows lie in memory, and many checks depend on that. Each test
 * builds its own images, and the copy tests share one position-dependent pattern, so a pixel that
 * lands in the wrong place shows up as a wrong value.
 */
#include "core/base/channel.h"
#include "core/base/dib32.h"
#include "core/base/xdib32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace morvane {
namespace {

// Fills every pixel with a value derived from its position, so copies can be checked exactly.
void paintPattern(Dib32 &d) {
    // Row in the top byte, column in the next: pixel (4, 3) becomes 0x03040042. Values stay
    // distinct while both sides are at most 256.
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            *d.pixel32(x, y) = 0x01000000u * y + 0x00010000u * x + 0x42u;
}

// Three pixels of four bytes give 12 bytes a row. Bottom-up, row 0 lies at offset 12, row 1 at 0,
// and the stride is negative.
TEST(DibCore, RowTableFollowsRowOrder) {
    struct Case {
        bool topDown;
        std::int32_t stride;
        std::vector<std::uint32_t> offsets;
    };
    for (const auto &c : {Case{false, -12, {12, 0}}, Case{true, 12, {0, 12}}}) {
        Dib32 d;
        ASSERT_TRUE(d.create(3, 2, c.topDown));
        EXPECT_EQ(d.stride, c.stride);
        EXPECT_EQ(std::vector<std::uint32_t>(d.rowOffsets, d.rowOffsets + 2), c.offsets);
        EXPECT_EQ(d.isTopDown(), c.topDown);
        // The first pixel byte must sit on a 32-byte boundary, which is why the store may begin
        // before it.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(d.bits) % 32, 0u);
        // Padding bytes in front of the pixels are 0xFF.
        for (const std::uint8_t *p = d.bitsStore.data(); p < d.bits; ++p)
            EXPECT_EQ(*p, 0xFF);
    }
}

TEST(DibCore, CreateRefusesBadSizesAndAlwaysReplacesPixels) {
    Channel c;
    // A zero side, a negative side and one pixel over the limit; a refused create must leave the
    // image invalid.
    for (Size s : {Size{0, 5}, Size{5, -1}, Size{kMaxImageSide + 1, 1}}) {
        EXPECT_FALSE(c.create(s.w, s.h, true)) << s.w << "x" << s.h;
        EXPECT_FALSE(c.isValid());
    }
    ASSERT_TRUE(c.create(4, 4, true));
    c.fillAll(7);
    ASSERT_TRUE(c.create(4, 4, true));
    EXPECT_TRUE(c.isValid());
    // ensureImageSize keeps the same image instead.
    c.fillAll(9);
    const std::uint8_t *before = c.bits;
    EXPECT_TRUE(ensureImageSize(c, {4, 4}, true));
    EXPECT_EQ(c.bits, before);
    // The size matches but the row order does not, so the image cannot be kept as it is and ends
    // up bottom-up.
    EXPECT_TRUE(ensureImageSize(c, {4, 4}, false));
    EXPECT_FALSE(c.isTopDown());
}

TEST(DibCore, ReleaseEmptiesAndKeepsPixelSize) {
    Dib32 d;
    ASSERT_TRUE(d.create(2, 2, true));
    d.clear();
    EXPECT_FALSE(d.isValid());
    EXPECT_EQ(d.width, 0);
    EXPECT_EQ(d.stride, 0);
    // The pixel size belongs to the type, not to the picture, so it outlives clear().
    EXPECT_EQ(d.bytesPerPixel, 4);
    EXPECT_STREQ(d.className(), "Dib32");
    EXPECT_STREQ(Channel().className(), "Channel");
}

TEST(Dib32, BoxOperations) {
    Dib32 d;
    ASSERT_TRUE(d.create(4, 3, false));
    d.fillAll(0x11223344);
    // Boxes are x, y, width, height: this one covers columns 1 and 2 of row 1, and the neighbours
    // on both sides are checked for spill.
    d.fillBox({1, 1, 2, 1}, 0xAABBCCDD);
    EXPECT_EQ(*d.pixel32(0, 1), 0x11223344u);
    EXPECT_EQ(*d.pixel32(1, 1), 0xAABBCCDDu);
    EXPECT_EQ(*d.pixel32(2, 1), 0xAABBCCDDu);
    EXPECT_EQ(*d.pixel32(3, 1), 0x11223344u);

    // The last argument picks bytes by bit: 8 is the top byte, 1 the lowest and 4 the third. With
    // 1 | 4, 0x99223344 becomes 0x99FF33FF.
    d.fillChannels({0, 0, 4, 3}, 0x99000000, 8);
    EXPECT_EQ(*d.pixel32(0, 0), 0x99223344u);
    d.fillChannels({0, 0, 1, 1}, 0x00FFFFFF, 1 | 4);
    EXPECT_EQ(*d.pixel32(0, 0), 0x99FF33FFu);

    // Three steps on one pixel: 0x99223344 becomes 0x00220044, then 0x01220044, and the xor with
    // that same value gives 0.
    d.andBox({0, 2, 1, 1}, 0x00FF00FF);
    EXPECT_EQ(*d.pixel32(0, 2), 0x00220044u);
    d.orBox({0, 2, 1, 1}, 0x01000000);
    EXPECT_EQ(*d.pixel32(0, 2), 0x01220044u);
    d.xorBox({0, 2, 1, 1}, 0x01220044);
    EXPECT_EQ(*d.pixel32(0, 2), 0u);

    d.mapPixels({3, 0, 1, 3}, nullptr, [](std::uint32_t p, void *) { return p + 1; });
    EXPECT_EQ(*d.pixel32(3, 2), 0x99223345u);

    int rows = 0;
    // The count handed over is in pixels, 2, not the 8 bytes they take. The lambda captures
    // nothing, so its counter travels through the pointer argument.
    d.forEachRow({1, 0, 2, 3}, &rows, [](std::uint8_t *, std::int32_t n, void *arg) {
        EXPECT_EQ(n, 2);
        ++*static_cast<int *>(arg);
    });
    EXPECT_EQ(rows, 3);
}

TEST(Channel, BoxOperations) {
    Channel c;
    ASSERT_TRUE(c.create(3, 2, true));
    // Only the low byte of the value fits a channel pixel: 0x1F0 is stored as 0xF0.
    c.fillAll(0x1F0);
    EXPECT_EQ(*c.getPixelPtr(2, 1), 0xF0);
    c.fillChannels({0, 0, 3, 2}, 5, 2); // no bit 0: nothing
    EXPECT_EQ(*c.getPixelPtr(0, 0), 0xF0);
    c.fillChannels({0, 0, 1, 1}, 5, 1);
    EXPECT_EQ(*c.getPixelPtr(0, 0), 5);
    c.xorBox({1, 0, 2, 2}, 0xFF);
    EXPECT_EQ(*c.getPixelPtr(1, 1), 0x0F);
    // The result is cut to a byte again: 0xF0 * 2 = 0x1E0 is stored as 0xE0.
    c.mapPixels({0, 1, 3, 1}, nullptr, [](std::uint32_t b, void *) { return b * 2; });
    EXPECT_EQ(*c.getPixelPtr(0, 1), 0xE0);
}

TEST(DibCore, FillBoxClipped) {
    Channel c;
    ASSERT_TRUE(c.create(4, 4, true));
    c.fillAll(0);
    // Ends at column -6, so nothing of it touches the image.
    Box left{-10, 0, 5, 4};
    EXPECT_FALSE(c.fillBoxClipped(left, 1));
    Box partial{2, -1, 10, 2};
    EXPECT_TRUE(c.fillBoxClipped(partial, 1));
    // The caller's box is rewritten to the part filled: row -1 and the columns from 4 on fall
    // away, leaving two pixels.
    EXPECT_EQ(partial, (Box{2, 0, 2, 1}));
    int ones = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ones += *c.getPixelPtr(x, y);
    EXPECT_EQ(ones, 2);
}

TEST(DibCore, CopyFromAndEquals) {
    Dib32 src;
    ASSERT_TRUE(src.create(5, 4, false));
    paintPattern(src);

    // Same size and row order: the destination's memory is kept.
    Dib32 same;
    ASSERT_TRUE(same.create(5, 4, false));
    const std::uint8_t *kept = same.bits;
    ASSERT_TRUE(same.copyFrom(src));
    EXPECT_EQ(same.bits, kept);
    EXPECT_TRUE(same.equals(src));

    // Another row order: recreated with the source's order, pixels by row number.
    Dib32 other;
    ASSERT_TRUE(other.create(5, 4, true));
    ASSERT_TRUE(other.copyFrom(src));
    EXPECT_FALSE(other.isTopDown());
    EXPECT_TRUE(other.equals(src));

    // Equal contents in different row orders compare equal.
    Dib32 topDown;
    ASSERT_TRUE(topDown.create(5, 4, true));
    paintPattern(topDown);
    EXPECT_TRUE(topDown.equals(src));
    *topDown.pixel32(4, 3) ^= 1;
    EXPECT_FALSE(topDown.equals(src));

    // Bytes that pad a row beyond its pixels take no part.
    XDib32 narrow, padded;
    ASSERT_TRUE(narrow.create(3, 2, true));
    ASSERT_TRUE(padded.create(3, 2, true));
    // Makes sure there is padding at all: the pixels take 12 bytes, so byte 12, written below, is
    // the first one behind them.
    ASSERT_GT(std::abs(narrow.stride), 12);
    narrow.fillAll(7);
    padded.fillAll(7);
    for (std::int32_t y = 0; y < 2; ++y) {
        narrow.getPixelPtr(0, y)[12] = 1;
        padded.getPixelPtr(0, y)[12] = 2;
    }
    EXPECT_TRUE(narrow.equals(padded));

    // Different pixel sizes are never copied into each other.
    Channel c;
    EXPECT_FALSE(c.copyFrom(src));
    EXPECT_FALSE(c.equals(src));
}

TEST(DibCore, CopyRectBetweenRowOrders) {
    Dib32 src, dst;
    ASSERT_TRUE(src.create(6, 5, true));
    ASSERT_TRUE(dst.create(6, 5, false));
    paintPattern(src);
    dst.fillAll(0);
    // Destination (x, y) comes from source (x + 2, y + 1). The checks take two opposite corners,
    // then the pixel just right of the box and the row above it.
    dst.copyRect({0, 1}, src, {2, 2, 3, 2});
    EXPECT_EQ(*dst.pixel32(0, 1), *src.pixel32(2, 2));
    EXPECT_EQ(*dst.pixel32(2, 2), *src.pixel32(4, 3));
    EXPECT_EQ(*dst.pixel32(3, 1), 0u);
    EXPECT_EQ(*dst.pixel32(0, 0), 0u);
}

} // namespace
} // namespace morvane
