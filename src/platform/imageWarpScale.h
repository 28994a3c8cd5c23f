#pragma once

#include "platform/imageWarpSimd.h"

#include <cstdint>

namespace morvane {

// The separable form of the linear warp for scales without rotation or shear. The pixels of a
// destination row lie at the 16.16 source positions (fx + k step, fy): every row has the same
// horizontal taps, so each source row is interpolated across once into sums of its two taps
// (levels times 2048), and two rows of sums are blended into a destination row. The bytes are
// those of the planar linear warp (warpAffinePlanes8u with interLinear), edge taps included.

// The horizontal taps of a span of destination pixels k = 0 .. count - 1 at the 16.16
// positions fx + k step along a row of width pixels.
class LinearSpan {
public:
    // False (and nothing to sum) when a position lies outside the row's pixel centres,
    // [0, (width - 1) 2^16], or count is not positive.
    bool prepare(int width, std::int64_t fx, std::int64_t step, int count);
    int count() const { return count_; }
    // out[k] = row[x] (2048 - a) + row[x + 1] a for pixel k at x + a / 2048, the right tap
    // replicating the last pixel.
    void sums(const std::uint8_t *row, std::int32_t *out) const;

private:
    int width_ = 0, count_ = 0;
    std::int64_t fx_ = 0, step_ = 0;
    // The leading groups of eight pixels in the vector form (none without it).
    int vectorPixels_ = 0;
    LinearRowTaps taps_;
};

// out[k] = (top[k] (2048 - ay) + bottom[k] ay) / 2^22, rounded: the linear sample between a
// row of sums and the next, ay in 0 .. 2047.
void blendLinearSums(const std::int32_t *top, const std::int32_t *bottom, std::int32_t ay,
                     int count, std::uint8_t *out);

} // namespace morvane
