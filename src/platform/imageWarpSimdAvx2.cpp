// The AVX2 build of the planar warps' linear runs. Only the code below the target switch uses
// AVX2; the standard headers are included before it.
#include "platform/imageWarpSimd.h"

#include "platform/cpuLevel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace morvane {

// Returns false for rows under sixteen bytes, for a left tap before the row, for a right tap past
// its end, and where a half's taps outgrow a window. A failure in the second half comes after the
// first has been written, so a group is usable only after true. Steps may be negative, since the
// extremes are searched for rather than read from the first and last pixel.
bool prepareLinearTapGroup(LinearTapGroup &group, int width, std::int64_t fx, std::int64_t step) {
    constexpr int kWindow = 16;
    if (width < kWindow)
        return false;
    std::int64_t x[8];
    for (int i = 0; i < 8; ++i)
        x[i] = (fx + i * step) >> 16;
    const std::int64_t lo = *std::min_element(x, x + 8), hi = *std::max_element(x, x + 8);
    // The right neighbour must be a real byte of the row: there is no replication of the last
    // pixel here, so x = width - 1 is refused even when its right weight would be 0.
    if (lo < 0 || hi + 1 >= width)
        return false;
    // One window for the eight where it holds them all, else one for each half; a window
    // stays inside the row even where the pixels end near its right edge.
    const bool one = hi + 1 - std::min<std::int64_t>(lo, width - kWindow) < kWindow;
    // The byte shuffle works within 128-bit halves and cannot reach across them, so each half
    // carries its own window start. With fx 0 and a step of 1.5 pixels the taps run from 0 to 11
    // and both halves share the window at 0. With a step of 3 they run to 22, so the halves take
    // windows at 0 and 12.
    for (int half = 0; half < 2; ++half) {
        const std::int64_t *h = x + 4 * half;
        const std::int64_t from = one ? lo : *std::min_element(h, h + 4);
        const std::int64_t to = one ? hi : *std::max_element(h, h + 4);
        // Near the right edge the window slides left: in a row 100 wide, taps starting at 90 use
        // the window 84 .. 99, and their shuffle indices begin at 6 instead of 0.
        const std::int64_t start = std::min<std::int64_t>(from, width - kWindow);
        // The right tap's index must be at most 15, the last byte of the window. Pixels at 0, 5,
        // 10, 15 would need byte 16, so such a step is refused.
        if (to + 1 - start >= kWindow)
            return false;
        group.start[half] = static_cast<std::int32_t>(start);
        std::uint8_t *shuffle = group.shuffle + 16 * half;
        std::int16_t *weight = group.weight + 8 * half;
        for (int i = 0; i < 4; ++i) {
            // The sixteen fraction bits are cut to the top eleven. A position of 0x18000 (1.5)
            // gives 0xC00 & 2047 = 1024, half of 2048.
            const auto ax = static_cast<std::int16_t>(((fx + (4 * half + i) * step) >> 5) & 2047);
            // An index with its top bit set makes the shuffle write zero, so each neighbour
            // becomes a 16-bit value of 0 .. 255, ready for the signed 16-bit multiply.
            shuffle[4 * i] = static_cast<std::uint8_t>(h[i] - start);
            shuffle[4 * i + 1] = 0x80; // a zero high byte
            shuffle[4 * i + 2] = static_cast<std::uint8_t>(h[i] + 1 - start);
            shuffle[4 * i + 3] = 0x80;
            // The pair sums to 2048 and the left weight reaches 2048 itself, which still fits in
            // 16 bits. A sum is therefore at most 255 * 2048 = 522240.
            weight[2 * i] = static_cast<std::int16_t>(2048 - ax);
            weight[2 * i + 1] = ax;
        }
    }
    // A default place only; a caller laying out several groups sets it afterwards, as
    // prepareLinearRowTaps does.
    group.at = 0;
    return true;
}

