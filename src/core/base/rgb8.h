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

} // namespace morvane
