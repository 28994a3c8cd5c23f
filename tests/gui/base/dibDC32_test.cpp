/*
 * Checks that a DibDC32 offers the same pixels to QPainter and to direct access, and when create
 * keeps or drops them. The BlockDibDC test then draws 64 x 64 blocks out of a separate Dib32,
 * which must be set as the source before setup, since setup compares sizes with it. Results are
 * read back from a QImage.
 */
#include "gui/base/blockDibDC.h"
#include "gui/base/dibDC32.h"

#include "core/base/dib32.h"
#include "guiTestApp.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace morvane {
namespace {

QImage canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 0));
    return image;
}

TEST(DibDC32Test, PainterAndPixelsShareOneBuffer) {
    guiTestApp();
    DibDC32 image;
    ASSERT_TRUE(image.create(10, 6, false));
    EXPECT_TRUE(image.isTopDown());
    EXPECT_EQ(image.surface().constBits(), image.bits);
    image.fillAll(0xFF000000);
    // Right and bottom are exclusive: the frame's last corner is (7, 4), not (8, 5).
    ASSERT_TRUE(image.frameRect(Rect{2, 1, 8, 5}));
    EXPECT_EQ(*image.pixel32(2, 1), 0xFFFF0000u); // red: R in byte 2
    EXPECT_EQ(*image.pixel32(7, 4), 0xFFFF0000u);
    EXPECT_EQ(*image.pixel32(4, 3), 0xFF000000u) << "inside the frame";
    *image.pixel32(5, 2) = 0xFF00FF00;
    EXPECT_EQ(image.surface().pixel(5, 2), 0xFF00FF00u);
}

TEST(DibDC32Test, SameSizeKeepsThePixels) {
    guiTestApp();
    DibDC32 image;
    ASSERT_TRUE(image.create(1, 1, true));
    *image.pixel32(0, 0) = 0x11223344;
    const std::uint8_t *bits = image.bits;
    EXPECT_TRUE(image.create(0, 0, true)) << "0 x 0 counts as 1 x 1";
    EXPECT_EQ(image.bits, bits);
    EXPECT_EQ(*image.pixel32(0, 0), 0x11223344u);
    // Only 0 x 0 is raised to 1 x 1; a single zero side fails and leaves the image invalid.
    EXPECT_FALSE(image.create(0, 5, true));
    EXPECT_FALSE(image.isValid());
}

TEST(BlockDibDCTest, PartialBlockShowsWhiteBeyondTheSource) {
    guiTestApp();
    Dib32 source;
    ASSERT_TRUE(source.create(100, 70, true));
    source.fillAll(0xFF204060);
    BlockDibDC blocks;
    blocks.source = &source;
    ASSERT_TRUE(blocks.setup({100, 70}));
    EXPECT_EQ(blocks.cols, 2);
    EXPECT_FALSE(blocks.setup({100, 71}));
    QImage out = canvas(64, 64);
    {
        // The scope ends the painter before the image's pixels are read.
        QPainter painter(&out);
        ASSERT_TRUE(blocks.drawBlock(painter, {1, 0}, {0, 0, 64, 64}));
        EXPECT_FALSE(blocks.drawBlock(painter, {2, 0}, {0, 0, 64, 64}));
    }
    // Block 1 starts at x = 64, so its source columns are 0 to 99 - 64 = 35.
    EXPECT_EQ(out.pixel(35, 10), 0xFF204060u);
    EXPECT_EQ(out.pixel(36, 10), 0xFFFFFFFFu);
    QImage big = canvas(128, 128);
    {
        QPainter painter(&big);
        ASSERT_TRUE(blocks.drawBlock(painter, {1, 0}, {0, 0, 128, 128}));
    }
    // At double size the edge moves to 2 x 36 = 72; 71 and 73 lie on either side.
    EXPECT_EQ(big.pixel(71, 3), 0xFF204060u) << "stretched twice";
    EXPECT_EQ(big.pixel(73, 3), 0xFFFFFFFFu);
}

} // namespace
} // namespace morvane
