#pragma once

#include "core/base/box.h"
#include "core/tools/gridSettings.h"
#include "core/tools/paperWindowMap.h"

#include <cstdint>
#include <vector>

namespace morvane {

// A guide line as one view shows it: its point and direction in window coordinates and the
// piece of it inside the clip rectangle.
struct ProjectedGuide {
    float px = 0, py = 0;    // the guide's point, window coordinates
    float dx = 0, dy = 0;    // its direction, window coordinates
    std::int32_t count = -1; // -1 not clipped yet, 0 not visible, 2 visible
    Rect clip{};
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // the visible segment when count is 2

    // Maps the guide through the display and clips it: false (count -1, clip zero) when the clip
    // rectangle is empty. Computed in double; a guide whose mapping is not finite is not
    // visible.
    bool project(const GuideLine &guide, const PaperWindowMap &map, const Rect &clipRect);
    // Clips the projected line to the clip rectangle, all bounds inclusive: 2 or 0.
    std::int32_t clipToRect();
};

// The distance of a paper point from a guide line, paper pixels; -1 for a guide without a
// direction or with values that are not finite (it cannot be hit).
double guideDistance(const GuideLine &guide, double x, double y);

// The first guide, in list order, within tolerance paper pixels of the point; -1 when none.
std::int32_t hitGuideList(const std::vector<GuideLine> &guides, double x, double y,
                          double tolerance);

} // namespace morvane
