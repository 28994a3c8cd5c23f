/*
 * Exercises a one-byte-per-pixel image stored as a grid of square blocks, 64 pixels wide unless
 * another size is given. A block is either uniform, holding one value and no pixels, or allocated
 * with its own pixel image, and the tests follow when an operation moves it from the first state
 * to the second. usedBytes() shows the allocations, and findBlock() gives access to a block's
 * value and image. The later tests cover the dummy channel, whose blocks share one constant image
 * and drop what is written to them.
 */
#include "core/base/blkImgChannel.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/channel.h"
#include "core/base/dib32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace morvane {
namespace {

std::uint8_t pixel(const BlkImgChannel &c, std::int32_t x, std::int32_t y) {
    // Starts from a value the tests do not expect, so a read that stores nothing shows up.
    std::uint8_t v = 0xEE;
    EXPECT_EQ(c.readRow(Point{x, y}, 1, &v, 1), 1u);
    return v;
}

// A 200 x 200 channel needs four blocks across and four down; the last column and row show just 8
// of their 64 pixels.
class ChannelFill : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(c.create(Box{0, 0, 200, 200}, true)); }
    BlkImgChannel c;
};

TEST_F(ChannelFill, BoxOverWholeBlocksAllocatesNothing) {
    // The box ends exactly on block borders, so two blocks change their value and need no pixels.
    ASSERT_TRUE(c.fillBox(Box{0, 0, 128, 64}, 9, 1));
    EXPECT_EQ(c.usedBytes(), 0u);
    EXPECT_EQ(c.findBlock({0, 0})->value, 9u);
    EXPECT_EQ(c.findBlock({1, 0})->value, 9u);
    EXPECT_EQ(c.findBlock({2, 0})->value, 0u);
    // The right edge block (192..199) is covered by its visible part only.
    ASSERT_TRUE(c.fillBox(Box{192, 0, 8, 64}, 4, 1));
    EXPECT_EQ(c.usedBytes(), 0u);
    EXPECT_EQ(c.findBlock({3, 0})->value, 4u);
}

TEST_F(ChannelFill, BoxInsideOneBlockKeepsTheRestOfTheBlock) {
    ASSERT_EQ(c.setBlockUniform({0, 0}, 20), 4);
    // The box covers part of a block, so the block gets pixels and its old value 20 must be spread
    // over them before the box is written. One block costs 64 * 64 bytes.
    ASSERT_TRUE(c.fillBox(Box{10, 10, 5, 5}, 200, 1));
    EXPECT_EQ(c.usedBytes(), 64u * 64u);
    EXPECT_EQ(pixel(c, 12, 12), 200);
    EXPECT_EQ(pixel(c, 9, 12), 20);
    // The box spans x 10..14, so 15 is the first pixel to its right.
    EXPECT_EQ(pixel(c, 15, 14), 20);
}

TEST_F(ChannelFill, NoChannelBitChangesNothing) {
    // The last argument is a bit mask, and this channel answers to bit 0. With 2 that bit is
    // clear, and the call still reports success.
    EXPECT_TRUE(c.fillBox(Box{0, 0, 200, 200}, 9, 2));
    EXPECT_EQ(pixel(c, 50, 50), 0);
}

TEST_F(ChannelFill, XorAndRowVisitsTouchTheBoxOnly) {
    // The box spans x 60..67 and so crosses the block border at 64; both blocks have to be
    // changed.
    ASSERT_TRUE(c.xorBox(Box{60, 0, 8, 1}, 0x0F));
    EXPECT_EQ(pixel(c, 59, 0), 0);
    EXPECT_EQ(pixel(c, 60, 0), 0x0F);
    EXPECT_EQ(pixel(c, 67, 0), 0x0F);
    EXPECT_EQ(pixel(c, 68, 0), 0);
    int pixels = 0;
    // Both blocks hold pixels after the xor, so the callback gets real runs; their lengths add up
    // to 8 * 2 however the rows are split at the border.
    c.forEachRowInBox(
        Box{60, 0, 8, 2},
        [](std::uint8_t *, std::int32_t n, void *arg) { *static_cast<int *>(arg) += n; }, &pixels);
    EXPECT_EQ(pixels, 16);
    // A uniform block wholly inside the box is visited as its one value.
    pixels = 0;
    c.forEachRowInBox(
        Box{128, 128, 64, 64},
        [](std::uint8_t *, std::int32_t n, void *arg) { *static_cast<int *>(arg) += n; }, &pixels);
    EXPECT_EQ(pixels, 1);
}

