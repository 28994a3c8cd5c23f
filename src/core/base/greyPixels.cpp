#include "core/base/greyPixels.h"

#include "platform/cpuLevel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace morvane {

namespace {

#if defined(__SSE2__)

// Four greys, one in the low byte of each 32-bit lane, of the four pixels of p. The weights
// go through the signed 16-bit multiply-add: green's 38469 does not fit, so green is weighed
// by 38469 - 65536 there and its 65536 g added back as a shift. The sum is exact.
inline __m128i greysOf4(__m128i p) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i weights =
        _mm_set_epi16(0, 19595, 38469 - 65536, 7472, 0, 19595, 38469 - 65536, 7472);
    const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(p, zero), weights);
    const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(p, zero), weights);
    // Each pixel has two sums in neighbouring lanes: blue and green, then red.
    const __m128i blueGreen = _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(lo), _mm_castsi128_ps(hi), _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i red = _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(lo), _mm_castsi128_ps(hi), _MM_SHUFFLE(3, 1, 3, 1)));
    const __m128i green = _mm_slli_epi32(_mm_and_si128(p, _mm_set1_epi32(0xFF00)), 8);
    return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(blueGreen, red), green), 16);
}

// Opaque grey pixels of four greys, one in the low byte of each lane.
inline __m128i pixelsOf4(__m128i g) {
    const __m128i two = _mm_or_si128(g, _mm_slli_epi32(g, 8));
    return _mm_or_si128(_mm_or_si128(two, _mm_slli_epi32(g, 16)),
                        _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}

#endif

// The greys of n pixels.
inline void greyRow(const std::uint32_t *from, std::uint8_t *greys, std::int32_t n) {
    std::int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        const __m128i a = greysOf4(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i)));
        const __m128i b =
            greysOf4(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i + 4)));
        const __m128i words = _mm_packs_epi32(a, b);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(greys + i), _mm_packus_epi16(words, words));
    }
#endif
    for (; i < n; ++i)
        greys[i] = greyOfPixel(from[i]);
}

// n greys as opaque pixels, as greyRow.
inline void pixelRow(const std::uint8_t *greys, std::uint32_t *pixels, std::int32_t n) {
    std::int32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i words =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(greys + i)), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pixels + i),
                         pixelsOf4(_mm_unpacklo_epi16(words, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pixels + i + 4),
                         pixelsOf4(_mm_unpackhi_epi16(words, zero)));
    }
#endif
    for (; i < n; ++i)
        pixels[i] = pixelOfGrey(greys[i]);
}

} // namespace

void greysOfPixelRowsBaseline(const std::uint32_t *from, std::ptrdiff_t fromStride,
                              std::uint8_t *greys, std::ptrdiff_t greysStride, std::int32_t w,
                              std::int32_t h) {
    const auto *in = reinterpret_cast<const std::uint8_t *>(from);
    for (std::int32_t y = 0; y < h; ++y)
        greyRow(reinterpret_cast<const std::uint32_t *>(in + y * fromStride),
                greys + y * greysStride, w);
}

void pixelsOfGreyRowsBaseline(const std::uint8_t *greys, std::ptrdiff_t greysStride,
                              std::uint32_t *pixels, std::ptrdiff_t pixelsStride, std::int32_t w,
                              std::int32_t h) {
    auto *out = reinterpret_cast<std::uint8_t *>(pixels);
    for (std::int32_t y = 0; y < h; ++y)
        pixelRow(greys + y * greysStride, reinterpret_cast<std::uint32_t *>(out + y * pixelsStride),
                 w);
}

void greysOfPixelRows(const std::uint32_t *from, std::ptrdiff_t fromStride, std::uint8_t *greys,
                      std::ptrdiff_t greysStride, std::int32_t w, std::int32_t h) {
    static const auto best = cpuHasAvx2() ? greysOfPixelRowsAvx2 : greysOfPixelRowsBaseline;
    best(from, fromStride, greys, greysStride, w, h);
}

void pixelsOfGreyRows(const std::uint8_t *greys, std::ptrdiff_t greysStride, std::uint32_t *pixels,
                      std::ptrdiff_t pixelsStride, std::int32_t w, std::int32_t h) {
    static const auto best = cpuHasAvx2() ? pixelsOfGreyRowsAvx2 : pixelsOfGreyRowsBaseline;
    best(greys, greysStride, pixels, pixelsStride, w, h);
}

} // namespace morvane

