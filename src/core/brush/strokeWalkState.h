#pragma once

#include "core/base/alignedArray.h"
#include "core/base/box.h"
#include "core/brush/strokePoint.h"

#include <cstdint>

namespace morvane {

// The interpolation state of a point pipeline: the setting, the window of the latest points
// (newest at index 0) and the walk's bookkeeping. The pipeline renews it at every stroke
// start; its strategy reads and updates it.
struct StrokeWalkState {
    StrokeInterpSettings settings{1, 0, 0, 0, 0};
    ElemBuffer window{static_cast<std::int32_t>(sizeof(StrokePoint))};
    std::int32_t pointsAdded = 0;
    // Points the strategy still has to consume; each walk takes its lag off.
    std::int32_t pointsInWindow = 0;
    std::uint8_t mostlyVertical = 0;

    std::int32_t segmentsWalked = 0;
    std::int32_t dabsDrawn = 0;
    std::int64_t distance = 0; // 16.16 along the stroke
    std::int32_t carry = 0;    // from the end of the last segment to the next dab
    Point lastDab;             // before scatter; (0, 0) = none
    std::int32_t minHalfExtent = 0;
    std::int32_t maxHalfExtent = 0;
    Rect segmentRect;
    Rect strokeRect;

    std::int32_t windowSize() const { return window.count(); }
    StrokePoint *points() { return window.as<StrokePoint>(); }
    const StrokePoint *points() const { return window.as<StrokePoint>(); }
    // Window entry i; false for a type beyond 5, no window or an index past its end.
    bool at(std::int32_t i, StrokePoint &out) const;
    // Shifts the window one entry towards its end and stores p at index 0.
    void shiftIn(const StrokePoint &p);
};

// The rectangle with left and top rounded down and right and bottom rounded up to even pixel
// coordinates, so that the areas of successive segments share their edges.
Rect roundOutEven(const Rect &r);

} // namespace morvane
