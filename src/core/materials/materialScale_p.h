#pragma once

#include "core/base/channel.h"
#include "core/base/planeArray.h"

namespace morvane {

// The high-quality area-averaging scales of the materials' working items: the whole source
// onto the whole destination. False when the scaler refuses or fails.
bool scaleGreyHQ(const Channel &src, Channel &dst);
bool scalePlanesHQ(const PlaneArray4 &src, PlaneArray4 &dst);

} // namespace morvane
