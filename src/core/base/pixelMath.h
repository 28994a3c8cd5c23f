#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

// The pixel arithmetic every folder shares: the divide by 255, the mixes of bytes and pixels,
// the unit ramp, and the clamps and row addressing of the image loops.
namespace morvane {

// floor(x / 255) for 0 <= x <= 65534.
constexpr std::uint32_t div255(std::uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;
}

// Weight m (0..255) mixes d toward x, rounded down.
constexpr std::uint32_t mix255(std::uint32_t d, std::uint32_t x, std::uint32_t m) {
    return div255((255 - m) * d + m * x);
}

// The same mix rounded toward x, so that repeated application reaches x.
constexpr std::uint32_t mixToward255(std::uint32_t d, std::uint32_t x, std::uint32_t m) {
    const std::uint32_t l = m * x + (255 - m) * d;
    return d < x ? div255(l + 254) : div255(l);
}

// Moves blue, green and red of a B, G, R, A pixel toward the colour's by amount / 255 (amount
// 255 writes the colour's B, G, R exactly); the pixel's alpha stays. Each channel is
// mix255(pixel, colour, amount). Amounts above 255 count as 255.
inline void mixPixelColor(std::uint32_t &pixel, std::uint32_t color, std::uint32_t amount) {
    const std::uint32_t t = amount > 255 ? 255 : amount;
    std::uint32_t out = pixel & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= mix255((pixel >> shift) & 0xFF, (color >> shift) & 0xFF, t) << shift;
    pixel = out;
}

// i / 255 in single precision: the ramp the brightness curve and the gamma tables start from.
inline float unitRampAt(int i) {
    return static_cast<float>(i) * 0.003921569f;
}

// A 64-bit value saturated into the 32-bit range.
constexpr std::int32_t clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Truncation toward zero of a float or double to 32 bits as the processor's conversion does it:
// a value that is not a number or lies outside the 32-bit range gives -2147483648.
constexpr std::int32_t truncToInt32(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Row y of an image whose rows lie `step` bytes apart (negative for bottom-up images), in
// 64-bit arithmetic so that tall images never overflow the offset.
template <class Byte> constexpr Byte *rowOf(Byte *first, std::int32_t step, std::int32_t y) {
    return first + static_cast<std::int64_t>(y) * step;
}

} // namespace morvane
