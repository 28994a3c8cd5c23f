#pragma once

#include "core/base/alignedArray.h"
#include "core/brush/strokePoint.h"

#include <cstdint>

namespace morvane {

// Merges hand jitter in front of the smoothed strategies: points that stay within a distance
// of the first point of their group are held back, and the group enters the stroke as one
// point, its weighted mean, when it is full or the pen leaves the distance.
class PointAverager {
public:
    // Results of add.
    static constexpr std::int32_t kOff = -2;
    static constexpr std::int32_t kNotReady = -1;
    static constexpr std::int32_t kGroupFull = 2;
    static constexpr std::int32_t kAdded = 3;
    static constexpr std::int32_t kFilled = 4;
    static constexpr std::int32_t kLeft = 5;

    struct Entry {
        std::int32_t weight;
        std::int32_t x;
        std::int32_t y;
        std::int32_t pressureSum;
    };

    // Distance in 16.16, count of points per group; empties the open group. True when either
    // differs from before.
    bool configure(std::int32_t distance, std::int32_t count);
    // Makes sure the entry buffer holds 2 x max(count, 5) entries; false when it cannot.
    bool reset();
    std::int32_t add(const StrokePoint &p);
    // The weighted mean of the open group; returns the total weight.
    std::int32_t mean(StrokePoint &out) const;
    // True when p (possibly replaced by a mean) goes on into the stroke.
    bool filter(StrokePoint &p);

    void setReady(bool ready) { ready_ = ready; }
    bool ready() const { return ready_; }
    std::int32_t openPoints() const { return open_; }
    std::int32_t distance() const { return distance_; }
    std::int64_t threshold() const { return threshold_; }
    std::int32_t count() const { return count_; }

private:
    void clearGroup() {
        open_ = 0;
        distinct_ = 0;
    }

    std::int32_t distance_ = 0;
    std::int64_t threshold_ = 0;
    std::int32_t count_ = 0;
    bool ready_ = false;
    std::int32_t open_ = 0;
    std::int32_t distinct_ = 0;
    ElemBuffer entries_{static_cast<std::int32_t>(sizeof(Entry))};
};

} // namespace morvane
