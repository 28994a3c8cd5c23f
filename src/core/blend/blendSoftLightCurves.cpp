#include "core/blend/blendPixel.h"

namespace morvane {

std::uint8_t SoftLightCurve8[256];
std::uint16_t SoftLightCurve16[256];

namespace {

// floor(sqrt(v)) for any 64-bit v.
std::uint64_t isqrt(std::uint64_t v) {
    std::uint64_t r = 0;
    for (std::uint64_t bit = std::uint64_t(1) << 62; bit != 0; bit >>= 2) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
    }
    return r;
}

} // namespace

// Entry i is floor(scale·D(i/255)) with D(x) = ((16x − 12)x + 4)x for x <= 1/4 and sqrt(x)
// above, evaluated exactly in integers so that the ends are 255 and 65535.
void buildSoftLightCurves() {
    for (std::uint32_t i = 0; i < 256; ++i) {
        if (i <= 63) {
            // 255·D(i/255) = ((16i − 3060)i + 260100)·i / 65025; the factor is positive here.
            const std::uint64_t num =
                std::uint64_t((16 * std::int64_t(i) - 3060) * std::int64_t(i) + 260100) * i;
            SoftLightCurve8[i] = std::uint8_t(num / 65025);
            SoftLightCurve16[i] = std::uint16_t(num * 257 / 65025);
        } else {
            SoftLightCurve8[i] = std::uint8_t(isqrt(255ull * i));
            SoftLightCurve16[i] = std::uint16_t(isqrt(65535ull * 257ull * i));
        }
    }
}

} // namespace morvane
