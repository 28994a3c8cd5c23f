#include "core/brush/stampRuns_p.h"

#include <cstring>

#include <emmintrin.h>

namespace morvane {

namespace {

// The stamp's alpha of four pixels from their distances d and coverages c, one per 32-bit
// lane, through a density table of last + 1 entries (last below 32768).
[[gnu::always_inline]] inline __m128i topBytesAlpha(const std::int32_t *table, std::int32_t last,
                                                    __m128i d, __m128i c) {
    // The table index (last x d) >> 16 of each lane; the distances written here lie in
    // 0..65536, so no lane reads outside the table.
    const __m128i lastV = _mm_set1_epi32(last);
    const __m128i lowHalves = _mm_set_epi32(0, -1, 0, -1);
    const __m128i even = _mm_mul_epu32(d, lastV);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(d, 32), lastV);
    const __m128i index =
        _mm_srli_epi32(_mm_or_si128(_mm_and_si128(even, lowHalves), _mm_slli_epi64(odd, 32)), 16);
    alignas(16) std::int32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(at), index);
    const __m128i density = _mm_setr_epi32(table[at[0]], table[at[1]], table[at[2]], table[at[3]]);
    // The top-byte product held to 0..255: 0 for a coverage below 256 or a negative density;
    // elsewhere both factors are below 2^24 and the shifted product below 2^30, so the
    // unsigned 64-bit products are exact.
    const __m128i minusOne = _mm_set1_epi32(-1);
    const __m128i kept =
        _mm_and_si128(_mm_cmpgt_epi32(density, minusOne), _mm_cmpgt_epi32(c, _mm_set1_epi32(255)));
    const __m128i dt = _mm_srai_epi32(density, 8), ct = _mm_srai_epi32(c, 8);
    const __m128i pe = _mm_srli_epi64(_mm_mul_epu32(dt, ct), 16);
    const __m128i po =
        _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(dt, 32), _mm_srli_epi64(ct, 32)), 16);
    return _mm_and_si128(_mm_or_si128(_mm_and_si128(pe, lowHalves), _mm_slli_epi64(po, 32)), kept);
}

// The four alpha bytes of topBytesAlpha's lanes, stored at to.
[[gnu::always_inline]] inline void storeFourAlpha(std::uint8_t *to, __m128i a) {
    // Packing with saturation holds the alpha at 255.
    const std::int32_t four = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(a, a), a));
    std::memcpy(to, &four, 4);
}

// The rounded distances of the four pixels from first on.
template <bool Round>
[[gnu::always_inline]] inline __m128i fourDistances(const StampRun &r, std::int32_t first) {
    constexpr float kRounder = 8388608.0f;
    const __m128 offsets =
        _mm_add_ps(_mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f), _mm_set1_ps(static_cast<float>(first)));
    __m128 dx = _mm_add_ps(_mm_set1_ps(r.dx0), offsets);
    __m128 dy = _mm_set1_ps(r.dy);
    if constexpr (!Round) {
        // Into the ellipse's own frame.
        const __m128 c = _mm_set1_ps(r.c), s = _mm_set1_ps(r.s);
        const __m128 xr = _mm_sub_ps(_mm_mul_ps(c, dx), _mm_mul_ps(s, dy));
        const __m128 yr = _mm_div_ps(
            _mm_mul_ps(_mm_add_ps(_mm_mul_ps(s, dx), _mm_mul_ps(c, dy)), _mm_set1_ps(100.0f)),
            _mm_set1_ps(r.flattening));
        dx = xr;
        dy = yr;
    }
    const __m128 full = _mm_set1_ps(65536.0f), rounder = _mm_set1_ps(kRounder);
    const __m128 squared =
        _mm_mul_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_set1_ps(r.k));
    const __m128 d = _mm_mul_ps(_mm_sqrt_ps(squared), full);
    // min(d, full) gives full for a NaN distance (a degenerate ellipse); adding and taking
    // away 2^23 rounds every value from 0 to 65536 to the nearest integer, ties to even.
    return _mm_cvttps_epi32(_mm_sub_ps(_mm_add_ps(_mm_min_ps(d, full), rounder), rounder));
}

// r by value: its fields stay in registers instead of being read again after every store
// through its pointers.
template <bool Round> void runSteps(const StampRun r) {
    const auto stepAt = [&](std::int32_t first) {
        const __m128i d = fourDistances<Round>(r, first);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(r.dist + first), d);
        if (r.alpha)
            storeFourAlpha(r.alpha + first,
                           topBytesAlpha(r.table, r.last, d,
                                         _mm_loadu_si128(
                                             reinterpret_cast<const __m128i *>(r.values + first))));
    };
    const std::int32_t count = r.count;
    if (count >= 4) {
        std::int32_t i = 0;
        for (; i + 4 <= count; i += 4)
            stepAt(i);
        // The last one to three pixels take the step over the run's last four: the pixels
        // it shares with the step before get the same values again.
        if (i < count)
            stepAt(count - 4);
        return;
    }
    // A run of one to three pixels takes a step of four on copies, element by element over a
    // fixed count: a call to the library's copy costs more than these few.
    const __m128i d = fourDistances<Round>(r, 0);
    std::int32_t four[4];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(four), d);
    for (std::int32_t k = 0; k < 3; ++k)
        if (k < count)
            r.dist[k] = four[k];
    if (!r.alpha)
        return;
    alignas(16) std::int32_t c[4] = {};
    for (std::int32_t k = 0; k < 3; ++k)
        if (k < count)
            c[k] = r.values[k];
    std::uint8_t bytes[4];
    storeFourAlpha(bytes, topBytesAlpha(r.table, r.last, d,
                                        _mm_load_si128(reinterpret_cast<const __m128i *>(c))));
    for (std::int32_t k = 0; k < 3; ++k)
        if (k < count)
            r.alpha[k] = bytes[k];
}

} // namespace

void stampRunBaseline(const StampRun &run) {
    if (run.count <= 0)
        return;
    if (run.round)
        runSteps<true>(run);
    else
        runSteps<false>(run);
}

} // namespace morvane
