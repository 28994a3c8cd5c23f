#pragma once

#include <cstdint>

namespace morvane {

// A single-channel 32-bit float image from the aligned image allocator (rows top-down, row
// step in bytes chosen by the allocator). Owns its pixels; failures are false results.
class FloatImage {
public:
    FloatImage() = default;
    ~FloatImage() { release(); }
    FloatImage(const FloatImage &) = delete;
    FloatImage &operator=(const FloatImage &) = delete;

    // Replaces the pixels by a new image of the size; false (and empty) on failure.
    bool create(std::int32_t width, std::int32_t height);
    // Frees the pixels and clears the pointer.
    void release();
    bool isValid() const { return data_ != nullptr; }

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::int32_t rowStep() const { return rowStep_; }
    std::int32_t elementSize() const { return 4; }
    float *row(std::int32_t y) {
        return reinterpret_cast<float *>(data_ + static_cast<std::int64_t>(y) * rowStep_);
    }
    const float *row(std::int32_t y) const {
        return reinterpret_cast<const float *>(data_ + static_cast<std::int64_t>(y) * rowStep_);
    }

    // Every float of the buffer, row padding included, becomes v.
    void set(float v);
    // Smallest and largest value over the image's width and height; false when empty.
    bool minMax(float &lo, float &hi) const;
    // Every float of the buffer becomes (v - lo) / (hi - lo); nothing changes when hi
    // equals lo.
    void normalise(float lo, float hi);

private:
    std::uint8_t *data_ = nullptr;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t rowStep_ = 0;
};

} // namespace morvane
