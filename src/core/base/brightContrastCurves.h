#pragma once

#include <cstdint>

namespace morvane {

// The brightness and contrast look-up table: two additive float curves over the 256 grey
// levels and the byte table built from them. The setters cache the value their curve was
// built for and report whether anything changed.
struct BrightContrastCurves {
    float brightnessCurve[256] = {};
    float contrastCurve[256] = {};
    std::uint8_t table[256] = {};
    std::int32_t brightness = -200; // -200 = unset
    std::int32_t contrast = -200;

    // Curves and table for 0 / 0 (the identity).
    void reset();
    // Values are expected in -100..100; false (nothing rebuilt) for the cached value.
    bool setBrightness(std::int32_t value);
    bool setContrast(std::int32_t value);
    // The byte table from the ramp and both curves.
    void buildTable();
};

} // namespace morvane
