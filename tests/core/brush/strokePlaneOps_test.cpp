#include "core/base/channel.h"
#include "core/base/planeArray.h"
#include "core/brush/strokePlaneOps_p.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// A zeroed 8-bit plane at a paper rectangle.
struct Plane {
    PlaneArray1 image;
    explicit Plane(const Box &r) {
        EXPECT_TRUE(image.create(r, true));
        EXPECT_TRUE(image.fill(0));
    }
    std::uint8_t &at(std::int32_t x, std::int32_t y) { return *planePixel(image, x, y); }
};

TEST(StrokePlaneOps, SpreadKernelReadsThreePixelsBeforeAndOneAfter) {
    // One full pixel in the source: each output pixel whose window has a kernel weight over it
    // gets weight x 255 / 11 rounded, the window's row 3, column 3 lying over the output pixel.
    Plane src(Box{-10, 2, 24, 24}), dst(Box{-8, 4, 20, 20});
    src.at(2, 12) = 255;
    ASSERT_TRUE(spreadKernelFilter(dst.image, src.image, Box{-6, 6, 16, 16}));
    const std::int32_t kernel[5][5] = {
        {2, 0, 0, 0, 2}, {0, 0, 1, 0, 0}, {0, 1, 0, 1, 0}, {0, 0, 1, 0, 0}, {2, 0, 0, 0, 2}};
    for (std::int32_t y = 6; y < 22; ++y)
        for (std::int32_t x = -6; x < 10; ++x) {
            // Source pixel (2, 12) sits at window column i = 2 - x + 3, row j = 12 - y + 3.
            const std::int32_t i = 2 - x + 3, j = 12 - y + 3;
            const std::int32_t weight = i >= 0 && i < 5 && j >= 0 && j < 5 ? kernel[j][i] : 0;
            EXPECT_EQ(dst.at(x, y), (weight * 255 + 5) / 11) << x << "," << y;
        }
    // A source without room for the window of every pixel is refused.
    Plane small(Box{0, 0, 10, 10});
    EXPECT_FALSE(spreadKernelFilter(dst.image, small.image, Box{0, 6, 8, 8}));
}

TEST(StrokePlaneOps, HighPassKeepsOnlyEdgesAndClamps) {
    const Box r{0, 0, 16, 16};
    Plane src(r), dst(r);
    for (std::int32_t y = 0; y < 16; ++y)
        for (std::int32_t x = 8; x < 16; ++x)
            src.at(x, y) = 100;
    ASSERT_TRUE(highPassRect(dst.image, src.image, Box{2, 2, 12, 12}, 2));
    EXPECT_EQ(dst.at(4, 8), 0) << "flat empty part";
    EXPECT_EQ(dst.at(12, 8), 0) << "flat painted part";
    EXPECT_EQ(dst.at(8, 8), 255) << "25 x 100 - 15 x 100, clamped";
    EXPECT_EQ(dst.at(10, 8), 0) << "25 x 100 - 25 x 100";
    EXPECT_EQ(dst.at(7, 8), 0) << "below zero clamps to 0";
    EXPECT_FALSE(highPassRect(dst.image, src.image, Box{0, 0, 4, 4}, 2)) << "window outside";
}

} // namespace
} // namespace morvane
