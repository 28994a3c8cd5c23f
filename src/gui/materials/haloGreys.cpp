/*
 * Reads a block of 32-bit pixels into one byte each while testing it for opacity and greyness, and
 * blends such bytes in place through a stack of coverage layers. On x86 builds greysUnder and
 * blendGreyLayers choose between a baseline and an AVX2 form at their first call and keep that
 * choice. The forms have to give the same bytes, so a change to the arithmetic of one belongs in
 * the other and in the scalar loops too. Nothing but the choice of form outlives a call.
 */
#include "gui/materials/haloGreys_p.h"

#include "core/base/greyPixels.h"
#include "platform/cpuLevel.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define HALO_GREYS_AVX2 1
#endif

namespace morvane {

namespace {

// Both answers are ANDs and ORs over the pixels, which a pixel looked at twice does not change:
// a row's last step may overlap the step before it.
struct Seen {
    // All ones and zero are the neutral values of AND and OR, which is why a block without pixels
    // answers true twice.
    std::uint32_t all = 0xFFFFFFFFu, colour = 0;
    void look(std::uint32_t p) {
        all &= p;
        // The low 16 bits become blue ^ green and green ^ red, both zero for a grey: 0xFF808080
        // gives 0xFF7F0000, while 0xFF808081 gives 0xFF7F0001. The bits above mix in the fourth
        // byte, so answer masks them off.
        colour |= p ^ (p >> 8);
    }
    GreysUnder answer() const { return {(all >> 24) == 0xFF, (colour & 0xFFFF) == 0}; }
};

// Pixels i to n of a row, one at a time.
inline void greysOfRest(const std::uint32_t *row, std::int32_t i, std::int32_t n,
                        std::uint8_t *greys, Seen &seen) {
    for (; i < n; ++i) {
        seen.look(row[i]);
        greys[i] = static_cast<std::uint8_t>(row[i]);
    }
}

// The stride counts bytes, not pixels, so the step to row y is made on a byte pointer.
inline const std::uint32_t *rowAt(const std::uint32_t *pixels, std::ptrdiff_t stride,
                                  std::int32_t y) {
    return reinterpret_cast<const std::uint32_t *>(reinterpret_cast<const std::uint8_t *>(pixels) +
                                                   y * stride);
}

} // namespace

GreysUnder greysUnderBaseline(const std::uint32_t *pixels, std::ptrdiff_t stride, std::int32_t w,
                              std::int32_t h, std::uint8_t *greys, std::ptrdiff_t greysStride) {
    Seen seen;
    if (w <= 0 || h <= 0)
        return seen.answer();
#if defined(__SSE2__)
    // The last step of a row starts at w - 4, which would lie before the row if w were smaller.
    if (w >= 4) {
        __m128i all = _mm_set1_epi32(-1), colour = _mm_setzero_si128();
        const __m128i low = _mm_set1_epi32(0xFF);
        const auto four = [&](const std::uint32_t *at, std::uint8_t *to) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
            all = _mm_and_si128(all, p);
            colour = _mm_or_si128(colour, _mm_xor_si128(p, _mm_srli_epi32(p, 8)));
            // Each lane holds 0..255 after the mask, so neither the signed nor the unsigned pack
            // saturates, and the low four bytes are the blue bytes in pixel order.
            const __m128i words = _mm_packs_epi32(_mm_and_si128(p, low), _mm_setzero_si128());
            const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
            // The target may have any alignment, hence memcpy rather than a store through an int
            // pointer.
            std::memcpy(to, &bytes, 4);
        };
        for (std::int32_t y = 0; y < h; ++y) {
            const std::uint32_t *row = rowAt(pixels, stride, y);
            std::uint8_t *to = greys + y * greysStride;
            // The test is strict so that the step after the loop always has pixels left: w = 10
            // takes steps at 0 and 4, then one at 6 that sees pixels 6 and 7 again; w = 4 takes
            // only the last one.
            for (std::int32_t x = 0; x + 4 < w; x += 4)
                four(row + x, to + x);
            four(row + w - 4, to + w - 4);
        }
        // The four lanes are folded into seen, which still holds its neutral values here, so that
        // answer judges both paths alike.
        alignas(16) std::uint32_t lanes[2][4];
        _mm_store_si128(reinterpret_cast<__m128i *>(lanes[0]), all);
        _mm_store_si128(reinterpret_cast<__m128i *>(lanes[1]), colour);
        for (int i = 0; i < 4; ++i) {
            seen.all &= lanes[0][i];
            seen.colour |= lanes[1][i];
        }
        return seen.answer();
    }
#endif
    // Rows under four pixels wide come here, and every row does in a build without SSE2.
    for (std::int32_t y = 0; y < h; ++y)
        greysOfRest(rowAt(pixels, stride, y), 0, w, greys + y * greysStride, seen);
    return seen.answer();
}

