/*
 * Checks a sparse image cut into 64 x 64 blocks, where a block is either one uniform value or a
 * real pixel buffer. create() turns a rectangle into a range of blocks without pixel memory, and
 * writeRow() or a writable pixelAddress() makes single blocks real. fill() and collapseIfUniform()
 * go the other way and give memory back, which usedBytes() makes visible. The BlockRows tests
 * share one grid that starts at a negative column, so coordinates below zero take part.
 */
#include "core/base/appException.h"
#include "core/base/blkImgChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace morvane {
namespace {

// C++ division rounds toward zero and would put -1 in block 0. Floor division keeps blocks 64
// pixels wide across zero: -64 to -1 are block -1, and -65 already belongs to block -2.
TEST(BlockBase, BlockOfPixelIsFloorDivision) {
    BlkImgChannel c;
    const struct {
        std::int32_t v, block;
    } cases[] = {{0, 0}, {63, 0}, {64, 1}, {-1, -1}, {-64, -1}, {-65, -2}, {-128, -2}, {-129, -3}};
    for (const auto &t : cases)
        EXPECT_EQ(c.blockOf(t.v), t.block) << t.v;
}

TEST(BlockBase, RectangleGivesBlockRangeAndClips) {
    BlkImgChannel c;
    ASSERT_TRUE(c.create(Box{-10, 5, 100, 60}, true));
    EXPECT_EQ(c.firstCol, -1);
    EXPECT_EQ(c.cols, 3);
    EXPECT_EQ(c.firstRow, 0);
    EXPECT_EQ(c.rows, 2);
    EXPECT_EQ(c.gridWidth, 192);
    EXPECT_EQ(c.blocks.size(), 6u);
    // Block (-1, 0) spans x -64 to -1 and y 0 to 63; the rectangle starts at (-10, 5), which
    // leaves 10 columns and 59 rows. It ends before x 90 and y 65, so block (1, 1) keeps 26
    // columns and one row.
    EXPECT_EQ(c.blockClip({-1, 0}), (Box{-10, 5, 10, 59}));
    EXPECT_EQ(c.blockClip({1, 1}), (Box{64, 64, 26, 1}));
}

TEST(BlockImgCore, CreateRefusesEmptyAndOversizedRectangles) {
    BlkImgChannel c;
    ASSERT_TRUE(c.create(Box{0, 0, 10, 10}, true));
    // Besides empty, negative and too long sides, the far edge counts: the largest int32 - 5 + 100
    // does not fit in int32, and the last entry ends one past the coordinate limit.
    const Box refused[] = {
        {0, 0, 0, 5},
        {0, 0, 5, -1},
        {0, 0, kBlockImageMaxSide + 1, 1},
        {std::numeric_limits<std::int32_t>::max() - 5, 0, 100, 100},
        {std::numeric_limits<std::int32_t>::min(), 0, 100, 100},
        {kBlockImageCoordLimit - 10, 0, 11, 1},
    };
    for (const Box &r : refused) {
        EXPECT_FALSE(c.create(r, true)) << r.x << "," << r.w;
        // The refused rectangle leaves the image as it was.
        EXPECT_TRUE(c.isValid());
        EXPECT_EQ(c.rect, (Box{0, 0, 10, 10}));
    }
    BlkImgChannel fresh;
    EXPECT_FALSE(fresh.create(Box{0, 0, 0, 0}, true));
    EXPECT_FALSE(fresh.isValid());
    // Only a valid image hands out its rectangle.
    Box out{1, 2, 3, 4};
    EXPECT_FALSE(fresh.validRect(out));
    EXPECT_EQ(out, (Box{1, 2, 3, 4}));
    ASSERT_TRUE(c.validRect(out));
    EXPECT_EQ(out, (Box{0, 0, 10, 10}));
}

TEST(BlockImgCore, NewBlocksAreUniformZeroAndStale) {
    BlkImgChannel c;
    ASSERT_TRUE(c.create(Box{0, 0, 1, 1}, true));
    ASSERT_EQ(c.blocks.size(), 1u);
    EXPECT_FALSE(c.blocks[0].hasData);
    EXPECT_TRUE(c.blocks[0].stale);
    EXPECT_EQ(c.blocks[0].value, 0u);
    EXPECT_EQ(c.usedBytes(), 0u);
}

// The uniformity check agrees with a byte-by-byte look at the rows: any one byte that differs
// from the first, at any place of any row, in rows of block width and of other widths, inside
// a wider image; the bytes between the rows are not looked at.
TEST(BlockImgCore, UniformBytesFindsAnyByteThatDiffers) {
    constexpr std::ptrdiff_t kStride = 80;
    for (const std::int32_t w : {1, 7, 8, 15, 16, 17, 63, 64, 65}) {
        for (const std::int32_t h : {1, 2, 5}) {
            std::vector<std::uint8_t> image(static_cast<std::size_t>(kStride * h), 9);
            for (std::int32_t y = 0; y < h; ++y)
                std::fill_n(image.begin() + y * kStride + w, kStride - w, 200);
            EXPECT_TRUE(BlockImgCore::uniformBytes(image.data(), kStride, w, h)) << w << "x" << h;
            for (std::int32_t y = 0; y < h; ++y)
                for (std::int32_t x = 0; x < w; ++x) {
                    // The other bytes are compared with this one, and in the 1 x 1 case changing
                    // it leaves the area uniform, so a refusal cannot be expected here.
                    if (x == 0 && y == 0)
                        continue;
                    std::uint8_t &b = image[static_cast<std::size_t>(y * kStride + x)];
                    b = 10;
                    EXPECT_FALSE(BlockImgCore::uniformBytes(image.data(), kStride, w, h))
                        << w << "x" << h << " at " << x << "," << y;
                    b = 9;
                }
        }
    }
}

class BlockRows : public ::testing::Test {
protected:
    // Gives columns -1 to 2 and rows 0 to 1; the coordinates in the tests below rely on this
    // range.
    void SetUp() override { ASSERT_TRUE(c.create(Box{-64, 0, 256, 128}, true)); }
    BlkImgChannel c;
};

TEST_F(BlockRows, ReadRowCrossesUniformThenAllocatedBlocks) {
    ASSERT_EQ(c.setBlockUniform({-1, 0}, 7), 4);
    const std::uint8_t px[3] = {1, 2, 3};
    // This makes block (0, 0) real while block (-1, 0) stays uniform, so the read from x = -4
    // takes four 7s from a value and three bytes from a buffer.
    ASSERT_EQ(c.writeRow(Point{0, 5}, 3, px, 3), 3u);
    std::vector<std::uint8_t> row(10, 0xEE);
    EXPECT_EQ(c.readRow(Point{-4, 5}, 7, row.data(), 10), 7u);
    EXPECT_EQ(row, (std::vector<std::uint8_t>{7, 7, 7, 7, 1, 2, 3, 0xEE, 0xEE, 0xEE}));
}

TEST_F(BlockRows, RowReadsStopAtTheBlockRange) {
    std::vector<std::uint8_t> row(1000);
    // A start left of the range reads nothing, even though the row would run into it. From x = 100
    // the range ends at 192, which leaves 92 pixels, and a 5-byte buffer cuts the row to 5.
    EXPECT_EQ(c.readRow(Point{-65, 0}, 10, row.data(), 1000), 0u);
    EXPECT_EQ(c.readRow(Point{100, 0}, 500, row.data(), 1000), 92u);
    EXPECT_EQ(c.readRow(Point{0, 0}, 500, row.data(), 5), 5u);
}

TEST_F(BlockRows, WritingOnePixelAllocatesOneBlockThatKeepsItsLook) {
    ASSERT_EQ(c.setBlockUniform({1, 1}, 9), 4);
    const std::uint8_t px = 200;
    ASSERT_EQ(c.writeRow(Point{70, 70}, 1, &px, 1), 1u);
    // At one byte per pixel a real block costs 4096 bytes; its untouched pixels have to take over
    // the old value 9.
    EXPECT_EQ(c.usedBytes(), 64u * 64u);
    std::uint8_t row[3];
    ASSERT_EQ(c.readRow(Point{69, 70}, 3, row, 3), 3u);
    EXPECT_EQ(row[0], 9);
    EXPECT_EQ(row[1], 200);
    EXPECT_EQ(row[2], 9);
}

TEST_F(BlockRows, FillGivesBackAllMemory) {
    const std::vector<std::uint8_t> px(256, 3);
    c.writeRow(Point{-64, 10}, 256, px.data(), 256);
    ASSERT_GT(c.usedBytes(), 0u);
    ASSERT_TRUE(c.fill(42));
    EXPECT_EQ(c.usedBytes(), 0u);
    std::uint8_t v = 0;
    c.readRow(Point{100, 100}, 1, &v, 1);
    EXPECT_EQ(v, 42);
}

TEST_F(BlockRows, SetBlockUniformOutsideTheRangeChangesNothing) {
    EXPECT_EQ(c.setBlockUniform({5, 0}, 1), -4);
    EXPECT_EQ(c.setBlockUniform({-2, 0}, 1), -4);
    for (const auto &b : c.blocks)
        EXPECT_EQ(b.value, 0u);
}

TEST_F(BlockRows, WriteBlockRectStaysInsideOneBlock) {
    const std::vector<std::uint8_t> src(64 * 64, 5);
    EXPECT_EQ(c.writeBlockRect(Box{0, 0, 64, 64}, src.data()), 4);
    EXPECT_FALSE(c.findBlock({0, 0})->stale);
    // An area that runs into the next block is refused instead of writing past the block.
    EXPECT_EQ(c.writeBlockRect(Box{10, 0, 64, 4}, src.data()), -4);
    EXPECT_EQ(c.writeBlockRect(Box{500, 0, 4, 4}, src.data()), -4);
}

TEST_F(BlockRows, PixelAddressWriteChangesOnePixelOnly) {
    ASSERT_EQ(c.setBlockUniform({0, 0}, 50), 4);
    // The const reference picks the read-only overload; the same call through c would allocate the
    // block.
    const BlkImgChannel &view = c;
    // Reading a uniform block gives its value without allocating.
    const std::uint8_t *readOnly = view.pixelAddress(Point{3, 3});
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(*readOnly, 50);
    EXPECT_EQ(c.usedBytes(), 0u);
    // A writable address makes the block real first.
    std::uint8_t *p = c.pixelAddress(Point{3, 3});
    ASSERT_NE(p, nullptr);
    *p = 99;
    std::uint8_t row[3];
    ASSERT_EQ(c.readRow(Point{2, 3}, 3, row, 3), 3u);
    EXPECT_EQ(row[0], 50);
    EXPECT_EQ(row[1], 99);
    EXPECT_EQ(row[2], 50);
    EXPECT_EQ(c.pixelAddress(Point{-65, 0}), nullptr);
}

TEST(BlockImgCore, CollapseComparesOnlyThePartInsideTheImage) {
    BlkImgChannel c;
    ASSERT_TRUE(c.create(Box{0, 0, 10, 10}, true));
    ImgBlock &b = c.blockAt({0, 0});
    c.allocBlockData(b);
    b.image->fillAll(4);
    // Pixels beyond the 10 x 10 image do not matter.
    *b.image->getPixelPtr(20, 3) = 1;
    *b.image->getPixelPtr(3, 30) = 1;
    EXPECT_TRUE(c.collapseIfUniform(b));
    EXPECT_FALSE(b.hasData);
    EXPECT_EQ(b.value, 4u);

    c.allocBlockData(b);
    *b.image->getPixelPtr(9, 9) = 1;
    EXPECT_FALSE(c.collapseIfUniform(b));
    EXPECT_EQ(c.countUniformBlocks(), 0u);
}

TEST(BlockImgCore, BlockAtOutsideTheRangeThrows) {
    BlkImgChannel c;
    ASSERT_TRUE(c.create(Box{0, 0, 64, 64}, true));
    // For a position one step outside, blockAt() throws where findBlock() answers with nullptr.
    EXPECT_THROW(c.blockAt({1, 0}), std::out_of_range);
    EXPECT_EQ(c.findBlock({0, 1}), nullptr);
}

TEST(BlockImgCore, BottomUpChannelCannotAllocateABlock) {
    BlkImgChannel c;
    ASSERT_TRUE(c.create(Box{0, 0, 64, 64}, false));
    const std::uint8_t px = 1;
    try {
        // Creating the image succeeds; the failure comes when the first write needs pixel memory,
        // and it passes through writeRow() to the caller.
        c.writeRow(Point{0, 0}, 1, &px, 1);
        FAIL() << "no exception";
    } catch (const AppException &e) {
        EXPECT_EQ(e.code(), 40);
    }
}

} // namespace
} // namespace morvane
