/*
 * Sets up a stroke and feeds its points to an interpolation strategy. start must come first: it
 * picks the strategy, sizes the window from the strategy's history length, stores the first point,
 * prepares the target and seeds the jitter. Later points go through addPoint, which corrects the
 * pressure and passes them on. The strategy works on state_ through a pointer, so the pipeline
 * must not move while a strategy exists.
 */
#include "core/brush/strokePointPipeline.h"

#include "core/base/strokeInterpType.h"
#include "core/brush/curveStrategy_p.h"
#include "core/brush/lineStrategy_p.h"
#include "core/brush/penMethodParams.h"
#include "core/brush/rampTableList_p.h"
#include "core/brush/strokeDabSource_p.h"
#include "core/brush/strokeTipEngine.h"

namespace morvane {

StrokePointPipeline::StrokePointPipeline(StrokeTipEngine *engine) : engine_(engine) {
    RampTableList &tables = RampTableList::global();
    if (tables.count() < RampTableList::kLevels)
        tables.build();
}

void StrokePointPipeline::setSettings(const StrokeInterpSettings &settings) {
    if (settings.type != kStrokeKeepSetting)
        state_.settings = settings;
}

bool StrokePointPipeline::makeStrategy() {
    const std::int32_t type = state_.settings.type;
    if (!strategy_ || strategy_->type() != type) {
        strategy_.reset();
        switch (type) {
        case kStrokeMidpointLine:
            strategy_ = std::make_unique<MidpointLineStrategy>(&state_);
            break;
        case kStrokeBSpline:
            strategy_ = std::make_unique<BSplineStrategy>(&state_);
            break;
        case kStrokeSmoothBSpline:
            strategy_ = std::make_unique<SmoothBSplineStrategy>(&state_);
            break;
        case kStrokeBezier:
            strategy_ = std::make_unique<BezierStrategy>(&state_);
            break;
        case kStrokeSmoothBezier:
            strategy_ = std::make_unique<SmoothBezierStrategy>(&state_);
            break;
        // A type without its own case also gets the line strategy, but addPoint refuses types
        // above kStrokeSmoothBezier, so start fails for those.
        default:
            strategy_ = std::make_unique<LineStrategy>(&state_);
            break;
        }
    }
    // Runs for a kept strategy too, because other values of the setting may have changed; start
    // reads historyLength only after this.
    strategy_->configure();
    return true;
}

void StrokePointPipeline::seedJitter(const StrokePoint &first) {
    const auto x = static_cast<std::uint32_t>(first.x);
    const auto y = static_cast<std::uint32_t>(first.y);
    // The seeds depend only on the first point, before gamma, so an equal start repeats the same
    // jitter. Position (2, 3) at full pressure gives 0x60000 here, 0x302 for the radius and
    // 0x1B8000 for the angle.
    position_.reseed(x + y + static_cast<std::uint32_t>(first.pressure));
    const auto xWhole = static_cast<std::int16_t>(static_cast<std::uint16_t>(x >> 16));
    radius_.reseed((y >> 8) + static_cast<std::uint32_t>(std::int32_t{xWhole}));
    angle_.reseed(static_cast<std::uint32_t>((std::int64_t{first.x} + first.y) / 2) * 11u);
    const bool jitterOn = method_ && method_->tipJitterOff == 0;
    radiusJitter_ = jitterOn ? method_->radiusJitter : 0;
    angleJitter_ = jitterOn && engine_ && engine_->isShaped() ? method_->angleJitter : 0;
}

bool StrokePointPipeline::start(PenTarget *target, const StrokePoint &first) {
    makeStrategy();
    StrokeWalkState &s = state_;
    s.window.release();
    if (!s.window.allocZeroed(strategy_->historyLength() + 1))
        return false;
    s.pointsAdded = 0;
    s.pointsInWindow = 0;
    s.segmentsWalked = 0;
    s.dabsDrawn = 0;
    s.distance = 0;
    s.carry = 0;
    s.mostlyVertical = 0;
    s.minHalfExtent = 0;
    s.maxHalfExtent = 0;
    if (!strategy_->reset())
        return false;
    target_ = target;
    if (!addPoint(first))
        return false;
    if (!engine_ || !engine_->prepareTarget(target, first))
        return false;
    seedJitter(first);
    return true;
}

bool StrokePointPipeline::addPoint(StrokePoint point) {
    // Gamma is applied once, here, so the window holds corrected pressures.
    point.pressure = StrokeDabSource::applyGamma(point.pressure, params_.gamma);
    StrokeWalkState &s = state_;
    if (s.settings.type > kStrokeSmoothBezier || !s.window.data() || !strategy_)
        return false;
    if (s.pointsAdded == 0) {
        // Every slot gets the first point, so a strategy that looks back early finds a real
        // position instead of zeros; it still counts as one point.
        StrokePoint *w = s.points();
        for (std::int32_t i = 0; i < s.windowSize(); ++i)
            w[i] = point;
        s.pointsAdded = 1;
        s.pointsInWindow = 1;
        return true;
    }
    return strategy_->feed(point);
}

} // namespace morvane
