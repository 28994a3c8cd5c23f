#pragma once

#include "core/base/rgb8.h"

#include <cstdint>

namespace morvane {

// Hue, lightness and saturation in 16.16 fixed point: hue in degrees (0 to below 360.0),
// lightness and saturation on a 0 to 255 scale. The integer conversions below are exact
// procedures whose truncations decide which bytes come back; they are not exact inverses.
struct HlsColor {
    std::int32_t hue = 0;
    std::int32_t lightness = 0;
    std::int32_t saturation = 0;
    friend bool operator==(const HlsColor &, const HlsColor &) = default;
};

HlsColor &rgbToHls(const Rgb8 &rgb, HlsColor &out);
Rgb8 &hlsToRgb(const HlsColor &hls, Rgb8 &out);

} // namespace morvane
