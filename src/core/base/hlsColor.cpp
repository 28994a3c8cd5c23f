/*
 * Converts between colour bytes and hue, lightness and saturation in integer arithmetic. Both
 * directions work on fractions where 0x10000 is 1.0 and scale by 255 at the edges. Divisions and
 * shifts truncate, so reordering them can change the resulting bytes.
 */
#include "core/base/hlsColor.h"

#include <algorithm>

namespace morvane {

namespace {

using i64 = std::int64_t;
constexpr i64 kOne = 0x10000;
constexpr i64 kHalf = 0x8000;
constexpr i64 kFull = 0x1680000; // 360.0

// 255 gives exactly 0x10000, and 128 gives 32896.
std::int32_t toFraction(std::uint8_t byte) {
    return (std::int32_t{byte} << 16) / 255;
}

// Folds an angle so that 360.0 itself stays and negative angles come up to [0, 360.0).
i64 foldAngle(i64 a) {
    if (a > kFull)
        a -= kFull * ((a - (kFull + 1)) / kFull + 1);
    else if (a < 0)
        a += kFull * ((-1 - a) / kFull + 1);
    return a;
}

// Follows one colour along the hue circle: it rises from m1 to m2 up to 60.0, holds m2 to 180.0,
// falls back by 240.0 and then stays at m1. With m1 0, m2 0x10000 and angle 30.0, v is 32768 and
// the byte 127.
std::uint8_t channel(i64 m1, i64 m2, i64 a) {
    i64 v;
    if (a < 0x3C0000)
        v = m1 + static_cast<std::int32_t>(((m2 - m1) * a) >> 16) / 60;
    else if (a < 0xB40000)
        v = m2;
    else if (a < 0xF00000)
        v = m1 + static_cast<std::int32_t>(((m2 - m1) * (0xF00000 - a)) >> 16) / 60;
    else
        v = m1;
    return static_cast<std::uint8_t>((v * 255) >> 16);
}

} // namespace

HlsColor &rgbToHls(const Rgb8 &rgb, HlsColor &out) {
    const std::uint8_t mn = std::min({rgb.red, rgb.green, rgb.blue});
    const std::uint8_t mx = std::max({rgb.red, rgb.green, rgb.blue});
    // Greys leave here because the divisions by d below need two different bytes.
    if (mn == mx) {
        out = {0, std::int32_t{rgb.red} << 16, 0};
        return out;
    }
    const i64 r = toFraction(rgb.red), g = toFraction(rgb.green), b = toFraction(rgb.blue);
    const i64 MN = toFraction(mn), MX = toFraction(mx);
    const i64 d = MX - MN;
    const i64 L = (MX + MN) / 2;
    const i64 S = L <= kHalf ? (d << 16) / (MX + MN) : (d << 16) / (0x20000 - MX - MN);
    i64 h;
    if (rgb.red == mx)
        h = ((g - b) << 16) / d;
    else if (rgb.green == mx)
        h = ((b - r) << 16) / d + 0x20000;
    else
        h = ((r - g) << 16) / d + 0x40000;
    // h counts sixths of the circle. Magenta (255, 0, 255) takes the red branch with h = -1.0,
    // giving -60.0 and, after the wrap, 300.0.
    std::int32_t hue = static_cast<std::int32_t>(h) * 60;
    if (hue < 0)
        hue += static_cast<std::int32_t>(kFull);
    out = {hue, static_cast<std::int32_t>(L * 255), static_cast<std::int32_t>(S * 255)};
    return out;
}

Rgb8 &hlsToRgb(const HlsColor &hls, Rgb8 &out) {
    if (hls.saturation == 0) {
        const auto v = static_cast<std::uint8_t>(hls.lightness >> 16);
        out = {v, v, v};
        return out;
    }
    const i64 l = hls.lightness / 255, s = hls.saturation / 255;
    // m2 and m1 are the highest and lowest levels, with l as their mean: pure red has l 0x8000 and
    // s 0x10000, so m2 is 0x10000 and m1 is 0.
    const i64 m2 = l <= kHalf ? (l * (kOne + s)) >> 16 : l + s - ((s * l) >> 16);
    const i64 m1 = 2 * l - m2;
    out.red = channel(m1, m2, foldAngle(i64{hls.hue} + 0x780000));
    out.green = channel(m1, m2, foldAngle(hls.hue));
    out.blue = channel(m1, m2, foldAngle(i64{hls.hue} - 0x780000));
    return out;
}

} // namespace morvane
