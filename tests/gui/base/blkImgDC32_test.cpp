/*
 * Paints single 64 x 64 blocks of a 100 x 70 image into a QImage and reads pixels back, for a
 * block held as one uniform value and for one with allocated pixels. The fixture gives each test a
 * fresh image, whose 2 x 2 blocks reach past its right and bottom edges. The last test goes the
 * other way, from pixels back to one value.
 */
#include "gui/base/blkImgDC32.h"

#include "guiTestApp.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace morvane {
namespace {

class BlkImgDC32Test : public ::testing::Test {
protected:
    void SetUp() override {
        guiTestApp();
        ASSERT_TRUE(image.create({0, 0, 100, 70}));
    }
    BlkImgDC32 image;
};

TEST_F(BlkImgDC32Test, UniformBlockIsPaintedAsItsColour) {
    ASSERT_EQ(image.setBlockUniform({1, 1}, 0xFF102030), 4);
    QImage out(32, 32, QImage::Format_ARGB32);
    out.fill(0);
    QPainter painter(&out);
    ASSERT_TRUE(image.drawBlock(painter, {1, 1}, {0, 0, 32, 32}));
    // Columns 0 and 1 already cover the 100 pixels, so column 2 is refused.
    EXPECT_FALSE(image.drawBlock(painter, {2, 0}, {0, 0, 32, 32}));
    painter.end();
    EXPECT_EQ(out.pixel(31, 31), 0xFF102030u);
}

TEST_F(BlkImgDC32Test, AllocatedBlockIsDrawnThroughTheScreenImage) {
    ImgBlock &block = image.blockAt({0, 0});
    block.stale = false;
    ASSERT_TRUE(image.allocBlockData(block));
    EXPECT_TRUE(block.stale) << "new pixels wait for the renderer";
    auto &pixels = static_cast<BlockDib32 &>(*block.image);
    pixels.fillBox({0, 0, 64, 64}, 0x00FF8040); // every byte 0x40
    EXPECT_EQ(*pixels.pixel32(63, 63), 0x40404040u);
    *pixels.pixel32(3, 2) = 0x00A0B0C0; // alpha 0 is never shown
    QImage out(128, 128, QImage::Format_ARGB32);
    out.fill(0);
    QPainter painter(&out);
    ASSERT_TRUE(image.drawBlock(painter, {0, 0}, {0, 0, 128, 128}));
    painter.end();
    // Stretched from 64 to 128, pixel (3, 2) starts at (6, 4).
    EXPECT_EQ(out.pixel(6, 4), 0xFFA0B0C0u);
    EXPECT_EQ(out.pixel(100, 100), 0xFF404040u);
}

TEST_F(BlkImgDC32Test, CollapseLooksOnlyInsideTheImage) {
    ImgBlock &edge = image.blockAt({1, 1}); // 36 x 6 pixels of it lie in the image
    ASSERT_TRUE(image.allocBlockData(edge));
    auto &pixels = static_cast<BlockDib32 &>(*edge.image);
    // The zeros beyond 100 - 64 = 36 columns and 70 - 64 = 6 rows must be ignored, or the block
    // would look mixed.
    pixels.fillBox({0, 0, 64, 64}, 0x00);
    pixels.fillBox({0, 0, 36, 6}, 0xFF);
    EXPECT_TRUE(image.collapseIfUniform(edge));
    EXPECT_FALSE(edge.hasData);
    EXPECT_EQ(edge.value, 0xFFFFFFFFu);
    ImgBlock &inner = image.blockAt({0, 0});
    ASSERT_TRUE(image.allocBlockData(inner));
    static_cast<BlockDib32 &>(*inner.image).fillBox({0, 0, 64, 64}, 0x10);
    *static_cast<BlockDib32 &>(*inner.image).pixel32(9, 9) = 0;
    // One differing pixel keeps the block from collapsing.
    EXPECT_FALSE(image.collapseIfUniform(inner));
}

} // namespace
} // namespace morvane
