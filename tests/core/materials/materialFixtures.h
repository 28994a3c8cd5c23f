/*
 * Builds small test images from a function of the coordinates and reads 32-bit pixels back as one
 * number. The builders recreate the caller's image at the given size and return the same
 * reference, so a call can stand directly as the argument of another. What colourImage() writes,
 * pixel32() returns unchanged, because both use the same byte order.
 */
#pragma once

#include "core/base/channel.h"
#include "core/base/dib32.h"

#include <cstdint>
#include <functional>

namespace morvane {

// A top-down grey image whose pixel (x, y) is f(x, y).
inline Channel &greyImage(Channel &c, std::int32_t w, std::int32_t h,
                          const std::function<std::uint8_t(std::int32_t, std::int32_t)> &f) {
    c.create(w, h, true);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            *c.getPixelPtr(x, y) = f(x, y);
    return c;
}

// A top-down 32-bit image whose pixel (x, y) is f(x, y) as 0xAARRGGBB.
inline Dib32 &colourImage(Dib32 &d, std::int32_t w, std::int32_t h,
                          const std::function<std::uint32_t(std::int32_t, std::int32_t)> &f) {
    d.create(w, h, true);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint32_t v = f(x, y);
            std::uint8_t *p = d.getPixelPtr(x, y);
            // Lowest byte first: 0xFF405060 is stored as 60 50 40 FF, which is blue, green, red,
            // alpha.
            p[0] = static_cast<std::uint8_t>(v);
            p[1] = static_cast<std::uint8_t>(v >> 8);
            p[2] = static_cast<std::uint8_t>(v >> 16);
            p[3] = static_cast<std::uint8_t>(v >> 24);
        }
    return d;
}

inline std::uint32_t pixel32(const DibCore &d, std::int32_t x, std::int32_t y) {
    const std::uint8_t *p = d.getPixelPtr(x, y);
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace morvane
