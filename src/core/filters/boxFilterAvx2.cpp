// The AVX2 form of the box filter: column sums sixteen at a time in 16-bit lanes, and each
// output row's running sum as a prefix sum of the column sums that enter and leave it, eight
// outputs a step. Only the code below the target switch uses AVX2.
#include "core/filters/planeKernels.h"

#include "core/base/pixelMath.h"
#include "platform/cpuLevel.h"

#include <cstdint>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

MORVANE_TARGET_AVX2_BEGIN

namespace morvane {

namespace {

// Adds `in` (and takes `out`, when given) to n 16-bit column sums.
void slideColumns(std::uint16_t *sum, const std::uint8_t *in, const std::uint8_t *out,
                  std::int32_t n) {
    std::int32_t c = 0;
    for (; c + 16 <= n; c += 16) {
        auto *at = reinterpret_cast<__m256i *>(sum + c);
        __m256i v = _mm256_add_epi16(
            _mm256_loadu_si256(at),
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in + c))));
        if (out)
            v = _mm256_sub_epi16(v, _mm256_cvtepu8_epi16(_mm_loadu_si128(
                                        reinterpret_cast<const __m128i *>(out + c))));
        _mm256_storeu_si256(at, v);
    }
    for (; c < n; ++c)
        sum[c] = static_cast<std::uint16_t>(sum[c] + in[c] - (out ? out[c] : 0));
}

// Prefix sums of eight 32-bit lanes.
__m256i prefix8(__m256i v) {
    v = _mm256_add_epi32(v, _mm256_slli_si256(v, 4));
    v = _mm256_add_epi32(v, _mm256_slli_si256(v, 8));
    const __m256i lowTotal = _mm256_shuffle_epi32(v, 0xFF);
    return _mm256_add_epi32(v, _mm256_permute2x128_si256(lowTotal, lowTotal, 0x08));
}

} // namespace

void boxFilter8Avx2(const std::uint8_t *src, std::int32_t srcStep, std::uint8_t *dst,
                    std::int32_t dstStep, Size size, const BoxKernel &k) {
    const std::int32_t cols = size.w + k.maskW - 1;
    const std::uint32_t n =
        static_cast<std::uint32_t>(k.maskW) * static_cast<std::uint32_t>(k.maskH);
    const std::uint32_t half = n / 2;
    // (sum + half) / n in doubles: the quotient of numbers below 2^24 by one below 2^16 is
    // within 2^-43 of the true one, and a true fraction lies at least 1/n from the next
    // integer, so adding 2^-20 before truncating gives the exact floor.
    const __m256d inverse = _mm256_set1_pd(1.0 / n);
    const __m256d nudge = _mm256_set1_pd(1.0 / (1 << 20));
    const __m256i halves = _mm256_set1_epi32(static_cast<std::int32_t>(half));
    // Column sums of maskH rows, with one zero column before the first: the output row's
    // running sum starts by taking it away.
    thread_local std::vector<std::uint16_t> columns;
    columns.assign(static_cast<std::size_t>(cols) + 1, 0);
    std::uint16_t *colSum = columns.data() + 1;
    const std::uint8_t *base = src - k.anchorX;
    for (std::int32_t j = 0; j < k.maskH; ++j)
        slideColumns(colSum, rowOf(base, srcStep, j - k.anchorY), nullptr, cols);
    for (std::int32_t y = 0; y < size.h; ++y) {
        if (y > 0)
            slideColumns(colSum, rowOf(base, srcStep, y - 1 - k.anchorY + k.maskH),
                         rowOf(base, srcStep, y - 1 - k.anchorY), cols);
        std::uint8_t *d = rowOf(dst, dstStep, y);
        // Output x is the sum before it (all but the last column of the first mask) plus the
        // prefix of entering minus leaving columns.
        std::uint32_t sum = 0;
        for (std::int32_t c = 0; c + 1 < k.maskW; ++c)
            sum += colSum[c];
        const std::uint16_t *entering = colSum + k.maskW - 1;
        const std::uint16_t *leaving = colSum - 1;
        std::int32_t x = 0;
        __m256i carry = _mm256_set1_epi32(static_cast<std::int32_t>(sum));
        for (; x + 8 <= size.w; x += 8) {
            const __m256i in = _mm256_cvtepu16_epi32(
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(entering + x)));
            const __m256i out = _mm256_cvtepu16_epi32(
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(leaving + x)));
            const __m256i sums = _mm256_add_epi32(prefix8(_mm256_sub_epi32(in, out)), carry);
            carry = _mm256_permutevar8x32_epi32(sums, _mm256_set1_epi32(7));
            const __m256i a = _mm256_add_epi32(sums, halves);
            const __m128i lo = _mm256_cvttpd_epi32(_mm256_add_pd(
                _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(a)), inverse), nudge));
            const __m128i hi = _mm256_cvttpd_epi32(_mm256_add_pd(
                _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(a, 1)), inverse), nudge));
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128());
            _mm_storel_epi64(reinterpret_cast<__m128i *>(d + x), bytes);
        }
        sum = static_cast<std::uint32_t>(_mm256_cvtsi256_si32(carry));
        for (; x < size.w; ++x) {
            sum += static_cast<std::uint32_t>(entering[x]) - leaving[x];
            d[x] = static_cast<std::uint8_t>((sum + half) / n);
        }
    }
}

} // namespace morvane

MORVANE_TARGET_AVX2_END

#else

namespace morvane {

void boxFilter8Avx2(const std::uint8_t *src, std::int32_t srcStep, std::uint8_t *dst,
                    std::int32_t dstStep, Size size, const BoxKernel &k) {
    boxFilter8(src, srcStep, dst, dstStep, size, k);
}

} // namespace morvane

#endif
