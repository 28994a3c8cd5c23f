#pragma once

#include "core/brush/strokePoint.h"
#include "core/brush/strokeStrategy.h"
#include "core/brush/strokeWalkState.h"

#include <cstdint>
#include <memory>

namespace morvane {

class PenTarget;
class StrokeTipEngine;
struct PenMethodParams;

// The point pipeline of a stroke context: the window of the latest points, the strategy that
// interpolates between them, the stroke parameters and the jitter generators.
class StrokePointPipeline {
public:
    // Builds the process-wide B-spline tables when they are missing.
    explicit StrokePointPipeline(StrokeTipEngine *engine);

    // Begins a stroke: strategy, window, counters, first point, target and jitter seeds.
    bool start(PenTarget *target, const StrokePoint &first);
    bool addPoint(StrokePoint point);
    // Keeps the strategy when its type matches the setting, else makes the setting's type.
    bool makeStrategy();

    StrokeWalkState &state() { return state_; }
    const StrokeWalkState &state() const { return state_; }
    StrokeStrategy *strategy() { return strategy_.get(); }
    StrokeTipEngine *engine() const { return engine_; }
    PenTarget *target() const { return target_; }

    // The interpolation setting; type 255 keeps the one in force.
    void setSettings(const StrokeInterpSettings &settings);
    const StrokeParams &params() const { return params_; }
    void setParams(const StrokeParams &params) { params_ = params; }
    // The pen method in force: its jitter switch, jitter amounts and minimum density.
    void setMethod(const PenMethodParams *method) { method_ = method; }
    const PenMethodParams *method() const { return method_; }

    JitterRandom &positionRandom() { return position_; }
    JitterRandom &radiusRandom() { return radius_; }
    JitterRandom &angleRandom() { return angle_; }
    std::int32_t radiusJitter() const { return radiusJitter_; }
    std::int32_t angleJitter() const { return angleJitter_; }

    std::int32_t layerIndex() const { return layerIndex_; }
    void setLayerIndex(std::int32_t index) { layerIndex_ = index; }
    std::int32_t lastDabCount() const { return lastDabCount_; }
    void setLastDabCount(std::int32_t n) { lastDabCount_ = n; }

private:
    void seedJitter(const StrokePoint &first);

    StrokeTipEngine *engine_;
    PenTarget *target_ = nullptr;
    StrokeParams params_;
    const PenMethodParams *method_ = nullptr;
    StrokeWalkState state_;
    std::unique_ptr<StrokeStrategy> strategy_;
    JitterRandom position_;
    JitterRandom radius_;
    JitterRandom angle_;
    std::int32_t radiusJitter_ = 0;
    std::int32_t angleJitter_ = 0;
    std::int32_t layerIndex_ = -1;
    std::int32_t lastDabCount_ = 0;
};

} // namespace morvane
