#pragma once

#include "core/base/box.h"

namespace morvane {

// A flat plane source whose pixels arrive on demand (the layer cache's copy of a layer, filled
// tile by tile): asked for an area before anything there is read or painted.
class PlaneAreaLoader {
public:
    virtual ~PlaneAreaLoader() = default;
    // Brings in the area's pixels; false when they cannot be, and nothing may be read there.
    virtual bool loadArea(const Box &area) = 0;
};

} // namespace morvane
