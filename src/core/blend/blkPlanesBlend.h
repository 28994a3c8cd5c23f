#pragma once

#include <cstdint>

#include "core/base/blendParams.h"
#include "core/base/blkImgChannel.h"
#include "core/base/blkPlanes.h"

// Blending of block planes: one layer's planes blended into an accumulator set by its blend mode
// and opacity, or copied with its watercolour border. Positions are image coordinates; a piece
// lies inside one block of the destination and of each source. Merging two layers is in
// blkPlanesMerge.h.
namespace morvane {

// ---- One channel, one piece or block ----

// Blends the piece srcBox of colour through alpha into dst at dstPoint: each byte d becomes
// the mode's result for (d, colour, alpha × opacity / 255). With three blocks of row scratch
// the rows go through the mode's row routine and the border; without, pixel by pixel.
bool blendPieceFrom(BlkImgChannel &dst, Point dstPoint, const Box &srcBox,
                    const BlkImgChannel &colour, const BlkImgChannel &alpha, BlendParams &params);
// The same from flat rows aligned with dstBox (a pen or work buffer).
bool blendRowsFrom(BlkImgChannel &dst, const Box &dstBox, BlendParams &params,
                   const std::uint8_t *colour, std::int32_t colourStride, const std::uint8_t *alpha,
                   std::int32_t alphaStride);
// The border effect of src (strength k) on one block of dst: d becomes d·(t + 255 − m)/255
// with t = d·m/255 and m = src·k/255. A uniform destination stays uniform under a uniform
// source. scratch holds one block.
bool borderBlockFrom(BlkImgChannel &dst, BlockPoint dstBlock, BlockPoint srcBlock,
                     const BlkImgChannel &src, std::uint32_t k, std::uint8_t *scratch);
// Called on a border plane: copies the colour rows of box (block coordinates of blockPoint)
// to out with the border of this plane at strength k applied. False when there is nothing to
// apply (k 0, a constant plane, a uniform 0 block) or the block is missing.
bool applyBorder(const BlkImgChannel &borderPlane, BlockPoint blockPoint, const Box &box,
                 const std::uint8_t *colour, std::int32_t colourStride, std::uint32_t k,
                 std::uint8_t *out, std::uint8_t *scratch, std::int32_t outStride);
// Copies a piece through the border effect of params' border plane.
bool copyPieceWithBorder(BlkImgChannel &dst, Point dstPoint, const Box &srcBox,
                         const BlkImgChannel &src, BlendParams &params);
// d becomes d + s − d·s/255 over one block.
bool screenBlockFrom(BlkImgChannel &dst, BlockPoint dstBlock, BlockPoint srcBlock,
                     const BlkImgChannel &src);
// On the alpha D of a value-plus-alpha pair: D = screen(D·(255 − a)/255, b·(255 − c)/255)
// with a, b at srcBlock and c at dstBlock. scratch holds one block.
bool mergeAlphaBlock(BlkImgChannel &dst, BlockPoint dstBlock, BlockPoint srcBlock,
                     const BlkImgChannel &a, const BlkImgChannel &c, const BlkImgChannel &b,
                     std::uint8_t *scratch);

// ---- Plane sets ----

// Blends src's colour planes into dst's by src's alpha, the mode and the opacity, at any
// offset between the two grids. dst's alpha plane never changes. The hue, saturation, colour
// and luminosity modes compute their colours from both sides first, and a texture of params
// multiplies src's alpha first (both with equal block sizes only).
bool blendFrom(BlkPlanes &dst, const BlkPlanes &src, Point dstPoint, Box srcBox,
               BlendParams &params);
// The same for sources whose grid is aligned with dst's (dstPoint and srcBox's corner differ
// by whole blocks): each piece takes the source block at its own position.
bool blendRectFrom(BlkPlanes &dst, const BlkPlanes &src, Point dstPoint, Box srcBox,
                   BlendParams &params);
// The same from a flat four-plane array (a pen or work buffer).
bool blendPlanesFrom(BlkPlanes &dst, const PlaneArrayN &src, Point dstPoint, Box srcBox,
                     BlendParams &params);
// Copies src with the watercolour border of params applied to the colour planes.
bool copyWithBorderFrom(BlkPlanes &dst, const BlkPlanes &src, Point dstPoint, Box srcBox,
                        BlendParams &params);
// Multiplies the alpha of the blocks of box by the texture of params; blocks whose alpha is
// uniformly 0 stay as they are. False when params carry no texture in force.
bool applyTextures(BlkPlanes &planes, const Box &box, BlendParams &params);

} // namespace morvane
