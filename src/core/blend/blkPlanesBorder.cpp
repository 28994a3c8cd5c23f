/*
 * Darkens colour planes in place through borderBlockFrom, one block pair at a time; copyWithValue
 * checks the source set's kind, then hands over to applyBorderFrom.
 */
#include "core/blend/blkPlanesBorder.h"

#include "core/base/alignedArray.h"
#include "core/base/blockWalk.h"
#include "core/base/planeKinds.h"
#include "core/blend/blkPlanesBlend.h"

namespace morvane {

bool applyBorderFrom(BlkPlanes &dst, const BlkPlanes &src, Point &dstPoint, Box &srcRect,
                     std::uint32_t strength) {
    const BlkImgChannel *first = dst.plane(0);
    if (!first)
        return false;
    AlignedArray scratch;
    // Widened before multiplying, so the product cannot overflow 32 bits.
    if (!scratch.resize(std::uint64_t(first->blockSize) * std::uint64_t(first->blockSize)))
        return false;
    return forEachBlockPair(dst.grid, src.grid, dstPoint, srcRect, [&](BlockPoint d, BlockPoint s) {
        if (dst.planeCount != 4 || src.planeCount < 2)
            return false;
        const BlkImgChannel *border = src.plane(1);
        if (!border)
            return false;
        for (std::int32_t i = 0; i < 3; ++i) {
            BlkImgChannel *colour = dst.plane(i);
            // With d = 100 and m = 255, t is 100 and the byte becomes 100·100/255 = 39. A failure
            // here leaves the planes already darkened as they are.
            if (!colour || !borderBlockFrom(*colour, d, s, *border, strength, scratch.data()))
                return false;
        }
        return true;
    });
}

bool copyWithValue(BlkPlanes &dst, const BlkPlanes &extraPlanes, Point dstPoint, Box srcRect,
                   std::uint32_t borderValue) {
    if (extraPlanes.kind() != kBlkPlaneGA8Kind)
        return false;
    // The walk gets this function's own copies of the point and box, so the caller's stay
    // unchanged.
    return applyBorderFrom(dst, extraPlanes, dstPoint, srcRect, borderValue);
}

} // namespace morvane
