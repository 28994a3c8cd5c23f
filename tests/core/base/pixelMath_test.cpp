#include "core/base/pixelMath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace morvane {
namespace {

TEST(PixelMath, DivideBy255IsExactOverItsWholeRange) {
    for (std::uint32_t x = 0; x <= 65534; ++x)
        ASSERT_EQ(div255(x), x / 255) << x;
}

TEST(PixelMath, MixesRoundDownOrTowardTheTarget) {
    for (std::uint32_t m = 0; m <= 255; ++m)
        for (std::uint32_t d = 0; d <= 255; d += 5)
            for (std::uint32_t x = 0; x <= 255; x += 3) {
                const std::uint32_t exact = (255 - m) * d + m * x;
                ASSERT_EQ(mix255(d, x, m), exact / 255);
                const std::uint32_t toward = d < x ? (exact + 254) / 255 : exact / 255;
                ASSERT_EQ(mixToward255(d, x, m), toward);
            }
    // Repeated steps toward a target reach it, which the truncating mix never does from below.
    std::uint32_t d = 10;
    for (int i = 0; i < 255 && d != 200; ++i)
        d = mixToward255(d, 200, 1);
    EXPECT_EQ(d, 200u);
}

TEST(PixelMath, MixPixelColorMovesColourAndKeepsAlpha) {
    std::uint32_t px = 0x80102030;
    mixPixelColor(px, 0xFFFFFFFF, 0);
    EXPECT_EQ(px, 0x80102030u);
    mixPixelColor(px, 0x00405060, 255);
    EXPECT_EQ(px, 0x80405060u);
    // ((255 − 128)·0x40 + 128·0xC0)/255 = 128.25 per channel; alpha and the colour's alpha
    // byte play no part.
    px = 0x33404040;
    mixPixelColor(px, 0xEEC0C0C0, 128);
    EXPECT_EQ(px, 0x33808080u);
    px = 0x33404040;
    mixPixelColor(px, 0, 128); // darkens by (255 − t)/255
    EXPECT_EQ(px, 0x331F1F1Fu);
    // Amounts past 255 saturate instead of wrapping to a small amount.
    px = 0x33404040;
    mixPixelColor(px, 0x00C0C0C0, 256 + 10);
    EXPECT_EQ(px, 0x33C0C0C0u);
}

TEST(PixelMath, Clamp32Saturates) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    const struct {
        std::int64_t in;
        std::int32_t out;
    } cases[] = {
        {0, 0},
        {-5, -5},
        {kMax, std::int32_t(kMax)},
        {kMax + 1, std::int32_t(kMax)},
        {kMin - 1, std::int32_t(kMin)},
        {std::numeric_limits<std::int64_t>::max(), std::int32_t(kMax)},
        {std::numeric_limits<std::int64_t>::min(), std::int32_t(kMin)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(clamp32(c.in), c.out) << c.in;
}

TEST(PixelMath, RowOfComputesOffsetsIn64Bits) {
    std::uint8_t rows[12] = {};
    EXPECT_EQ(rowOf(rows, 4, 2), rows + 8);
    // A bottom-up image: the first row is the last in memory and the step is negative.
    const std::uint8_t *last = rows + 8;
    EXPECT_EQ(rowOf(last, -4, 2), rows);
    // 40000 rows of 60000 bytes lie past the 32-bit range; the offset must not wrap.
    const std::uintptr_t base = 0x100000;
    const auto *far = rowOf(reinterpret_cast<const std::uint8_t *>(base), 60000, 40000);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(far) - base, std::uintptr_t{2400000000u});
}

} // namespace
} // namespace morvane
