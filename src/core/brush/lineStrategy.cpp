/*
 * Supplies the geometry for walking a stroke: two neighbouring window points become a straight
 * segment, and positions and pressures along it come from linear interpolation. Both strategies
 * share the point window in state_ and the current segment in seg_, which setupSegment has to fill
 * before a length or a point is asked for. The midpoint variant rewrites the window after a push
 * and reads its segment one index further back.
 */
#include "core/brush/lineStrategy_p.h"

#include "core/base/pixelMath.h"
#include "core/brush/strokeDabSource_p.h"
#include "core/brush/strokeWalkState.h"

#include <algorithm>
#include <cmath>

namespace morvane {

StrokePoint midpointOf(const StrokePoint &a, const StrokePoint &b) {
    return {static_cast<std::int32_t>((std::int64_t{a.x} + b.x) / 2),
            static_cast<std::int32_t>((std::int64_t{a.y} + b.y) / 2),
            static_cast<std::int32_t>((std::int64_t{a.pressure} + b.pressure) / 2)};
}

std::int32_t chordLength(const StrokePoint &a, const StrokePoint &b) {
    const float fx = static_cast<float>(std::int64_t{b.x} - a.x) / 65536.0f;
    const float fy = static_cast<float>(std::int64_t{b.y} - a.y) / 65536.0f;
    return truncToInt32(std::sqrt(fx * fx + fy * fy) * 65536.0f);
}

bool LineStrategy::isReady() const {
    return state_->pointsInWindow > 1;
}

bool LineStrategy::segmentStart(StrokePoint &out) const {
    return state_->at(endIndex() + 1, out);
}

bool LineStrategy::segmentEnd(StrokePoint &out) const {
    return state_->at(endIndex(), out);
}

std::int32_t LineStrategy::segmentLength() {
    return chordLength(seg_.start, seg_.end);
}

bool LineStrategy::pointAt(StrokePoint &out, std::int32_t t) {
    // The shift rounds down, so dx -3 at t 32768 (one half) gives -2, where the division in
    // pointAtDistance gives -1.
    out.x = clamp32(seg_.start.x + ((std::int64_t{t} * seg_.dx) >> 16));
    out.y = clamp32(seg_.start.y + ((std::int64_t{t} * seg_.dy) >> 16));
    out.pressure = clamp32(seg_.start.pressure + ((std::int64_t{t} * seg_.dpressure) >> 16));
    return true;
}

std::int32_t LineStrategy::finish(StrokeDabSource &source) {
    StrokeWalkState &s = *state_;
    // The order of these tests matters: setupSegment has to fill seg_ before dx and dy are read. A
    // lone point or a zero-length first segment becomes a single dab.
    if (s.segmentsWalked == 0 &&
        (s.pointsInWindow < 2 || !setupSegment() || (seg_.dx == 0 && seg_.dy == 0)))
        return drawSingle(source);
    const std::int32_t taper = source.endTaper();
    if (taper > 0 && setupSegment())
        setEndTaper(chordLength(seg_.start, seg_.end), taper);
    return walk(source);
}

bool MidpointLineStrategy::afterPush() {
    StrokePoint *w = state_->points();
    if (!w || state_->windowSize() < 3)
        return false;
    // The corner's own position is discarded: neighbours at x 10 and 20 put it at 15 wherever it
    // was.
    w[1] = midpointOf(w[0], w[2]);
    return true;
}

std::int32_t MidpointLineStrategy::pointAtDistance(StrokePoint &out, std::int32_t distance,
                                                   std::int32_t length) {
    if (length == 0) {
        out = seg_.start;
        return 0;
    }
    const std::int64_t a = distance;
    out.x = clamp32(seg_.start.x + std::int64_t{seg_.dx} * a / length);
    out.y = clamp32(seg_.start.y + std::int64_t{seg_.dy} * a / length);
    out.pressure = clamp32(seg_.start.pressure + std::int64_t{seg_.dpressure} * a / length);
    // The result is the 16.16 fraction covered: distance 65536 of length 262144 gives 16384, a
    // quarter.
    return clamp32(a * 65536 / length);
}

} // namespace morvane
