/*
 * Turns a radius, flattening and angle into the coefficients of a rotated ellipse and its bounding
 * box; slope reads what set last stored.
 */
#include "core/brush/ellipseParams.h"

#include <algorithm>
#include <cmath>

namespace morvane {

void EllipseParams::set(float radius, float flattening, float radians) {
    const float e = std::max(1.0f, flattening);
    a = radius;
    b = a * e / 100.0f;
    angle = radians;
    s = std::sin(radians);
    c = std::cos(radians);
    h = c * c * b * b + s * s * a * a;
    k = 2.0f * (a * a - b * b) * c * s;
    g = s * s * b * b + c * c * a * a;
    f = a * a * b * b;
    D = 4.0f * g * h - k * k;
    // D is a²b² × 4 in exact arithmetic; a radius of 0 leaves an empty box, not a NaN.
    const float q = D > 0.0f ? f / D : 0.0f;
    // Radius 10, flattening 50 and angle 0 give g = 100, h = 25 and q = 0.25, so X = 10 and Y = 5.
    X = std::sqrt(std::max(0.0f, q * g * 4.0f));
    Y = std::sqrt(std::max(0.0f, q * h * 4.0f));
    invA = a > 0.0f ? 1.0f / a : 0.0f;
    eScale = e / 100.0f;
    invE = 100.0f / e;
}

float EllipseParams::slope(float x, float y) const {
    // Implicit differentiation of the ellipse equation; where den is 0 the tangent is vertical and
    // num's sign picks the limit.
    const float num = -(2.0f * h * x + k * y);
    const float den = 2.0f * g * y + k * x;
    if (den != 0.0f)
        return std::clamp(num / den, -1000.0f, 1000.0f);
    return num >= 0.0f ? 1000.0f : -1000.0f;
}

} // namespace morvane
