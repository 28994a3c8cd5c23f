#pragma once

#include "core/base/box.h"

#include <cstdint>

namespace morvane {

// A two-dimensional pixel buffer from the aligned image allocator, with the row step the
// allocator chose (rows top-down) and the position of pixel (0, 0) in the owner's
// coordinates. Owns its pixels; allocation failure is a false result.
class AlignedImage {
public:
    AlignedImage() = default;
    explicit AlignedImage(std::int32_t bytesPerPixel) : bytesPerPixel(bytesPerPixel) {}
    ~AlignedImage() { release(); }
    AlignedImage(const AlignedImage &) = delete;
    AlignedImage &operator=(const AlignedImage &) = delete;

    // Empty image of four- or two-byte pixels.
    void init4();
    void init2();
    // Frees the pixels; the other fields stay.
    void release();

    // Always allocates a new buffer of four-byte pixels.
    bool create(Size size);
    // Always allocates a new buffer of one-byte pixels (the 8-bit plane buffers).
    bool create8u(Size size);
    // Keeps the buffer when it already has this size, else allocates two-byte pixels.
    bool ensure16u(Size size);
    // Keeps the buffer when it already has this size, else allocates eight-byte pixels.
    bool ensure8(Size size);

    std::uint8_t *row(std::int32_t y) { return data + static_cast<std::int64_t>(y) * rowStep; }
    const std::uint8_t *row(std::int32_t y) const {
        return data + static_cast<std::int64_t>(y) * rowStep;
    }

    std::int32_t bytesPerPixel = 4;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t *data = nullptr;
    std::int32_t rowStep = 0;
    std::int32_t originX = 0;
    std::int32_t originY = 0;

private:
    bool allocate(Size size, std::int32_t bytesPerPixel);
};

} // namespace morvane
