#pragma once

#include <cstdint>

namespace morvane {

// A colour as three bytes in the order red, green, blue (the low three bytes of a COLORREF).
struct Rgb8 {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb8 &, const Rgb8 &) = default;
};

// The colour as a pixel value in B, G, R byte order with the fourth byte 0 (0x00RRGGBB).
inline std::uint32_t pixelOf(const Rgb8 &c) {
    return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}

} // namespace morvane
