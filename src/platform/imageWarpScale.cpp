/*
 * Linear interpolation of 8-bit rows at 16.16 fixed-point positions, planned once and then applied
 * to rows of the planned width. After reset sets that width, add records runs of evenly stepped
 * positions and, with AVX2, prepares groups of eight samples. The plan is then only read: sums
 * leaves horizontal sums scaled by 2048 for blendLinearSums to combine vertically, while samples
 * does both directions for one span. Scalar loops finish what the vector kernels leave.
 */
#include "platform/imageWarpScale.h"

#include "platform/cpuLevel.h"

#include <algorithm>

namespace morvane {
namespace {

constexpr int kLinearBits = 11;
constexpr std::int32_t kLinearOne = 1 << kLinearBits;

bool vectorForm() {
    static const bool avx2 = cpuHasAvx2();
    return avx2;
}

} // namespace

void LinearRowSpans::reset(int width) {
    width_ = width;
    spans_.clear();
    groups_.clear();
}

// Positions change linearly, so checking both ends bounds the whole run. A refused run records
// nothing.
bool LinearRowSpans::add(std::int64_t fx, std::int64_t step, int count, int at) {
    const std::int64_t last = std::int64_t{width_ - 1} << 16;
    const std::int64_t end = fx + std::int64_t{count - 1} * step;
    if (width_ < 1 || count < 1 || std::min(fx, end) < 0 || std::max(fx, end) > last)
        return false;
    Span span{fx, step, count, at, static_cast<int>(groups_.size()), 0};
    if (vectorForm()) {
        // The groups stop at the first whose taps the vector form cannot take.
        LinearTapGroup group;
        // Only full groups are taken, as an unbroken prefix of the span, so 8 * (groupEnd -
        // groupBegin) is the first sample left to scalar code.
        for (int k = 0; k + 8 <= count && prepareLinearTapGroup(group, width_, fx + k * step, step);
             k += 8) {
            group.at = at + k;
            groups_.push_back(group);
        }
    }
    span.groupEnd = static_cast<int>(groups_.size());
    // A halving step reads each group's sixteen taps in one piece, up to the group whose
    // last tap would pass the row's end.
    if (vectorForm() && step == 2 * 65536) {
        const std::int64_t x0 = fx >> 16;
        // With width 100 and x0 = 10, 90 / 16 * 8 gives 40 samples; a count of 30 then cuts this
        // to 24.
        const std::int64_t fit = (width_ - x0) / 16 * 8;
        span.halving =
            static_cast<int>(std::min<std::int64_t>(count, std::max<std::int64_t>(fit, 0)) / 8 * 8);
    }
    spans_.push_back(span);
    return true;
}

// Position 1.5 (98304) gives x = 1 and a = 1024, an equal mix of pixels 1 and 2. The clamp keeps
// the right tap inside the row at its last pixel.
std::int32_t LinearRowSpans::sumAt(const std::uint8_t *row, const Span &span, int k) const {
    const std::int64_t f = span.fx + k * span.step;
    const auto x = static_cast<std::int32_t>(f >> 16);
    const auto a = static_cast<std::int32_t>((f >> (16 - kLinearBits)) & (kLinearOne - 1));
    return row[x] * (kLinearOne - a) + row[std::min(x + 1, width_ - 1)] * a;
}

void LinearRowSpans::sums(const std::uint8_t *row, int first, int end, std::int32_t *out,
                          const std::uint8_t *ahead) const {
    if (first >= end)
        return;
    const int groupBegin = spans_[static_cast<std::size_t>(first)].groupBegin;
    const int groupEnd = spans_[static_cast<std::size_t>(end - 1)].groupEnd;
    // Spans append their groups in order, so one call covers those of all the requested spans.
    if (groupBegin < groupEnd)
        linearGroupSumsAvx2(row, groups_.data() + groupBegin, groupEnd - groupBegin, out, ahead);
    for (int i = first; i < end; ++i) {
        const Span &s = spans_[static_cast<std::size_t>(i)];
        for (int k = 8 * (s.groupEnd - s.groupBegin); k < s.count; ++k)
            out[s.at + k] = sumAt(row, s, k);
    }
}

void LinearRowSpans::samples(const std::uint8_t *top, const std::uint8_t *bottom, std::int32_t ay,
                             int i, std::uint8_t *out, const std::uint8_t *ahead) const {
    const Span &s = spans_[static_cast<std::size_t>(i)];
    int k = 8 * (s.groupEnd - s.groupBegin);
    if (s.halving > 0) {
        const std::int64_t x0 = s.fx >> 16;
        const auto ax = static_cast<std::int32_t>((s.fx >> (16 - kLinearBits)) & (kLinearOne - 1));
        if (ahead)
            for (std::int64_t x = x0; x < x0 + 2 * s.count; x += 64) {
                __builtin_prefetch(ahead + x);
                if (ay != 0)
                    __builtin_prefetch(ahead + (bottom - top) + x);
            }
        k = halvingSamplesAvx2(top + x0, ay != 0 ? bottom + x0 : top + x0, ay, ax, s.halving, out);
    } else if (s.groupBegin < s.groupEnd) {
        linearGroupSamplesAvx2(top, bottom, ay, groups_.data() + s.groupBegin,
                               s.groupEnd - s.groupBegin, out, s.at, ahead);
    }
    // Here out starts at the span's own first sample, whereas sums indexes it by at.
    for (; k < s.count; ++k) {
        const std::int32_t t = sumAt(top, s, k), b = ay != 0 ? sumAt(bottom, s, k) : 0;
        blendLinearSums(&t, &b, ay, 1, out + k);
    }
}

void blendLinearSums(const std::int32_t *top, const std::int32_t *bottom, std::int32_t ay,
                     int count, std::uint8_t *out) {
    int k = vectorForm() ? blendLinearSumsAvx2(top, bottom, ay, count, out) : 0;
    const auto weight = static_cast<std::uint32_t>(ay);
    for (; k < count; ++k) {
        // Both weights total 2048, so v is at most 255 * 2^22 and fits 32 bits even with the
        // rounding half added. Levels 100 and 101 at ay = 1024 give 100.5, rounded up to 101.
        const std::uint32_t v = static_cast<std::uint32_t>(top[k]) * (kLinearOne - weight) +
                                static_cast<std::uint32_t>(bottom[k]) * weight;
        out[k] =
            static_cast<std::uint8_t>((v + (1u << (2 * kLinearBits - 1))) >> (2 * kLinearBits));
    }
}

} // namespace morvane
