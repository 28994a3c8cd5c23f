#pragma once

#include <array>
#include <cstdint>

namespace morvane {

// Byte 0..255 to percent 0..100, rounded down.
inline constexpr std::array<std::uint8_t, 256> kPercentOfByte = [] {
    std::array<std::uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v)
        t[v] = static_cast<std::uint8_t>(v * 100 / 255);
    return t;
}();

// Percent to the largest byte whose percentage it is, so that a percentage turned into a byte
// and back is unchanged; 100 is 255.
inline constexpr std::array<std::uint8_t, 101> kByteOfPercent = [] {
    std::array<std::uint8_t, 101> t{};
    int p = 0;
    for (int v = 0; v < 256; ++v) {
        if (kPercentOfByte[v] != p)
            t[p++] = static_cast<std::uint8_t>(v - 1);
    }
    t[100] = 255;
    return t;
}();

} // namespace morvane
