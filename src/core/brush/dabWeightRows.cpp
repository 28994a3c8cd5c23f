#include "core/brush/dabWeightRows.h"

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

} // namespace

void paintOverWeightRow(std::uint8_t *w, const std::uint8_t *c, const std::uint8_t *a,
                        std::int32_t n) {
    // The quotient in single precision truncates to floor(c·255 / a) exactly: the numerator
    // is below 2^16, so the quotient's rounding error (under c·255 / (a·2^24)) stays below
    // 1/a, the least distance of a true fraction from the next whole number. At a = 255 it is
    // c itself. Packing with saturation holds the quotient at 255.
    eachEight(w, c, a, n, [](__m128i cv, __m128i av) {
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
    });
}

void inkedCoverageRow(std::uint8_t *w, const std::uint8_t *c, const std::uint8_t *a,
                      std::int32_t n) {
    eachEight(w, c, a, n, [](__m128i cv, __m128i av) {
        return _mm_andnot_si128(_mm_cmpeq_epi8(av, _mm_setzero_si128()), cv);
    });
}

#else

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