#if defined(__x86_64__) || defined(__i386__)

MORVANE_TARGET_AVX2_BEGIN

namespace morvane {

namespace {

// Eight greys, one in the low byte of each 32-bit lane in pixel order, of the eight pixels of
// p: greysOf4 in both halves. The unpacks and shuffles stay inside each 128-bit half, so the
// halves' pixels 0-3 and 4-7 come out in order.
[[gnu::always_inline]] inline __m256i greysOf8(__m256i p) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i weights =
        _mm256_set_epi16(0, 19595, 38469 - 65536, 7472, 0, 19595, 38469 - 65536, 7472, 0, 19595,
                         38469 - 65536, 7472, 0, 19595, 38469 - 65536, 7472);
    const __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi8(p, zero), weights);
    const __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi8(p, zero), weights);
    const __m256i blueGreen = _mm256_castps_si256(_mm256_shuffle_ps(
        _mm256_castsi256_ps(lo), _mm256_castsi256_ps(hi), _MM_SHUFFLE(2, 0, 2, 0)));
    const __m256i red = _mm256_castps_si256(_mm256_shuffle_ps(
        _mm256_castsi256_ps(lo), _mm256_castsi256_ps(hi), _MM_SHUFFLE(3, 1, 3, 1)));
    const __m256i green = _mm256_slli_epi32(_mm256_and_si256(p, _mm256_set1_epi32(0xFF00)), 8);
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(blueGreen, red), green), 16);
}

} // namespace

void greysOfPixelRowsAvx2(const std::uint32_t *from, std::ptrdiff_t fromStride, std::uint8_t *greys,
                          std::ptrdiff_t greysStride, std::int32_t w, std::int32_t h) {
    const auto *in = reinterpret_cast<const std::uint8_t *>(from);
    for (std::int32_t y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const std::uint32_t *>(in + y * fromStride);
        std::uint8_t *out = greys + y * greysStride;
        std::int32_t i = 0;
        for (; i + 8 <= w; i += 8) {
            const __m256i g =
                greysOf8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + i)));
            // The packs work in each half: bytes 0-3 of each half hold its four greys.
            const __m256i words = _mm256_packs_epi32(g, g);
            const __m256i bytes = _mm256_packus_epi16(words, words);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i),
                             _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes),
                                                _mm256_extracti128_si256(bytes, 1)));
        }
        for (; i < w; ++i)
            out[i] = greyOfPixel(row[i]);
    }
}

void pixelsOfGreyRowsAvx2(const std::uint8_t *greys, std::ptrdiff_t greysStride,
                          std::uint32_t *pixels, std::ptrdiff_t pixelsStride, std::int32_t w,
                          std::int32_t h) {
    // Rows of fewer than eight greys have no whole step.
    if (w < 8)
        return pixelsOfGreyRowsBaseline(greys, greysStride, pixels, pixelsStride, w, h);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    // Each grey to the blue, green and red bytes of its pixel: greys 0-3 in the low half, 4-7
    // in the high one, which holds the same eight bytes.
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3, 3, 3, -1, 4,
                                            4, 4, -1, 5, 5, 5, -1, 6, 6, 6, -1, 7, 7, 7, -1);
    const auto eight = [&](const std::uint8_t *from, std::uint32_t *to) {
        const __m256i g =
            _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(from)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(to),
                            _mm256_or_si256(_mm256_shuffle_epi8(g, spread), alpha));
    };
    auto *out = reinterpret_cast<std::uint8_t *>(pixels);
    for (std::int32_t y = 0; y < h; ++y, greys += greysStride, out += pixelsStride) {
        auto *row = reinterpret_cast<std::uint32_t *>(out);
        // Eight a step; the row's last eight in one step that overlaps the one before (a size
        // label's rows are two to four steps long), so nothing past the row is touched.
        for (std::int32_t x = 0; x + 8 < w; x += 8)
            eight(greys + x, row + x);
        eight(greys + w - 8, row + w - 8);
    }
}

} // namespace morvane

MORVANE_TARGET_AVX2_END

#endif
