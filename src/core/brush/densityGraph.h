#pragma once

#include "core/base/box.h"
#include "core/base/dib32.h"

#include <cstdint>

namespace morvane {

class PenTipEngine;

// The pen-tip window's picture of the density curve: the dab's cross-section, edge columns at
// the sides and the centre in the middle.

// Draws the cross-section of the engine's density table into a box of the image; false when
// the tables are not ready or the box (clipped) is at most two pixels wide.
bool renderDensityProfile(const PenTipEngine &engine, Dib32 &image, Box box, std::uint32_t colour);
// Draws the graph into the application's 128 x 128 graph image and scales it into dest, with
// the centre line, the base line and a frame.
bool renderDensityGraph(const PenTipEngine &engine, Dib32 &dest);
// The application's graph image, created at 128 x 128 when missing or of another size.
Dib32 &densityGraphImage();

} // namespace morvane
