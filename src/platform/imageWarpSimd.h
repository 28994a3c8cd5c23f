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

} // namespace morvane
