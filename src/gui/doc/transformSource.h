#pragma once

#include "core/base/box.h"

#include <array>
#include <cstdint>

namespace morvane {

class PaperIF;

// What a menu transform acts on: the source rectangle in pixels and whether it is the
// selected part of the layer rather than the whole layer (or folder).
struct TransformSource {
    Box rect;
    bool selectedPart = false;
    // The selection lay outside the layer, so the whole layer is used: worth a beep.
    bool selectionMissed = false;
};

// The active layer's content (a folder's with its members', the paper for an empty folder),
// or, while the selection is switched on and holds something, its bounds clipped to the
// layer's rectangle, at least 8 x 8 and kept inside that rectangle.
TransformSource transformSourceRect(PaperIF &paper, bool selectionEnabled);

// The affine matrix (a, b, c, d, e, f: x' = a x + b y + c, y' = d x + e y + f) that maps the
// rectangle onto the parallelogram of its corners (16.16 fixed point, in the order top-left,
// top-right, bottom-right, bottom-left of the rectangle's own orientation).
std::array<double, 6> quadMatrix(const Box &rect, const std::array<Point, 4> &corners);

} // namespace morvane
