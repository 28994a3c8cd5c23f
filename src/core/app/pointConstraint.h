#pragma once

#include "core/brush/strokePoint.h"

#include <cstdint>

namespace morvane {

// A rule that moves stroke points, deciding its direction from the first points of a stroke.
// Points are paper positions in 16.16; their pressure passes through unchanged.
class PointConstraint {
public:
    virtual bool isValid() = 0;
    virtual bool isDecided() = 0;
    // Forgets the decision; answers isValid().
    virtual bool reset() = 0;
    virtual void setZoom(float zoom) = 0;
    // Starts a stroke at the point, which is turned into grid coordinates in place.
    virtual bool begin(StrokePoint &point) = 0;
    // Tries to decide from the first point and the buffered points (grid coordinates); with
    // final set it must decide.
    virtual bool decide(const StrokePoint &first, const StrokePoint *points, std::int32_t count,
                        bool final) = 0;
    virtual void toGrid(StrokePoint &point) = 0;
    virtual void apply(StrokePoint &point) = 0;

protected:
    ~PointConstraint() = default;
};

// The constraint that changes nothing: the view's smoother holds it while snapping is off.
class PassThroughConstraint final : public PointConstraint {
public:
    bool isValid() override { return true; }
    bool isDecided() override { return true; }
    bool reset() override { return isValid(); }
    void setZoom(float) override {}
    bool begin(StrokePoint &point) override {
        reset();
        toGrid(point);
        return true;
    }
    bool decide(const StrokePoint &, const StrokePoint *, std::int32_t, bool) override {
        return true;
    }
    void toGrid(StrokePoint &) override {}
    void apply(StrokePoint &) override {}
};

} // namespace morvane
