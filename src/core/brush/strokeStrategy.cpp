/*
 * Places dabs at spaced distances along the path between stroke points. feed pushes a point into
 * the shared window; walk then asks the concrete type for the segment's ends and length, steps
 * along it and consumes lag() points. Spacing left over at a segment's end is carried to the next
 * through StrokeWalkState, which also gathers the touched rectangles and counters. The taper
 * limits live in the strategy and are measured in distance along the whole stroke. drawSingle
 * covers the case of one lone dab.
 */
#include "core/brush/strokeStrategy.h"

#include "core/base/pixelMath.h"
#include "core/brush/strokeDabSource_p.h"
#include "core/brush/strokeWalkState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace morvane {

namespace {

// Takes the whole pixel of the centre and adds two pixels beyond the half-extent: x = 10.5 with
// half.w = 4 spans 4 to 16. The sums are 64-bit, so extreme positions saturate instead of
// wrapping.
Rect dabRect(std::int32_t x, std::int32_t y, Size half) {
    const std::int32_t px = x >> 16;
    const std::int32_t py = y >> 16;
    return {clamp32(std::int64_t{px} - half.w - 2), clamp32(std::int64_t{py} - half.h - 2),
            clamp32(std::int64_t{px} + half.w + 2), clamp32(std::int64_t{py} + half.h + 2)};
}

std::int32_t truncDiv(std::int64_t a, std::int64_t b) {
    return b == 0 ? 0 : clamp32(a / b);
}

// Keeps the range of dab half-extents of the stroke.
void noteHalfExtent(StrokeWalkState &s, Size half) {
    const std::int32_t m = std::max(half.w, half.h);
    // 0 stands for no dab noted yet, which is why start clears both fields.
    if (s.minHalfExtent == 0)
        s.minHalfExtent = s.maxHalfExtent = m;
    else if (m < s.minHalfExtent)
        s.minHalfExtent = m;
    else if (m > s.maxHalfExtent)
        s.maxHalfExtent = m;
}

} // namespace

bool StrokeStrategy::setupSegment() {
    if (!segmentStart(seg_.start) || !segmentEnd(seg_.end))
        return false;
    seg_.dx = clamp32(std::int64_t{seg_.end.x} - seg_.start.x);
    seg_.dy = clamp32(std::int64_t{seg_.end.y} - seg_.start.y);
    seg_.dpressure = clamp32(std::int64_t{seg_.end.pressure} - seg_.start.pressure);
    return true;
}

bool StrokeStrategy::measureSegment(std::int32_t &length) {
    length = segmentLength();
    if (length == 0)
        return false;
    state_->mostlyVertical = std::llabs(seg_.dy) >= std::llabs(seg_.dx) ? 1 : 0;
    return true;
}

// Assumes even speed along the segment: distance 50 of 200 gives 0x4000, a quarter of 0x10000.
std::int32_t StrokeStrategy::paramAtDistance(std::int32_t distance, std::int32_t length) const {
    return truncDiv(std::int64_t{distance} * 65536, length);
}

std::int32_t StrokeStrategy::pointAtDistance(StrokePoint &out, std::int32_t distance,
                                             std::int32_t length) {
    const std::int32_t t = paramAtDistance(distance, length);
    pointAt(out, t);
    return t;
}

bool StrokeStrategy::reset() {
    radiusMemory_ = 0;
    lastRadius_ = 0;
    taperStart_ = 0;
    taperEnd_ = 0;
    return true;
}

bool StrokeStrategy::feed(StrokePoint p) {
    StrokeWalkState &s = *state_;
    // An absorbed point is not an error, and it leaves the window and the counters untouched.
    if (!filterPoint(p))
        return true;
    // The shift needs a free place; walk and drawSingle make room by lowering pointsInWindow.
    if (s.pointsInWindow < s.windowSize())
        s.shiftIn(p);
    ++s.pointsAdded;
    ++s.pointsInWindow;
    return afterPush();
}

// Must run before the walk over the remaining piece, because walk advances distance. At distance
// 1000 with 300 remaining, a taper of 100 covers 1200 to 1300, and one of 500 is cut to 1000 to
// 1300.
void StrokeStrategy::setEndTaper(std::int32_t remaining, std::int32_t taper) {
    taperEnd_ = state_->distance + remaining;
    taperStart_ = taperEnd_ - std::min(taper, remaining);
}

