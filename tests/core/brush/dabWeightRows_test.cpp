#include <gtest/gtest.h>

#include "core/brush/dabWeightRows.h"

#include <cstdint>
#include <vector>

namespace morvane {
namespace {

// Every coverage against every alpha, laid out in rows of each length from 1 to 20 at each
// start within a group of eight, so that every pixel position of the whole steps and of the
// padded tail meets every pair. The rows sit inside guard bytes that must stay as they were.
TEST(DabWeightRows, EveryCoverageAndAlphaAtEveryRowLengthMatchesThePixelWeight) {
    std::vector<std::uint8_t> cs, as;
    for (std::uint32_t c = 0; c < 256; ++c)
        for (std::uint32_t a = 0; a < 256; ++a) {
            cs.push_back(static_cast<std::uint8_t>(c));
            as.push_back(static_cast<std::uint8_t>(a));
        }
    const auto total = static_cast<std::int32_t>(cs.size());
    constexpr std::uint8_t kGuard = 0xA5;
    std::vector<std::uint8_t> w(cs.size() + 2, kGuard);
    for (std::int32_t n = 1; n <= 20; ++n) {
        for (std::int32_t shift = 0; shift < 8; ++shift) {
            std::fill(w.begin(), w.end(), kGuard);
            paintOverWeightRow(w.data() + 1 + shift, cs.data() + shift, as.data() + shift,
                               std::min(n, total - shift));
            for (std::int32_t at = shift + n; at < total; at += n)
                paintOverWeightRow(w.data() + 1 + at, cs.data() + at, as.data() + at,
                                   std::min(n, total - at));
            ASSERT_EQ(w.front(), kGuard) << n;
            ASSERT_EQ(w.back(), kGuard) << n;
            for (std::int32_t i = shift; i < total; ++i)
                ASSERT_EQ(w[static_cast<std::size_t>(i) + 1],
                          paintOverWeight(cs[static_cast<std::size_t>(i)],
                                          as[static_cast<std::size_t>(i)]))
                    << "coverage " << int{cs[static_cast<std::size_t>(i)]} << " alpha "
                    << int{as[static_cast<std::size_t>(i)]} << " row length " << n;
        }
    }
}

TEST(DabWeightRows, PaintOverWeights) {
    const struct {
        std::uint32_t c, a, weight;
    } cases[] = {
        {200, 0, 0},     // still transparent: no colour
        {77, 255, 77},   // opaque: the coverage itself
        {100, 200, 127}, // 100·255/200 = 127.5, rounded down
        {1, 1, 255},     // the whole alpha came from this coverage
        {255, 128, 255}, // above full is held at full
    };
    for (const auto &k : cases)
        EXPECT_EQ(paintOverWeight(k.c, k.a), k.weight) << k.c << " " << k.a;
}

TEST(DabWeightRows, InkedCoverageKeepsTheCoverageOnInkedPixelsOnly) {
    const std::uint8_t c[11] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 250, 251};
    const std::uint8_t a[11] = {0, 1, 0, 255, 3, 0, 0, 7, 8, 0, 10};
    const std::uint8_t want[11] = {0, 8, 0, 6, 5, 0, 0, 2, 1, 0, 251};
    std::uint8_t w[12];
    w[11] = 0x5A;
    inkedCoverageRow(w, c, a, 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(w[i], want[i]) << i;
    EXPECT_EQ(w[11], 0x5A);
}

} // namespace
} // namespace morvane
