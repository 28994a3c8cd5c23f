#pragma once

#include "platform/imageWarpSimd.h"

#include <cstdint>
#include <vector>

namespace morvane {

// The separable form of the linear warp for scales without rotation or shear. The pixels of a
// destination row lie at the 16.16 source positions (fx + k step, fy): every row has the same
// horizontal taps, so each source row is interpolated across once into sums of its two taps
// (levels times 2048), and two rows of sums are blended into a destination row. The bytes are
// those of the planar linear warp (warpAffinePlanes8u with interLinear), edge taps included.

// The horizontal taps of a destination row, as spans of pixels (the blocks along it, say),
// each summed into its own place of a row of sums.
class LinearRowSpans {
public:
    // Forgets every span; the rows summed are width pixels wide.
    void reset(int width);
    // Appends a span of count pixels at the 16.16 positions fx + k step, summed into out[at + k]
    // by sums(). False (nothing appended) when a position lies outside the row's pixel centres,
    // [0, (width - 1) 2^16], or count is not positive.
    bool add(std::int64_t fx, std::int64_t step, int count, int at);
    int size() const { return static_cast<int>(spans_.size()); }
    // The sums of spans first .. end - 1 along row: out[at + k] = row[x] (2048 - a) +
    // row[x + 1] a for pixel k at x + a / 2048, the right tap replicating the last pixel. The
    // same pixels of the row `ahead` (a row summed later, or null) are fetched meanwhile: each
    // source row is a new stream to the processor, which would otherwise wait for its lines.
    void sums(const std::uint8_t *row, int first, int end, std::int32_t *out,
              const std::uint8_t *ahead = nullptr) const;
    // The linear samples of span i between row top and the row below it weighted ay / 2048
    // (not read when ay is 0) straight into out[k], for rows no other destination row reads;
    // the rows `ahead` (and below it when read) are fetched meanwhile.
    void samples(const std::uint8_t *top, const std::uint8_t *bottom, std::int32_t ay, int i,
                 std::uint8_t *out, const std::uint8_t *ahead = nullptr) const;

private:
    struct Span {
        std::int64_t fx, step;
        int count, at;
        // Its leading groups of eight pixels in the vector form: [groupBegin, groupEnd).
        int groupBegin, groupEnd;
        // The pixels from the first that the vector form samples as a halving scale (a step
        // of exactly two pixels, so one weight for every tap); 0 where it does not.
        int halving = 0;
    };
    std::int32_t sumAt(const std::uint8_t *row, const Span &span, int k) const;
    int width_ = 0;
    std::vector<Span> spans_;
    std::vector<LinearTapGroup> groups_;
};

// out[k] = (top[k] (2048 - ay) + bottom[k] ay) / 2^22, rounded: the linear sample between a
// row of sums and the next, ay in 0 .. 2047.
void blendLinearSums(const std::int32_t *top, const std::int32_t *bottom, std::int32_t ay,
                     int count, std::uint8_t *out);

} // namespace morvane
