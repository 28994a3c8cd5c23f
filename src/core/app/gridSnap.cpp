/*
 * Moves stroke points between paper and grid coordinates, works out which grid direction a stroke
 * follows and holds later points to it. The frame set by configure supplies the matrices, begin
 * clears the stroke state and rewrites the first point in grid coordinates, and decide watches the
 * travel of later points when the type leaves the axis open. Once an axis is engaged, apply maps a
 * paper point into the grid, replaces the held coordinate and maps it back. The points passed to
 * decide must already be in grid coordinates, since it compares them without converting.
 */
#include "core/app/gridSnap.h"

#include <cmath>

namespace morvane {

namespace {

// The nearest integer, halves upward.
float nearest(float value) {
    return std::floor(value + 0.5f);
}

std::int32_t toFixed(float value) {
    // The scaling is done in double, and the negated comparisons also catch NaN, which becomes
    // INT32_MIN.
    const double fixed = static_cast<double>(value) * 65536.0;
    // Outside the 16.16 range a point is meaningless; keep it in range instead of overflowing.
    if (!(fixed > -2147483648.0))
        return INT32_MIN;
    if (!(fixed < 2147483647.0))
        return INT32_MAX;
    return static_cast<std::int32_t>(fixed);
}

} // namespace

GridSnap::GridSnap() {
    frame_.origin = {0, 0};
    frame_.setAxes({0, 0}, {0, 0});
}

bool GridSnap::configure(std::int32_t mode, std::int32_t type, const GridBasis &frame) {
    mode_ = mode;
    type_ = type;
    frame_ = frame;
    // setZoom reads the inverse and origin of frame_, so it has to follow the assignment above.
    setZoom(zoom_);
    return reset();
}

bool GridSnap::isValid() {
    if (mode_ < kSnapOff || mode_ > kSnapIntersections || type_ < 0 || type_ > 3)
        return false;
    if (frame_.width == 0 && frame_.height == 0)
        return false;
    // Zero or parallel axes have no inverse: such a grid cannot place a point.
    if (!frame_.hasIndependentAxes())
        return false;
    return mode_ != kSnapIntersections || type_ == 3;
}

bool GridSnap::reset() {
    engaged_ = false;
    state_ = -1;
    axis_ = -1;
    locked_ = 0;
    lockedV_ = 0;
    return isValid();
}

// Evaluates once and remembers the answer in state_ until reset. An invalid setup counts as
// decided with axis 0, which makes apply leave points alone.
bool GridSnap::isDecided() {
    if (state_ == 0 || state_ == 1)
        return state_ == 1;
    if (!isValid()) {
        axis_ = 0;
        state_ = 1;
        return true;
    }
    axis_ = type_;
    if (type_ != 3) {
        state_ = 1;
        return true;
    }
    state_ = 0;
    return false;
}

void GridSnap::setZoom(float zoom) {
    zoom_ = zoom;
    const float s = 5.0f / zoom;
    const float x = s - frame_.origin.x;
    const float y = s - frame_.origin.y;
    du_ = frame_.inverse[0] * x + frame_.inverse[1] * y;
    dv_ = frame_.inverse[2] * x + frame_.inverse[3] * y;
}

void GridSnap::gridCoords(const StrokePoint &point, float &u, float &v) const {
    const float x = static_cast<float>(point.x) / 65536.0f - frame_.origin.x;
    const float y = static_cast<float>(point.y) / 65536.0f - frame_.origin.y;
    u = frame_.inverse[0] * x + frame_.inverse[1] * y;
    v = frame_.inverse[2] * x + frame_.inverse[3] * y;
}

void GridSnap::toGrid(StrokePoint &point) {
    float u = 0;
    float v = 0;
    gridCoords(point, u, v);
    point.x = toFixed(u);
    point.y = toFixed(v);
}

float GridSnap::snapValue(float value) const {
    return mode_ == kSnapParallel ? value : nearest(value);
}

bool GridSnap::begin(StrokePoint &point) {
    if (!reset())
        return false;
    toGrid(point);
    // With the axis still open, engaged_ stays false and apply passes points through until decide
    // settles it.
    if (!isDecided())
        return true;
    engaged_ = true;
    const float u = static_cast<float>(point.x) / 65536.0f;
    const float v = static_cast<float>(point.y) / 65536.0f;
    if (axis_ == 1)
        locked_ = snapValue(v);
    else if (axis_ == 2)
        locked_ = snapValue(u);
    else
        locked_ = 0;
    return true;
}

bool GridSnap::decide(const StrokePoint &first, const StrokePoint *points, std::int32_t count,
                      bool final) {
    if (isDecided())
        return true;
    const float uS = static_cast<float>(first.x) / 65536.0f;
    const float vS = static_cast<float>(first.y) / 65536.0f;
    if (mode_ == kSnapIntersections) {
        axis_ = 3;
        locked_ = nearest(uS);
        lockedV_ = nearest(vS);
    } else {
        float su = 0;
        float sv = 0;
        // Sums the distance of each point from the first. From (2, 3), the points (2.5, 3.1) and
        // (3, 3.1) give su 1.5 and sv 0.2, so axis 1 is chosen if du_ is at most 1.5.
        for (std::int32_t i = 0; i < count; ++i) {
            su += std::fabs(uS - static_cast<float>(points[i].x) / 65536.0f);
            sv += std::fabs(vS - static_cast<float>(points[i].y) / 65536.0f);
        }
        std::int32_t axis = 0;
        if (su > sv) {
            if (su >= du_)
                axis = 1;
        } else if (sv >= dv_) {
            axis = 2;
        }
        if (axis == 0) {
            if (!final)
                return false;
            // The last call must choose even after too little travel: a start at (2.4, 3.1)
            // compares 0.4 with 0.1 and gets axis 1. A tie gives 2.
            axis = std::fabs(uS - std::trunc(uS)) > std::fabs(vS - std::trunc(vS)) ? 1 : 2;
        }
        axis_ = axis;
        if (mode_ == kSnapOff)
            locked_ = 0;
        else
            locked_ = snapValue(axis == 1 ? vS : uS);
    }
    state_ = 1;
    engaged_ = true;
    return true;
}

void GridSnap::apply(StrokePoint &point) {
    if (!engaged_ || mode_ < kSnapParallel || mode_ > kSnapIntersections || axis_ < 1 || axis_ > 3)
        return;
    float u = 0;
    float v = 0;
    gridCoords(point, u, v);
    if (axis_ == 1) {
        v = locked_;
    } else if (axis_ == 2) {
        u = locked_;
    } else {
        const float nu = nearest(u);
        const float nv = nearest(v);
        // The held intersection changes only near another one: (4.2, 6.8) moves it to (4, 7),
        // while (4.4, 6.8) keeps the previous one.
        if (std::fabs(u - nu) <= 0.3f && std::fabs(v - nv) <= 0.3f) {
            locked_ = nu;
            lockedV_ = nv;
        }
        u = locked_;
        v = lockedV_;
    }
    point.x = toFixed(frame_.matrix[0] * u + frame_.matrix[1] * v + frame_.origin.x);
    point.y = toFixed(frame_.matrix[2] * u + frame_.matrix[3] * v + frame_.origin.y);
}

} // namespace morvane
