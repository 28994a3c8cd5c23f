/*
 * Moves pixels between a layer stored as blocks, flat 32-bit images and arrays of planes, and
 * checks the result pixel by pixel. The fixture supplies a layer whose corner is not at zero and
 * an opaque image, so each transfer has to translate coordinates as well as formats. The plain
 * copies must reproduce the layer exactly, while the blends are compared with a mix worked out in
 * the test or with chosen values. Several cases also check which inputs are refused and how a box
 * is clipped.
 */
#include "core/base/blkPlanes.h"
#include "core/base/planeArray.h"
#include "core/base/planeTransfers.h"
#include "core/base/xdib32.h"
#include "core/blend/blendDispatch.h"
#include "core/paper/layers/compositor.h"
#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace morvane {
namespace {

class PlaneTransfersTest : public ::testing::Test {
protected:
    // A 100 x 70 layer at (-10, 5): random pixels in the first block column, the rest uniform.
    void SetUp() override {
        ASSERT_TRUE(layer.create({-10, 5, 100, 70}, true));
        ASSERT_TRUE(layer.fill(0x80406080));
        // The fixed seed gives the same pixels on every run, so a failure can be repeated.
        std::mt19937 rng(5);
        std::vector<std::uint8_t> row(4 * 40);
        for (std::int32_t y = 5; y < 75; ++y) {
            for (auto &b : row)
                b = static_cast<std::uint8_t>(rng());
            // Overwrites columns -10 to 29; from x = 30 on the layer keeps 0x80406080.
            layer.writeRow({-10, y}, 40, row.data(), 4 * 40);
        }
        ASSERT_TRUE(image.create(120, 90, true));
        image.fillAll(0xFF102030);
    }

    // Uses EXPECT because the ASSERT macros need a function that returns void. A failed read is
    // recorded and yields 0.
    std::uint32_t layerPixel(std::int32_t x, std::int32_t y) {
        std::uint32_t v = 0;
        EXPECT_TRUE(layer.getPixel({x, y}, v));
        return v;
    }

