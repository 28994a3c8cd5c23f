#pragma once

#include "core/base/blkPlanes.h"
#include "core/base/box.h"
#include "core/base/planeArray.h"

#include <memory>

namespace morvane {

// The unfiltered source of a filter run: the planes of a layer copied into flat planes over
// area, which may reach beyond the layer (its margin); 0 where the layer has nothing. Null
// when the memory cannot be had.
std::unique_ptr<PlaneArrayN> flatPlanesOver(BlkPlanes &planes, const Box &area);

} // namespace morvane
