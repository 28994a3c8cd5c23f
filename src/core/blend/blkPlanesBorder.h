#pragma once

#include <cstdint>

#include "core/base/blkPlanes.h"

// The watercolour border of a layer baked into colour planes: plane 1 of a value-plus-alpha
// set darkens the blue, green and red planes of a four-plane set, block by block.
namespace morvane {

// Darkens dst's colour planes 0..2 by src's plane 1 at strength (0: nothing changes). dst
// must have four planes and src at least two; the grids pair whole blocks. False when a block
// pair fails or the scratch block cannot be had.
bool applyBorderFrom(BlkPlanes &dst, const BlkPlanes &src, Point &dstPoint, Box &srcRect,
                     std::uint32_t strength);
// The same from a layer's extra planes (a set of kind 12) with its watercolour border value.
bool copyWithValue(BlkPlanes &dst, const BlkPlanes &extraPlanes, Point dstPoint, Box srcRect,
                   std::uint32_t borderValue);

} // namespace morvane
