#pragma once

#include "core/app/pointConstraint.h"
#include "core/tools/gridBasis.h"

#include <cstdint>

namespace morvane {

// How strokes snap to the grid.
enum SnapMode : std::int32_t {
    kSnapOff = 0,
    kSnapParallel = 1,      // along the grid through the starting point
    kSnapLines = 2,         // onto the nearest grid line
    kSnapIntersections = 3, // from intersection to intersection
};

// Snaps stroke points to a grid frame in paper coordinates.
class GridSnap final : public PointConstraint {
public:
    GridSnap();

    // Sets mode, grid type and frame, recomputes the snap distances at the stored zoom and
    // resets; answers reset().
    bool configure(std::int32_t mode, std::int32_t type, const GridBasis &frame);

    bool isValid() override;
    bool isDecided() override;
    bool reset() override;
    void setZoom(float zoom) override;
    bool begin(StrokePoint &point) override;
    bool decide(const StrokePoint &first, const StrokePoint *points, std::int32_t count,
                bool final) override;
    void toGrid(StrokePoint &point) override;
    void apply(StrokePoint &point) override;

    std::int32_t axis() const { return axis_; }

private:
    void gridCoords(const StrokePoint &point, float &u, float &v) const;
    float snapValue(float value) const;

    std::int32_t mode_ = kSnapOff;
    std::int32_t type_ = 0;
    GridBasis frame_;
    bool engaged_ = false;
    std::int32_t state_ = -1; // -1 not evaluated, 0 undecided, 1 decided
    std::int32_t axis_ = -1;  // 0 none, 1 along x (v held), 2 along y (u held), 3 intersections
    float locked_ = 0;
    float lockedV_ = 0;
    float zoom_ = 1;
    float du_ = 0;
    float dv_ = 0;
};

} // namespace morvane