struct BoundsCase {
    const char *name;
    std::vector<Point> pixels;
    // Right and bottom are exclusive here, unlike the width and height of a Box: the single pixel
    // (-5, 70) gives {-5, 70, -4, 71}.
    Rect expected;
};

TEST(BlkImgChannel, ContentBoundsOfSetPixels) {
    const BoundsCase cases[] = {
        {"one pixel at negative x", {{-5, 70}}, {-5, 70, -4, 71}},
        {"two blocks apart", {{-100, -100}, {150, 30}}, {-100, -100, 151, 31}},
        {"same block", {{3, 4}, {10, 20}}, {3, 4, 11, 21}},
    };
    for (const auto &t : cases) {
        BlkImgChannel c;
        // The origin is negative so that the search also has to cope with blocks left of and above
        // zero.
        ASSERT_TRUE(c.create(Box{-128, -128, 400, 300}, true));
        for (Point p : t.pixels) {
            const std::uint8_t v = 1;
            c.writeRow(p, 1, &v, 1);
        }
        Rect r;
        ASSERT_TRUE(c.findContentBounds(r)) << t.name;
        EXPECT_EQ(r, t.expected) << t.name;
    }
}

TEST(BlkImgChannel, ContentBoundsOfUniformAndEmptyChannels) {
    BlkImgChannel c;
    ASSERT_TRUE(c.create(Box{-10, 0, 100, 100}, true));
    Rect r{1, 2, 3, 4};
    EXPECT_FALSE(c.findContentBounds(r));
    // A failed search leaves the caller's rectangle untouched.
    EXPECT_EQ(r, (Rect{1, 2, 3, 4}));
    ASSERT_EQ(c.setBlockUniform({0, 1}, 1), 4);
    ASSERT_TRUE(c.findContentBounds(r));
    // Block numbers count from coordinate 0, not from the image's left edge at -10, so {0, 1}
    // starts at (0, 64). Its lower edge would be 128 and is cut to the image's 100.
    EXPECT_EQ(r, (Rect{0, 64, 64, 100}));
}

TEST(BlkImgChannel, ContentBoundsIgnorePixelsOutsideTheImage) {
    BlkImgChannel c;
    ASSERT_TRUE(c.create(Box{0, 0, 100, 100}, true));
    ASSERT_TRUE(c.fill(7));
    // Allocating copies the value into the whole block, beyond the 100 x 100 image too.
    const std::uint8_t zero = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (x != 50 || y != 50)
                c.writeRow(Point{x, y}, 1, &zero, 1);
    Rect r;
    ASSERT_TRUE(c.findContentBounds(r));
    // The block pixels from 100 to 127 still hold 7. If the search did not stop at the image edge,
    // the bounds would reach out to 128.
    EXPECT_EQ(r, (Rect{50, 50, 51, 51}));
}