std::int32_t StrokeStrategy::distanceToNewest() const {
    StrokePoint newest;
    if (!state_->at(0, newest))
        return 0;
    const std::int64_t dx = std::int64_t{newest.x} - seg_.end.x;
    const std::int64_t dy = std::int64_t{newest.y} - seg_.end.y;
    // The squares carry 32 fraction bits; the shift leaves 16 and the division removes those.
    // Offsets of 3 and 4 pixels give the root of 25, returned as 0x50000.
    const auto squared = static_cast<float>((dx * dx + dy * dy) >> 16);
    return truncToInt32(std::sqrt(squared / 65536.0f) * 65536.0f);
}

std::int32_t StrokeStrategy::walk(StrokeDabSource &source) {
    StrokeWalkState &s = *state_;
    if (!isReady() || !setupSegment())
        return 0;
    const std::int32_t sx = seg_.start.x >> 16;
    const std::int32_t sy = seg_.start.y >> 16;
    // A provisional area around the segment start, so the rectangles are set even if no dab falls
    // on this segment; the first dab placed replaces segmentRect.
    const Rect around{sx - 10, sy - 10, sx + 10, sy + 10};
    s.segmentRect = around;
    s.strokeRect = s.dabsDrawn == 0 ? around : unionOfRects(s.strokeRect, around);

    std::int32_t len = 0;
    // A segment without length still consumes its points, or the window would stay full.
    if (!measureSegment(len)) {
        s.pointsInWindow -= lag();
        return 0;
    }
    if (s.segmentsWalked == 0)
        s.lastDab = {0, 0};
    ++s.segmentsWalked;

    const std::int32_t e = source.nominalRadius();
    if (e <= 0) {
        // A tip without size draws nothing (every step below is relative to its radius).
        s.pointsInWindow -= lag();
        return 0;
    }
    // f is the radius at zero pressure and range what full pressure adds: with e = 20 and f = 5
    // pixels, half pressure gives 12.5.
    std::int32_t f = e;
    std::int32_t range = 0;
    if (source.pressureSizes()) {
        f = source.minRadius(e);
        range = e - f;
    }
    const std::int64_t d0 = s.distance;
    s.distance += len;
    // The next dab lies beyond this segment. A carry of 300 over a length of 100 leaves 200, while
    // distance has already advanced so that the tapers stay in place.
    if (len < s.carry) {
        s.carry -= len;
        s.pointsInWindow -= lag();
        return 0;
    }
    std::int32_t t = 0;
    std::int32_t h = 0;
    std::int64_t total = d0;
    if (s.carry > 0) {
        t = paramAtDistance(s.carry, len);
        h = s.carry;
        total = d0 + s.carry;
    }

    // The spacing at nominal radius, at least an eighth of a pixel so that the loop moves forward.
    const std::int32_t step = std::max(source.spacing(e), 8192);
    const std::int32_t startTaper = source.startTaper();
    const bool endActive =
        taperStart_ > 0 && static_cast<std::int32_t>(taperEnd_ - taperStart_) > 0;
    const std::int32_t fade = source.fadeOff() ? 0 : 0x50000;
    // The end taper limits the radius to radiusMemory_, which reset left at 0; without this a
    // stroke that begins inside its taper would shrink to the floor at once.
    if (endActive && s.dabsDrawn == 0)
        radiusMemory_ = e;
    const std::int32_t floorB = StrokeDabSource::floorRadius(e);
    std::int32_t floor = floorB;

    DabDirection direction;
    if (source.followsDirection()) {
        if (s.lastDab.x == 0 && s.lastDab.y == 0) {
            // No dab before this one: invent where the previous would have been from the
            // segment's own direction.
            StrokePoint a;
            StrokePoint b;
            if (t < 0x8000) {
                pointAt(a, t);
                pointAt(b, len < step ? 0x10000 : t + 0x1000);
                // Mirrors b about a: with a at x = 10 and b ahead at 12, the invented previous dab
                // is at 8.
                s.lastDab = {clamp32(2 * std::int64_t{a.x} - b.x),
                             clamp32(2 * std::int64_t{a.y} - b.y)};
            } else {
                pointAt(a, len < step ? 0 : t - 0x1000);
                s.lastDab = {a.x, a.y};
            }
        }
        // Points at the state itself, so the update of lastDab after each dab is seen by the next
        // drawDab.
        direction.previous = &s.lastDab;
    }

    const std::int32_t scatter = source.scatter(e);
    std::int64_t left = std::int64_t{len} - s.carry;
    std::int64_t next = 0;
    std::int32_t placed = 0;
    bool taperEnded = false;
    std::int32_t previousT = t;
    while (previousT <= 0x10000) {
        StrokePoint p;
        previousT = pointAtDistance(p, h, len);
        auto radius = clamp32(f + ((std::int64_t{p.pressure} * range) >> 16));
        std::int32_t density = source.densityAt(p.pressure);
        if (!taperEnded && !source.pressureDensities())
            density = 0x10000;
        if (endActive && total > taperStart_) {
            if (total < taperEnd_) {
                if (radius > floorB) {
                    // Shrinks in proportion to what is left of the taper: radius 80 at distance
                    // 1100 of a taper from 1000 to 1400 becomes 80 * 300 / 400 = 60. The memory is
                    // frozen during the taper, so rising pressure cannot thicken the end.
                    const std::int64_t v = std::int64_t{std::min(radius, radiusMemory_)} *
                                           (taperEnd_ - total) / (taperEnd_ - taperStart_);
                    radius = v > floor ? static_cast<std::int32_t>(v) : floor;
                } else {
                    floor = radius;
                }
                // With fade at 0 this test cannot hold inside the taper, which keeps the division
                // below from dividing by zero.
                if (total > taperEnd_ - fade)
                    density = clamp32(std::int64_t{density} * (taperEnd_ - total) / fade);
            } else {
                radius = floor;
                density = 0;
                taperEnded = true;
            }
        } else if (startTaper > 0 && total < startTaper) {
            if (radius > floorB) {
                const std::int64_t v = std::int64_t{radius} * total / startTaper;
                radius = v > floorB ? static_cast<std::int32_t>(v) : floorB;
            }
            if (total < fade)
                density = clamp32(std::int64_t{density} * total / fade);
        }

        // From here the pressure field carries the density. Scatter moves only this copy;
        // direction and lastDab keep the path point, so it does not turn the tip.
        StrokePoint dab{p.x, p.y, density};
        if (scatter != 0)
            source.jitterPosition(dab, truncDiv(std::int64_t{scatter} * radius, e));
        lastRadius_ = radius;
        direction.x = p.x;
        direction.y = p.y;
        direction.snap = 0;
        source.drawDab(dab, radius, direction);

        // Smaller dabs sit closer together: a step of 4 pixels at nominal radius becomes 2 at half
        // of it.
        next = std::max<std::int64_t>(std::int64_t{radius} * step / e, 8192);
        if (!endActive)
            radiusMemory_ = radius;
        s.lastDab = {p.x, p.y};

        // The rectangle follows the dab where the scatter put it: built around the path
        // point, it would cut off a dab pushed farther than its own size.
        const Size half = source.halfExtent(radius);
        const Rect r = dabRect(dab.x, dab.y, half);
        s.segmentRect = placed == 0 ? r : unionOfRects(s.segmentRect, r);
        s.strokeRect = s.dabsDrawn == 0 ? r : unionOfRects(s.strokeRect, r);
        noteHalfExtent(s, half);
        ++placed;
        ++s.dabsDrawn;
        if (left < next)
            break;
        h = clamp32(h + next);
        total += next;
        left -= next;
    }
    // With 3 pixels left and a spacing of 5, the first dab of the next segment comes after 2
    // pixels, which keeps the spacing even across the joint.
    s.carry = clamp32(next - left);
    s.pointsInWindow -= lag();
    return placed;
}

