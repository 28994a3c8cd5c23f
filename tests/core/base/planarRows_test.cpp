/*
 * Compares the AVX2 row conversions with the baseline ones in both directions, packing four planes
 * into pixels and splitting pixels into planes. Both forms get the same random input and write
 * into equally prefilled buffers, which are then compared whole.
 */
#include "core/base/planarRows.h"
#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace morvane {
namespace {

// The AVX2 conversions against the baseline ones, byte for byte, for every length up to a few
// steps and every alignment of the rows (each plane at its own offset).
TEST(PlanarRows, Avx2FormsMatchTheBaseline) {
    // Running AVX2 instructions on a processor without them would end the program.
    if (!cpuHasAvx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(5);
    constexpr int maxN = 100, slack = 40;
    std::vector<std::uint8_t> packed(4 * maxN + slack), planes(4 * (maxN + slack));
    for (auto &v : packed)
        v = std::uint8_t(rng());
    for (auto &v : planes)
        v = std::uint8_t(rng());
    for (int n = 0; n <= maxN; ++n)
        for (int align = 0; align < 32; ++align) {
            SCOPED_TRACE(testing::Message() << "n " << n << ", alignment " << align);
            const std::uint8_t *in[4];
            // With align 30 the planes start at offsets 30, 5, 12 and 19 of their slots.
            for (int i = 0; i < 4; ++i)
                in[i] = planes.data() + i * (maxN + slack) + (align + 7 * i) % 32;
            // The 0xEE filler around the output exposes a write before the first pixel or past the
            // last, which comparing only n pixels would miss.
            std::vector<std::uint8_t> want(4 * maxN + 64, 0xEE), got = want;
            interleave4(in, want.data() + align, n);
            interleave4Avx2(in, got.data() + align, n);
            ASSERT_EQ(got, want);

            std::vector<std::uint8_t> wantPlanes(4 * (maxN + 64), 0xEE), gotPlanes = wantPlanes;
            std::uint8_t *outWant[4], *outGot[4];
            for (int i = 0; i < 4; ++i) {
                const std::size_t at = std::size_t(i) * (maxN + 64) + (align + 5 * i) % 32;
                outWant[i] = wantPlanes.data() + at;
                outGot[i] = gotPlanes.data() + at;
            }
            deinterleave4(packed.data() + align, outWant, n);
            deinterleave4Avx2(packed.data() + align, outGot, n);
            ASSERT_EQ(gotPlanes, wantPlanes);
        }
}

} // namespace
} // namespace morvane
