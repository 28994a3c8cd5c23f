/*
 * Keeps two process-wide sets of limits and derives further values from them. A brush radius limit
 * fixes the slider end and the pen tip bounds along with it, so those fields change together in
 * applyBrushRadiusMax. Paper sizes are checked by converting pixel limits into the paper's own
 * unit at its own dpi, which is why unit and dpi are settled before the sides.
 */
#include "core/base/appLimits.h"

#include <algorithm>

namespace morvane {

AppLimits &appLimits() {
    static AppLimits limits;
    return limits;
}

PaperSizeLimits &paperLimits() {
    static PaperSizeLimits limits;
    return limits;
}

std::int32_t applyBrushRadiusMax(std::int32_t r) {
    r = std::clamp(r, 200, 1600);
    // The step is chosen from the clamped radius before rounding: 399 drops to 392 (step 8), 410
    // to 400 (step 20).
    r -= r % (r <= 400 ? 8 : r <= 800 ? 20 : 40);
    AppLimits &l = appLimits();
    l.maxBrushRadius = r;
    l.maxBrushRadiusHundredths = r * 100;
    // At 200 the pen window switches to its finer scale, whose last position is 130.
    if (r == 200)
        l.maxBrushRadiusSliderPos = 130;
    else if (r <= 400)
        l.maxBrushRadiusSliderPos = (r - 200) / 8 + 105;
    else if (r <= 800)
        l.maxBrushRadiusSliderPos = (r - 400) / 20 + 130;
    else
        l.maxBrushRadiusSliderPos = (r - 800) / 40 + 150;
    // Rounded down to a multiple of 32: radius 500 gives 1000, then 992.
    l.penTipSizeMax = std::max(512, 2 * r) & ~31;
    l.penTipParamMax = std::min(((r - 200) / 200 + 5) * 100, 1000);
    return r;
}

// Each segment starts where the one before ends, so positions never jump: 400 gives 50 by either
// formula, 1000 gives 80.
std::int32_t sizeToSliderPos(std::int32_t v) {
    if (v <= 100)
        return v / 5;
    if (v <= 400)
        return (v - 100) / 10 + 20;
    if (v <= 1000)
        return (v - 400) / 20 + 50;
    if (v <= 2000)
        return (v - 1000) / 40 + 80;
    if (v <= 4000)
        return (v - 2000) / 80 + 105;
    if (v <= 8000)
        return (v - 4000) / 200 + 130;
    return (v - 8000) / 400 + 150;
}

float pixelsToUnit(float p, std::int32_t unit, std::int32_t dpi) {
    const float whole = static_cast<float>(static_cast<std::int32_t>(p));
    // 2.54 cm per inch, times 10 for millimetres: 8 pixels at 72 dpi give about 2.82.
    if (unit == 1)
        return whole * 2.54f / static_cast<float>(dpi) * 10.0f;
    if (unit == 2)
        return whole / static_cast<float>(dpi);
    return p;
}

void PaperSizeLimits::toUnit(std::int32_t unit, std::int32_t dpi, Range &width,
                             Range &height) const {
    width = {pixelsToUnit(static_cast<float>(minWidth), unit, dpi),
             pixelsToUnit(static_cast<float>(maxWidth), unit, dpi)};
    height = {pixelsToUnit(static_cast<float>(minHeight), unit, dpi),
              pixelsToUnit(static_cast<float>(maxHeight), unit, dpi)};
}

float PaperSizeLimits::clampSize(NewPaperParams &s) const {
    s.unit = std::clamp(s.unit, 0, 2);
    // The dpi divides in the conversions below, so it must be in range first.
    s.dpi = std::clamp(s.dpi, minDpi, maxDpi);
    const float lo = pixelsToUnit(static_cast<float>(minWidth), s.unit, s.dpi);
    const float hi = pixelsToUnit(static_cast<float>(maxWidth), s.unit, s.dpi);
    // Raise first, then lower, so a range that conversion made empty still ends at its top.
    s.width = std::min(std::max(s.width, lo), hi);
    s.height = std::min(std::max(s.height, lo), hi);
    return s.width;
}

void NewPaperParams::clamp() {
    unit = std::clamp(unit, 0, 2);
    dpi = std::clamp(dpi, 36, 1200);
    const float lo = pixelsToUnit(8.0f, unit, dpi);
    const float hi = pixelsToUnit(static_cast<float>(appLimits().paperMaxW), unit, dpi);
    width = std::min(std::max(width, lo), hi);
    height = std::min(std::max(height, lo), hi);
}

} // namespace morvane
