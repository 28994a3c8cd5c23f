/*
 * Tests the reuse of the work planes and the box filter's handling of image borders. The box
 * filter is compared with paddedMean, a direct sum that clamps its reads to a given box: the whole
 * image for interior pixels, a border stripe for the rest.
 */
#include "core/filters/filterWork.h"

#include "core/base/channel.h"
#include "filterTestImages.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace morvane {
namespace {

TEST(FilterWork, PreparesOneContiguousBlockPerPlaneAndOnlyOnce) {
    FilterWork work;
    ASSERT_TRUE(work.prepare(64, 64));
    EXPECT_EQ(work.planeStep, 64);
    std::uint8_t *const first = work.plane[0];
    // Asking for the same size again must keep the memory, so pointers taken earlier stay valid.
    ASSERT_TRUE(work.prepare(64, 64));
    EXPECT_EQ(work.plane[0], first);
    for (int i = 0; i < 8; ++i)
        ASSERT_NE(work.plane[i], nullptr);
    // A refused size also clears prepared, so the planes do not count as usable after the failure.
    EXPECT_FALSE(work.prepare(0, 64));
    EXPECT_FALSE(work.prepared);
}

// The reference: interior outputs average the source; an output of a border stripe averages
// its stripe's pixels with the stripe's edges replicated.
int paddedMean(const Channel &src, const Box &stripe, const BoxKernel &k, int x, int y) {
    int sum = 0;
    for (int j = 0; j < k.maskH; ++j)
        for (int i = 0; i < k.maskW; ++i) {
            const int sx = std::clamp(x - k.anchorX + i, stripe.x, stripe.x + stripe.w - 1);
            const int sy = std::clamp(y - k.anchorY + j, stripe.y, stripe.y + stripe.h - 1);
            sum += *src.getPixelPtr(sx, sy);
        }
    const int n = k.maskW * k.maskH;
    // Adding half the divisor rounds to nearest: with 25 pixels a sum of 62 gives 2 and 63 gives
    // 3.
    return (sum + n / 2) / n;
}

TEST(BoxFilterImage, InteriorIsThePlainMeanAndBordersUseTheirStripe) {
    Channel src;
    src.create(30, 20, true);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            *src.getPixelPtr(x, y) = test::noiseAt(5, 0, x, y);
    Channel dst;
    dst.create(30, 20, true);
    const BoxKernel k{5, 5, 2, 2};
    ASSERT_TRUE(boxFilterImage(dst, src, {0, 0, 30, 20}, k));
    const Box interior{2, 2, 26, 16};
    // The kernel reaches 2 pixels to each side, hence stripes 2 wide. In the top stripe, output
    // row 0 reads rows -2 to 2 clamped to 0, 0, 0, 1, 1, so row 2 does not contribute although it
    // exists.
    const Box stripes[] = {{0, 0, 30, 2}, {0, 18, 30, 2}, {0, 0, 2, 20}, {28, 0, 2, 20}};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            Box stripe = interior;
            // The left and right stripes are written last, so they win in the corners.
            for (const Box &s : stripes)
                if (x >= s.x && x < s.x + s.w && y >= s.y && y < s.y + s.h)
                    stripe = s;
            const bool inside = stripe == interior;
            // For interior pixels the clamp has no effect: column 2 reads 0 to 4 and column 27
            // reads 25 to 29.
            const int expected = inside ? paddedMean(src, {0, 0, 30, 20}, k, x, y)
                                        : paddedMean(src, stripe, k, x, y);
            ASSERT_EQ(*dst.getPixelPtr(x, y), expected) << x << "," << y;
        }
}

TEST(BoxFilterImage, OneRowSourceGoesThroughThePaddedPath) {
    Channel src;
    src.create(12, 1, true);
    for (int x = 0; x < 12; ++x)
        *src.getPixelPtr(x, 0) = static_cast<std::uint8_t>(x * 20);
    Channel dst;
    dst.create(12, 1, true);
    const BoxKernel k{3, 3, 1, 1};
    ASSERT_TRUE(boxFilterImage(dst, src, {0, 0, 12, 1}, k));
    // One row leaves no interior for a 3 by 3 kernel. At x = 0 the columns are 0, 0, 1 with values
    // 0, 0, 20, taken three times: (60 + 4) / 9 = 7.
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(*dst.getPixelPtr(x, 0), paddedMean(src, {0, 0, 12, 1}, k, x, 0));
    Channel tiny;
    tiny.create(5, 1, true);
    EXPECT_FALSE(boxFilterImage(tiny, src, {0, 0, 12, 1}, k)) << "source larger than target";
    EXPECT_FALSE(boxFilterImage(dst, src, {40, 0, 3, 1}, k)) << "box outside";
}

} // namespace
} // namespace morvane
