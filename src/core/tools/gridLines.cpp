/*
 * Computes the visible segments of a grid's two line families and finds the intersection near a
 * point. GridLines holds the frame: setAxes stores it, build hands each wanted family a direction
 * and a step, and GridLineFamily::build clips the numbered lines to the window. setAxes has to
 * come before build, and hitIntersection answers only once lines exist, using the inverse kept in
 * the frame.
 */
#include "core/tools/gridLines.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace morvane {

namespace {

// More segments than any window shows; a range beyond it is a degenerate frame.
constexpr double kMaxLines = 1 << 20;

bool isZero(FloatPair p) {
    return p.x == 0.0f && p.y == 0.0f;
}

// The parameter range [t0, t1] of the line q + t a inside [0, w] x [0, h], edges included.
bool clipLine(double qx, double qy, double ax, double ay, double w, double h, double &t0,
              double &t1) {
    t0 = -std::numeric_limits<double>::infinity();
    t1 = std::numeric_limits<double>::infinity();
    const double q[2] = {qx, qy};
    const double a[2] = {ax, ay};
    const double hi[2] = {w, h};
    for (int i = 0; i < 2; ++i) {
        // A line that does not move along this axis is either outside for its whole length or not
        // limited by it.
        if (a[i] == 0.0) {
            if (q[i] < 0.0 || q[i] > hi[i])
                return false;
            continue;
        }
        const double ta = -q[i] / a[i];
        const double tb = (hi[i] - q[i]) / a[i];
        // The min and max order entry and exit for either sign of the direction. From (-5, 3)
        // along (1, 0) in a 10 x 10 window, x gives 5 to 15 and y sets no limit.
        t0 = std::max(t0, std::min(ta, tb));
        t1 = std::min(t1, std::max(ta, tb));
    }
    // A line through a corner meets the window in one point; rounding must not lose it.
    const double slack = 1e-9 * (1.0 + std::fabs(t0) + std::fabs(t1));
    if (t0 > t1 + slack)
        return false;
    // When only the slack let the line through, the range collapses to a single point and is not
    // reversed.
    t1 = std::max(t0, t1);
    return true;
}

// Pulls end points that rounding left just outside back to the window's edge.
float clampTo(double v, double hi) {
    return static_cast<float>(std::clamp(v, 0.0, hi));
}

} // namespace

bool GridLineFamily::setFrame(FloatPair direction, FloatPair step, FloatPair origin,
                              std::int32_t width, std::int32_t height) {
    clear();
    a_ = direction;
    b_ = step;
    o_ = origin;
    width_ = width;
    height_ = height;
    return !isZero(a_) && !isZero(b_) && (width_ != 0 || height_ != 0);
}

void GridLineFamily::clear() {
    valid_ = false;
    segments_.clear();
    // Gives the memory back, whereas build only empties the list and can reuse its storage.
    segments_.shrink_to_fit();
}

// Returns -1 for an unusable frame, otherwise the number of segments. Lines too dense to draw give
// 0 with the family valid; an index range that is empty or too large gives 0 with it invalid.
std::int32_t GridLineFamily::build() {
    segments_.clear();
    valid_ = false;
    if (isZero(a_) || isZero(b_) || (width_ == 0 && height_ == 0) || width_ < 0 || height_ < 0)
        return -1;
    const double ax = a_.x, ay = a_.y, bx = b_.x, by = b_.y;
    const double lenA2 = ax * ax + ay * ay;
    if (!std::isfinite(lenA2) || !std::isfinite(bx * bx + by * by) ||
        !std::isfinite(double{o_.x}) || !std::isfinite(double{o_.y}))
        return -1;
    // A 5-pixel axis at an angle comes out of its float sine and cosine a hair shorter or
    // longer; only an axis shorter beyond that rounding is too dense.
    const double minAxis2 = double{kMinAxis} * kMinAxis * (1.0 - 1e-5);
    if (lenA2 < minAxis2 || bx * bx + by * by < minAxis2) {
        valid_ = true;
        return 0;
    }
    const double d = ax * by - ay * bx;
    // The cross product over the direction's length is the perpendicular gap, which can be much
    // less than the step's length: direction (10, 0) and step (8, 6) give 60 / 10 = 6, though the
    // step is 10 long. Parallel axes give 0.
    if (std::fabs(d) / std::sqrt(lenA2) < kMinLineGap) {
        valid_ = true;
        return 0;
    }
    // The line index of a window point: the step count across the lines from the origin.
    const auto indexAt = [&](double px, double py) {
        // With direction (10, 0), step (0, 5) and origin 0, the point (0, 20) gives 200 / 50 = 4,
        // the fourth line from the origin.
        return (ax * (py - o_.y) - ay * (px - o_.x)) / d;
    };
    const double w = width_, h = height_;
    const double corners[4] = {indexAt(0, 0), indexAt(w, 0), indexAt(0, h), indexAt(w, h)};
    const double lo = std::ceil(*std::min_element(corners, corners + 4));
    const double hi = std::floor(*std::max_element(corners, corners + 4));
    // The negated comparison catches NaN as well as an empty range, and the limits must hold
    // before the casts below.
    if (!(lo <= hi) || lo < std::numeric_limits<std::int32_t>::min() ||
        hi > std::numeric_limits<std::int32_t>::max() || hi - lo >= kMaxLines)
        return 0;
    const auto first = static_cast<std::int32_t>(lo);
    const auto last = static_cast<std::int32_t>(hi);
    segments_.reserve(static_cast<std::size_t>(std::int64_t{last} - first + 1));
    // The counter is 64-bit because last may be the largest 32-bit value, where a 32-bit increment
    // would overflow.
    for (std::int64_t k = first; k <= last; ++k) {
        // Each line is placed from the origin directly, so rounding errors do not build up from
        // line to line.
        const double qx = o_.x + static_cast<double>(k) * bx;
        const double qy = o_.y + static_cast<double>(k) * by;
        double t0 = 0, t1 = 0;
        if (!clipLine(qx, qy, ax, ay, w, h, t0, t1))
            continue;
        segments_.push_back({static_cast<std::int32_t>(k), clampTo(qx + t0 * ax, w),
                             clampTo(qy + t0 * ay, h), clampTo(qx + t1 * ax, w),
                             clampTo(qy + t1 * ay, h)});
    }
    valid_ = !segments_.empty();
    return static_cast<std::int32_t>(segments_.size());
}

