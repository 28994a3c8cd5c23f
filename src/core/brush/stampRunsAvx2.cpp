// The AVX2 build of the stamp runs: eight pixels a step, the density table read with one
// gather. Only the code below the target switch uses AVX2.
#include "core/brush/stampRuns_p.h"

#include <cstring>

#include <immintrin.h>

#include "platform/cpuLevel.h"

MORVANE_TARGET_AVX2_BEGIN

namespace morvane {

namespace {

// The alpha of eight pixels from their distances d and coverages c, as the baseline's
// topBytesAlpha works it out four at a time.
[[gnu::always_inline]] inline __m256i eightAlpha(const std::int32_t *table, std::int32_t last,
                                                 __m256i d, __m256i c) {
    // Distances lie in 0..65536 and last below 32768: the index's product stays below 2^31.
    const __m256i index = _mm256_srli_epi32(_mm256_mullo_epi32(d, _mm256_set1_epi32(last)), 16);
    const __m256i density = _mm256_i32gather_epi32(table, index, 4);
    const __m256i kept = _mm256_and_si256(_mm256_cmpgt_epi32(density, _mm256_set1_epi32(-1)),
                                          _mm256_cmpgt_epi32(c, _mm256_set1_epi32(255)));
    // Unsigned 64-bit products of the even and odd lanes, as the baseline takes them.
    const __m256i lowHalves = _mm256_set1_epi64x(0xFFFFFFFF);
    const __m256i dt = _mm256_srai_epi32(density, 8), ct = _mm256_srai_epi32(c, 8);
    const __m256i pe = _mm256_srli_epi64(_mm256_mul_epu32(dt, ct), 16);
    const __m256i po = _mm256_srli_epi64(
        _mm256_mul_epu32(_mm256_srli_epi64(dt, 32), _mm256_srli_epi64(ct, 32)), 16);
    return _mm256_and_si256(
        _mm256_or_si256(_mm256_and_si256(pe, lowHalves), _mm256_slli_epi64(po, 32)), kept);
}

// The eight alpha bytes of eightAlpha's lanes, held to 255, stored at to.
[[gnu::always_inline]] inline void storeEightAlpha(std::uint8_t *to, __m256i a) {
    const __m128i words =
        _mm_packs_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(to), _mm_packus_epi16(words, words));
}

template <bool Round>
[[gnu::always_inline]] inline __m256i eightDistances(const StampRun &r, std::int32_t first) {
    constexpr float kRounder = 8388608.0f;
    const __m256 offsets = _mm256_add_ps(_mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7),
                                         _mm256_set1_ps(static_cast<float>(first)));
    __m256 dx = _mm256_add_ps(_mm256_set1_ps(r.dx0), offsets);
    __m256 dy = _mm256_set1_ps(r.dy);
    if constexpr (!Round) {
        const __m256 c = _mm256_set1_ps(r.c), s = _mm256_set1_ps(r.s);
        const __m256 xr = _mm256_sub_ps(_mm256_mul_ps(c, dx), _mm256_mul_ps(s, dy));
        const __m256 yr =
            _mm256_div_ps(_mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(s, dx), _mm256_mul_ps(c, dy)),
                                        _mm256_set1_ps(100.0f)),
                          _mm256_set1_ps(r.flattening));
        dx = xr;
        dy = yr;
    }
    const __m256 full = _mm256_set1_ps(65536.0f), rounder = _mm256_set1_ps(kRounder);
    const __m256 squared = _mm256_mul_ps(
        _mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)), _mm256_set1_ps(r.k));
    const __m256 d = _mm256_mul_ps(_mm256_sqrt_ps(squared), full);
    return _mm256_cvttps_epi32(
        _mm256_sub_ps(_mm256_add_ps(_mm256_min_ps(d, full), rounder), rounder));
}

// r by value: its fields stay in registers instead of being read again after every store
// through its pointers.
template <bool Round> void runSteps(const StampRun r) {
    const auto stepAt = [&](std::int32_t first) {
        const __m256i d = eightDistances<Round>(r, first);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(r.dist + first), d);
        if (r.alpha)
            storeEightAlpha(r.alpha + first,
                            eightAlpha(r.table, r.last, d,
                                       _mm256_loadu_si256(
                                           reinterpret_cast<const __m256i *>(r.values + first))));
    };
    const std::int32_t count = r.count;
    std::int32_t i = 0;
    for (; i + 8 <= count; i += 8)
        stepAt(i);
    // The last pixels take the step over the run's last eight.
    if (i < count)
        stepAt(count - 8);
}

// A run of one to seven pixels as one step: the values read and the distances written through
// lane masks, the alpha bytes put down from a copy; nothing past the run is touched.
template <bool Round> void shortRun(const StampRun r) {
    const __m256i lanes =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(r.count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i d = eightDistances<Round>(r, 0);
    _mm256_maskstore_epi32(r.dist, lanes, d);
    if (!r.alpha)
        return;
    std::uint8_t bytes[8];
    storeEightAlpha(bytes, eightAlpha(r.table, r.last, d, _mm256_maskload_epi32(r.values, lanes)));
    if (r.count >= 4) {
        // Two four-byte copies that meet or overlap in the middle.
        std::memcpy(r.alpha, bytes, 4);
        std::memcpy(r.alpha + r.count - 4, bytes + r.count - 4, 4);
        return;
    }
    for (std::int32_t k = 0; k < 3; ++k)
        if (k < r.count)
            r.alpha[k] = bytes[k];
}

} // namespace

void stampRunAvx2(const StampRun &run) {
    if (run.count <= 0)
        return;
    if (run.count < 8) {
        if (run.round)
            shortRun<true>(run);
        else
            shortRun<false>(run);
        return;
    }
    if (run.round)
        runSteps<true>(run);
    else
        runSteps<false>(run);
}

} // namespace morvane

MORVANE_TARGET_AVX2_END
