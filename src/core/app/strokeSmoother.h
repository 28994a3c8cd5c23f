#pragma once

#include "core/app/pointConstraint.h"
#include "core/app/strokePointFilter.h"

#include <cstdint>

namespace morvane {

// Holds a stroke's points back until its constraint has decided the direction, then hands
// them over constrained. The brush input drives it: start(), addPoint() until engaged, then
// the constraint's apply() on every further point.
class StrokeSmoother : public StrokePointFilter {
public:
    explicit StrokeSmoother(std::int32_t capacity) : StrokePointFilter(capacity) {}

    void reset() override;
    // False without a valid constraint; else resets and allocates both buffers anew.
    bool begin() override;
    bool isReady() const override;

    // Takes a point of an undecided stroke. False when the buffer is full and the constraint
    // still undecided; with final set the constraint always decides. Once it decided, the
    // buffered points are constrained (heldPoints()) and the smoother is engaged.
    bool addPoint(const StrokePoint &point, bool final);

    // Stroke start at the point: resets, records the first point and lets the constraint
    // begin; engaged at once when the constraint decided on the spot.
    void start(const StrokePoint &point);

    void setConstraint(PointConstraint *constraint) { constraint_ = constraint; }
    PointConstraint *constraint() const { return constraint_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isEngaged() const { return engaged_; }
    // Once engaged: the constrained first point and the constrained held points in order.
    const StrokePoint &currentPoint() const { return current_; }
    const StrokePoint *heldPoints() const { return gridPoints_.as<StrokePoint>(); }

private:
    void engage();

    StrokePoint first_;
    bool enabled_ = false;
    bool engaged_ = false;
    PointConstraint *constraint_ = nullptr;
    ElemBuffer gridPoints_{static_cast<std::int32_t>(sizeof(StrokePoint))};
    StrokePoint current_;
};

} // namespace morvane
