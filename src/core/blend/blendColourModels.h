#pragma once

// The colour models of the hue, saturation, colour and luminosity blends, one pixel at a time.
// They are written without branches, on plain values, so that loops over them compile to
// vector code; every build of the planar routines includes them with its own instruction set,
// so they have internal linkage.

#include <algorithm>
#include <cstdint>

namespace morvane {
namespace {

inline std::uint8_t clampByte(std::int32_t v) {
    return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// floor(x / d) for 0 <= x < 2^18 and 1 <= d < 2^10: single-precision division rounds
// correctly, and a quotient's fraction (a multiple of 1/d) never lies within its rounding of
// the next integer.
inline std::int32_t floorDiv(std::int32_t x, std::int32_t d) {
    return std::int32_t(float(x) / float(d));
}

// Hue, lightness and saturation of the double hexcone: L = (max + min)/2, S = (max − min)/
// (max + min) up to half lightness and (max − min)/(2 − max − min) above, hue scaled so that
// 255 is a full turn; each rounded to nearest from exact integers.
inline void toHls(std::int32_t b, std::int32_t g, std::int32_t r, std::uint8_t &h, std::uint8_t &l,
                  std::uint8_t &s) {
    const std::int32_t mx = std::max(std::max(r, g), b);
    const std::int32_t mn = std::min(std::min(r, g), b);
    const std::int32_t sum = mx + mn;
    const std::int32_t delta = mx - mn;
    // sum up to half lightness, 510 - sum above (the smaller of the two), at least 1.
    const std::int32_t den = std::max(std::min(sum, 510 - sum), 1);
    // Position on the circle in sixths, times delta, from the channel that is largest.
    std::int32_t sixths = r == mx ? g - b : g == mx ? 2 * delta + b - r : 4 * delta + r - g;
    sixths += sixths < 0 ? 6 * delta : 0;
    // degrees·255/360 = (sixths/delta)·60·255/360 = sixths·85/(2·delta), rounded
    const std::int32_t dd = std::max(delta, 1);
    std::int32_t hue = floorDiv(170 * sixths + 2 * dd, 4 * dd);
    hue -= hue >= 255 ? 255 : 0;
    // Both quotients are taken for every pixel (den >= 1): a division under a condition would
    // keep the loops from running in vectors.
    const std::int32_t sat = floorDiv(510 * delta + den, 2 * den);
    l = std::uint8_t((sum + 1) >> 1);
    s = std::uint8_t(delta == 0 ? 0 : sat);
    h = std::uint8_t(delta == 0 ? 0 : hue);
}

// The trapezoid of one channel over the hue circle, h in 255ths of a sixth: 0 to 255 over
// the first sixth, 255 up to the third, down to 0 at the fourth, 0 after.
inline std::int32_t hueRamp(std::int32_t h) {
    h += h < 0 ? 1530 : 0;
    h -= h >= 1530 ? 1530 : 0;
    return std::clamp(std::min(h, 1020 - h), 0, 255);
}

// The inverse in exact integers: with l and s in 255ths, m2 = l·(1 + s) up to half lightness
// and l + s − l·s above, m1 = 2l − m2 (both in 65025ths); each channel is m1 + (m2 − m1)·ramp,
// rounded to nearest.
inline void fromHls(std::int32_t hb, std::int32_t l, std::int32_t s, std::uint8_t &b,
                    std::uint8_t &g, std::uint8_t &r) {
    const std::int32_t m2 = l <= 127 ? l * (255 + s) : 255 * (l + s) - l * s;
    const std::int32_t m1 = 510 * l - m2;
    const std::int32_t h = 6 * hb;
    constexpr std::int32_t kScale = 65025;
    const auto channel = [&](std::int32_t at) {
        return std::uint8_t((2 * (m1 * 255 + (m2 - m1) * hueRamp(at)) + kScale) / (2 * kScale));
    };
    r = channel(h + 510);
    g = channel(h);
    b = channel(h - 510);
}

// ITU-R BT.601 studio range in its usual 8-bit fixed-point form (coefficients times 256).
inline void toYcbcr(std::int32_t b, std::int32_t g, std::int32_t r, std::uint8_t &y,
                    std::uint8_t &cb, std::uint8_t &cr) {
    y = std::uint8_t(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    cb = std::uint8_t(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
    cr = std::uint8_t(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
}

inline void fromYcbcr(std::int32_t y, std::int32_t cb, std::int32_t cr, std::uint8_t &b,
                      std::uint8_t &g, std::uint8_t &r) {
    const std::int32_t c = 298 * (y - 16) + 128;
    const std::int32_t d = cb - 128;
    const std::int32_t e = cr - 128;
    r = clampByte((c + 409 * e) >> 8);
    g = clampByte((c - 100 * d - 208 * e) >> 8);
    b = clampByte((c + 516 * d) >> 8);
}

} // namespace
} // namespace morvane
