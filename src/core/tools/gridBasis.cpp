/*
 * Builds the coordinate frame of a grid from its settings and carries guide lines through an
 * affine matrix. setAxes keeps the axes, their matrix and its inverse in step, so axes should be
 * changed through it and not by direct assignment.
 */
#include "core/tools/gridBasis.h"

#include <cmath>

namespace morvane {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

} // namespace

void GridBasis::setAxes(FloatPair x, FloatPair y) {
    axisX = x;
    axisY = y;
    matrix[0] = x.x;
    matrix[1] = y.x;
    matrix[2] = x.y;
    matrix[3] = y.y;
    const float det = y.y * x.x - y.x * x.y;
    // The identity stands in for an inverse that does not exist and avoids dividing by 0.
    // Otherwise axes (2, 0) and (0, 4) have determinant 8 and inverse diagonal 0.5 and 0.25.
    if (det == 0.0f) {
        inverse[0] = 1;
        inverse[1] = 0;
        inverse[2] = 0;
        inverse[3] = 1;
        return;
    }
    inverse[0] = matrix[3] / det;
    inverse[1] = -matrix[1] / det;
    inverse[2] = -matrix[2] / det;
    inverse[3] = matrix[0] / det;
}

GridBasis GridBasis::fromSettings(const GridSettings &s) {
    GridBasis b;
    b.origin = {static_cast<float>(s.orgX), static_cast<float>(s.orgY)};
    const float a = static_cast<float>(s.degX * kRadiansPerDegree);
    const float c = static_cast<float>(s.degY * kRadiansPerDegree);
    const float lx = static_cast<float>(s.lenX);
    const float ly = static_cast<float>(s.lenY);
    // The second angle is measured from the vertical direction, so equal angles give perpendicular
    // axes.
    b.setAxes({lx * std::cos(a), lx * std::sin(a)}, {-ly * std::sin(c), ly * std::cos(c)});
    b.width = 100;
    b.height = 100;
    return b;
}

bool GridBasis::hasIndependentAxes() const {
    const double ax = std::hypot(axisX.x, axisX.y);
    const double ay = std::hypot(axisY.x, axisY.y);
    // Negated comparisons also reject NaN lengths.
    if (!(ax > 0) || !(ay > 0) || !std::isfinite(ax) || !std::isfinite(ay))
        return false;
    // The sine of the angle between the axes; below about a tenth of a degree the lines of the
    // two families run together.
    const double sine =
        std::fabs(double{axisX.x} * axisY.y - double{axisX.y} * axisY.x) / (ax * ay);
    return sine > 0.002;
}

std::int32_t transformGuideLines(GuideLine *lines, std::int32_t count, const float m[6]) {
    for (std::int32_t i = 0; i < count; ++i) {
        GuideLine &g = lines[i];
        const float x0 = m[0] * g.x + m[1] * g.y + m[2];
        const float y0 = m[3] * g.x + m[4] * g.y + m[5];
        const float x2 = g.x + g.dx;
        const float y2 = g.y + g.dy;
        const float x1 = m[0] * x2 + m[1] * y2 + m[2];
        const float y1 = m[3] * x2 + m[4] * y2 + m[5];
        // Written last, as both end points are computed from the old values; the translation
        // cancels in the differences.
        g = {x0, y0, x1 - x0, y1 - y0};
    }
    return count;
}

} // namespace morvane
