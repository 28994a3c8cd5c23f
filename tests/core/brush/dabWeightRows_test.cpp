#include <gtest/gtest.h>

#include "core/blend/blendDispatch.h"
#include "core/brush/dabWeightRows_p.h"
#include "platform/cpuLevel.h"

#include <algorithm>
#include <array>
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

// Rows of every length from 1 to 20 at each start within a group of eight, laid one after
// another over inputs of total pixels inside guard bytes: run(at, n) works on pixels at..at+n-1
// of the outputs, each shifted one byte past its guard.
template <class Run> void everyLengthAndStart(std::int32_t total, Run run) {
    for (std::int32_t n = 1; n <= 20; ++n)
        for (std::int32_t shift = 0; shift < 8; ++shift)
            for (std::int32_t at = shift; at < total; at += n)
                run(n, shift, at, std::min(n, total - at));
}

// The one-pass paint-over row against the five rows it stands for (the alpha union, the
// weights and the three colour mixes of the blend engine): every alpha against every coverage,
// with colours and bases that vary from pixel to pixel, at every row length and start, inside
// guard bytes; the row as the program calls it and each build of the kernels on its own (they
// take rows of four pixels or more).
// A row as the program paints it: the routine chosen for its length.
void paintOverAsCalled(std::uint8_t *const *planes, const std::uint8_t *const *colours,
                       const std::uint8_t *c, std::int32_t n) {
    paintOverMixRowFor(n)(planes, colours, c, n);
}

TEST(DabWeightRows, OnePassPaintOverEqualsTheUnionWeightsAndColourRows) {
    struct Build {
        const char *name;
        PaintOverMixRowFn row;
        std::int32_t shortest;
    };
    std::vector<Build> builds = {{"as called", paintOverAsCalled, 1},
                                 {"baseline", paintOverMixRowBaseline(), 4}};
    if (cpuHasAvx2())
        builds.push_back({"avx2", paintOverMixRowAvx2(), 4});
    initBlendEngine(0);
    constexpr std::int32_t kTotal = 256 * 256;
    std::array<std::vector<std::uint8_t>, 4> base;
    std::array<std::vector<std::uint8_t>, 3> colours;
    std::vector<std::uint8_t> cs;
    std::uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(seed >> 23);
    };
    for (std::int32_t i = 0; i < kTotal; ++i) {
        base[3].push_back(static_cast<std::uint8_t>(i >> 8));
        cs.push_back(static_cast<std::uint8_t>(i));
        for (int k = 0; k < 3; ++k) {
            base[static_cast<std::size_t>(k)].push_back(next());
            colours[static_cast<std::size_t>(k)].push_back(next());
        }
    }
    // The five rows over the whole input at once.
    std::array<std::vector<std::uint8_t>, 4> want = base;
    BlendDispatch::rowUnion(want[3].data(), cs.data(), kTotal);
    std::vector<std::uint8_t> weights(kTotal);
    paintOverWeightRow(weights.data(), cs.data(), want[3].data(), kTotal);
    for (std::size_t k = 0; k < 3; ++k)
        BlendDispatch::rowMixTowardSource(want[k].data(), colours[k].data(), weights.data(),
                                          kTotal);

    constexpr std::uint8_t kGuard = 0x5A;
    std::array<std::vector<std::uint8_t>, 4> got;
    for (const Build &build : builds)
        everyLengthAndStart(
            kTotal, [&](std::int32_t n, std::int32_t shift, std::int32_t at, std::int32_t count) {
                if (n < build.shortest)
                    return;
                if (at == shift)
                    for (std::size_t k = 0; k < 4; ++k) {
                        got[k].assign(kTotal + 2, kGuard);
                        std::copy(base[k].begin(), base[k].end(), got[k].begin() + 1);
                    }
                std::uint8_t *const planes[4] = {got[0].data() + 1 + at, got[1].data() + 1 + at,
                                                 got[2].data() + 1 + at, got[3].data() + 1 + at};
                const std::uint8_t *const from[3] = {colours[0].data() + at, colours[1].data() + at,
                                                     colours[2].data() + at};
                // The row's last piece may be shorter than n.
                if (count >= build.shortest)
                    build.row(planes, from, cs.data() + at, count);
                else
                    paintOverAsCalled(planes, from, cs.data() + at, count);
                if (at + count < kTotal)
                    return;
                for (std::size_t k = 0; k < 4; ++k) {
                    ASSERT_EQ(got[k].front(), kGuard) << "plane " << k << " row length " << n;
                    ASSERT_EQ(got[k].back(), kGuard) << "plane " << k << " row length " << n;
                    ASSERT_TRUE(
                        std::equal(base[k].begin(), base[k].begin() + shift, got[k].begin() + 1))
                        << "plane " << k << " before the first row, start " << shift;
                    for (std::int32_t i = shift; i < kTotal; ++i)
                        ASSERT_EQ(got[k][static_cast<std::size_t>(i) + 1],
                                  want[k][static_cast<std::size_t>(i)])
                            << "plane " << k << " alpha " << (i >> 8) << " coverage " << (i & 0xFF)
                            << " row length " << n << " start " << shift << " " << build.name;
                }
            });
}

} // namespace
} // namespace morvane
