#pragma once

#include "core/base/box.h"

#include <cstdint>

namespace morvane {

class Mask;
class Paper;

// Small questions about a paper that the command manager, its paper interface and its
// handlers share.

// Bytes held by a mask's planes; 0 without planes.
std::uint32_t maskMemorySize(const Mask &mask);
// The same for the mask at an index; 0 when there is none.
std::uint32_t maskMemorySizeAt(const Paper &paper, std::int32_t index);
// The bounds of the painted part of the layer at an index; false and {0, 0, 8, 8} when the
// layer is missing or holds nothing.
bool layerImageRectAt(const Paper &paper, std::int32_t index, Box &out);
// Layers whose rectangle reaches beyond an edge of the paper.
std::int32_t countLayersOutside(const Paper &paper);
// From layer n downwards, the first layer at depth d: its index when it is a folder, else -1;
// -1 for a missing layer or one shallower than d.
std::int32_t folderAtDepth(const Paper &paper, std::int32_t n, std::int32_t d);
// The topmost visible layer whose pixel at the point has a non-zero alpha; -1 when none.
std::int32_t layerAtPoint(const Paper &paper, Point point);
// Rebuilds the row table when asked or when the layer count changed; the number of rows,
// -1 when it cannot be built.
std::int32_t displayRows(Paper &paper, bool rebuild);

} // namespace morvane
