#pragma once

#include "core/base/strokeInterpType.h"
#include "core/brush/strokeStrategy.h"

namespace morvane {

// Type 0: straight segments from each point to the next.
class LineStrategy : public StrokeStrategy {
public:
    using StrokeStrategy::StrokeStrategy;

    std::int32_t type() const override { return kStrokeLine; }
    std::int32_t historyLength() const override { return 3; }
    bool isReady() const override;
    bool segmentStart(StrokePoint &out) const override;
    bool segmentEnd(StrokePoint &out) const override;
    std::int32_t segmentLength() override;
    bool pointAt(StrokePoint &out, std::int32_t t) override;
    std::int32_t finish(StrokeDabSource &source) override;

protected:
    // Window index of the segment's end; its start is one further back.
    virtual std::int32_t endIndex() const { return 0; }
};

// Type 1: every corner is cut at the mean of its neighbours, so drawing runs one point behind
// the input and never reaches the last point.
class MidpointLineStrategy : public LineStrategy {
public:
    using LineStrategy::LineStrategy;

    std::int32_t type() const override { return kStrokeMidpointLine; }
    bool afterPush() override;
    std::int32_t pointAtDistance(StrokePoint &out, std::int32_t distance,
                                 std::int32_t length) override;

protected:
    std::int32_t endIndex() const override { return 1; }
};

// The componentwise mean of two points, truncated towards zero.
StrokePoint midpointOf(const StrokePoint &a, const StrokePoint &b);
// The chord length between two 16.16 positions, in 16.16, single precision.
std::int32_t chordLength(const StrokePoint &a, const StrokePoint &b);

} // namespace morvane
