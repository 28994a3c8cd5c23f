#pragma once

#include <cstdint>

namespace morvane {

// The stroke interpolation types (`StrokeFilterParams::type`): how the points between two
// samples are drawn.
enum StrokeInterpType : std::int32_t {
    kStrokeLine = 0,
    kStrokeMidpointLine = 1,
    kStrokeBSpline = 2,
    kStrokeSmoothBSpline = 3, // with the smoothing distance and count
    kStrokeBezier = 4,
    kStrokeSmoothBezier = 5, // with the smoothing distance and count
    // The setting a stroke begins with that keeps the previous stroke's setting.
    kStrokeKeepSetting = 255,
};

} // namespace morvane
