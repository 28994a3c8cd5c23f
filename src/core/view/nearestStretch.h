#pragma once

#include "core/base/box.h"

#include <cstdint>

namespace morvane {

class DibCore;

// Draws a 32-bit source into the area of a 32-bit target at a 16.16 scale without smoothing:
// target pixel (x, y) takes source pixel origin + floor((p - at) / scale) on each axis, that
// is the source pixel holding the target pixel's top-left corner, clamped to the source. Rows
// that map to the same source row are copied from the row above; at 100 % rows are copied
// whole. The area must lie inside the target. False when either image is not 32-bit.
bool stretchNearest32(DibCore &target, const Rect &area, const DibCore &source, Point at,
                      Point origin, std::int32_t scale);

} // namespace morvane
