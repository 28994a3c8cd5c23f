#pragma once

#include "core/tools/gridBasis.h"

#include <cstdint>
#include <vector>

namespace morvane {

// The visible piece of grid line k, window coordinates.
struct GridSegment {
    std::int32_t k = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    friend bool operator==(const GridSegment &, const GridSegment &) = default;
};

// One family of parallel grid lines in a window of W x H pixels: every line runs along the
// direction a, and line k + 1 is line k moved by the step b; line 0 passes the origin. Only
// the lines that meet the window, edges included, get a segment: the line clipped to it.
class GridLineFamily {
public:
    // Two lines of a family closer than this (window pixels, measured across the lines) are
    // not drawn: the family would be a solid area, and (nearly) parallel grid axes would ask
    // for unbounded numbers of lines.
    static constexpr double kMinLineGap = 2.0;
    // An axis shorter than this (window pixels) makes the grid too dense to draw.
    static constexpr float kMinAxis = 5.0f;

    // Empties the family and stores the frame; false when the direction or the step is zero or
    // the window has no size.
    bool setFrame(FloatPair direction, FloatPair step, FloatPair origin, std::int32_t width,
                  std::int32_t height);
    // Computes the segments: their number, or -1 for a degenerate frame.
    std::int32_t build();
    void clear();
    // The end points of line k's segment: 2, or -1 when the family holds no segment of k.
    std::int32_t segmentAt(std::int32_t k, FloatPair &p0, FloatPair &p1) const;

    bool valid() const { return valid_; }
    const std::vector<GridSegment> &segments() const { return segments_; }

private:
    FloatPair a_, b_, o_;
    std::int32_t width_ = 0, height_ = 0;
    bool valid_ = false;
    std::vector<GridSegment> segments_;
};

// The grid as the window sees it: the window frame (origin and the two axes in window pixels)
// and the two line families, family 1 the lines along axisX ("horizontal", v = k) and family 2
// the lines along axisY ("vertical", u = k).
class GridLines {
public:
    // Empties everything and stores the frame; true when both axes are non-zero and the size
    // is not zero.
    bool setAxes(FloatPair axisX, FloatPair axisY, FloatPair origin, std::int32_t width,
                 std::int32_t height);
    // Builds the families of a grid type: 1 family 1, 2 family 2, 3 both; another type empties
    // both and is type 0 (true). False when a wanted family cannot be built (for 3, when both
    // fail).
    bool build(std::int32_t type);
    void clear();
    // Some family has a segment to draw.
    bool hasLines() const;
    // Whether a window point lies within 0.2 grid units of an intersection; gives its indices.
    bool hitIntersection(FloatPair point, std::int32_t *u, std::int32_t *v) const;

    std::int32_t type() const { return type_; }
    const GridBasis &frame() const { return frame_; }
    const GridLineFamily &family1() const { return family1_; }
    const GridLineFamily &family2() const { return family2_; }

private:
    GridBasis frame_;
    std::int32_t type_ = 0;
    GridLineFamily family1_;
    GridLineFamily family2_;
};

} // namespace morvane
