#pragma once

#include <cstdint>

namespace morvane {

// i / 255 in single precision: the ramp the brightness curve and the gamma tables start from.
inline float unitRampAt(int i) {
    return static_cast<float>(i) * 0.003921569f;
}

// Moves blue, green and red of a B, G, R, A pixel toward the colour's by amount / 255 (amount
// 255 writes the colour's B, G, R exactly); the pixel's alpha stays. Each channel is
// (amount * colour + (255 - amount) * pixel) / 255, exact through (x + 1 + (x >> 8)) >> 8.
// Amounts above 255 count as 255.
inline void mixPixelColor(std::uint32_t &pixel, std::uint32_t color, std::uint32_t amount) {
    const std::uint32_t t = amount > 255 ? 255 : amount;
    std::uint32_t out = pixel & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t x =
            t * ((color >> shift) & 0xFF) + (255 - t) * ((pixel >> shift) & 0xFF);
        out |= ((x + 1 + (x >> 8)) >> 8) << shift;
    }
    pixel = out;
}

} // namespace morvane