    BlkPlaneBGRA8 layer;
    XDib32 image;
};

TEST_F(PlaneTransfersTest, CreateKeepsRowsTopDownOnTheBlockGrid) {
    XDib32 x;
    ASSERT_TRUE(x.create(100, 70, false));
    // Rows run top down even though the call asked for the other order.
    EXPECT_TRUE(x.isTopDown());
    // Blocks are 64 pixels wide, so 100 columns need two blocks and the grid is 128 wide; 70 rows
    // need two as well.
    EXPECT_EQ(x.grid().cols, 2);
    EXPECT_EQ(x.grid().rows, 2);
    EXPECT_EQ(x.grid().gridWidth, 128);
    EXPECT_GE(x.stride, 400);
    x.fillAll(0xAABBCCDD);
    EXPECT_EQ(*x.pixel32(99, 69), 0xAABBCCDDu);
}

TEST_F(PlaneTransfersTest, PutDib32AndBackToPlanesRoundTrip) {
    Point at{3, 4};
    Box box{-10, 5, 100, 70};
    // The layer's corner (-10, 5) lands on (3, 4), so layer pixel (x, y) is found at (x + 13, y -
    // 1) of the image.
    ASSERT_TRUE(putDib32(layer, image, at, box));
    for (std::int32_t y = 5; y < 75; y += 7)
        for (std::int32_t x = -10; x < 90; x += 3)
            ASSERT_EQ(*image.pixel32(x + 13, y - 1), layerPixel(x, y)) << x << ", " << y;
    BlkPlaneBGRA8 copy;
    ASSERT_TRUE(copy.create({0, 0, 100, 70}, true));
    Point to{0, 0};
    Box from{3, 4, 100, 70};
    ASSERT_TRUE(dib32ToPlanes(copy, image, to, from));
    for (std::int32_t y = 0; y < 70; y += 5)
        for (std::int32_t x = 0; x < 100; x += 3) {
            std::uint32_t v = 0;
            ASSERT_TRUE(copy.getPixel({x, y}, v));
            EXPECT_EQ(v, layerPixel(x - 10, y + 5));
        }
}

TEST_F(PlaneTransfersTest, BlendSkipsTransparentBlocksAndMatchesTheMix) {
    // Mask 8 clears plane 3 alone. The colour bytes stay, so a blend that ignored alpha would
    // change the image here.
    ASSERT_TRUE(layer.fillBox({54, 5, 36, 70}, 0, 8)); // the second block column: alpha 0
    BlendParams params;
    params.opacity = 128;
    Point at{10, 0};
    Box box{-10, 5, 100, 70};
    ASSERT_TRUE(blendDib32(layer, image, at, box, params));
    for (std::int32_t y = 5; y < 75; y += 3)
        for (std::int32_t x = -10; x < 90; x += 2) {
            const std::uint32_t s = layerPixel(x, y);
            const std::uint32_t d = 0xFF102030;
            // The weight is truncated before the mix and the mix is truncated again; one combined
            // division could differ by a step. For 0x80406080, w = 128 * 128 / 255 = 64, and the
            // lowest channel becomes (128 * 64 + 48 * 191) / 255 = 68. Alpha 0 gives w = 0 and
            // returns d exactly, which is why skipping such blocks is allowed.
            const std::uint32_t w = (s >> 24) * 128 / 255;
            std::uint32_t expected = 0xFF000000;
            for (int c = 0; c < 24; c += 8)
                expected |= ((((s >> c) & 0xFF) * w + ((d >> c) & 0xFF) * (255 - w)) / 255) << c;
            ASSERT_EQ(*image.pixel32(x + 20, y - 5), expected) << x << ", " << y;
        }
}

TEST_F(PlaneTransfersTest, BlendPlanesNeedsPlanesThatHoldTheOrigin) {
    PlaneArray4 planes;
    ASSERT_TRUE(planes.create({1, 0, 8, 8}, true));
    BlendParams params;
    Point at{0, 0};
    Box box{1, 0, 8, 8};
    // The box lies inside the planes, yet the call fails because their rectangle starts at x = 1
    // and leaves out the point (0, 0).
    EXPECT_FALSE(image.blendPlanes(planes, at, box, params));
    ASSERT_TRUE(planes.create({0, 0, 8, 8}, true));
    planes.fill(0xFF0000FF);
    at = {-2, 0};
    box = {0, 0, 8, 8};
    ASSERT_TRUE(image.blendPlanes(planes, at, box, params));
    // Both arguments are changed by the call. The two columns left of the image are cut off, so
    // the point moves to 0 and the box starts at 2 with width 6.
    EXPECT_EQ(at, (Point{0, 0}));
    EXPECT_EQ(box, (Box{2, 0, 6, 8}));
    EXPECT_EQ(*image.pixel32(5, 7), 0xFF0000FFu);
    EXPECT_EQ(*image.pixel32(6, 0), 0xFF102030u);
}

TEST_F(PlaneTransfersTest, TintAndEdgeDarken) {
    PlaneArray1 cover;
    ASSERT_TRUE(cover.create({0, 0, 4, 1}, true));
    const std::uint8_t m[4] = {255, 0, 128, 1};
    cover.writeRow({0, 0}, 4, m, 4);
    Point at{0, 0};
    Box box{0, 0, 4, 1};
    ASSERT_TRUE(tintByPlane(image, cover, at, box, 0x00AABBCC, 255));
    EXPECT_EQ(*image.pixel32(0, 0), 0xFFAABBCCu);
    EXPECT_EQ(*image.pixel32(1, 0), 0xFF102030u);
    EXPECT_NE(*image.pixel32(2, 0), 0xFF102030u);

    std::uint8_t rows[3] = {0, 255, 128};
    const std::uint8_t amounts[3] = {255, 255, 255};
    // With full amounts the values come out as multiplied by themselves: 128 * 128 / 255 = 64,
    // while 0 and 255 map to themselves.
    edgeDarkenRows(rows, 3, amounts, 3, {3, 1}, BlendDispatch::rowMultiplyMix);
    EXPECT_EQ(rows[0], 0);
    EXPECT_EQ(rows[1], 255);
    EXPECT_EQ(rows[2], 64);
}

TEST_F(PlaneTransfersTest, PutPlaneArrayNeedsEnoughPlanes) {
    PlaneArray1 one;
    ASSERT_TRUE(one.create({0, 0, 10, 10}, true));
    Point at{0, 0};
    Box box{0, 5, 10, 10};
    EXPECT_FALSE(putPlaneArray(layer, one, at, box));
    PlaneArray4 four;
    ASSERT_TRUE(four.create({100, 100, 70, 20}, true));
    // The point lies in the array and the box in the layer: layer pixel (20 + x, 15) arrives at
    // (100 + x, 105).
    at = {100, 100};
    box = {20, 10, 70, 20}; // across the block edge at x = 64
    ASSERT_TRUE(putPlaneArray(layer, four, at, box));
    std::uint8_t px[4];
    for (std::int32_t x = 0; x < 70; x += 3) {
        ASSERT_EQ(four.readRow({100 + x, 105}, 1, px, 4), 4);
        // The top byte is widened before the shift, since shifting an int by 24 could run into its
        // sign bit.
        std::uint32_t v = px[0] | px[1] << 8 | px[2] << 16 | std::uint32_t(px[3]) << 24;
        EXPECT_EQ(v, layerPixel(20 + x, 15)) << x;
    }
}

} // namespace
} // namespace morvane
