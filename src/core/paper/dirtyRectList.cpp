/*
 * Collects the rectangles waiting to be redrawn, clipped to fixed bounds, and joins those that
 * touch. A new rectangle goes through add, which merges it into a touching entry, takes a free
 * slot or, with none left, falls back to the nearest entry. A merge can make further entries meet,
 * so collapsing follows until no two touch. The array keeps unused slots behind the live ones, so
 * count_, not the array size, tells which entries are queued. Call reset first, since add clips
 * against its bounds.
 */
#include "core/paper/dirtyRectList.h"

#include <algorithm>

namespace morvane {

namespace {

// Widening before the subtraction keeps coordinates that lie far apart from overflowing. Ranges
// that only meet give 0: 0..10 and 10..20 have no gap, while 0..10 and 15..20 have a gap of 5.
std::int64_t gap(std::int32_t aLow, std::int32_t aHigh, std::int32_t bLow, std::int32_t bHigh) {
    if (bHigh < aLow) {
        return std::int64_t{aLow} - bHigh;
    }
    if (aHigh < bLow) {
        return std::int64_t{bLow} - aHigh;
    }
    return 0;
}

std::int64_t area(const Rect &r) {
    return (std::int64_t{r.right} - r.left) * (std::int64_t{r.bottom} - r.top);
}

// What is left of `entry` once `cut` is taken away, cutting off only a whole side: the
// entry stays whole unless the overlap spans its full height or width from one edge.
// False when nothing is left.
bool cutWholeSide(Rect &entry, const Rect &cut) {
    Rect in;
    if (!intersectRect(in, entry, cut)) {
        return true;
    }
    if (in == entry) {
        return false;
    }
    // Entry {0, 0, 100, 50} cut by {60, 0, 120, 50} overlaps in {60, 0, 100, 50}, so its right
    // edge moves to 60. A full-height strip from the middle reaches neither side and changes
    // nothing, because the rest would be two rectangles.
    if (in.top == entry.top && in.bottom == entry.bottom) {
        if (in.left == entry.left) {
            entry.left = in.right;
        } else if (in.right == entry.right) {
            entry.right = in.left;
        }
    } else if (in.left == entry.left && in.right == entry.right) {
        if (in.top == entry.top) {
            entry.top = in.bottom;
        } else if (in.bottom == entry.bottom) {
            entry.bottom = in.top;
        }
    }
    return true;
}

} // namespace

void DirtyRectList::reset(std::int32_t capacity, const Rect &bounds) {
    capacity_ = std::max(capacity, 0);
    rects_.assign(static_cast<std::size_t>(capacity_), Rect{});
    count_ = 0;
    bounds_ = bounds;
}

std::int64_t DirtyRectList::distance(const Rect &a, const Rect &b) {
    const std::int64_t dx = gap(a.left, a.right, b.left, b.right);
    const std::int64_t dy = gap(a.top, a.bottom, b.top, b.bottom);
    return dx * dx + dy * dy;
}

void DirtyRectList::setSingle(const Rect &r) {
    // With capacity 0 the array has no slot, so one is appended here.
    if (rects_.empty()) {
        rects_.push_back(r);
    } else {
        rects_[0] = r;
    }
    count_ = 1;
}

bool DirtyRectList::add(const Rect &input) {
    Rect r = input;
    if (r.left < bounds_.left) {
        r.left = bounds_.left;
    } else if (r.left > bounds_.right) {
        return false;
    }
    if (r.right > bounds_.right) {
        r.right = bounds_.right;
    } else if (r.right < bounds_.left) {
        return false;
    }
    if (r.top < bounds_.top) {
        r.top = bounds_.top;
    } else if (r.top > bounds_.bottom) {
        return false;
    }
    if (r.bottom > bounds_.bottom) {
        r.bottom = bounds_.bottom;
    } else if (r.bottom < bounds_.top) {
        return false;
    }
    // A rectangle that only shares an edge with the bounds passes the tests above, but clipping
    // leaves it without width or height.
    if (r.isEmpty()) {
        return false;
    }
    for (std::int32_t i = 0; i < count_; ++i) {
        if (touches(at(i), r)) {
            return mergeInto(i, r);
        }
    }
    if (count_ < arraySize()) {
        at(count_) = r;
        ++count_;
        return true;
    }
    const std::int32_t i = nearest(r);
    if (i < 0) {
        setSingle(r);
        return true;
    }
    return mergeInto(i, r);
}

bool DirtyRectList::mergeInto(std::int32_t index, const Rect &r) {
    if (index < 0) {
        index = nearest(r);
        if (index < 0) {
            setSingle(r);
            return true;
        }
    }
    if (index >= arraySize()) {
        return false;
    }
    at(index) = unionOfRects(at(index), r);
    bool merged = true;
    // The grown entry may now reach others before or after it, so the scan restarts from the first
    // entry after each merge. With {0, 0, 10, 10} and {20, 0, 30, 10} queued, adding {10, 0, 20,
    // 10} leaves the single entry {0, 0, 30, 10}. Each merge lowers count_, so the loop ends.
    while (merged) {
        merged = false;
        for (std::int32_t j = 0; count_ >= 2 && j <= count_ - 2; ++j) {
            if (!collapseAt(j)) {
                merged = true;
                break;
            }
        }
    }
    return true;
}

bool DirtyRectList::collapseAt(std::int32_t index) {
    for (std::int32_t k = index + 1; k < count_; ++k) {
        if (touches(at(index), at(k))) {
            at(index) = unionOfRects(at(index), at(k));
            std::copy(rects_.begin() + k + 1, rects_.begin() + count_, rects_.begin() + k);
            --count_;
            return false;
        }
    }
    return true;
}

std::int32_t DirtyRectList::nearest(const Rect &r) const {
    std::int32_t best = -1;
    std::int64_t bestDistance = 0;
    std::int64_t bestArea = 0;
    const std::int32_t n = std::min(count_, arraySize());
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int64_t d = distance(at(i), r);
        const std::int64_t a = area(at(i));
        if (best < 0 || d < bestDistance || (d == bestDistance && a < bestArea)) {
            best = i;
            bestDistance = d;
            bestArea = a;
        }
    }
    return best;
}

bool DirtyRectList::subtract(const Rect &r) {
    if (count_ <= 0) {
        return false;
    }
    // Going backwards means that removeAt shifts down only entries already handled, so none is
    // skipped.
    for (std::int32_t i = count_ - 1; i >= 0; --i) {
        Rect &entry = at(i);
        // Entries can be shrunk in place through at, so an empty one is dropped here even if r
        // misses it.
        if (entry.isEmpty()) {
            removeAt(i);
            continue;
        }
        const bool overlaps = r.left < entry.right && entry.left < r.right &&
                              r.top < entry.bottom && entry.top < r.bottom;
        if (overlaps && (!cutWholeSide(entry, r) || entry.isEmpty())) {
            removeAt(i);
        }
    }
    return true;
}

bool DirtyRectList::removeAt(std::int32_t index) {
    if (index < 0 || index >= arraySize() || index >= count_) {
        return false;
    }
    rects_.erase(rects_.begin() + index);
    --count_;
    if (arraySize() < capacity_) {
        rects_.resize(static_cast<std::size_t>(capacity_), Rect{});
    }
    return true;
}

} // namespace morvane