// The count % 8 pixels at the end, and those past kMaxGroups groups, get no taps, so the caller
// has to compare taps.groups * 8 with its count. After false the structure may be partly filled.
bool prepareLinearRowTaps(LinearRowTaps &taps, int width, std::int64_t fx, std::int64_t stepX,
                          int count) {
    if (width < 16 || count < 0)
        return false;
    taps.groups = std::min(count / 8, LinearRowTaps::kMaxGroups);
    // The range starts inverted so that the first window sets both ends. With no groups it stays
    // that way, first = width and last = 0, and the result is still true.
    taps.first = width;
    taps.last = 0;
    for (int g = 0; g < taps.groups; ++g) {
        LinearTapGroup &group = taps.group[g];
        if (!prepareLinearTapGroup(group, width, fx + 8 * g * stepX, stepX))
            return false;
        // Consecutive places of eight let groupSamples join two groups into one 16-byte store.
        group.at = 8 * g;
        for (const std::int32_t start : group.start) {
            taps.first = std::min(taps.first, start);
            // The range covers whole windows, not just the taps in them, because the vector loads
            // read all sixteen bytes.
            taps.last = std::max(taps.last, start + 16);
        }
    }
    return true;
}

} // namespace morvane

MORVANE_TARGET_AVX2_BEGIN

namespace morvane {

void interleavePlanesAvx2(const std::uint8_t *const *src, std::ptrdiff_t srcStride, int planes,
                          int w, int h, std::uint8_t *dst, std::ptrdiff_t dstStride) {
    // Sixteen pixels at a time are merged in two steps, bytes into pairs and pairs into pixels,
    // and the remainder is copied singly. Nothing is read beyond w bytes of a plane's row or
    // written beyond 4 w bytes of an output row.
    for (int y = 0; y < h; ++y) {
        const std::uint8_t *row[4];
        for (int c = 0; c < 4; ++c)
            row[c] = c < planes ? src[c] + y * srcStride : nullptr;
        std::uint8_t *out = dst + y * dstStride;
        int x = 0;
        for (; x + 16 <= w; x += 16) {
            __m128i v[4];
            for (int c = 0; c < 4; ++c)
                v[c] = row[c] ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(row[c] + x))
                              : _mm_setzero_si128();
            // These hold b0 g0 b1 g1 .. for pixels 0 to 7 and 8 to 15. Interleaving them by 16-bit
            // units with the matching ra pairs gives b0 g0 r0 a0, so the four stores below are
            // pixels 0-3, 4-7, 8-11 and 12-15.
            const __m128i bgLo = _mm_unpacklo_epi8(v[0], v[1]),
                          bgHi = _mm_unpackhi_epi8(v[0], v[1]);
            const __m128i raLo = _mm_unpacklo_epi8(v[2], v[3]),
                          raHi = _mm_unpackhi_epi8(v[2], v[3]);
            auto *o = reinterpret_cast<__m128i *>(out + 4 * x);
            _mm_storeu_si128(o, _mm_unpacklo_epi16(bgLo, raLo));
            _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bgLo, raLo));
            _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(bgHi, raHi));
            _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(bgHi, raHi));
        }
        for (; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                out[4 * x + c] = row[c] ? row[c][x] : 0;
    }
}

namespace {

// One pixel's four channels times 2^22 (before rounding), as the portable kernel computes
// them: t (2048 - ay) + b ay = t 2048 + (b - t) ay.
inline __m128i linearPixel(const std::uint8_t *image, std::ptrdiff_t stride, std::int32_t fx,
                           std::int32_t fy) {
    // Both pixels of a row into 16-bit pairs per channel: B0 B1 G0 G1 R0 R1 A0 A1.
    const __m128i pairs = _mm_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
    const std::int32_t ax = (fx >> 5) & 2047, ay = (fy >> 5) & 2047;
    // Each load takes eight bytes, a pixel and its right neighbour, from this row and the next.
    // Both neighbours must be readable even where their weight is 0.
    const std::uint8_t *p = image + (fy >> 16) * stride + (fx >> 16) * 4;
    const __m128i top =
        _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)), pairs);
    const __m128i bottom =
        _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + stride)), pairs);
    // The low 16 bits weigh the left pixel and the high 16 bits the right one, matching the order
    // of the pairs. With ax 512, levels 100 and 200 give 100 * 1536 + 200 * 512 = 256000, which is
    // 125 * 2048.
    const __m128i w = _mm_set1_epi32((ax << 16) | (2048 - ax));
    const __m128i t = _mm_madd_epi16(top, w);
    const __m128i b = _mm_madd_epi16(bottom, w);
    // This form needs one 32-bit multiply instead of two. The result lies between t 2048 and b
    // 2048, at most 255 * 2^22, so it and the rounding term fit in a signed 32-bit lane.
    return _mm_add_epi32(_mm_slli_epi32(t, 11),
                         _mm_mullo_epi32(_mm_sub_epi32(b, t), _mm_set1_epi32(ay)));
}

