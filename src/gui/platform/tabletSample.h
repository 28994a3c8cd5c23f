#pragma once

#include "core/brush/strokePoint.h"

namespace morvane {

// One tablet reading: a stroke point before it is mapped onto the paper, its position in
// screen pixels as 16.16 and its pressure 0..65536 (65536 = the device's full pressure).
using TabletSample = StrokePoint;

} // namespace morvane