std::int32_t GridLineFamily::segmentAt(std::int32_t k, FloatPair &p0, FloatPair &p1) const {
    if (!valid_)
        return -1;
    // The binary search relies on build adding segments in rising order of k. Lines that were not
    // kept are simply not found, and the 2 returned on success is the number of end points.
    const auto it =
        std::lower_bound(segments_.begin(), segments_.end(), k,
                         [](const GridSegment &s, std::int32_t index) { return s.k < index; });
    if (it == segments_.end() || it->k != k)
        return -1;
    p0 = {it->x0, it->y0};
    p1 = {it->x1, it->y1};
    return 2;
}

bool GridLines::setAxes(FloatPair axisX, FloatPair axisY, FloatPair origin, std::int32_t width,
                        std::int32_t height) {
    // Also resets the type, so hasLines stays false until build succeeds for the new frame.
    clear();
    frame_.width = width;
    frame_.height = height;
    frame_.origin = origin;
    frame_.setAxes(axisX, axisY);
    return !isZero(axisX) && !isZero(axisY) && (width != 0 || height != 0);
}

void GridLines::clear() {
    frame_ = GridBasis{};
    type_ = 0;
    family1_.clear();
    family2_.clear();
}

bool GridLines::build(std::int32_t type) {
    // The first family runs along axisX and steps by axisY, the second the other way round, so a
    // segment's k is its v in the first and its u in the second.
    const auto buildFamily = [&](GridLineFamily &f, FloatPair direction, FloatPair step) {
        return f.setFrame(direction, step, frame_.origin, frame_.width, frame_.height) &&
               f.build() >= 0;
    };
    bool ok = true;
    switch (type) {
    case 1:
        // Empties the family this type does not use, so lines from an earlier build do not remain.
        family2_.clear();
        ok = buildFamily(family1_, frame_.axisX, frame_.axisY);
        break;
    case 2:
        family1_.clear();
        ok = buildFamily(family2_, frame_.axisY, frame_.axisX);
        break;
    case 3: {
        const bool one = buildFamily(family1_, frame_.axisX, frame_.axisY);
        const bool two = buildFamily(family2_, frame_.axisY, frame_.axisX);
        // One usable family is enough for success.
        ok = one || two;
        break;
    }
    default:
        // This drops the frame too, so setAxes is needed again before lines can be built.
        clear();
        return true;
    }
    if (ok)
        type_ = type;
    return ok;
}

bool GridLines::hasLines() const {
    if (type_ == 0)
        return false;
    return (family1_.valid() && !family1_.segments().empty()) ||
           (family2_.valid() && !family2_.segments().empty());
}

bool GridLines::hitIntersection(FloatPair point, std::int32_t *u, std::int32_t *v) const {
    if (!hasLines())
        return false;
    const double dx = double{point.x} - frame_.origin.x;
    const double dy = double{point.y} - frame_.origin.y;
    // The inverse turns the offset from the origin into grid units, where intersections are whole
    // numbers.
    const double gu = frame_.inverse[0] * dx + frame_.inverse[1] * dy;
    const double gv = frame_.inverse[2] * dx + frame_.inverse[3] * dy;
    const double nu = std::floor(gu + 0.5);
    const double nv = std::floor(gv + 0.5);
    // The tolerance is a fifth of a cell on each axis, so with 50-pixel axes at right angles it is
    // 10 pixels. A point at (3.15, 1.9) hits (3, 2), while one at (3.3, 2) misses. The negated
    // form also rejects NaN.
    if (!(std::fabs(gu - nu) <= 0.2 && std::fabs(gv - nv) <= 0.2))
        return false;
    // Checked before the casts, since a value beyond 32 bits cannot be converted. Either output
    // pointer may be null.
    if (std::fabs(nu) > std::numeric_limits<std::int32_t>::max() ||
        std::fabs(nv) > std::numeric_limits<std::int32_t>::max())
        return false;
    if (u != nullptr)
        *u = static_cast<std::int32_t>(nu);
    if (v != nullptr)
        *v = static_cast<std::int32_t>(nv);
    return true;
}

} // namespace morvane