inline __m128i rounded(__m128i v) {
    // Adding half of 2^22 before the shift rounds to nearest, with exact halves going up.
    return _mm_srai_epi32(_mm_add_epi32(v, _mm_set1_epi32(1 << 21)), 22);
}

// Eight bytes at a into the low half, eight at b into the high half.
inline __m256i loadPair(const std::uint8_t *a, const std::uint8_t *b) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(a))),
        _mm_loadl_epi64(reinterpret_cast<const __m128i *>(b)), 1);
}

// Two pixels at once, one in each half, rounded.
inline __m256i linearPair(const std::uint8_t *image, std::ptrdiff_t stride, std::int32_t fxA,
                          std::int32_t fyA, std::int32_t fxB, std::int32_t fyB) {
    const __m256i pairs = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1,
                                           0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
    const std::int32_t axA = (fxA >> 5) & 2047, ayA = (fyA >> 5) & 2047;
    const std::int32_t axB = (fxB >> 5) & 2047, ayB = (fyB >> 5) & 2047;
    const std::uint8_t *pA = image + (fyA >> 16) * stride + (fxA >> 16) * 4;
    const std::uint8_t *pB = image + (fyB >> 16) * stride + (fxB >> 16) * 4;
    const __m256i top = _mm256_shuffle_epi8(loadPair(pA, pB), pairs);
    const __m256i bottom = _mm256_shuffle_epi8(loadPair(pA + stride, pB + stride), pairs);
    // Pixel A's weights go to the low half and B's to the high half, the order in which loadPair
    // places their bytes. The two pixels may have different fractions in both directions.
    const __m256i w = _mm256_setr_m128i(_mm_set1_epi32((axA << 16) | (2048 - axA)),
                                        _mm_set1_epi32((axB << 16) | (2048 - axB)));
    const __m256i ay = _mm256_setr_m128i(_mm_set1_epi32(ayA), _mm_set1_epi32(ayB));
    const __m256i t = _mm256_madd_epi16(top, w);
    const __m256i b = _mm256_madd_epi16(bottom, w);
    const __m256i v =
        _mm256_add_epi32(_mm256_slli_epi32(t, 11), _mm256_mullo_epi32(_mm256_sub_epi32(b, t), ay));
    return _mm256_srai_epi32(_mm256_add_epi32(v, _mm256_set1_epi32(1 << 21)), 22);
}

} // namespace

// Pixels are sampled four at a time and the last count % 4 singly, with the same arithmetic in
// both. Positions are 32-bit 16.16 values, so they, and the advance past the last pixel, must stay
// within that range.
void warpLinearRunAvx2(const std::uint8_t *image, std::ptrdiff_t stride, int planes,
                       std::int32_t fx, std::int32_t fy, std::int32_t stepX, std::int32_t stepY,
                       int count, std::uint8_t *const *out) {
    // Four pixels' B G R A bytes into B0 B1 B2 B3, G0 .., R0 .., A0 ...
    const __m128i transpose = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        // Pixels 0 and 1 in the first pair, 2 and 3 in the second; packing keeps halves
        // apart, so the low half ends with pixels 0, 2 and the high half with 1, 3.
        const __m256i v01 = linearPair(image, stride, fx, fy, fx + stepX, fy + stepY);
        const __m256i v23 = linearPair(image, stride, fx + 2 * stepX, fy + 2 * stepY,
                                       fx + 3 * stepX, fy + 3 * stepY);
        fx += 4 * stepX;
        fy += 4 * stepY;
        // The second argument of the outer pack only fills the upper eight bytes of each half. The
        // interleave below takes just the lower eight, 0 2 from one half and 1 3 from the other,
        // and yields pixels 0 1 2 3.
        const __m256i packed = _mm256_packus_epi16(_mm256_packus_epi32(v01, v23), v01);
        const __m128i ordered =
            _mm_unpacklo_epi32(_mm256_castsi256_si128(packed), _mm256_extracti128_si256(packed, 1));
        const __m128i bytes = _mm_shuffle_epi8(ordered, transpose);
        alignas(16) std::uint8_t lanes[16];
        _mm_store_si128(reinterpret_cast<__m128i *>(lanes), bytes);
        // Only the requested planes are written, so out needs no entries beyond them.
        for (int c = 0; c < planes; ++c)
            std::memcpy(out[c] + k, lanes + 4 * c, 4);
    }
    for (; k < count; ++k) {
        const __m128i v = rounded(linearPixel(image, stride, fx, fy));
        const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(v, v), v);
        // The low four bytes are the pixel's channels in order, so channel c is found 8 c bits up.
        const std::uint32_t px = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
        for (int c = 0; c < planes; ++c)
            out[c][k] = static_cast<std::uint8_t>(px >> (8 * c));
        fx += stepX;
        fy += stepY;
    }
}

