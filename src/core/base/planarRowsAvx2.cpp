// The AVX2 forms of the packed and planar row conversions: 32 pixels a step. Only the code
// below the target switch uses AVX2; the rest of a row goes through the baseline forms.
#include "core/base/planarRows.h"

#include "platform/cpuLevel.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

MORVANE_TARGET_AVX2_BEGIN

namespace morvane {

void interleave4Avx2(const std::uint8_t *const planes[4], std::uint8_t *dst, std::int32_t n) {
    const std::uint8_t *b = planes[0], *g = planes[1], *r = planes[2], *a = planes[3];
    std::int32_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i));
        const __m256i vg = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(g + i));
        const __m256i vr = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r + i));
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + i));
        // Unpacking works inside each 16-byte lane: pixels 0-15 come from the low lanes,
        // 16-31 from the high ones, and the lanes are put in order at the end.
        const __m256i bgLo = _mm256_unpacklo_epi8(vb, vg), bgHi = _mm256_unpackhi_epi8(vb, vg);
        const __m256i raLo = _mm256_unpacklo_epi8(vr, va), raHi = _mm256_unpackhi_epi8(vr, va);
        const __m256i p0 = _mm256_unpacklo_epi16(bgLo, raLo); // pixels 0-3, 16-19
        const __m256i p1 = _mm256_unpackhi_epi16(bgLo, raLo); // 4-7, 20-23
        const __m256i p2 = _mm256_unpacklo_epi16(bgHi, raHi); // 8-11, 24-27
        const __m256i p3 = _mm256_unpackhi_epi16(bgHi, raHi); // 12-15, 28-31
        auto *out = reinterpret_cast<__m256i *>(dst + 4 * i);
        _mm256_storeu_si256(out + 0, _mm256_permute2x128_si256(p0, p1, 0x20));
        _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
        _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
        _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
    }
    if (i < n) {
        const std::uint8_t *rest[4] = {b + i, g + i, r + i, a + i};
        interleave4(rest, dst + 4 * i, n - i);
    }
}

void deinterleave4Avx2(const std::uint8_t *src, std::uint8_t *const planes[4], std::int32_t n) {
    std::uint8_t *b = planes[0], *g = planes[1], *r = planes[2], *a = planes[3];
    // Inside each group of four pixels, the bytes by channel.
    const __m256i byChannel =
        _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9,
                         13, 2, 6, 10, 14, 3, 7, 11, 15);
    // Then the two groups of a register side by side: eight bytes of each channel in turn.
    const __m256i pairGroups = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    std::int32_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const auto *in = reinterpret_cast<const __m256i *>(src + 4 * i);
        __m256i w[4];
        for (int k = 0; k < 4; ++k)
            w[k] = _mm256_permutevar8x32_epi32(
                _mm256_shuffle_epi8(_mm256_loadu_si256(in + k), byChannel), pairGroups);
        // w[k] holds B, G, R, A of pixels 8k..8k+7 as four 8-byte words: transpose them.
        const __m256i br01 = _mm256_unpacklo_epi64(w[0], w[1]);
        const __m256i ga01 = _mm256_unpackhi_epi64(w[0], w[1]);
        const __m256i br23 = _mm256_unpacklo_epi64(w[2], w[3]);
        const __m256i ga23 = _mm256_unpackhi_epi64(w[2], w[3]);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(b + i),
                            _mm256_permute2x128_si256(br01, br23, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(r + i),
                            _mm256_permute2x128_si256(br01, br23, 0x31));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(g + i),
                            _mm256_permute2x128_si256(ga01, ga23, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(a + i),
                            _mm256_permute2x128_si256(ga01, ga23, 0x31));
    }
    if (i < n) {
        std::uint8_t *const rest[4] = {b + i, g + i, r + i, a + i};
        deinterleave4(src + 4 * i, rest, n - i);
    }
}

} // namespace morvane

MORVANE_TARGET_AVX2_END

#else

namespace morvane {

void interleave4Avx2(const std::uint8_t *const planes[4], std::uint8_t *dst, std::int32_t n) {
    interleave4(planes, dst, n);
}

void deinterleave4Avx2(const std::uint8_t *src, std::uint8_t *const planes[4], std::int32_t n) {
    deinterleave4(src, planes, n);
}

} // namespace morvane

#endif
