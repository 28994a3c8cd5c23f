/*
 * Converts between colour bytes and hue, saturation and value in integer arithmetic. The largest
 * byte becomes the value, its distance to the smallest gives the saturation, and the hue comes
 * from which byte is largest. The way back splits the hue into sixths of the circle and picks the
 * byte order for each.
 */
#include "core/base/hsvColor.h"

namespace morvane {

namespace {

using i64 = std::int64_t;
constexpr std::int32_t kFull = 0x1680000; // 360.0

// value x (x / 255 scaled): the 64-bit product shifted to 32 bits, then to a byte.
std::uint8_t scaled(std::int32_t value, i64 x) {
    return static_cast<std::uint8_t>(static_cast<std::int32_t>((i64{value} * (x / 255)) >> 16) >>
                                     16);
}

} // namespace

HsvColor &rgbToHsv(const Rgb8 &rgb, HsvColor &out) {
    const i64 R = i64{rgb.red} << 16, G = i64{rgb.green} << 16, B = i64{rgb.blue} << 16;
    i64 max, min;
    if (R >= G) {
        max = R >= B ? R : B;
        min = G < B ? G : B;
    } else {
        max = G >= B ? G : B;
        min = R < B ? R : B;
    }
    out.value = static_cast<std::int32_t>(max);
    // With no spread between the bytes, d would be 0 and could not divide.
    if (max == 0 || max == min) {
        out.saturation = 0;
        out.hue = 0;
        return out;
    }
    const i64 d = max - min;
    // For (200, 100, 50) this is 150 / 200 = 0.75, stored as 191.25.
    out.saturation = static_cast<std::int32_t>(((d << 16) / max) * 255);
    const i64 M = max << 16;
    // Each is a channel's distance from the largest in units of d, so the largest has 0 and the
    // smallest 1.0.
    const i64 r = (M - (R << 16)) / d, g = (M - (G << 16)) / d, b = (M - (B << 16)) / d;
    i64 h;
    if (R == max)
        h = b - g;
    else if (G == max)
        h = r - b + 0x20000;
    else
        h = g - r + 0x40000;
    std::int32_t hue = static_cast<std::int32_t>(h) * 60;
    if (hue < 0)
        hue += kFull;
    out.hue = hue;
    return out;
}

Rgb8 &hsvToRgb(const HsvColor &hsv, Rgb8 &out) {
    const auto v = static_cast<std::uint8_t>(hsv.value >> 16);
    if (hsv.saturation == 0) {
        out = {v, v, v};
        return out;
    }
    // Fold into (0, 360.0] from above and [0, 360.0) from below, as repeated steps would.
    std::int32_t hue = hsv.hue;
    if (hue > kFull)
        hue = (hue - 1) % kFull + 1;
    else if (hue < 0) {
        // The remainder keeps the sign of the hue, so -90.0 stays negative here and becomes 270.0
        // below.
        hue %= kFull;
        if (hue < 0)
            hue += kFull;
    }
    const std::int32_t n = hue / 60;
    const std::int32_t sector = n >> 16;
    // The fraction within the sixth: hue 90.0 gives n = 1.5, so sector 1 and f 0x8000. At full
    // saturation and value 200.0, q is 100 and p is 0, giving (100, 200, 0).
    const i64 f = n - (n & ~0xFFFF);
    const i64 s = hsv.saturation;
    const std::uint8_t p = scaled(hsv.value, 0xFF0000 - s);
    const std::uint8_t q = scaled(hsv.value, 0xFF0000 - ((s * f) >> 16));
    const std::uint8_t t = scaled(hsv.value, 0xFF0000 - ((s * (0x10000 - f)) >> 16));
    switch (sector) {
    case 1:
        out = {q, v, p};
        break;
    case 2:
        out = {p, v, t};
        break;
    case 3:
        out = {p, q, v};
        break;
    case 4:
        out = {t, p, v};
        break;
    case 5:
        out = {v, p, q};
        break;
    // Takes sector 0 and also 6, which a hue of exactly 360.0 yields; f is 0 there, so t equals p
    // as at hue 0.
    default:
        out = {v, t, p};
        break;
    }
    return out;
}

} // namespace morvane
