#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

// The AVX2 forms of the planar warps' linear sampling (only called when the processor has
// AVX2).

// Interleaves w x h pixels of up to four planes (one stride) into four-byte pixels, plane c
// into byte c (missing planes give 0).
void interleavePlanesAvx2(const std::uint8_t *const *src, std::ptrdiff_t srcStride, int planes,
                          int w, int h, std::uint8_t *dst, std::ptrdiff_t dstStride);

// Samples pixels k = 0 .. count - 1 of a run at the 16.16 positions (fx + k stepX, fy + k
// stepY) of an interleaved image, each tap and its right and lower neighbours inside it,
// into out[c][k] for the first `planes` bytes of each pixel, exactly as the portable linear
// kernel does.
void warpLinearRunAvx2(const std::uint8_t *image, std::ptrdiff_t imageStride, int planes,
                       std::int32_t fx, std::int32_t fy, std::int32_t stepX, std::int32_t stepY,
                       int count, std::uint8_t *const *out);

// The horizontal taps of eight pixels along one row of a plane: for each half of four, a
// 16-byte window of the row (one window for both halves where it holds their taps), the
// shuffle that spreads each pixel's left and right neighbours from it into 16-bit pairs, and
// their weights.
struct LinearTapGroup {
    alignas(32) std::uint8_t shuffle[32];
    alignas(32) std::int16_t weight[16];
    std::int32_t start[2];
    // Where the group's eight sums go, for linearGroupSumsAvx2.
    std::int32_t at;
};

// The taps of the eight pixels at the 16.16 positions fx + k step along a row of width
// bytes; false when a window cannot hold four pixels' taps (steps of more than four pixels,
// or a row narrower than a window) or a tap lies outside the row.
bool prepareLinearTapGroup(LinearTapGroup &group, int width, std::int64_t fx, std::int64_t step);

// The taps of a run along one row (positions fx + k stepX, 16.16) in groups of eight pixels. A
// run has the same taps on every row and plane of an axis-aligned scale, so they are worked
// out once for all of them.
struct LinearRowTaps {
    static constexpr int kMaxGroups = 32; // a run of 256 pixels
    int groups = 0;
    // The bytes of a row that the windows cover: [first, last).
    std::int32_t first = 0, last = 0;
    LinearTapGroup group[kMaxGroups];
};

// Fills taps for the first count / 8 groups of eight pixels of a run over a row of width
// bytes; false when a group's taps cannot be prepared.
bool prepareLinearRowTaps(LinearRowTaps &taps, int width, std::int64_t fx, std::int64_t stepX,
                          int count);

// Samples the taps' pixels between the rows top and bottom (the next one) at the vertical
// fraction ay (of 2048) into out, one byte each, exactly as the portable linear kernel does.
void warpLinearRowAvx2(const std::uint8_t *top, const std::uint8_t *bottom, std::int32_t ay,
                       const LinearRowTaps &taps, std::uint8_t *out);

// The horizontal sums of count groups' pixels along one row, row[x] (2048 - a) + row[x + 1] a,
// the eight of each group into out + its `at`, as the separable linear scale keeps them;
// the same places of the row `ahead` (when not null) are fetched into the cache meanwhile.
void linearGroupSumsAvx2(const std::uint8_t *row, const LinearTapGroup *groups, int count,
                         std::int32_t *out, const std::uint8_t *ahead);

// The linear samples of count groups' pixels between row top and the row below it weighted
// ay / 2048 (not read when ay is 0), rounded, the eight of each group into out + its `at` -
// base; the same places of the rows `ahead` (when not null) and, when read, the row below it
// are fetched into the cache meanwhile.
void linearGroupSamplesAvx2(const std::uint8_t *top, const std::uint8_t *bottom, std::int32_t ay,
                            const LinearTapGroup *groups, int count, std::uint8_t *out,
                            std::int32_t base, const std::uint8_t *ahead);

// The linear samples of pixels k = 0 .. count - 1 between row top and the row below it
// weighted ay / 2048 (bottom not read when ay is 0), each at x = 2k + ax / 2048 of the rows
// as given: a halving scale, whose taps all share one weight. Every group of eight reads the
// sixteen bytes of its taps; returns how many pixels it wrote, a multiple of eight.
int halvingSamplesAvx2(const std::uint8_t *top, const std::uint8_t *bottom, std::int32_t ay,
                       std::int32_t ax, int count, std::uint8_t *out);

// The rounded blend of two rows of such sums, (top (2048 - ay) + bottom ay) / 2^22, for the
// leading whole groups of eight of count values; returns how many it wrote.
int blendLinearSumsAvx2(const std::int32_t *top, const std::int32_t *bottom, std::int32_t ay,
                        int count, std::uint8_t *out);

} // namespace morvane
