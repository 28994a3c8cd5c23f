#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

// A linear correction of the tablet's screen coordinates per axis, set from two points
// "(x0,y0)(x1,y1)" in the ini file; the input applies (v - offset) * invScale.
struct TabletLinearTrans {
    static constexpr float kMinScale = 1.0f / 1024.0f;
    struct Axis {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        float scale = 1.0f;
        float offset = 0.0f;
        float invScale = 1.0f;
        bool active() const { return scale != 1.0f || offset != 0.0f; }
        // False (the axis unchanged) when the text does not hold four numbers or they give
        // a scale that is not finite or smaller than kMinScale.
        bool parse(std::string_view text);
        // A 16.16 screen coordinate corrected: (v - offset) * invScale, truncated.
        std::int32_t apply(std::int32_t value) const;
    };
    bool enabled = false;
    Axis x;
    Axis y;

    // Parses both axes; the record is enabled when either axis is active.
    bool parse(std::string_view xText, std::string_view yText);
    // "X:<axis>, Y:<axis>" with each axis as its points or "disable".
    std::string describe() const;
};

} // namespace morvane