// For example, grey 200 under a white layer with k = 95 becomes 160 + byteMul(200, 95) = 160 + 75
// = 235; a black ink layer with k = 95 then leaves byteMul(235, 95) = 88. Since each layer works
// on the last one's result, their order matters.
void blendGreyLayersBaseline(std::uint8_t *greys, std::size_t n, const std::uint8_t *const *layers,
                             int count, int white, std::uint32_t ink) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i inkWords = _mm_set1_epi16(static_cast<short>(ink));
    // byteMul in 16-bit lanes. The largest sum, 65025 + 254 + 128 = 65407, still fits a lane when
    // read as unsigned, so the shifts must be the logical ones.
    const auto mul = [](__m128i x, __m128i a) {
        const __m128i t = _mm_mullo_epi16(x, a);
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
    };
    const auto eight = [&](const std::uint8_t *at) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(at)), zero);
    };
    for (; i + 8 <= n; i += 8) {
        __m128i g = eight(greys + i);
        for (int s = 0; s < count; ++s) {
            const __m128i k = eight(layers[s] + i);
            const __m128i below = mul(g, k), in = _mm_sub_epi16(full, k);
            // Black weighed by the coverage adds nothing to the grey left below.
            g = s < white  ? _mm_add_epi16(in, below)
                : ink == 0 ? below
                           : _mm_add_epi16(mul(inkWords, in), below);
        }
        // The two terms of a layer are at most 255 - k and k, so g stays within 255 and the pack
        // never clips.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(greys + i), _mm_packus_epi16(g, g));
    }
#endif
    // Takes what the steps of eight left, or the whole run without SSE2; a multiple of 16 leaves
    // nothing after those steps.
    for (; i < n; ++i) {
        std::uint32_t g = greys[i];
        for (int s = 0; s < count; ++s) {
            const std::uint32_t k = layers[s][i];
            g = (s < white ? 255 - k : byteMul(ink, 255 - k)) + byteMul(g, k);
        }
        greys[i] = static_cast<std::uint8_t>(g);
    }
}

GreysUnder greysUnder(const std::uint32_t *pixels, std::ptrdiff_t stride, std::int32_t w,
                      std::int32_t h, std::uint8_t *greys, std::ptrdiff_t greysStride) {
#if defined(HALO_GREYS_AVX2)
    // The static is initialised once, even with several threads calling, so the processor is asked
    // only at the first call.
    static const auto best = cpuHasAvx2() ? greysUnderAvx2 : greysUnderBaseline;
    return best(pixels, stride, w, h, greys, greysStride);
#else
    return greysUnderBaseline(pixels, stride, w, h, greys, greysStride);
#endif
}

void blendGreyLayers(std::uint8_t *greys, std::size_t n, const std::uint8_t *const *layers,
                     int count, int white, std::uint32_t ink) {
#if defined(HALO_GREYS_AVX2)
    static const auto best = cpuHasAvx2() ? blendGreyLayersAvx2 : blendGreyLayersBaseline;
    best(greys, n, layers, count, white, ink);
#else
    blendGreyLayersBaseline(greys, n, layers, count, white, ink);
#endif
}

#if defined(HALO_GREYS_AVX2)

// The functions from here to the end mark use AVX2 instructions and may run only where
// cpuHasAvx2() holds.
MORVANE_TARGET_AVX2_BEGIN

namespace {

// Sixteen bytes from at, one in each 16-bit lane.
[[gnu::always_inline]] inline __m256i sixteen(const std::uint8_t *at) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at)));
}

[[gnu::always_inline]] inline __m256i byteMul16(__m256i x, __m256i a) {
    const __m256i t = _mm256_mullo_epi16(x, a);
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), _mm256_set1_epi16(0x80)), 8);
}

