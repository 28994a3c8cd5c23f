#include "platform/imageWarpScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace morvane {
namespace {

// The horizontal sum of the linear warp at a 16.16 position, its right tap replicating the
// row's last pixel.
std::int32_t sumAt(const std::vector<std::uint8_t> &row, std::int64_t f) {
    const auto x = static_cast<std::size_t>(f >> 16);
    const auto a = static_cast<std::int32_t>((f >> 5) & 2047);
    return row[x] * (2048 - a) + row[std::min(x + 1, row.size() - 1)] * a;
}

// Spans over rows around the vector form's 16-byte window, of every length around its groups
// of eight, stepping forwards, backwards, closer than a pixel and further than four (the vector
// form's limit), ending on the last pixel: every sum is the definition's.
TEST(LinearScaleSpans, SumsAreTheLinearWarpsTaps) {
    struct Case {
        int width;
        double start, step;
    };
    const Case cases[] = {
        {300, 0.0, 0.5},   {300, 3.3, 2.0},  {300, 0.7, 0.25},  {300, 1.1, 3.9},
        {300, 2.0, 4.2},   {300, 299, -1.5}, {300, 150, -0.37}, {16, 0.2, 0.2},
        {17, 0.0, 0.2499}, {9, 0.5, 0.1},    {1, 0.0, 0.0},     {40, 0.0, 1.0},
    };
    std::mt19937 rng(3);
    for (const Case &c : cases) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(c.width));
        for (auto &v : row)
            v = static_cast<std::uint8_t>(rng());
        const std::int64_t fx = std::llround(c.start * 65536), step = std::llround(c.step * 65536);
        const std::int64_t last = std::int64_t{c.width - 1} << 16;
        for (int count = 1; count <= 70; ++count) {
            const std::int64_t end = fx + (count - 1) * step;
            if (end < 0 || end > last)
                break;
            SCOPED_TRACE(testing::Message() << c.width << " wide from " << c.start << " by "
                                            << c.step << ", " << count << " pixels");
            LinearSpan span;
            ASSERT_TRUE(span.prepare(c.width, fx, step, count));
            std::vector<std::int32_t> out(static_cast<std::size_t>(count) + 1, -1);
            span.sums(row.data(), out.data());
            for (int k = 0; k < count; ++k)
                ASSERT_EQ(out[k], sumAt(row, fx + k * step)) << "pixel " << k;
            EXPECT_EQ(out[count], -1) << "written past the span";
        }
    }
    LinearSpan span;
    EXPECT_FALSE(span.prepare(20, -1, 65536, 4)) << "before the first pixel";
    EXPECT_FALSE(span.prepare(20, 0, 65536, 21)) << "past the last pixel";
    EXPECT_FALSE(span.prepare(20, 0, 65536, 0));
}

// Blends of every length around the vector form's groups, from and to any alignment, at
// weights from none to the most: each byte is the rounded definition.
TEST(LinearScaleSpans, BlendsRoundAsTheLinearWarp) {
    std::mt19937 rng(8);
    std::vector<std::int32_t> top(80), bottom(80);
    for (std::size_t k = 0; k < top.size(); ++k) {
        top[k] = static_cast<std::int32_t>(rng() % (255 * 2048 + 1));
        bottom[k] = static_cast<std::int32_t>(rng() % (255 * 2048 + 1));
    }
    top[0] = bottom[0] = 255 * 2048; // the largest sums
    for (const std::int32_t ay : {0, 1, 1023, 1024, 2047})
        for (int offset = 0; offset < 4; ++offset)
            for (int count = 0; count <= 75; ++count) {
                SCOPED_TRACE(testing::Message()
                             << "weight " << ay << " from " << offset << ", " << count);
                std::vector<std::uint8_t> out(80, 0xEE);
                blendLinearSums(top.data() + offset, bottom.data() + offset, ay, count,
                                out.data() + offset);
                for (int k = 0; k < count; ++k) {
                    const std::uint32_t v =
                        std::uint32_t(top[offset + k]) * std::uint32_t(2048 - ay) +
                        std::uint32_t(bottom[offset + k]) * std::uint32_t(ay);
                    ASSERT_EQ(out[offset + k], (v + (1u << 21)) >> 22) << "value " << k;
                }
                ASSERT_EQ(out[offset + count], 0xEE) << "written past the row";
            }
}

} // namespace
} // namespace morvane
