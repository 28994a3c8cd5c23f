/*
 * Turns a window of input points, newest first, into positions along a B-spline or Bezier curve
 * for the stroke walk. Each strategy finds its segment ends, estimates the length to choose how
 * finely to measure, and answers pointAt through evaluateAt, which also keeps the direction flag
 * up to date. The points, their count and the settings live in the shared StrokeWalkState. The
 * finish methods pad the window with copies of the newest point so that the tail of the curve is
 * walked too.
 */
#include "core/brush/curveStrategy_p.h"

#include "core/base/pixelMath.h"
#include "core/base/strokeInterpType.h"
#include "core/brush/lineStrategy_p.h"
#include "core/brush/rampTableList_p.h"
#include "core/brush/strokeDabSource_p.h"
#include "core/brush/strokeWalkState.h"

#include <algorithm>
#include <cstdlib>

namespace morvane {

namespace {

// Samples for measuring a curve whose rough length is `estimate`: one per two pixels beyond
// 8 pixels, else 4, at most `most`.
std::int32_t sampleCount(std::int32_t estimate, std::int32_t most) {
    // 0x80000 is 8 pixels in 16.16. A length of 20 pixels gives 10 samples, and just above 8 the
    // division gives 4, so the count does not jump at the threshold.
    const std::int32_t s = estimate > 0x80000 ? (estimate / 2) >> 16 : 4;
    return std::min(s, most);
}

// The walk stops feeding copies after this many attempts, whatever a filter does with them.
constexpr std::int32_t kMaxFillAttempts = 64;

} // namespace

bool configureAverager(PointAverager &averager, const StrokeInterpSettings &settings) {
    const std::int32_t view = settings.extra;
    // opt0 becomes 16.16 and is then divided by the view percentage: 3 at a view of 200 gives
    // 98304, which is 1.5. A view of 0 skips the division.
    std::int64_t distance = std::int64_t{settings.opt0} * 65536;
    if (view != 0 && view != 100)
        distance = distance * 100 / view;
    return averager.configure(clamp32(distance), settings.opt1);
}

bool CurveStrategy::evaluateAt(CurveKernel &kernel, std::int32_t base, StrokePoint &out,
                               std::int32_t t) {
    const StrokePoint *w = state_->points();
    if (!w || base < 0 || base >= state_->windowSize())
        return false;
    if (!kernel.evaluate(out, w + base, state_->windowSize() - base, t))
        return false;
    // A repeated position has no direction, so the flag keeps its last value. Equal distances
    // count as vertical.
    if (out.x != lastEval_.x || out.y != lastEval_.y) {
        const std::int64_t dx = std::int64_t{out.x} - lastEval_.x;
        const std::int64_t dy = std::int64_t{out.y} - lastEval_.y;
        state_->mostlyVertical = std::llabs(dy) >= std::llabs(dx) ? 1 : 0;
    }
    lastEval_ = out;
    return true;
}

BSplineStrategy::BSplineStrategy(StrokeWalkState *state)
    : CurveStrategy(state), kernel_(&RampTableList::global()) {}

bool BSplineStrategy::configure() {
    const std::int32_t order = state_->settings.sub;
    // An unchanged order also returns false, so true means that the kernel and the window width
    // were set anew.
    if (order == kernel_.order() || !kernel_.select(order))
        return false;
    windowWidth_ = kernel_.width();
    return true;
}

bool BSplineStrategy::isReady() const {
    return kernel_.isReady() && state_->pointsInWindow >= halfWidth() + 1;
}

// Entries run newest first, so the segment starts at the older entry halfWidth() and ends one
// entry nearer the newest.
bool BSplineStrategy::segmentStart(StrokePoint &out) const {
    return kernel_.isReady() && state_->at(halfWidth(), out);
}

bool BSplineStrategy::segmentEnd(StrokePoint &out) const {
    return kernel_.isReady() && state_->at(halfWidth() - 1, out);
}

bool BSplineStrategy::setupSegment() {
    const StrokePoint *w = state_->points();
    // The ends are the curve's own points at t = 0 and t = 1, not the input points that
    // segmentStart and segmentEnd give, because the spline averages the window.
    if (!w || state_->settings.type > kStrokeSmoothBezier ||
        !kernel_.evaluate(seg_.start, w, state_->windowSize(), 0) ||
        !kernel_.evaluate(seg_.end, w, state_->windowSize(), 0x10000))
        return false;
    seg_.dx = clamp32(std::int64_t{seg_.end.x} - seg_.start.x);
    seg_.dy = clamp32(std::int64_t{seg_.end.y} - seg_.start.y);
    seg_.dpressure = clamp32(std::int64_t{seg_.end.pressure} - seg_.start.pressure);
    return true;
}

std::int32_t BSplineStrategy::segmentLength() {
    // This reads seg_, so setupSegment has to run first. The chord only picks the sample count;
    // the returned length is the measured one.
    const std::int32_t samples = sampleCount(chordLength(seg_.start, seg_.end), 32);
    std::int32_t length = 0;
    if (!kernel_.measure(state_->points(), state_->windowSize(), samples, length))
        return 0;
    return length;
}

bool BSplineStrategy::pointAt(StrokePoint &out, std::int32_t t) {
    return evaluateAt(kernel_, 0, out, t);
}

std::int32_t BSplineStrategy::finish(StrokeDabSource &source) {
    StrokeWalkState &s = *state_;
    if (s.segmentsWalked == 0)
        return drawSingle(source);
    // The taper distance is taken before beforeFinish and the fed copies change the window.
    const std::int32_t taper = source.endTaper();
    if (taper >= 1)
        setEndTaper(distanceToNewest(), taper);
    beforeFinish();
    const std::int32_t h = halfWidth();
    std::int32_t placed = 0;
    Rect area;
    // Each round tops the window up to the h + 1 points that isReady asks for and then walks, so
    // the weights' centre can move on towards the last point.
    for (std::int32_t round = 0; round < h + 2; ++round) {
        // A filter may swallow a copy without adding a point, so the point count alone cannot be
        // trusted to end this loop.
        for (std::int32_t i = 0; i < kMaxFillAttempts && s.pointsInWindow < h + 1; ++i) {
            StrokePoint newest;
            if (!s.at(0, newest))
                break;
            feed(newest);
        }
        placed += walk(source);
        // The rounds' rectangles are joined, so that segmentRect ends up covering the whole tail
        // and not just the last walk.
        const Rect even = roundOutEven(s.segmentRect);
        area = round == 0 ? even : unionOfRects(area, even);
    }
    s.segmentRect = area;
    return placed;
}

bool BezierStrategy::configure() {
    const std::int32_t n = state_->settings.sub;
    if (n == kernel_.degree() || !kernel_.build(n))
        return false;
    windowWidth_ = n + 1;
    return true;
}

// This is longer than windowWidth_ because afterPush inserts a midpoint, after which the window
// holds n + 2 points.
std::int32_t BezierStrategy::historyLength() const {
    return kernel_.degree() + 3;
}

bool BezierStrategy::isReady() const {
    return kernel_.isReady() && state_->pointsInWindow >= kernel_.degree() + 1;
}

bool BezierStrategy::afterPush() {
    StrokeWalkState &s = *state_;
    // The exact match inserts one midpoint as the count reaches n + 1, and w[2] below needs a
    // window of at least 3.
    if (s.pointsInWindow != kernel_.degree() + 1 || s.windowSize() < 3)
        return true;
    // The curve is complete: it ends at the midpoint between the last two input points, and
    // the next curve starts there.
    StrokePoint *w = s.points();
    // The shift makes room by doubling the newest point, and the copy at index 1 is then
    // overwritten. For degree 2, the entries P2, P1, P0 become P2, M, P1, P0: the curve runs from
    // P0 to M, and P2 waits for the next one.
    s.shiftIn(w[0]);
    ++s.pointsInWindow;
    w[1] = midpointOf(w[0], w[2]);
    return true;
}

std::int32_t BezierStrategy::curveBase() const {
    const std::int32_t n = kernel_.degree();
    // The upper bound keeps all n + 1 control points inside the window. In a window too short for
    // them the base is 0, and segmentLength checks for that itself.
    const std::int32_t most = std::max(state_->windowSize() - n - 1, 0);
    return std::clamp(state_->pointsInWindow - n - 1, 0, most);
}

bool BezierStrategy::segmentStart(StrokePoint &out) const {
    return state_->at(state_->pointsInWindow - 1, out);
}

bool BezierStrategy::segmentEnd(StrokePoint &out) const {
    // With fewer than n + 1 points the index would be negative, so the newest point serves as the
    // end.
    const std::int32_t i = state_->pointsInWindow - kernel_.degree() - 1;
    return state_->at(i < 0 ? 0 : i, out);
}

std::int32_t BezierStrategy::segmentLength() {
    const std::int32_t n = kernel_.degree();
    const std::int32_t base = curveBase();
    const StrokePoint *w = state_->points();
    if (!w || base + n >= state_->windowSize())
        return 0;
    std::int64_t polygon = 0;
    for (std::int32_t i = 0; i < n; ++i)
        polygon += chordLength(w[base + i], w[base + i + 1]);
    // The control polygon is at least as long as the curve, so it is scaled down by degree: 65536
    // (1.0) for degree 2, 59392 (about 0.91) for degree 3, and the floor of 8192 from degree 12
    // on. The result only chooses the sample count.
    const std::int32_t f = std::clamp(83968 - (n + 1) * 6144, 8192, 65536);
    const std::int32_t estimate = clamp32((f * polygon) >> 16);
    std::int32_t length = 0;
    if (!kernel_.measure(w + base, state_->windowSize() - base, sampleCount(estimate, 64), length))
        return 0;
    return length;
}

// The kernel looks the distance up in its last measured table, so segmentLength must have run for
// the same curve. The length argument is not needed.
std::int32_t BezierStrategy::paramAtDistance(std::int32_t distance, std::int32_t) const {
    return kernel_.paramAtDistance(distance);
}

bool BezierStrategy::pointAt(StrokePoint &out, std::int32_t t) {
    return evaluateAt(kernel_, curveBase(), out, t);
}

std::int32_t BezierStrategy::finish(StrokeDabSource &source) {
    StrokeWalkState &s = *state_;
    if (s.pointsInWindow < 2)
        return drawSingle(source);
    // Two points in the same place make no curve, so they are drawn as a single dab. setupSegment
    // has to succeed before seg_ is read.
    if (s.segmentsWalked == 0 && s.pointsInWindow == 2 && setupSegment() && seg_.dx == 0 &&
        seg_.dy == 0)
        return drawSingle(source);
    const std::int32_t taper = source.endTaper();
    if (taper >= 1) {
        // Without a walked segment seg_ has not been set up by a walk yet, so it is filled before
        // the taper distance is taken.
        if (s.segmentsWalked == 0)
            setupSegment();
        setEndTaper(distanceToNewest(), taper);
    }
    beforeFinish();
    const std::int32_t n = kernel_.degree();
    // The copies are shifted straight into the window, so no midpoint is inserted. With n + 1
    // points curveBase is 0, and the last curve ends at the newest point itself.
    while (s.pointsInWindow < n + 1 && s.points()) {
        s.shiftIn(s.points()[0]);
        ++s.pointsInWindow;
    }
    return walk(source);
}

} // namespace morvane
