#pragma once

#include <cstdint>

namespace morvane {

// The grey of a B, G, R, A pixel, as icons and grey copies of images take it:
// (19595 R + 38469 G + 7472 B) >> 16; the fourth byte does not count.
constexpr std::uint8_t greyOfPixel(std::uint32_t p) {
    const std::uint32_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
    return static_cast<std::uint8_t>((19595 * r + 38469 * g + 7472 * b) >> 16);
}

// The greys of n pixels into greys.
void greysOfPixels(const std::uint32_t *from, std::uint8_t *greys, std::int32_t n);

// n greys as opaque pixels, 0xFF000000 | g * 0x010101.
void pixelsOfGreys(const std::uint8_t *greys, std::uint32_t *pixels, std::int32_t n);

} // namespace morvane
