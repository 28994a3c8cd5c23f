#include "core/brush/dabWeightRows.h"

#include "core/base/pixelMath.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvane {

std::uint32_t paintOverWeight(std::uint32_t c, std::uint32_t a) {
    if (a == 0)
        return 0;
    return a == 255 ? c : std::min<std::uint32_t>(255, c * 255 / a);
}

namespace {

// The paint-over row one pixel at a time.
void paintOverMixPixels(std::uint8_t *const *planes, const std::uint8_t *const *colours,
                        const std::uint8_t *c, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t a = planes[3][i];
        const std::uint32_t alpha = a + c[i] - div255(a * c[i]);
        planes[3][i] = static_cast<std::uint8_t>(alpha);
        const std::uint32_t w = paintOverWeight(c[i], alpha);
        for (int k = 0; k < 3; ++k)
            planes[k][i] = static_cast<std::uint8_t>(mixToward255(planes[k][i], colours[k][i], w));
    }
}

} // namespace

#if defined(__SSE2__)

namespace {

// Runs step(c, a) on eight pixels at a time (the low eight bytes of each register) and stores
// the low eight bytes of its result. step is a pure function of its pixels, so a row of eight
// or more ends with a step over its last eight pixels, which may overlap the one before it;
// a shorter row goes through zero-padded copies. Nothing past n is read or written. A small
// dab's rows are about ten pixels long: this keeps all of them on the vector formula.
template <class Step>
[[gnu::always_inline]] inline void eachEight(std::uint8_t *w, const std::uint8_t *c,
                                             const std::uint8_t *a, std::int32_t n, Step step) {
    const auto at = [&](std::int32_t i) {
        const __m128i cv = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(c + i));
        const __m128i av = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(a + i));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(w + i), step(cv, av));
    };
    if (n >= 8) {
        std::int32_t i = 0;
        for (; i + 8 <= n; i += 8)
            at(i);
        if (i < n)
            at(n - 8);
        return;
    }
    if (n <= 0)
        return;
    alignas(16) std::uint8_t cs[8] = {}, as[8] = {}, ws[8];
    for (std::int32_t i = 0; i < n; ++i) {
        cs[i] = c[i];
        as[i] = a[i];
    }
    _mm_storel_epi64(reinterpret_cast<__m128i *>(ws),
                     step(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(cs)),
                          _mm_loadl_epi64(reinterpret_cast<const __m128i *>(as))));
    for (std::int32_t i = 0; i < n; ++i)
        w[i] = ws[i];
}

// The paint-over weights of eight pixels (the low eight bytes of cv and av).
__m128i paintOverEight(__m128i cv, __m128i av) {
    // The quotient in single precision truncates to floor(c·255 / a) exactly: the numerator
    // is below 2^16, so the quotient's rounding error (under c·255 / (a·2^24)) stays below
    // 1/a, the least distance of a true fraction from the next whole number. At a = 255 it is
    // c itself. Packing with saturation holds the quotient at 255.
    const __m128i zero = _mm_setzero_si128();
    const __m128i c16 = _mm_unpacklo_epi8(cv, zero);
    const __m128i a16 = _mm_unpacklo_epi8(av, zero);
    const __m128i num16 = _mm_sub_epi16(_mm_slli_epi16(c16, 8), c16); // c·255 < 2^16
    const __m128 one = _mm_set1_ps(1.0f);
    const auto quotient = [&](__m128i num32, __m128i den32) {
        // An alpha of 0 divides by 1 here; its weight is cleared below.
        return _mm_cvttps_epi32(
            _mm_div_ps(_mm_cvtepi32_ps(num32), _mm_max_ps(_mm_cvtepi32_ps(den32), one)));
    };
    const __m128i lo = quotient(_mm_unpacklo_epi16(num16, zero), _mm_unpacklo_epi16(a16, zero));
    const __m128i hi = quotient(_mm_unpackhi_epi16(num16, zero), _mm_unpackhi_epi16(a16, zero));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lo, hi), zero);
    return _mm_andnot_si128(_mm_cmpeq_epi8(av, zero), bytes);
}

// floor(x / 255) on 16-bit lanes for x up to 65534.
__m128i div255Lanes(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)),
                          8);
}

__m128i load8(const std::uint8_t *p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)),
                             _mm_setzero_si128());
}

