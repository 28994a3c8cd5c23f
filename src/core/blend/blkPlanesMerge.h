#pragma once

#include "core/base/blendParams.h"
#include "core/base/blkPlanes.h"

// Merging of block planes: one layer's planes merged into another layer's with a correct alpha,
// as merging a layer down does. The destination blocks are merged on the worker pool (each
// from its own source pixels, so the result is the same on any number of threads); a texture
// in the parameters is then applied from several threads at once, to different blocks.
namespace morvane {

// Merges the layer src (its mode and opacity in sourceParams) into the layer dst (destParams)
// over src's rectangle: both sets of kind 9, 10 or 11 with the same plane count. The alpha
// accumulates; two uniform blocks merge into a uniform block. A texture of sourceParams
// multiplies src's alpha first.
bool mergeFrom(BlkPlanes &dst, const BlkPlanes &src, BlendParams &destParams,
               BlendParams &sourceParams);
// The merge of srcBox of src to dstPoint, piece by piece along both grids. False when nothing
// overlaps or when a piece cannot be merged.
bool mergeRectFrom(BlkPlanes &dst, const BlkPlanes &src, Point dstPoint, Box srcBox,
                   BlendParams &destParams, BlendParams &sourceParams);
// Merges the extra plane lists (value and alpha) of two layers block by block.
bool mergePlaneLists(BlkPlanes &dst, const BlkPlanes &src);

} // namespace morvane
