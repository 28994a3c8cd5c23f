/*
 * Manages one block of float pixels: create allocates it, set and normalise run over the whole
 * block as a flat array, and minMax visits only real pixels. A null data pointer marks the empty
 * state, in which these operations do nothing or return false.
 */
#include "core/materials/floatImage.h"

#include "platform/imageMemory.h"

namespace morvane {

bool FloatImage::create(std::int32_t width, std::int32_t height) {
    // Releasing first means a failed allocation leaves the image empty, not holding the old
    // pixels.
    release();
    std::int32_t step = 0;
    data_ = allocImage(width, height, 4, step);
    if (!data_)
        return false;
    width_ = width;
    height_ = height;
    rowStep_ = step;
    return true;
}

void FloatImage::release() {
    if (data_)
        freeImage(data_);
    data_ = nullptr;
    width_ = height_ = rowStep_ = 0;
}

void FloatImage::set(float v) {
    if (!data_)
        return;
    // The count is 64-bit because step times height can exceed 32 bits.
    const std::int64_t n = static_cast<std::int64_t>(rowStep_ / 4) * height_;
    float *p = reinterpret_cast<float *>(data_);
    for (std::int64_t i = 0; i < n; ++i)
        p[i] = v;
}

bool FloatImage::minMax(float &lo, float &hi) const {
    if (!data_ || width_ <= 0 || height_ <= 0)
        return false;
    lo = hi = row(0)[0];
    for (std::int32_t y = 0; y < height_; ++y) {
        const float *r = row(y);
        for (std::int32_t x = 0; x < width_; ++x) {
            if (r[x] < lo)
                lo = r[x];
            if (r[x] > hi)
                hi = r[x];
        }
    }
    return true;
}

void FloatImage::normalise(float lo, float hi) {
    // Written as a negated comparison so that a NaN limit is refused as well.
    if (!data_ || !(hi > lo))
        return;
    const float range = hi - lo;
    const std::int64_t n = static_cast<std::int64_t>(rowStep_ / 4) * height_;
    float *p = reinterpret_cast<float *>(data_);
    for (std::int64_t i = 0; i < n; ++i)
        p[i] = (p[i] - lo) / range;
}

} // namespace morvane
