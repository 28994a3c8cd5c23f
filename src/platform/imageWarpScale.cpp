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

bool LinearSpan::prepare(int width, std::int64_t fx, std::int64_t step, int count) {
    const std::int64_t last = std::int64_t{width - 1} << 16;
    const std::int64_t end = fx + std::int64_t{count - 1} * step;
    if (width < 1 || count < 1 || std::min(fx, end) < 0 || std::max(fx, end) > last) {
        count_ = 0;
        return false;
    }
    width_ = width;
    count_ = count;
    fx_ = fx;
    step_ = step;
    vectorPixels_ =
        vectorForm() && prepareLinearRowTaps(taps_, width, fx, step, count) ? 8 * taps_.groups : 0;
    return true;
}

void LinearSpan::sums(const std::uint8_t *row, std::int32_t *out) const {
    if (vectorPixels_ > 0)
        linearRowSumsAvx2(row, taps_, out);
    for (int k = vectorPixels_; k < count_; ++k) {
        const std::int64_t f = fx_ + k * step_;
        const auto x = static_cast<std::int32_t>(f >> 16);
        const auto a = static_cast<std::int32_t>((f >> (16 - kLinearBits)) & (kLinearOne - 1));
        const std::int32_t right = std::min(x + 1, width_ - 1);
        out[k] = row[x] * (kLinearOne - a) + row[right] * a;
    }
}

void blendLinearSums(const std::int32_t *top, const std::int32_t *bottom, std::int32_t ay,
                     int count, std::uint8_t *out) {
    int k = vectorForm() ? blendLinearSumsAvx2(top, bottom, ay, count, out) : 0;
    const auto weight = static_cast<std::uint32_t>(ay);
    for (; k < count; ++k) {
        const std::uint32_t v = static_cast<std::uint32_t>(top[k]) * (kLinearOne - weight) +
                                static_cast<std::uint32_t>(bottom[k]) * weight;
        out[k] =
            static_cast<std::uint8_t>((v + (1u << (2 * kLinearBits - 1))) >> (2 * kLinearBits));
    }
}

} // namespace morvane
