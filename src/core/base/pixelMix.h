#pragma once

#include <cstdint>

namespace morvane {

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

// The normal merge of a source pixel of alpha sa over a pixel of alpha da, as two layers are
// merged: the alpha becomes sa + da - sa da / 255, and each colour d moves toward the source
// colour s by the source's share k = sa 255 / alpha of it, (s k + d (255 - k)) / 255.
// Divisions truncate; a share of 0 (sa or the alpha 0) leaves the colours.
inline std::uint32_t mergeAlpha(std::uint32_t sa, std::uint32_t da) {
    const std::uint32_t p = sa * da;
    return sa + da - ((p + 1 + (p >> 8)) >> 8);
}
inline std::uint32_t mergeShare(std::uint32_t sa, std::uint32_t alpha) {
    return sa != 0 && alpha != 0 ? sa * 255 / alpha : 0;
}
inline std::uint8_t mergeColour(std::uint32_t d, std::uint32_t s, std::uint32_t share) {
    return static_cast<std::uint8_t>((s * share + d * (255 - share)) / 255);
}

} // namespace morvane
