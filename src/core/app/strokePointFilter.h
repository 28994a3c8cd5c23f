#pragma once

#include "core/base/alignedArray.h"
#include "core/brush/strokePoint.h"

#include <cstdint>

namespace morvane {

// A buffer of stroke points with its counters.
class StrokePointFilter {
public:
    explicit StrokePointFilter(std::int32_t capacity) : capacity_(capacity) {}
    virtual ~StrokePointFilter() = default;
    StrokePointFilter(const StrokePointFilter &) = delete;
    StrokePointFilter &operator=(const StrokePointFilter &) = delete;

    // Clears the counters.
    virtual void reset();
    // Resets and allocates the buffer anew with capacity zeroed points; false when it fails.
    virtual bool begin();
    // The buffer exists and holds the buffered points.
    virtual bool isReady() const;

    std::int32_t capacity() const { return capacity_; }
    std::int32_t totalCount() const { return total_; }
    std::int32_t bufferedCount() const { return buffered_; }
    const StrokePoint *points() const { return points_.as<StrokePoint>(); }

protected:
    std::int32_t capacity_;
    std::int32_t total_ = 0;
    std::int32_t buffered_ = 0;
    ElemBuffer points_{static_cast<std::int32_t>(sizeof(StrokePoint))};
};

} // namespace morvane
