/*
 * Collects the early points of a stroke until a constraint can decide, then constrains them all at
 * once. begin() allocates the buffers, start() takes the first point, and addPoint() feeds the
 * constraint until engage() runs. Two buffers run in step: points_ keeps the input and gridPoints_
 * the worked copy.
 */
#include "core/app/strokeSmoother.h"

namespace morvane {

void StrokeSmoother::reset() {
    StrokePointFilter::reset();
    engaged_ = false;
}

bool StrokeSmoother::begin() {
    if (constraint_ == nullptr || !constraint_->isValid())
        return false;
    reset();
    points_.release();
    gridPoints_.release();
    return points_.allocZeroed(capacity_) && gridPoints_.allocZeroed(capacity_);
}

bool StrokeSmoother::isReady() const {
    return StrokePointFilter::isReady() && gridPoints_.data() != nullptr &&
           gridPoints_.count() >= buffered_;
}

void StrokeSmoother::start(const StrokePoint &point) {
    reset();
    first_ = point;
    current_ = point;
    total_ = 1;
    constraint_->begin(current_);
    if (constraint_->isDecided()) {
        // apply() has to start from the input point, whatever begin() left in current_.
        current_ = point;
        constraint_->apply(current_);
        engaged_ = true;
    }
}

bool StrokeSmoother::addPoint(const StrokePoint &point, bool final) {
    if (!isReady() || buffered_ >= capacity_)
        return false;
    StrokePoint *raw = points_.as<StrokePoint>();
    StrokePoint *grid = gridPoints_.as<StrokePoint>();
    raw[buffered_] = point;
    grid[buffered_] = point;
    // Only the copy goes to the grid for the decision; the raw point stays as it came for
    // engage().
    constraint_->toGrid(grid[buffered_]);
    ++buffered_;
    ++total_;
    // A full buffer decides as a stroke's end would: the points held so far are never lost.
    const bool mustDecide = final || buffered_ >= capacity_;
    // With a capacity of 4, the fourth point forces the decision even when final is false.
    if (!constraint_->decide(current_, grid, buffered_, mustDecide))
        return true;
    engage();
    return true;
}

void StrokeSmoother::engage() {
    current_ = first_;
    constraint_->apply(current_);
    const StrokePoint *raw = points_.as<StrokePoint>();
    StrokePoint *grid = gridPoints_.as<StrokePoint>();
    for (std::int32_t i = 0; i < buffered_; ++i) {
        // Starts again from the raw point, so the grid rounding used for deciding does not reach
        // the held points.
        grid[i] = raw[i];
        constraint_->apply(grid[i]);
    }
    engaged_ = true;
}

} // namespace morvane