namespace {

// The horizontal sums of a group's eight pixels along a row.
inline __m256i sumsOf(const std::uint8_t *row, const LinearTapGroup &group) {
    // These aligned loads rely on the alignas(32) of LinearTapGroup, so storage for groups has to
    // honour that alignment.
    const __m256i shuffle = _mm256_load_si256(reinterpret_cast<const __m256i *>(group.shuffle));
    const __m256i weight = _mm256_load_si256(reinterpret_cast<const __m256i *>(group.weight));
    // This load takes the address of the high half first, hence start[1] before start[0]. The sums
    // come out in pixel order, 0-3 in the low half and 4-7 in the high.
    const __m256i windows =
        _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(row + group.start[1]),
                            reinterpret_cast<const __m128i *>(row + group.start[0]));
    return _mm256_madd_epi16(_mm256_shuffle_epi8(windows, shuffle), weight);
}

// Eight blended values rounded to levels: t 2048 + (b - t) ay is the portable kernel's
// t (2048 - ay) + b ay. With no weight on the lower row that is t 2048, whose rounding by
// 2^22 is t's by 2048.
template <bool Lower> inline __m256i blended(__m256i t, __m256i b, __m256i ay) {
    if (!Lower)
        return _mm256_srli_epi32(_mm256_add_epi32(t, _mm256_set1_epi32(1 << 10)), 11);
    // With t = 125 * 2048, b = 100 * 2048 and ay 1024 the value is 112.5 * 2^22, which rounds up
    // to 113. The difference b - t may be negative but the blend is not, so the logical shift is
    // correct.
    const __m256i v =
        _mm256_add_epi32(_mm256_slli_epi32(t, 11), _mm256_mullo_epi32(_mm256_sub_epi32(b, t), ay));
    return _mm256_srli_epi32(_mm256_add_epi32(v, _mm256_set1_epi32(1 << 21)), 22);
}

// The low eight bytes of eight values of at most 255.
inline __m128i bytesOf(__m256i v) {
    // Packing v with itself leaves values 0-3 repeated through the low half and 4-7 through the
    // high half. One 32-bit piece from each then makes the eight bytes in order.
    const __m256i words = _mm256_packus_epi32(v, v);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    return _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
}

template <bool Lower>
inline __m256i groupSample(const std::uint8_t *top, const std::uint8_t *bottom, __m256i ay,
                           const LinearTapGroup &group) {
    const __m256i t = sumsOf(top, group);
    // Without a lower row, t stands in for an argument that blended does not use, and bottom is
    // not read.
    return blended<Lower>(t, Lower ? sumsOf(bottom, group) : t, ay);
}