// Applies neither taper nor scatter and leaves distance and carry alone. It consumes one point
// whatever lag() says, even when the tip has no size and nothing is drawn.
std::int32_t StrokeStrategy::drawSingle(StrokeDabSource &source) {
    StrokeWalkState &s = *state_;
    StrokePoint p;
    if (!segmentEnd(p))
        return 0;
    s.pointsInWindow -= 1;
    ++s.segmentsWalked;
    s.mostlyVertical = 1;
    const std::int32_t e = source.nominalRadius();
    if (e <= 0)
        return 0;
    std::int32_t radius = e;
    if (source.pressureSizes()) {
        const std::int32_t f = source.minRadius(e);
        radius = clamp32(f + ((std::int64_t{p.pressure} * (std::int64_t{e} - f)) >> 16));
    }
    const std::int32_t density =
        source.pressureDensities() ? source.densityAt(p.pressure) : 0x10000;
    s.lastDab = {p.x, p.y};
    lastRadius_ = radius;
    DabDirection direction;
    direction.x = p.x;
    direction.y = p.y;
    direction.snap = 1;
    source.drawDab({p.x, p.y, density}, radius, direction);

    const Size half = source.halfExtent(radius);
    const Rect r = dabRect(p.x, p.y, half);
    s.segmentRect = r;
    s.strokeRect = s.dabsDrawn == 0 ? r : unionOfRects(s.strokeRect, r);
    noteHalfExtent(s, half);
    ++s.dabsDrawn;
    return 1;
}

} // namespace morvane
