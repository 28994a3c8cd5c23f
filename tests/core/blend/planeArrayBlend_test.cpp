/*
 * Blends small plane arrays whose results can be worked out by hand: colour blends, raw buffer
 * blends and composites, alpha unions, and borders taken from a two-plane set. Most boxes overhang
 * the destination or the source on purpose, to check that clipping moves both sides together. The
 * fixture creates and fills arrays and reads them by paper position, so the expectations use the
 * same coordinates as the calls.
 */
#include <cstdint>
#include <vector>

#include "core/base/blkPlanes.h"
#include "core/blend/blkPlanesBorder.h"
#include "core/blend/planeArrayBlend.h"
#include "support/blendTestSupport.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

class PlaneArrayBlend : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this helper, not the test that called it. Byte i of the fill
    // word goes to plane i, so 0x10000000 means alpha 0x10 over black.
    static void make(PlaneArray4 &a, const Box &box, std::uint32_t fill) {
        ASSERT_TRUE(a.create(box, true));
        ASSERT_TRUE(a.fill(fill));
    }
    // getPixelPtr counts from the array's corner, hence the subtraction. The reference is
    // writable, and tests use it to set single pixels.
    static std::uint8_t &at(const PlaneArrayN &a, int p, std::int32_t x, std::int32_t y) {
        return *a.entryAt(p)->getPixelPtr(x - a.rect.x, y - a.rect.y);
    }
};

TEST_F(PlaneArrayBlend, BlendFromMixesColourAndKeepsAlpha) {
    PlaneArray4 dst, src;
    make(dst, Box{0, 0, 4, 4}, 0x10000000);
    make(src, Box{100, 100, 4, 4}, 0xFFC8C8C8);
    PlaneArray1 one;
    ASSERT_TRUE(one.create(Box{100, 100, 4, 4}, true));
    EXPECT_FALSE(blendFrom(dst, Point{0, 0}, one, Box{100, 100, 4, 4}, 255));
    // Half the source box lies left of the source: the point moves with the clip.
    ASSERT_TRUE(blendFrom(dst, Point{0, 0}, src, Box{98, 100, 4, 4}, 255));
    // The source box starts at x = 98 but the source at 100, so two columns are clipped and the
    // target moves from x = 0 to 2. Column 1 stays 0 and column 2 takes 0xC8 = 200.
    EXPECT_EQ(at(dst, 0, 1, 0), 0);
    EXPECT_EQ(at(dst, 0, 2, 0), 200);
    EXPECT_EQ(at(dst, 2, 3, 3), 200);
    EXPECT_EQ(at(dst, 3, 3, 3), 0x10);
    ASSERT_TRUE(blendFrom(dst, Point{0, 0}, src, Box{100, 100, 1, 1}, 128));
    EXPECT_EQ(at(dst, 1, 0, 0), 100); // 200·128/255
}

TEST_F(PlaneArrayBlend, BlendByAlphaWeighsBySourceAlphaAndOpacity) {
    PlaneArray4 dst, src;
    make(dst, Box{0, 0, 2, 1}, 0x00000000);
    make(src, Box{0, 0, 2, 1}, 0xFFFFFFFF);
    at(src, 3, 1, 0) = 0;
    ASSERT_TRUE(blendFromByAlpha(dst, Point{0, 0}, src, Box{0, 0, 2, 1}, 255));
    EXPECT_EQ(at(dst, 0, 0, 0), 255);
    EXPECT_EQ(at(dst, 0, 1, 0), 0);
    // Destination alpha stays 0 even where the colour was fully replaced: this blend writes colour
    // planes only.
    EXPECT_EQ(at(dst, 3, 0, 0), 0);
}