// One paint-over step of eight pixels from planes[k] + i and colours[k] + i: the new alpha
// and colour bytes in the low eight bytes of out[3] and out[0..2].
[[gnu::always_inline]] inline void paintOverMixEight(std::uint8_t *const *planes,
                                                     const std::uint8_t *const *colours,
                                                     const std::uint8_t *c, std::int32_t i,
                                                     __m128i out[4]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = load8(planes[3] + i);
    const __m128i cov = load8(c + i);
    const __m128i alpha =
        _mm_sub_epi16(_mm_add_epi16(a, cov), div255Lanes(_mm_mullo_epi16(a, cov)));
    out[3] = _mm_packus_epi16(alpha, zero);
    const __m128i w = _mm_unpacklo_epi8(paintOverEight(_mm_packus_epi16(cov, zero), out[3]), zero);
    const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(255), w);
    for (int k = 0; k < 3; ++k) {
        const __m128i d = load8(planes[k] + i);
        const __m128i x = load8(colours[k] + i);
        // Rounded toward the colour: 254 more where the plane lies below it.
        const __m128i l = _mm_add_epi16(_mm_mullo_epi16(w, x), _mm_mullo_epi16(rest, d));
        const __m128i up = _mm_and_si128(_mm_cmplt_epi16(d, x), _mm_set1_epi16(254));
        out[k] = _mm_packus_epi16(div255Lanes(_mm_add_epi16(l, up)), zero);
    }
}

[[gnu::always_inline]] inline void storeEight(std::uint8_t *const *planes, std::int32_t i,
                                              const __m128i out[4]) {
    for (int k = 0; k < 4; ++k)
        _mm_storel_epi64(reinterpret_cast<__m128i *>(planes[k] + i), out[k]);
}

} // namespace

void paintOverMixRow(std::uint8_t *const *planes, const std::uint8_t *const *colours,
                     const std::uint8_t *c, std::int32_t n) {
    __m128i out[4];
    if (n >= 8) {
        // The last eight pixels are worked out from the bytes as they are before any step
        // writes, and put back last: the pixels they share with the step before get the
        // same bytes again.
        const bool tail = n % 8 != 0;
        __m128i last[4];
        if (tail)
            paintOverMixEight(planes, colours, c, n - 8, last);
        for (std::int32_t i = 0; i + 8 <= n; i += 8) {
            paintOverMixEight(planes, colours, c, i, out);
            storeEight(planes, i, out);
        }
        if (tail)
            storeEight(planes, n - 8, last);
        return;
    }
    // A small dab's shortest rows cost less one pixel at a time than through padded copies.
    paintOverMixPixels(planes, colours, c, n);
}

void paintOverWeightRow(std::uint8_t *w, const std::uint8_t *c, const std::uint8_t *a,
                        std::int32_t n) {
    eachEight(w, c, a, n, paintOverEight);
}

void inkedCoverageRow(std::uint8_t *w, const std::uint8_t *c, const std::uint8_t *a,
                      std::int32_t n) {
    eachEight(w, c, a, n, [](__m128i cv, __m128i av) {
        return _mm_andnot_si128(_mm_cmpeq_epi8(av, _mm_setzero_si128()), cv);
    });
}

void scaledCoverageRow(std::uint8_t *w, const std::uint8_t *c, std::uint32_t k, std::int32_t n) {
    // c·k is at most 255·255, so x + 1 + (x >> 8) stays within 16 bits.
    const __m128i kv = _mm_set1_epi16(static_cast<short>(k & 0xFF));
    eachEight(w, c, c, n, [kv](__m128i cv, __m128i) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i x = _mm_mullo_epi16(_mm_unpacklo_epi8(cv, zero), kv);
        const __m128i q = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
        return _mm_packus_epi16(q, zero);
    });
}

#else

void paintOverMixRow(std::uint8_t *const *planes, const std::uint8_t *const *colours,
                     const std::uint8_t *c, std::int32_t n) {
    paintOverMixPixels(planes, colours, c, n);
}

void scaledCoverageRow(std::uint8_t *w, const std::uint8_t *c, std::uint32_t k, std::int32_t n) {
    k &= 0xFF;
    for (std::int32_t i = 0; i < n; ++i)
        w[i] = static_cast<std::uint8_t>(c[i] * k / 255);
}

void paintOverWeightRow(std::uint8_t *w, const std::uint8_t *c, const std::uint8_t *a,
                        std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        w[i] = static_cast<std::uint8_t>(paintOverWeight(c[i], a[i]));
}

void inkedCoverageRow(std::uint8_t *w, const std::uint8_t *c, const std::uint8_t *a,
                      std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        w[i] = a[i] == 0 ? 0 : c[i];
}

#endif

} // namespace morvane