TEST(BlkImgChannel, ImportAndSwapWithAFlatImage) {
    BlkImgChannel c;
    ASSERT_TRUE(c.create(Box{0, 0, 200, 100}, true));
    Channel flat;
    ASSERT_TRUE(flat.create(100, 20, true));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            *flat.getPixelPtr(x, y) = static_cast<std::uint8_t>(x + y);
    DibBMPIF image(&flat, true);
    Point p{50, 60};
    Box b{0, 0, 100, 20};
    ASSERT_TRUE(c.importFromImage(p, image, b));
    EXPECT_EQ(pixel(c, 50, 60), 0);
    // The last source pixel (99, 19) lands at (50 + 99, 60 + 19); x 150 is the first column past
    // the copy and keeps 0.
    EXPECT_EQ(pixel(c, 149, 79), 99 + 19);
    EXPECT_EQ(pixel(c, 150, 60), 0);

    flat.fillAll(3);
    // Position and box are set afresh, so the swap does not depend on what the import left in
    // them.
    p = Point{50, 60};
    b = Box{0, 0, 100, 20};
    ASSERT_TRUE(c.swapWithImage(p, image, b));
    // Channel pixel (60, 61) meets image pixel (10, 1). It held 10 + 1 = 11 from the import, so 11
    // moves to the image and 3 comes back.
    EXPECT_EQ(pixel(c, 60, 61), 3);
    EXPECT_EQ(*flat.getPixelPtr(10, 1), 11);

    Channel wide;
    ASSERT_TRUE(wide.create(4, 4, true));
    Dib32 colour;
    ASSERT_TRUE(colour.create(4, 4, true));
    DibBMPIF colourImage(&colour, true);
    // A four-byte colour image cannot go into a one-byte channel and is refused.
    EXPECT_FALSE(c.importFromImage(p, colourImage, b));
}

TEST(BlkImgChannel, MultiplyByAnImageRow) {
    BlkImgChannel c;
    ASSERT_TRUE(c.create(Box{0, 0, 4, 1}, true));
    ASSERT_TRUE(c.fill(255));
    Channel flat;
    ASSERT_TRUE(flat.create(4, 1, true));
    const std::uint8_t factors[4] = {0, 1, 128, 255};
    std::memcpy(flat.getBits(), factors, 4);
    DibBMPIF image(&flat, true);
    Point p{0, 0};
    Box b{0, 0, 4, 1};
    // The first pass leaves the factors themselves, because 255 is neutral. The second shows the
    // truncation: 128 * 128 / 255 is 64.25 and gives 64.
    ASSERT_TRUE(c.transferRows(p, image, b, mulRow, nullptr));
    ASSERT_TRUE(c.transferRows(p, image, b, mulRow, nullptr));
    // 255 * f / 255 = f, then f * f / 255 truncated.
    const std::uint8_t expected[4] = {0, 0, 64, 255};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(pixel(c, x, 0), expected[x]) << x;
}

TEST(BlkImgChannel, CopyRectFromKeepsWholeUniformBlocksUniform) {
    BlkImgChannel src, dst;
    ASSERT_TRUE(src.create(Box{0, 0, 128, 64}, true));
    ASSERT_TRUE(dst.create(Box{0, 0, 128, 64}, true));
    src.setBlockUniform({0, 0}, 8);
    // A whole uniform block copied onto a whole block passes on its value alone, so the target
    // needs no pixels.
    ASSERT_TRUE(dst.copyRectFrom(Point{64, 0}, Box{0, 0, 64, 64}, src));
    EXPECT_EQ(dst.usedBytes(), 0u);
    EXPECT_EQ(dst.findBlock({1, 0})->value, 8u);
    // Part of a block cannot be expressed as one value: the target gets pixels, with 8 in x 2..5
    // and the old 0 from x 6 on.
    ASSERT_TRUE(dst.copyRectFrom(Point{2, 2}, Box{0, 0, 4, 4}, src));
    EXPECT_EQ(pixel(dst, 2, 2), 8);
    EXPECT_EQ(pixel(dst, 6, 2), 0);
    // A piece that leaves its block on either side is refused instead of copied past it.
    EXPECT_FALSE(dst.copyRectFrom(Point{60, 0}, Box{0, 0, 10, 4}, src));
    EXPECT_FALSE(dst.copyRectFrom(Point{0, 0}, Box{60, 0, 10, 4}, src));
}

