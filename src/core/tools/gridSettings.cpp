/*
 * Puts each value of a grid into its range independently of the others, and tells whether a guide
 * has finite numbers and a direction.
 */
#include "core/tools/gridSettings.h"

#include <algorithm>
#include <cmath>

namespace morvane {

std::int32_t GridSettings::foldAngle(std::int32_t degrees) {
    std::int32_t r = degrees % 360;
    // So 270 becomes -90, while 180 and -180 both stay as they are.
    if (r > 180)
        r -= 360;
    return r;
}

void GridSettings::validate() {
    type = std::clamp(type, 0, 3);
    orgX = std::clamp(orgX, 0, 999);
    orgY = std::clamp(orgY, 0, 999);
    lenX = std::clamp(lenX, 5, 1000);
    lenY = std::clamp(lenY, 5, 1000);
    degX = foldAngle(degX);
    degY = foldAngle(degY);
    opaque = std::clamp(opaque, 1, 100);
}

bool GuideLine::isUsable() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(dx) && std::isfinite(dy) &&
           (dx != 0.0f || dy != 0.0f);
}

} // namespace morvane