// blendGreyLayers sixteen greys a step. kCount and kWhite fix count and white (the layers then
// stay in registers), or are 0 to take them.
template <int kCount, int kWhite>
void blendLayers16(std::uint8_t *greys, std::size_t n, const std::uint8_t *const *layers, int count,
                   int white, std::uint32_t ink) {
    // Stores through a byte pointer may alias the layers array, so its pointers would have to be
    // read again after each store; these local copies avoid that. With kCount 0 the array is empty
    // and unused.
    std::array<const std::uint8_t *, kCount> fixed{};
    if constexpr (kCount > 0) {
        count = kCount;
        white = kWhite;
        for (int s = 0; s < kCount; ++s)
            fixed[static_cast<std::size_t>(s)] = layers[s];
    }
    const auto layer = [&](int s) {
        if constexpr (kCount > 0)
            return fixed[static_cast<std::size_t>(s)];
        else
            return layers[s];
    };
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i inkWords = _mm256_set1_epi16(static_cast<short>(ink));
    // There is no loop for a remainder: n = 20 would read and write up to byte 32, hence the rule
    // that n is a multiple of 16.
    for (std::size_t i = 0; i < n; i += 16) {
        __m256i g = sixteen(greys + i);
        for (int s = 0; s < count; ++s) {
            const __m256i k = sixteen(layer(s) + i);
            const __m256i below = byteMul16(g, k), in = _mm256_sub_epi16(full, k);
            g = s < white  ? _mm256_add_epi16(in, below)
                : ink == 0 ? below
                           : _mm256_add_epi16(byteMul16(inkWords, in), below);
        }
        // The 256-bit pack works on each half separately and would leave the bytes out of order,
        // so the two halves go through the 128-bit pack.
        _mm_storeu_si128(
            reinterpret_cast<__m128i *>(greys + i),
            _mm_packus_epi16(_mm256_castsi256_si128(g), _mm256_extracti128_si256(g, 1)));
    }
}

} // namespace

GreysUnder greysUnderAvx2(const std::uint32_t *pixels, std::ptrdiff_t stride, std::int32_t w,
                          std::int32_t h, std::uint8_t *greys, std::ptrdiff_t greysStride) {
    // The last step starts at w - 8, so narrower rows go to the baseline, which also answers for
    // an empty block.
    if (w < 8 || h <= 0)
        return greysUnderBaseline(pixels, stride, w, h, greys, greysStride);
    __m256i all = _mm256_set1_epi32(-1), colour = _mm256_setzero_si256();
    // The blue bytes of each half's four pixels to its first four bytes, then the two halves'
    // first four bytes side by side.
    const __m256i blues =
        _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12,
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    // Lanes 0 and 4 carry the gathered bytes; the other indexes don't matter, because only the low
    // eight bytes are stored.
    const __m256i halves = _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0);
    const auto eight = [&](const std::uint32_t *at, std::uint8_t *to) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
        all = _mm256_and_si256(all, p);
        colour = _mm256_or_si256(colour, _mm256_xor_si256(p, _mm256_srli_epi32(p, 8)));
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(p, blues), halves);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to), _mm256_castsi256_si128(bytes));
    };
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint32_t *row = rowAt(pixels, stride, y);
        std::uint8_t *to = greys + y * greysStride;
        // Ends like the baseline's loop: w = 20 takes steps at 0 and 8, then one at 12.
        for (std::int32_t x = 0; x + 8 < w; x += 8)
            eight(row + x, to + x);
        eight(row + w - 8, to + w - 8);
    }
    // testc is nonzero when all has every bit of the mask set, testz when colour has none of them,
    // so the lanes need no folding.
    return {_mm256_testc_si256(all, _mm256_set1_epi32(static_cast<int>(0xFF000000u))) != 0,
            _mm256_testz_si256(colour, _mm256_set1_epi32(0xFFFF)) != 0};
}

void blendGreyLayersAvx2(std::uint8_t *greys, std::size_t n, const std::uint8_t *const *layers,
                         int count, int white, std::uint32_t ink) {
    // One glyph layer over the halo's, as most labels have: five white layers and the ink.
    if (count == 6 && white == 5)
        return blendLayers16<6, 5>(greys, n, layers, count, white, ink);
    // Two glyph layers, for one, come as count 11 and white 9 and take the run-time counts.
    blendLayers16<0, 0>(greys, n, layers, count, white, ink);
}

MORVANE_TARGET_AVX2_END

#endif

} // namespace morvane
