/*
 * Covers two ways of working on an image through an intermediary. The row accessor hands out
 * cached copies of rows, which a caller may change and must then commit to reach the image. The
 * tile rotation samples a grey source through a prepared scaler and writes one tile of the
 * destination, cut to a given box. A known fill value in the destination shows which pixels were
 * left alone.
 */
#include "core/base/rowCacheAccessor.h"

#include "core/base/blkImgChannel.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/channel.h"
#include "core/base/rotateTile.h"
#include "core/base/scaleImageHQ.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// Reads the image itself and not the cached rows, so it shows whether a change has been committed.
std::uint8_t pixelOf(BlkImgChannel &image, int x, int y) {
    return *static_cast<const BlkImgChannel &>(image).pixelAddress(Point{x, y});
}

TEST(RowCacheAccessor, RowsReachTheImageOnlyThroughCommit) {
    BlkImgChannel image;
    ASSERT_TRUE(image.create({-10, 0, 100, 80}, true));
    image.fill(5);
    RowCacheAccessor rows(&image);
    EXPECT_EQ(rows.getCaps(), 0x1200u);
    EXPECT_TRUE(rows.hasDirectRows());
    ASSERT_TRUE(rows.beginRows(3));
    std::uint8_t *p = rows.rowAt(-10, 7);
    ASSERT_NE(p, nullptr);
    // The pointer belongs to column -10, so index 12 is x = 2.
    EXPECT_EQ(p[12], 5);
    p[12] = 200; // pixel (2, 7)
    EXPECT_EQ(pixelOf(image, 2, 7), 5);
    EXPECT_TRUE(rows.commitRow(-10, 7, 100));
    EXPECT_EQ(pixelOf(image, 2, 7), 200);
    EXPECT_EQ(pixelOf(image, 3, 7), 5);
}

TEST(RowCacheAccessor, CommitNeedsACachedRowAndAColumnInside) {
    BlkImgChannel image;
    ASSERT_TRUE(image.create({0, 0, 64, 64}, true));
    RowCacheAccessor rows(&image);
    ASSERT_TRUE(rows.beginRows(2));
    EXPECT_FALSE(rows.commitRow(0, 3, 64)); // never read
    ASSERT_NE(rows.rowAt(0, 3), nullptr);
    // Part of a row may be committed as long as the row is cached and the start column lies in 0
    // to 63; 64 is the first column outside.
    EXPECT_TRUE(rows.commitRow(10, 3, 5));
    EXPECT_FALSE(rows.commitRow(64, 3, 1));
    EXPECT_FALSE(rows.commitRow(-1, 3, 1));
}

TEST(RowCacheAccessor, CapacityIsAtLeastMinRows) {
    BlkImgChannel image;
    ASSERT_TRUE(image.create({0, 0, 8, 40}, true));
    image.fill(1);
    RowCacheAccessor rows(&image);
    // Has to be set before beginRows, which here asks for a single row and still gets room for
    // four.
    rows.minRows = 4;
    ASSERT_TRUE(rows.beginRows(1));
    // Four rows stay cached: changes to the first survive three more reads.
    rows.rowAt(0, 0)[0] = 9;
    for (int y = 1; y < 4; ++y)
        ASSERT_NE(rows.rowAt(0, y), nullptr);
    // The 9 was never committed, so a row read again from the image would show 1.
    EXPECT_EQ(rows.rowAt(0, 0)[0], 9);
}

// A grey source seen by an area scaler; the tile step writes into a flat grey destination.
struct GreyPair {
    // The channels come before the adapters because members are built in declaration order and the
    // adapters take the channels' addresses. The pixels are created later, in the constructor
    // body.
    Channel src, dst;
    DibBMPIF srcBmp{&src, true}, dstBmp{&dst, true};
    GreyPair() {
        EXPECT_TRUE(src.create(300, 300, true));
        EXPECT_TRUE(dst.create(300, 300, true));
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                *src.getPixelPtr(x, y) = std::uint8_t(x * 7 + y * 3);
        dst.fillAll(1);
    }
};

TEST(RotateTile, WithoutTurnEachPixelSamplesItsOwnSquare) {
    GreyPair g;
    ScaleImageHQ8 scaler(&g.srcBmp, &g.dstBmp);
    ASSERT_TRUE(scaler.prepare());
    // The centre and the factors are 16.16 fixed point: 150 << 16 is 150.0 and 0x10000 is 1.0. The
    // box cuts the tile at x = 300, leaving columns 256 to 299.
    ASSERT_TRUE(rotateTile(scaler, g.dstBmp, {256, 0}, {0, 0, 300, 300}, {150 << 16, 150 << 16}, 0,
                           0x10000));
    for (int y = 0; y < 256; y += 17)
        for (int x = 256; x < 300; x += 3)
            ASSERT_EQ(*g.dst.getPixelPtr(x, y), *g.src.getPixelPtr(x, y)) << x << "," << y;
    EXPECT_EQ(*g.dst.getPixelPtr(255, 0), 1); // outside the tile
    EXPECT_EQ(*g.dst.getPixelPtr(256, 256), 1);
}

TEST(RotateTile, HalfTurnMirrorsThroughTheCentre) {
    GreyPair g;
    ScaleImageHQ8 scaler(&g.srcBmp, &g.dstBmp);
    ASSERT_TRUE(scaler.prepare());
    ASSERT_TRUE(rotateTile(scaler, g.dstBmp, {0, 0}, {0, 0, 300, 300}, {150 << 16, 150 << 16}, 0,
                           -0x10000));
    // Pixel centres are mirrored about 150, so x becomes 299 - x and y becomes 299 - y: (10, 20)
    // samples (289, 279).
    EXPECT_EQ(*g.dst.getPixelPtr(10, 20), *g.src.getPixelPtr(289, 279));
}

TEST(RotateTile, TileOutsideTheBoxTouchesNothing) {
    GreyPair g;
    ScaleImageHQ8 scaler(&g.srcBmp, &g.dstBmp);
    ASSERT_TRUE(scaler.prepare());
    // The tile starts at x = 512, beyond the box's end at 300, so nothing is left to draw and the
    // call reports false.
    EXPECT_FALSE(rotateTile(scaler, g.dstBmp, {512, 0}, {0, 0, 300, 300}, {0, 0}, 0, 0x10000));
    EXPECT_EQ(*g.dst.getPixelPtr(299, 0), 1);
}

} // namespace
} // namespace morvane
