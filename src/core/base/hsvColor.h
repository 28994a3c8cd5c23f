#pragma once

#include "core/base/rgb8.h"

#include <cstdint>

namespace morvane {

// Hue, saturation and value in 16.16 fixed point: hue in degrees (0 to 360.0; hsvToRgb folds
// any value into range), saturation and value on a 0 to 255 scale (value is the largest of the
// three bytes). Exact integer procedures, so the same bytes always come back.
struct HsvColor {
    std::int32_t hue = 0;
    std::int32_t saturation = 0;
    std::int32_t value = 0;
    friend bool operator==(const HsvColor &, const HsvColor &) = default;
};

HsvColor &rgbToHsv(const Rgb8 &rgb, HsvColor &out);
Rgb8 &hsvToRgb(const HsvColor &hsv, Rgb8 &out);

} // namespace morvane