TEST(BlkImgChannel, BlockPixelsAreWhereTheBlockImageHasThem) {
    // Pooled 64-pixel blocks and blocks of other sizes, each with its own row step.
    for (std::int32_t size : {64, 32}) {
        BlkImgChannel c(size);
        ASSERT_TRUE(c.create(Box{0, 0, 100, 100}, true));
        ImgBlock &b = *c.findBlock({1, 1});
        b.value = 3;
        // Meant for callers that write the whole block next, so the test makes no claim about the
        // pixels before its own rows are in.
        ASSERT_TRUE(c.allocBlockForOverwrite(b));
        ASSERT_TRUE(b.hasData);
        std::ptrdiff_t step = 0;
        const std::uint8_t *p = c.blockPixels(b, step);
        EXPECT_EQ(p, b.image->getPixelPtr(0, 0)) << size;
        EXPECT_EQ(step, b.image->stride) << size;
        // Every pixel written through the block's pixels reads back.
        for (std::int32_t y = 0; y < size; ++y)
            std::memset(b.image->getPixelPtr(0, y), y, static_cast<std::size_t>(size));
        // The pixel is (5, 7) within block {1, 1}, and each row was filled with its own number, so
        // a wrong row step would give another value than 7.
        EXPECT_EQ(pixel(c, size + 5, size + 7), 7) << size;
        // A block allocated the usual way takes its uniform value.
        ImgBlock &u = *c.findBlock({0, 0});
        u.value = 9;
        ASSERT_TRUE(c.allocBlockData(u));
        EXPECT_EQ(pixel(c, 2, 2), 9) << size;
    }
}

TEST(BlkImgDummyChannel, EveryAttachedBlockIsFreshAndCountingRestoresTheConstant) {
    BlkImgDummyChannel d;
    ASSERT_TRUE(d.create(Box{0, 0, 200, 64}, true));
    // The constant is set directly, before a block asks for the shared image, so the image has to
    // be made from 77.
    d.value = 77;
    for (ImgBlock &b : d.blocks) {
        b.stale = true;
        ASSERT_TRUE(d.allocBlockData(b));
        EXPECT_FALSE(b.stale);
        // All blocks point to the same image, so a write through one of them would be seen in the
        // others.
        EXPECT_EQ(b.image, d.blocks[0].image);
    }
    // Something wrote into the shared block behind the channel's back.
    *d.blocks[1].image->getPixelPtr(5, 5) = 3;
    // The address is kept separately so that the check does not depend on the block still pointing
    // to the image after the count.
    DibCore *shared = d.blocks[1].image;
    d.countUniformBlocks();
    EXPECT_EQ(*shared->getPixelPtr(5, 5), 77);
}

TEST(BlkImgDummyChannel, ReadsItsValueAndIgnoresWrites) {
    BlkImgDummyChannel d;
    ASSERT_TRUE(d.create(Box{0, 0, 300, 300}, true));
    d.value = 200;
    ASSERT_TRUE(d.fill(200));
    const std::vector<std::uint8_t> ones(300, 1);
    // The full 300 bytes are reported as written although none are kept, so callers that check the
    // count carry on normally.
    EXPECT_EQ(d.writeRow(Point{0, 0}, 300, ones.data(), 300), 300u);
    EXPECT_TRUE(d.fillBox(Box{0, 0, 10, 10}, 5, 1));
    for (std::size_t i = 0; i < d.blocks.size(); ++i) {
        // Allocating for an overwrite is no different on a constant plane.
        if (i % 2 == 0)
            d.allocBlockData(d.blocks[i]);
        else
            d.allocBlockForOverwrite(d.blocks[i]);
    }
    // However many of the 25 blocks are attached, the cost is at most the one shared image.
    EXPECT_LE(d.usedBytes(), 64u * 64u);
    std::vector<std::uint8_t> row(300);
    EXPECT_EQ(d.readRow(Point{0, 7}, 300, row.data(), 300), 300u);
    EXPECT_EQ(row, std::vector<std::uint8_t>(300, 200));
    // Copying pixels onto a constant plane leaves it constant.
    BlkImgChannel src;
    ASSERT_TRUE(src.create(Box{0, 0, 300, 300}, true));
    src.writeRow(Point{0, 0}, 300, ones.data(), 300);
    // Both copies report success while the target keeps its constant; the shared image must still
    // read 200 afterwards.
    EXPECT_TRUE(copyBlock(d, src, {0, 0}, {0, 0}));
    EXPECT_TRUE(d.copyRectFrom(Point{0, 0}, Box{0, 0, 10, 10}, src));
    EXPECT_EQ(*d.findBlock({0, 0})->image->getPixelPtr(0, 0), 200);
}

} // namespace
} // namespace morvane
