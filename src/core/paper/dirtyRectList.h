#pragma once

#include "core/base/box.h"

#include <cstdint>
#include <vector>

namespace morvane {

// The queue of preview rectangles still to be redrawn. It keeps at most `capacity` rectangles
// inside its bounds: a new rectangle that touches a queued one is merged into it, and when the
// queue is full it is merged into the nearest one. Rectangles drawn at once are cut out of the
// queued ones so that no area is drawn twice. Rectangles are {left, top, right, bottom}.
class DirtyRectList {
public:
    // Capacity `capacity`, array size `capacity`, nothing queued, the given bounds.
    void reset(std::int32_t capacity, const Rect &bounds);

    // Queues a rectangle; false when nothing of it lies inside the bounds.
    bool add(const Rect &r);
    // Unites r into entry `index` (-1: into the nearest entry) and collapses touching entries.
    bool mergeInto(std::int32_t index, const Rect &r);
    // True when entry `index` touches no later entry; otherwise merges the first touching later
    // entry into it and removes that entry.
    bool collapseAt(std::int32_t index);
    // The entry nearest to r (smallest distance, then smallest area, then first); -1 when empty.
    std::int32_t nearest(const Rect &r) const;
    // Cuts r out of every queued entry (only whole sides are cut off); false when empty.
    bool subtract(const Rect &r);
    // Removes entry `index`; the array grows back to the capacity with zeroed entries.
    bool removeAt(std::int32_t index);

    std::int32_t capacity() const { return capacity_; }
    std::int32_t count() const { return count_; }
    std::int32_t arraySize() const { return static_cast<std::int32_t>(rects_.size()); }
    const Rect &bounds() const { return bounds_; }
    // Entry `index`; the paper's idle step shrinks the first entry from the top in place.
    Rect &at(std::int32_t index) { return rects_[static_cast<std::size_t>(index)]; }
    const Rect &at(std::int32_t index) const { return rects_[static_cast<std::size_t>(index)]; }

    // Squared gap between two rectangles; 0 when they overlap or share an edge or a corner.
    static std::int64_t distance(const Rect &a, const Rect &b);
    static bool touches(const Rect &a, const Rect &b) { return distance(a, b) == 0; }

private:
    void setSingle(const Rect &r);

    std::vector<Rect> rects_;
    std::int32_t capacity_ = 0;
    std::int32_t count_ = 0;
    Rect bounds_;
};

} // namespace morvane