TEST_F(PlaneArrayBlend, RawSourcesFollowTheClippedBox) {
    PlaneArray4 dst;
    make(dst, Box{10, 10, 4, 4}, 0);
    // A 6 x 6 source whose pixel (x, y) holds 10·y + x, laid over (8, 8)..(14, 14).
    std::vector<std::uint8_t> plane(36);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            plane[std::size_t(y * 6 + x)] = std::uint8_t(10 * y + x);
    std::uint8_t *src[4] = {plane.data(), plane.data(), plane.data(), plane.data()};
    const std::int32_t steps[4] = {6, 6, 6, 6};
    ASSERT_TRUE(blendFromRaw(dst, Box{8, 8, 6, 6}, src, steps, 255));
    // The destination corner (10, 10) is source pixel (2, 2), which holds 22, and (13, 12) is
    // source pixel (5, 4), which holds 45.
    EXPECT_EQ(at(dst, 0, 10, 10), 22);
    EXPECT_EQ(at(dst, 2, 13, 12), 45);
    EXPECT_EQ(at(dst, 3, 13, 12), 0);
    EXPECT_FALSE(blendFromRaw(dst, Box{0, 0, 4, 4}, src, steps, 255));

    // The composite shows the source only where dst is transparent.
    at(dst, 3, 10, 10) = 255;
    at(dst, 0, 10, 10) = 7;
    at(dst, 0, 11, 10) = 7;
    // The buffer now starts at (9, 9), so (11, 10) reads source pixel (2, 1) = 12, while the
    // opaque (10, 10) keeps its 7.
    ASSERT_TRUE(compositeFromRaw(dst, Box{9, 9, 4, 4}, src, steps));
    EXPECT_EQ(at(dst, 0, 10, 10), 7);
    EXPECT_EQ(at(dst, 0, 11, 10), 12);
    EXPECT_EQ(at(dst, 3, 11, 10), 0);
}

TEST_F(PlaneArrayBlend, UnionAlpha) {
    PlaneArray4 a;
    make(a, Box{0, 0, 3, 1}, 0x80000000);
    ASSERT_TRUE(unionAlpha(a, Box{0, 0, 1, 1}, 0));
    EXPECT_EQ(at(a, 3, 0, 0), 0x80);
    ASSERT_TRUE(unionAlpha(a, Box{1, 0, 1, 1}, 255));
    EXPECT_EQ(at(a, 3, 1, 0), 255);
    ASSERT_TRUE(unionAlpha(a, Box{2, 0, 5, 5}, 128)); // 128 + 128 − 64
    EXPECT_EQ(at(a, 3, 2, 0), 192);
    EXPECT_EQ(at(a, 0, 2, 0), 0);
    // Starts just past the last column, so nothing is left after clipping and the call reports
    // false.
    EXPECT_FALSE(unionAlpha(a, Box{3, 0, 1, 1}, 255));
}

TEST_F(PlaneArrayBlend, BorderFromAValuePlusAlphaSet) {
    BlkPlaneBGRA8 layer;
    ASSERT_TRUE(layer.create(Box{0, 0, 128, 64}, true));
    BlkPlaneGA8 extra;
    ASSERT_TRUE(extra.create(Box{0, 0, 128, 64}, true));
    ASSERT_TRUE(extra.fill(0xFF00)); // plane 1, the border, at 255
    const auto pixel = [&](int p, int x) { return *layer.plane(p)->pixelAddress(Point{x, 5}); };
    for (std::uint32_t strength : {0u, 255u}) {
        ASSERT_TRUE(layer.fill(0x80808080));
        Point at{0, 0};
        Box all = extra.box();
        ASSERT_TRUE(applyBorderFrom(layer, extra, at, all, strength));
        // At full strength the colour goes half way from 128 to the set's value of 0, giving 64.
        // At strength 0 it stays, and plane 3 keeps 128 in both passes.
        const int expected = strength ? 64 : 128;
        EXPECT_EQ(pixel(0, 5), expected);
        EXPECT_EQ(pixel(2, 100), expected);
        EXPECT_EQ(pixel(3, 5), 128);
    }
    ASSERT_TRUE(layer.fill(0x80808080));
    EXPECT_FALSE(copyWithValue(layer, layer, Point{0, 0}, layer.box(), 255));
    ASSERT_TRUE(copyWithValue(layer, extra, Point{0, 0}, extra.box(), 255));
    EXPECT_EQ(pixel(1, 70), 64);
}

} // namespace
} // namespace morvane
