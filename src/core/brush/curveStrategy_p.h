#pragma once

#include "core/base/strokeInterpType.h"
#include "core/brush/curveKernel_p.h"
#include "core/brush/pointAverager_p.h"
#include "core/brush/strokeStrategy.h"
#include "core/brush/strokeWalkState.h"

namespace morvane {

// What the curve types share: a kernel, the window width it needs and the last evaluated
// point, which sets the mostly-vertical flag as the curve turns.
class CurveStrategy : public StrokeStrategy {
public:
    using StrokeStrategy::StrokeStrategy;

    std::int32_t historyLength() const override { return windowWidth_; }
    std::int32_t windowWidth() const { return windowWidth_; }

protected:
    // Evaluates the kernel on the window from entry base and follows the curve's direction.
    bool evaluateAt(CurveKernel &kernel, std::int32_t base, StrokePoint &out, std::int32_t t);

    std::int32_t windowWidth_ = 0;
    StrokePoint lastEval_;
};

// Type 2: the curve through B-spline-weighted means of the window; every segment advances the
// weights' centre by one input point.
class BSplineStrategy : public CurveStrategy {
public:
    explicit BSplineStrategy(StrokeWalkState *state);

    std::int32_t type() const override { return kStrokeBSpline; }
    std::int32_t order() const override { return kernel_.order(); }
    bool configure() override;
    bool isReady() const override;
    bool segmentStart(StrokePoint &out) const override;
    bool segmentEnd(StrokePoint &out) const override;
    bool setupSegment() override;
    std::int32_t segmentLength() override;
    bool pointAt(StrokePoint &out, std::int32_t t) override;
    std::int32_t finish(StrokeDabSource &source) override;

    const BSplineKernel &kernel() const { return kernel_; }

protected:
    virtual void beforeFinish() {}
    std::int32_t halfWidth() const { return kernel_.width() / 2; }

    BSplineKernel kernel_;
};

// Type 4: piecewise Bezier curves of the set degree that meet at the midpoints of the input
// segments.
class BezierStrategy : public CurveStrategy {
public:
    using CurveStrategy::CurveStrategy;

    std::int32_t type() const override { return kStrokeBezier; }
    std::int32_t order() const override { return kernel_.degree(); }
    bool configure() override;
    std::int32_t historyLength() const override;
    bool isReady() const override;
    std::int32_t lag() const override { return kernel_.degree(); }
    bool afterPush() override;
    bool segmentStart(StrokePoint &out) const override;
    bool segmentEnd(StrokePoint &out) const override;
    std::int32_t segmentLength() override;
    std::int32_t paramAtDistance(std::int32_t distance, std::int32_t length) const override;
    bool pointAt(StrokePoint &out, std::int32_t t) override;
    std::int32_t finish(StrokeDabSource &source) override;

    const BernsteinKernel &kernel() const { return kernel_; }

protected:
    virtual void beforeFinish() {}
    // Window index of the newest control point of the current curve.
    std::int32_t curveBase() const;

    BernsteinKernel kernel_;
};

// Configures an averager from the interpolation setting; true when it changed.
bool configureAverager(PointAverager &averager, const StrokeInterpSettings &settings);

// A curve type behind a point averager that merges hand jitter before the window.
template <class Curve, std::int32_t Type> class SmoothedStrategy : public Curve {
public:
    using Curve::Curve;

    std::int32_t type() const override { return Type; }
    bool configure() override {
        const bool kernelChanged = Curve::configure();
        return configureAverager(averager_, this->state_->settings) || kernelChanged;
    }
    bool reset() override { return Curve::reset() && averager_.reset(); }
    bool filterPoint(StrokePoint &p) override { return averager_.filter(p); }
    const PointAverager &averager() const { return averager_; }

protected:
    // The finish's copies of the last point merge an open group instead of joining it.
    void beforeFinish() override { averager_.setReady(false); }

    PointAverager averager_;
};

// Type 3: type 2 behind a point averager.
using SmoothBSplineStrategy = SmoothedStrategy<BSplineStrategy, kStrokeSmoothBSpline>;
// Type 5: type 4 behind a point averager.
using SmoothBezierStrategy = SmoothedStrategy<BezierStrategy, kStrokeSmoothBezier>;

} // namespace morvane
