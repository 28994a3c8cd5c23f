/*
 * Does the arithmetic that turns positions into shape corners, snapped values and a zoom scale.
 * The functions share no state. boxOutlineCorners and commandCorners keep the same order: the
 * second corner is squared first, the first is then derived from it for a centred shape, and
 * sorting comes last, as it drops the drag direction.
 */
#include "core/tools/outlineGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace morvane {

namespace {

// Rounds down below zero too: -1 by 4 gives -1 where the plain quotient is 0, so the snapping
// cells keep one width across the origin.
std::int32_t floorDiv(std::int32_t v, std::int32_t m) {
    const std::int32_t q = v / m;
    return (v % m != 0 && (v < 0) != (m < 0)) ? q - 1 : q;
}

// Adds in 64 bits so that a value near the top of the range cannot overflow; 65537 gives 2.
std::int32_t ceilFixed(std::int32_t v) {
    return static_cast<std::int32_t>((std::int64_t{v} + 0xFFFF) >> 16);
}

} // namespace

std::int32_t outlineZoomFactor(std::int32_t scale) {
    return std::max(1, scale >> 16);
}

std::int32_t snapToZoomGrid(std::int32_t v, std::int32_t m) {
    return m <= 1 ? v : m * floorDiv(v, m);
}

std::int32_t snapBoxCorner(std::int32_t v, std::int32_t m) {
    return m <= 1 ? v : m * floorDiv(v, m) + m / 2;
}

// The longer side wins and the drag direction stays: from (10, 10) to (4, 13) the side is 6,
// giving (4, 16).
Point squareCorner(Point fixed, Point moving) {
    const std::int64_t dx = std::int64_t{moving.x} - fixed.x;
    const std::int64_t dy = std::int64_t{moving.y} - fixed.y;
    const std::int64_t side = std::max(std::llabs(dx), std::llabs(dy));
    return {static_cast<std::int32_t>(fixed.x + (dx < 0 ? -side : side)),
            static_cast<std::int32_t>(fixed.y + (dy < 0 ? -side : side))};
}

// A zero-length line has no angle and is left alone. Otherwise the length is kept and the angle
// goes to the nearest step: 22.5 degrees gives 30 / 15 = 2 steps, so 30 degrees.
bool snapTo15Degrees(PointF start, PointF &end) {
    const double dx = end.x - start.x, dy = end.y - start.y;
    if (dx == 0.0 && dy == 0.0)
        return false;
    constexpr double pi = std::numbers::pi;
    double degrees = std::atan2(dy, dx) * 180.0 / pi;
    if (degrees < 0.0)
        degrees += 360.0;
    // A tie 7.5 degrees past a step goes up, whatever the rounding of the angle.
    const double step = std::floor((degrees + 7.5) / 15.0 + 1e-9) * pi / 12.0;
    const double length = std::sqrt(dx * dx + dy * dy);
    end = {start.x + length * std::cos(step), start.y + length * std::sin(step)};
    return true;
}

PaperBox boxOutlineCorners(Point anchorFixed, Point pointFixed, bool constrain, bool fromCentre) {
    PaperBox box;
    auto axis = [](std::int32_t a, std::int32_t p, std::int32_t &outA, std::int32_t &outP) {
        // The smaller end rounds down and the larger up, so the box takes in partly covered
        // pixels: 1.5 and 3.25 give 1 and 4.
        if (a <= p) {
            outA = a >> 16;
            outP = ceilFixed(p);
        } else {
            outA = ceilFixed(a);
            outP = p >> 16;
        }
    };
    axis(anchorFixed.x, pointFixed.x, box.first.x, box.second.x);
    axis(anchorFixed.y, pointFixed.y, box.first.y, box.second.y);
    if (constrain)
        box.second = squareCorner(box.first, box.second);
    if (fromCentre)
        box.first = centreCorner(box.first, box.second);
    box.ordered = {std::min(box.first.x, box.second.x), std::min(box.first.y, box.second.y),
                   std::max(box.first.x, box.second.x), std::max(box.first.y, box.second.y)};
    return box;
}

void commandCorners(Point &first, Point &second, bool constrain, bool fromCentre, bool order) {
    if (constrain)
        second = squareCorner(first, second);
    if (fromCentre)
        first = centreCorner(first, second);
    if (order) {
        const Point a = first, b = second;
        first = {std::min(a.x, b.x), std::min(a.y, b.y)};
        second = {std::max(a.x, b.x), std::max(a.y, b.y)};
    }
}

void shapeRectPath(Point first, Point second, Point out[5]) {
    const std::int32_t x0 = first.x, y0 = first.y, x1 = second.x, y1 = second.y;
    // Right-below or left-above: across first, then down; otherwise down first.
    const bool acrossFirst = (x1 >= x0) == (y1 >= y0);
    out[0] = {x0, y0};
    out[1] = acrossFirst ? Point{x1, y0} : Point{x0, y1};
    out[2] = {x1, y1};
    out[3] = acrossFirst ? Point{x0, y1} : Point{x1, y0};
    out[4] = {x0, y0};
}

std::int32_t freeZoomScale(std::int32_t scaleAtPress, double distanceAtPress, double distance) {
    if (!(distanceAtPress > 0.0) || !std::isfinite(distance))
        return std::clamp(scaleAtPress, 655, 0x100000);
    const double s0 = scaleAtPress / 65536.0;
    // Below a scale of 0.75 the drag counts for more, and at 0.75 both forms give 1. From 0.25, k
    // is 2 and a drag from 100 to 150 gives 200 / 100 * 0.25 = 0.5.
    const double k = s0 >= 0.75 ? 1.0 : 1.0 / (s0 + 0.25);
    const double scaled =
        ((distance - distanceAtPress) * k + distanceAtPress) / distanceAtPress * s0 * 65536.0;
    const double limited = std::clamp(scaled, 655.0, double{0x100000});
    return static_cast<std::int32_t>(limited);
}

} // namespace morvane
