#include "gui/input/brushInputClip.h"

#include "core/cmd/strokeCommands.h"

#include <algorithm>
#include <cmath>

namespace morvane {

namespace {

constexpr double kLimit = static_cast<double>(StrokeCommands::kPointLimit);

// The point at t of the way from a to b, held inside the square (rounding may not leave it).
StrokePoint along(const StrokePoint &a, const StrokePoint &b, double t) {
    const auto at = [t](std::int32_t from, std::int32_t to) {
        const double v = std::round(from + t * (static_cast<double>(to) - from));
        return static_cast<std::int32_t>(std::clamp(v, -kLimit, kLimit));
    };
    return {at(a.x, b.x), at(a.y, b.y),
            static_cast<std::int32_t>(
                std::round(a.pressure + t * (static_cast<double>(b.pressure) - a.pressure)))};
}

} // namespace

bool StrokeLimitClip::inside(const StrokePoint &p) {
    return std::abs(static_cast<double>(p.x)) <= kLimit &&
           std::abs(static_cast<double>(p.y)) <= kLimit;
}

bool StrokeLimitClip::start(const StrokePoint &p) {
    last_ = p;
    return inside(p);
}

StrokeLimitClip::Step StrokeLimitClip::follow(const StrokePoint &p) {
    const StrokePoint from = last_;
    last_ = p;
    // The part of the segment inside the square, as the range t0..t1 of its parameter.
    double t0 = 0.0, t1 = 1.0;
    const auto cut = [&t0, &t1](double start, double delta) {
        for (const double edge : {-kLimit, kLimit}) {
            // Which side of this edge is inside: above the lower edge, below the upper one.
            const double sign = edge < 0 ? 1.0 : -1.0;
            const double reach = sign * (start - edge);
            const double towards = sign * delta;
            if (towards == 0.0) {
                if (reach < 0.0)
                    return false;
                continue;
            }
            const double t = -reach / towards;
            if (towards > 0.0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
        return t0 <= t1;
    };
    Step step;
    if (!cut(from.x, static_cast<double>(p.x) - from.x) ||
        !cut(from.y, static_cast<double>(p.y) - from.y))
        return step;
    if (t0 > 0.0)
        step.points[step.count++] = along(from, p, t0);
    const StrokePoint end = t1 >= 1.0 ? p : along(from, p, t1);
    if (step.count == 0 || !(end == step.points[0]))
        step.points[step.count++] = end;
    return step;
}

} // namespace morvane
