/*
 * Gathers points that lie close together and lets their mean stand for them. Callers pass each
 * point to filter, which hands it to add and, from the returned code, holds the point back,
 * replaces it or lets it through. configure sets the limits and reset provides the buffer, without
 * which add reports that averaging is off. Points at the same position share one entry with a
 * higher weight.
 */
#include "core/brush/pointAverager_p.h"

#include "core/base/pixelMath.h"

#include <algorithm>

namespace morvane {

bool PointAverager::configure(std::int32_t distance, std::int32_t count) {
    const bool changed = distance != distance_ || count != count_;
    distance_ = distance;
    // Kept as a squared distance in 16.16 so add needs no square root: 2.0 (0x20000) gives 4.0
    // (0x40000).
    threshold_ = std::int64_t{distance} * distance >> 16;
    count_ = count;
    clearGroup();
    return changed;
}

bool PointAverager::reset() {
    const std::int32_t need = 2 * std::max(count_, 5);
    if (!(count_ > 1 && entries_.data() && entries_.count() >= need)) {
        entries_.release();
        entries_.allocZeroed(need);
    }
    ready_ = entries_.data() != nullptr;
    clearGroup();
    return ready_;
}

std::int32_t PointAverager::add(const StrokePoint &p) {
    if (count_ <= 1 || !entries_.data())
        return kOff;
    if (!ready_)
        return kNotReady;
    Entry *e = entries_.as<Entry>();
    if (open_ == 0) {
        e[0] = {1, p.x, p.y, p.pressure};
        open_ = 1;
        distinct_ = 1;
        return kAdded;
    }
    if (open_ >= count_)
        return kGroupFull;
    const std::int64_t dx = std::int64_t{p.x} - e[0].x;
    const std::int64_t dy = std::int64_t{p.y} - e[0].y;
    // Measured from the group's first point, not from its mean, so a slow movement cannot drag the
    // group along.
    if (((dx * dx + dy * dy) >> 16) > threshold_)
        return kLeft;
    std::int32_t i = 0;
    while (i < distinct_ && !(e[i].x == p.x && e[i].y == p.y))
        ++i;
    if (i < distinct_) {
        ++e[i].weight;
        e[i].pressureSum = clamp32(std::int64_t{e[i].pressureSum} + p.pressure);
    } else {
        // Cannot run past the buffer: there are never more distinct entries than points, and the
        // group is closed to new points at count_.
        e[distinct_++] = {1, p.x, p.y, p.pressure};
    }
    ++open_;
    return open_ == count_ ? kFilled : kAdded;
}

std::int32_t PointAverager::mean(StrokePoint &out) const {
    const Entry *e = entries_.as<Entry>();
    std::int64_t w = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t p = 0;
    for (std::int32_t i = 0; i < distinct_; ++i) {
        w += e[i].weight;
        x += std::int64_t{e[i].weight} * e[i].x;
        y += std::int64_t{e[i].weight} * e[i].y;
        p += e[i].pressureSum;
    }
    // An empty group leaves out unchanged and returns 0.
    if (w > 0)
        out = {static_cast<std::int32_t>(x / w), static_cast<std::int32_t>(y / w),
               static_cast<std::int32_t>(p / w)};
    return static_cast<std::int32_t>(w);
}

bool PointAverager::filter(StrokePoint &p) {
    const std::int32_t code = add(p);
    switch (code) {
    case kGroupFull:
    case kLeft: {
        if (open_ == 0)
            return true;
        // The new point is saved because mean overwrites p. The old group's mean goes out, and the
        // saved point opens the next group.
        const StrokePoint incoming = p;
        mean(p);
        clearGroup();
        add(incoming);
        return true;
    }
    case kAdded:
        return false;
    case kFilled:
        mean(p);
        clearGroup();
        return true;
    default:
        // Averaging is off or not ready, but a group is still open: the point goes out halfway to
        // that group's mean, so x 10 with mean 20 gives 15.
        if (open_ > 0) {
            StrokePoint m;
            mean(m);
            p = {static_cast<std::int32_t>((std::int64_t{p.x} + m.x) / 2),
                 static_cast<std::int32_t>((std::int64_t{p.y} + m.y) / 2),
                 static_cast<std::int32_t>((std::int64_t{p.pressure} + m.pressure) / 2)};
            clearGroup();
        }
        return true;
    }
}

} // namespace morvane
