#pragma once

#include "core/base/box.h"
#include "core/brush/strokePoint.h"

#include <cstdint>

namespace morvane {

class PenTarget;
class StrokePointPipeline;
class StrokeTipEngine;
struct PenMethodParams;
struct StrokeWalkState;

// Where a dab's direction comes from: the previous dab position (or none), this dab's position
// before scatter, and whether the engine centres the dab on its pixel.
struct DabDirection {
    const Point *previous = nullptr;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t snap = 0;
};

// What one walk of a strategy needs to place dabs: the pen-tip engine, the stroke parameters,
// the pen method's jitter and density settings and the pipeline's jitter generators. Built on
// the stack for every walk or finish.
class StrokeDabSource {
public:
    explicit StrokeDabSource(StrokePointPipeline &pipeline);

    std::int32_t nominalRadius() const;
    std::int32_t minRadius(std::int32_t nominal) const;
    std::int32_t spacing(std::int32_t radius) const;
    std::int32_t scatter(std::int32_t radius) const;
    bool jitterPosition(StrokePoint &point, std::int32_t amount);
    std::int32_t jitterRadius(std::int32_t radius);
    std::int32_t jitterAngle();
    Size halfExtent(std::int32_t radius) const;
    std::int32_t startTaper() const { return taperLength(params_.startTaper); }
    std::int32_t endTaper() const { return taperLength(params_.endTaper); }
    bool fadeOff() const;
    bool pressureSizes() const { return params_.options[0] != 0; }
    bool pressureDensities() const { return params_.options[1] != 0; }
    bool followsDirection() const;
    std::int32_t densityAt(std::int32_t pressure) const;
    // Hands one dab to the engine with its jittered radius and angle; the engine's result.
    bool drawDab(StrokePoint dab, std::int32_t radius, const DabDirection &direction);

    // The pressure raised to gamma / 100: the pipeline applies it to every incoming point, so
    // the walk takes pressures that are already curved.
    static std::int32_t applyGamma(std::int32_t pressure, std::int32_t gamma);
    // The smallest radius the tapers shrink a dab of nominal radius e to.
    static std::int32_t floorRadius(std::int32_t e);

private:
    std::int32_t taperLength(std::int32_t eighths) const;
    bool jitterOff() const;

    StrokeWalkState &state_;
    StrokePointPipeline &pipeline_;
    StrokeTipEngine &engine_;
    std::uint32_t color_;
    StrokeParams params_;
};

} // namespace morvane