template <bool Lower>
void groupSamples(const std::uint8_t *top, const std::uint8_t *bottom, std::int32_t ay,
                  const LinearTapGroup *groups, int count, std::uint8_t *out, std::int32_t base,
                  const std::uint8_t *ahead) {
    const __m256i ays = _mm256_set1_epi32(ay);
    // The row below `ahead` is taken to lie at the same distance as bottom lies from top, so no
    // fourth pointer is needed.
    const std::ptrdiff_t below = bottom - top;
    const LinearTapGroup *end = groups + count;
    // Two groups side by side at a time, into one 16-byte store.
    for (; end - groups >= 2; groups += 2) {
        if (ahead) {
            // One fetch serves the pair of groups, at the last window of the second. A prefetch is
            // only a hint and does not change the result.
            _mm_prefetch(reinterpret_cast<const char *>(ahead + groups[1].start[1]), _MM_HINT_T0);
            if (Lower)
                _mm_prefetch(reinterpret_cast<const char *>(ahead + below + groups[1].start[1]),
                             _MM_HINT_T0);
        }
        const __m256i a = groupSample<Lower>(top, bottom, ays, groups[0]);
        const __m256i c = groupSample<Lower>(top, bottom, ays, groups[1]);
        // Places count along the whole row of sums while out starts at base: a group at 40 with
        // base 32 goes to out + 8.
        std::uint8_t *to = out + (groups[0].at - base);
        // A 16-byte store is right only when the second group's place follows the first directly.
        // Otherwise it would put the second's bytes in the wrong place, so each group gets its own
        // 8-byte store.
        if (groups[1].at != groups[0].at + 8) {
            _mm_storel_epi64(reinterpret_cast<__m128i *>(to), bytesOf(a));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out + (groups[1].at - base)), bytesOf(c));
            continue;
        }
        // Packing works within 128-bit halves: a0-3 c0-3 | a4-7 c4-7 becomes a0-7 | c0-7.
        const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, c), 0xD8);
        // Packing words with itself gives a0-7 twice, then c0-7 twice; the permutation picks the
        // first copy of each into the low sixteen bytes.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to), _mm256_castsi256_si128(bytes));
    }
    // An odd count leaves one group, stored as exactly eight bytes.
    if (groups != end)
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + (groups->at - base)),
                         bytesOf(groupSample<Lower>(top, bottom, ays, *groups)));
}

} // namespace

void warpLinearRowAvx2(const std::uint8_t *top, const std::uint8_t *bottom, std::int32_t ay,
                       const LinearRowTaps &taps, std::uint8_t *out) {
    // The lower row is read even when ay is 0, so bottom must be a readable row here, unlike in
    // linearGroupSamplesAvx2.
    groupSamples<true>(top, bottom, ay, taps.group, taps.groups, out, 0, nullptr);
}

void linearGroupSamplesAvx2(const std::uint8_t *top, const std::uint8_t *bottom, std::int32_t ay,
                            const LinearTapGroup *groups, int count, std::uint8_t *out,
                            std::int32_t base, const std::uint8_t *ahead) {
    // The choice is made once per call so that the loop has no test per group. Passing top twice
    // keeps bottom out of the pointer arithmetic when it is not to be read.
    if (ay == 0)
        groupSamples<false>(top, top, ay, groups, count, out, base, ahead);
    else
        groupSamples<true>(top, bottom, ay, groups, count, out, base, ahead);
}

void linearGroupSumsAvx2(const std::uint8_t *row, const LinearTapGroup *groups, int count,
                         std::int32_t *out, const std::uint8_t *ahead) {
    const LinearTapGroup *end = groups + count;
    // The test for `ahead` is taken outside the loop. When this loop has run, groups equals end
    // and the plain loop below does nothing.
    if (ahead) {
        for (; groups != end; ++groups) {
            _mm_prefetch(reinterpret_cast<const char *>(ahead + groups->start[1]), _MM_HINT_T0);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + groups->at),
                                sumsOf(row, *groups));
        }
    }
    for (; groups != end; ++groups)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + groups->at), sumsOf(row, *groups));
}

namespace {

template <bool Lower>
inline __m256i blendEight(const std::int32_t *top, const std::int32_t *bottom, __m256i ay) {
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(top));
    return blended<Lower>(
        t, Lower ? _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bottom)) : t, ay);
}

