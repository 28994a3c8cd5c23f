#pragma once

#include "core/brush/strokePoint.h"

#include <cstdint>

namespace morvane {

// Keeps the points of a brush stroke inside the square of paper coordinates the stroke
// commands take (StrokeCommands::kPointLimit, 16.16): the pointer's path is cut where it
// leaves the square, so the points handed on lie on that path, and nothing is handed on while
// the pointer is beyond it. At low zoom a pointer near the window's edge, or dragged past it,
// is that far from the paper.
class StrokeLimitClip {
public:
    // The points of one step of the path that lie inside the square: where the path comes in
    // (when it does) and where it ends or leaves.
    struct Step {
        std::int32_t count = 0;
        StrokePoint points[2];
    };

    static bool inside(const StrokePoint &p);

    // The path starts at p; true when p is inside (then it is the stroke's first point).
    bool start(const StrokePoint &p);
    // The path goes on from the last point to p.
    Step follow(const StrokePoint &p);

private:
    StrokePoint last_;
};

} // namespace morvane
