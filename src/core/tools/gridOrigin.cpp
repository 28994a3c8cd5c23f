#include "core/tools/gridOrigin.h"

#include "core/tools/gridBasis.h"

#include <cmath>

namespace morvane {

namespace {

// The fractional part in [0, 1); a value that rounds up to 1 is 0.
double fraction(double v) {
    const double f = v - std::floor(v);
    return f >= 1.0 ? 0.0 : f;
}

} // namespace

GridSettings movedGridOrigin(const GridSettings &settings, double dx, double dy) {
    GridSettings at0 = settings;
    at0.orgX = 0;
    at0.orgY = 0;
    const GridBasis b = GridBasis::fromSettings(at0);
    const double x = settings.orgX + dx;
    const double y = settings.orgY + dy;
    if (!std::isfinite(x) || !std::isfinite(y))
        return settings;
    // In double: single-precision grid coordinates would turn a whole-cell move into an origin
    // one pixel off after the truncation.
    const double xx = b.axisX.x, xy = b.axisX.y, yx = b.axisY.x, yy = b.axisY.y;
    const double det = xx * yy - yx * xy;
    if (det == 0.0)
        return settings;
    const double u = fraction((yy * x - yx * y) / det);
    const double v = fraction((xx * y - xy * x) / det);
    // A hair over, so that a value meant to be whole is not truncated to the one below.
    constexpr double kEpsilon = 1e-6;
    GridSettings moved = settings;
    moved.orgX = static_cast<std::int32_t>(std::floor(u * xx + v * yx + kEpsilon));
    moved.orgY = static_cast<std::int32_t>(std::floor(u * xy + v * yy + kEpsilon));
    return moved;
}

} // namespace morvane
