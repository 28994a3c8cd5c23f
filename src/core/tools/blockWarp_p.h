#pragma once

#include "core/base/blkImgChannel.h"
#include "core/base/box.h"
#include "core/tools/transformRender.h"
#include "platform/imageWarpPlanes.h"

#include <algorithm>
#include <cstdint>

namespace morvane {

class Channel;
class UniformTiles;

// The warps of one 64 x 64 block of a set of planes, shared by the renders through a matrix
// or onto corners, and the block rows of scales.
inline constexpr std::int32_t kWarpBlock = 64;
// Coordinates the warps accept: anything beyond this is no pixel of any image.
inline constexpr double kWarpCoordLimit = 1.0e9;

// The forward box of points (x, y) with the 2.9-pixel margin of the warps.
Box boundsOf(const double *xs, const double *ys, int n);

// Opens the planes of a block of n planes (all of one source size) that its warp must
// resample, covering `covered` of its pixels, in wp (their pixels allocated, left uncleared
// when the warp covers the whole block), and in which (when given) the index among the n of
// each plane opened. A plane whose source is one value wherever the block's taps can reach
// takes that value without resampling, and stays (or becomes) a uniform block when the warp
// covers the whole block or the block already holds that value. False when a block cannot
// be opened; true with wp.count 0 when no plane is left to resample.
bool openBlockPlanes(BlkImgChannel *const *planes, const Channel *const *sources, int n,
                     BlockPoint block, const Matrix3 &matrix, std::int64_t covered,
                     UniformTiles *tiles, WarpPlanes &wp, int *which = nullptr);

// Whether the n source planes are all of one size.
bool sameSizes(const Channel *const *sources, int n);

// The block's translation taken out of the forward matrix: the coefficients of its warp.
void blockCoeffs(const Matrix3 &matrix, BlockPoint block, AffineCoeffs coeffs);

// Warps block of n planes (all of one source size) in one pass (see openBlockPlanes for the
// planes of one value).
bool warpBlockPlanes(BlkImgChannel *const *planes, const Channel *const *sources, int n,
                     BlockPoint block, const Matrix3 &matrix, std::int32_t interpolation,
                     UniformTiles *tiles, WarpSourceCache *cache);

// Warps block of n planes onto the quadrilateral of quad by the bilinear map.
bool warpQuadPlanes(BlkImgChannel *const *planes, const Channel *const *sources, int n,
                    BlockPoint block, const QuadRecord &quad, std::int32_t interpolation);

// Whether any source pixel lies under the block's footprint (its inverse image with the
// margin of the warps): blocks beyond the source are not looked at.
bool reachesSource(const Matrix3 &inv, BlockPoint bp, Size srcSize);

// Calls fn with the destination planes and their source planes, at most four at a time, and
// the index of the first.
template <typename Fn> void forPlaneGroups(const BlkPlanes &dst, const PlaneArrayN &src, Fn fn) {
    for (std::int32_t first = 0; first < dst.planeCount; first += kWarpMaxPlanes) {
        BlkImgChannel *planes[kWarpMaxPlanes];
        const Channel *sources[kWarpMaxPlanes];
        const int n = std::min<std::int32_t>(kWarpMaxPlanes, dst.planeCount - first);
        for (int i = 0; i < n; ++i) {
            planes[i] = dst.plane(first + i);
            sources[i] = src.entryAt(first + i);
        }
        fn(planes, sources, n, first);
    }
}

} // namespace morvane
