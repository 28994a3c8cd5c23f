/*
 * Turns a brightness and a contrast value into a 256-entry byte table by bending the grey ramp
 * with power curves. The setters store only the differences from the ramp, and buildTable adds
 * them up, so it must run after a setter before the table reflects the new value.
 */
#include "core/base/brightContrastCurves.h"
#include "core/base/pixelMath.h"

#include <cmath>
#include <cstdlib>

namespace morvane {

namespace {

float exponentBase(std::int32_t value) {
    // A value of 0 gives 1, a power that changes nothing; 100 gives 0.3.
    return static_cast<float>(1.0 -
                              0.007 * static_cast<double>(static_cast<float>(std::abs(value))));
}

} // namespace

void BrightContrastCurves::reset() {
    // Neither cached value may equal 0 here, or the setters below would return early and keep the
    // old curves.
    brightness = contrast = -200;
    setBrightness(0);
    setContrast(0);
    buildTable();
}

bool BrightContrastCurves::setBrightness(std::int32_t value) {
    if (value == brightness)
        return false;
    const float e = exponentBase(value);
    // An exponent below 1 brightens: a value of 50 gives 0.65, which lifts 0.25 to about 0.41.
    const float x = value > 0 ? e : 1.0f / e;
    for (int i = 0; i < 256; ++i) {
        const float t = unitRampAt(i);
        brightnessCurve[i] = std::pow(t, x) - t;
    }
    brightness = value;
    return true;
}

bool BrightContrastCurves::setContrast(std::int32_t value) {
    if (value == contrast)
        return false;
    const float e = exponentBase(value);
    const float x1 = value < 0 ? e : 1.0f / e;
    const float x2 = value > 0 ? e : 1.0f / e;
    for (int j = 0; j < 128; ++j) {
        // Each half of the curve runs over its own range of 0 to about 1 (127 * 0.007874016).
        // Positive contrast darkens the lower half and lifts the upper one.
        const float t = static_cast<float>(j) * 0.007874016f;
        contrastCurve[j] = std::pow(t, x1) - t;
        contrastCurve[128 + j] = std::pow(t, x2) - t;
    }
    contrast = value;
    return true;
}

void BrightContrastCurves::buildTable() {
    for (int i = 0; i < 256; ++i) {
        float s = unitRampAt(i) + brightnessCurve[i];
        s += contrastCurve[i];
        s *= 255.0f;
        const float r = std::nearbyint(s); // ties to even in the default rounding mode
        table[i] = static_cast<std::uint8_t>(r <= 0.0f ? 0.0f : (r >= 255.0f ? 255.0f : r));
    }
}

} // namespace morvane
