#pragma once

#include "core/tools/gridSettings.h"

#include <cstdint>

namespace morvane {

struct FloatPair {
    float x = 0;
    float y = 0;
};

// The grid as a frame: grid coordinates (u, v) lie at origin + u * axisX + v * axisY.
// Horizontal grid lines are v = k, vertical ones u = k, for integers k.
struct GridBasis {
    std::int32_t width = 0; // the area the frame serves; both 0: unusable
    std::int32_t height = 0;
    FloatPair origin;
    FloatPair axisX;
    FloatPair axisY;
    float matrix[4] = {1, 0, 0, 1};  // row by row: [axisX.x, axisY.x; axisX.y, axisY.y]
    float inverse[4] = {1, 0, 0, 1}; // identity when the determinant is exactly 0

    static GridBasis fromSettings(const GridSettings &settings);
    // Sets the axes and recomputes matrix and inverse.
    void setAxes(FloatPair x, FloatPair y);
    // Whether the two axes span the plane well enough to draw or snap to: (nearly) parallel
    // axes make lines that crowd together without end.
    bool hasIndependentAxes() const;
};

// Maps guides in place through the affine matrix m (x' = m0 x + m1 y + m2, y' = m3 x + m4 y +
// m5); a direction maps as the difference of its two mapped end points. Returns count.
std::int32_t transformGuideLines(GuideLine *lines, std::int32_t count, const float m[6]);

} // namespace morvane
