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
// of eight, stepping forwards, backwards, by exactly two pixels (the halving form, its last
// group of taps ending on the row's last byte too), closer than a pixel and further than four (the
// vector form's limit), ending on the last pixel: every sum is the definition's, in its span's
// place, and so is every sample taken straight from a row pair.
TEST(LinearScaleSpans, SumsAreTheLinearWarpsTaps) {
    struct Case {
        int width;
        double start, step;
    };
    const Case cases[] = {
        {300, 0.0, 0.5},   {300, 3.3, 2.0},    {300, 0.7, 0.25},  {300, 1.1, 3.9},
        {300, 2.0, 4.2},   {300, 299, -1.5},   {300, 150, -0.37}, {16, 0.2, 0.2},
        {17, 0.0, 0.2499}, {9, 0.5, 0.1},      {1, 0.0, 0.0},     {40, 0.0, 1.0},
        {300, 0.3, 2.001}, {300, 0.0, 1.99},   {300, 279.9, 2.0}, {32, 0.4, 2.0},
        {300, 4.0, 2.0},   {300, 7.9999, 2.0},
    };
    std::mt19937 rng(3);
    for (const Case &c : cases) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(c.width)), below(row);
        for (auto &v : row)
            v = static_cast<std::uint8_t>(rng());
        for (auto &v : below)
            v = static_cast<std::uint8_t>(rng());
        const std::int64_t fx = std::llround(c.start * 65536), step = std::llround(c.step * 65536);
        const std::int64_t last = std::int64_t{c.width - 1} << 16;
        for (int count = 1; count <= 70; ++count) {
            const std::int64_t end = fx + (count - 1) * step;
            if (end < 0 || end > last)
                break;
            SCOPED_TRACE(testing::Message() << c.width << " wide from " << c.start << " by "
                                            << c.step << ", " << count << " pixels");
            LinearRowSpans spans;
            spans.reset(c.width);
            ASSERT_TRUE(spans.add(fx, step, count, 3));
            std::vector<std::int32_t> out(static_cast<std::size_t>(count) + 4, -1);
            spans.sums(row.data(), 0, 1, out.data());
            for (int k = 0; k < count; ++k)
                ASSERT_EQ(out[3 + k], sumAt(row, fx + k * step)) << "pixel " << k;
            EXPECT_EQ(out[2], -1) << "written before the span";
            EXPECT_EQ(out[3 + count], -1) << "written past the span";
            for (const std::int32_t ay : {0, 700}) {
                std::vector<std::uint8_t> px(static_cast<std::size_t>(count) + 1, 0xEE);
                spans.samples(row.data(), ay != 0 ? below.data() : nullptr, ay, 0, px.data(),
                              below.data());
                for (int k = 0; k < count; ++k) {
                    const std::uint32_t v =
                        std::uint32_t(sumAt(row, fx + k * step)) * std::uint32_t(2048 - ay) +
                        std::uint32_t(sumAt(below, fx + k * step)) * std::uint32_t(ay);
                    ASSERT_EQ(px[k], (v + (1u << 21)) >> 22) << "weight " << ay << " pixel " << k;
                }
                EXPECT_EQ(px[count], 0xEE) << "written past the span";
            }
        }
    }
}

// Spans side by side, as the blocks along a row: summing some of them writes theirs alone.
TEST(LinearScaleSpans, SpansAreSummedByRuns) {
    std::vector<std::uint8_t> row(500);
    std::mt19937 rng(4);
    for (auto &v : row)
        v = static_cast<std::uint8_t>(rng());
    LinearRowSpans spans;
    spans.reset(500);
    const std::int64_t step = std::llround(1.37 * 65536);
    struct Placed {
        std::int64_t fx;
        int count, at;
    };
    std::vector<Placed> placed;
    int at = 0;
    for (int i = 0; i < 6; ++i) {
        // Whole spans of 64 with part spans between them.
        const int count = i % 2 ? 64 : 13 + 8 * i;
        const std::int64_t fx = std::int64_t{60 * i} * 65536 + 12345;
        ASSERT_TRUE(spans.add(fx, step, count, at));
        placed.push_back({fx, count, at});
        at += 64;
    }
    EXPECT_FALSE(spans.add(std::int64_t{499} * 65536, step, 2, at)) << "past the row";
    ASSERT_EQ(spans.size(), 6);
    std::vector<std::int32_t> out(static_cast<std::size_t>(at), -1);
    spans.sums(row.data(), 1, 4, out.data());
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < placed[i].count; ++k) {
            const std::int32_t want = i >= 1 && i < 4 ? sumAt(row, placed[i].fx + k * step) : -1;
            ASSERT_EQ(out[static_cast<std::size_t>(placed[i].at + k)], want)
                << "span " << i << " pixel " << k;
        }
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