// Works in blocks of 32 values, then of eight, and returns the count done so that the caller can
// finish the rest: for 45 values it writes 32 and then 8, returns 40 and leaves 5.
template <bool Lower>
int blendSums(const std::int32_t *top, const std::int32_t *bottom, std::int32_t ay, int count,
              std::uint8_t *out) {
    const __m256i ays = _mm256_set1_epi32(ay);
    // Packing works within 128-bit halves: the bytes of a, b, c, d come out as a0-3 b0-3 c0-3
    // d0-3 | a4-7 b4-7 c4-7 d4-7, which the last permutation puts in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int k = 0;
    for (; k + 32 <= count; k += 32) {
        const __m256i a = blendEight<Lower>(top + k, bottom + k, ays);
        const __m256i b = blendEight<Lower>(top + k + 8, bottom + k + 8, ays);
        const __m256i c = blendEight<Lower>(top + k + 16, bottom + k + 16, ays);
        const __m256i d = blendEight<Lower>(top + k + 24, bottom + k + 24, ays);
        const __m256i bytes =
            _mm256_packus_epi16(_mm256_packus_epi32(a, b), _mm256_packus_epi32(c, d));
        // Before the permutation the eight 4-byte pieces are a, b, c, d of the low halves and then
        // of the high halves. Taking pieces 0, 4, 1, 5 and so on puts each low part next to its
        // high part.
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + k),
                            _mm256_permutevar8x32_epi32(bytes, order));
    }
    for (; k + 8 <= count; k += 8)
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + k),
                         bytesOf(blendEight<Lower>(top + k, bottom + k, ays)));
    return k;
}

} // namespace

int blendLinearSumsAvx2(const std::int32_t *top, const std::int32_t *bottom, std::int32_t ay,
                        int count, std::uint8_t *out) {
    // With no weight on the lower row its sums are not loaded, and the rounding of the upper ones
    // alone gives the same bytes.
    return ay == 0 ? blendSums<false>(top, bottom, ay, count, out)
                   : blendSums<true>(top, bottom, ay, count, out);
}

namespace {

// The sums of eight pixels two source pixels apart: the sixteen bytes from row are the eight
// pixels' left and right taps, widened to 16-bit pairs and weighted by the pair in w.
inline __m256i halvingSums(const std::uint8_t *row, __m256i w) {
    // Widening runs in order across both halves, so bytes 0 1, 2 3 and so on already form each
    // pixel's pair, and no shuffle or window is needed.
    return _mm256_madd_epi16(
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row))), w);
}

template <bool Lower>
inline __m256i halvingEight(const std::uint8_t *top, const std::uint8_t *bottom, __m256i w,
                            __m256i ay) {
    const __m256i t = halvingSums(top, w);
    return blended<Lower>(t, Lower ? halvingSums(bottom, w) : t, ay);
}

// Writes whole groups of eight and returns their total, leaving up to seven pixels to the caller.
// For a count of 20 it writes 16 pixels from the first 32 bytes of each row it reads.
template <bool Lower>
int halvingSamples(const std::uint8_t *top, const std::uint8_t *bottom, std::int32_t ay,
                   std::int32_t ax, int count, std::uint8_t *out) {
    // One pair of weights serves the whole run, because a step of exactly two pixels never changes
    // the fraction.
    const __m256i w = _mm256_set1_epi32((ax << 16) | (2048 - ax));
    const __m256i ays = _mm256_set1_epi32(ay);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int k = 0;
    for (; k + 32 <= count; k += 32) {
        // Output pixel k has its left tap at byte 2 k, so 32 pixels use 64 source bytes, sixteen
        // for each of the four groups.
        const std::uint8_t *t = top + 2 * k, *b = bottom + 2 * k;
        const __m256i p0 = halvingEight<Lower>(t, b, w, ays);
        const __m256i p1 = halvingEight<Lower>(t + 16, b + 16, w, ays);
        const __m256i p2 = halvingEight<Lower>(t + 32, b + 32, w, ays);
        const __m256i p3 = halvingEight<Lower>(t + 48, b + 48, w, ays);
        const __m256i bytes =
            _mm256_packus_epi16(_mm256_packus_epi32(p0, p1), _mm256_packus_epi32(p2, p3));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + k),
                            _mm256_permutevar8x32_epi32(bytes, order));
    }
    for (; k + 8 <= count; k += 8)
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + k),
                         bytesOf(halvingEight<Lower>(top + 2 * k, bottom + 2 * k, w, ays)));
    return k;
}

} // namespace

int halvingSamplesAvx2(const std::uint8_t *top, const std::uint8_t *bottom, std::int32_t ay,
                       std::int32_t ax, int count, std::uint8_t *out) {
    // When ay is 0, top stands in for bottom, so the offsets formed in the loop are taken from a
    // real row and bottom is left untouched.
    return ay == 0 ? halvingSamples<false>(top, top, ay, ax, count, out)
                   : halvingSamples<true>(top, bottom, ay, ax, count, out);
}

} // namespace morvane

MORVANE_TARGET_AVX2_END
