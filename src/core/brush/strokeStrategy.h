#pragma once

#include "core/brush/strokePoint.h"

#include <cstdint>

namespace morvane {

class StrokeDabSource;
struct StrokeWalkState;

// The piece of path a strategy hands to the dab walk.
struct StrokeSegment {
    StrokePoint start;
    StrokePoint end;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::int32_t dpressure = 0;
};

// The interpolator of a point pipeline: decides which piece of path lies between the points
// seen so far, and walks dabs along it. The walk, the one-dab case and the end-taper set-up are
// shared by every type; the geometry differs by type.
class StrokeStrategy {
public:
    explicit StrokeStrategy(StrokeWalkState *state) : state_(state) {}
    virtual ~StrokeStrategy() = default;
    StrokeStrategy(const StrokeStrategy &) = delete;
    StrokeStrategy &operator=(const StrokeStrategy &) = delete;

    virtual std::int32_t type() const = 0;
    virtual std::int32_t order() const { return 0; }
    // Takes over the state's setting; true when something changed.
    virtual bool configure() { return false; }
    // Entries beyond the newest point that the window must hold.
    virtual std::int32_t historyLength() const = 0;
    virtual bool isReady() const = 0;
    // Points one walk consumes.
    virtual std::int32_t lag() const { return 1; }
    // False when the point is absorbed.
    virtual bool filterPoint(StrokePoint &) { return true; }
    virtual bool afterPush() { return true; }
    virtual bool segmentStart(StrokePoint &out) const = 0;
    virtual bool segmentEnd(StrokePoint &out) const = 0;
    virtual bool setupSegment();
    virtual std::int32_t segmentLength() = 0;
    bool measureSegment(std::int32_t &length);
    virtual std::int32_t paramAtDistance(std::int32_t distance, std::int32_t length) const;
    virtual bool pointAt(StrokePoint &out, std::int32_t t) = 0;
    virtual std::int32_t pointAtDistance(StrokePoint &out, std::int32_t distance,
                                         std::int32_t length);
    virtual bool reset();

    // Places dabs along the current segment; the number placed.
    std::int32_t walk(StrokeDabSource &source);
    // The last piece of the stroke; the number of dabs placed.
    virtual std::int32_t finish(StrokeDabSource &source) = 0;
    // One dab at the segment's end point; 0 or 1.
    std::int32_t drawSingle(StrokeDabSource &source);

    // Runs an accepted point into the window: the filter, the shift and the counters.
    bool feed(StrokePoint p);

    const StrokeSegment &segment() const { return seg_; }
    std::int32_t lastRadius() const { return lastRadius_; }
    std::int32_t radiusMemory() const { return radiusMemory_; }
    std::int64_t endTaperStart() const { return taperStart_; }
    std::int64_t endTaperEnd() const { return taperEnd_; }

protected:
    // The end taper over the last `remaining` of the stroke, limited to the taper length.
    void setEndTaper(std::int32_t remaining, std::int32_t taper);
    // The distance from the current segment end to the newest window point.
    std::int32_t distanceToNewest() const;

    StrokeWalkState *state_;
    StrokeSegment seg_;
    std::int32_t lastRadius_ = 0;
    std::int32_t radiusMemory_ = 0;
    std::int64_t taperStart_ = 0;
    std::int64_t taperEnd_ = 0;
};

} // namespace morvane
