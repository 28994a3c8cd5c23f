#pragma once

#include "core/tools/gridSettings.h"

namespace morvane {

// The grid moved by (dx, dy) paper pixels: the new origin is the moved origin brought back
// into the first grid cell (grid coordinates in [0, 1)), truncated to whole pixels, so that
// moving by whole cells leaves the grid as it was. The other values stay.
GridSettings movedGridOrigin(const GridSettings &settings, double dx, double dy);

} // namespace morvane
