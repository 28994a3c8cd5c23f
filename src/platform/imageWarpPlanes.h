#pragma once

#include "platform/imageWarp.h"

#include <cstdint>
#include <vector>

namespace morvane {

// Warps of planar 8-bit images: up to kWarpMaxPlanes planes of one size that are mapped
// together, so that a destination pixel's source position and weights are worked out once for
// all of its planes.
inline constexpr int kWarpMaxPlanes = 4;

// A copy of part of a source in interleaved pixels, kept by the caller between the warps of one
// render: the blocks along a destination row tap overlapping parts of the source, which is then
// interleaved once for several blocks instead of once for each. The warps fill and reuse it; the
// source must not change while it is in use.
struct WarpSourceCache {
    std::vector<std::uint8_t> pixels;
    const std::uint8_t *src[kWarpMaxPlanes] = {};
    int stride = 0;
    int count = 0;
    int x = 0, y = 0, w = 0, h = 0; // the part of the source copied
};

struct WarpPlanes {
    const std::uint8_t *src[kWarpMaxPlanes] = {};
    int srcStride[kWarpMaxPlanes] = {};
    ImageSize srcSize;
    // Destination pixel (0, 0) of each plane; all planes share one row stride.
    std::uint8_t *dst[kWarpMaxPlanes] = {};
    int dstStride = 0;
    int count = 0;
    // Optional: the source copy kept between warps (see WarpSourceCache).
    WarpSourceCache *cache = nullptr;
};

// Pixel (i, j) of either image is the point (i, j). A destination pixel is written only when
// its source point lies in the source: for nearest neighbour within half a pixel of the edge
// pixels (the pixel it rounds to exists), for every other interpolation between the centres
// of the edge pixels. Other destination pixels keep their values.
//
// The source position of each pixel is held in 16.16 fixed point, stepped along rows in runs
// of at most 256 pixels from a position computed in double.
//
// Kernels (taps outside the source replicate its edge pixels):
// - nearest (interNearest): the pixel the position rounds to (halves up);
// - linear (interLinear): the four neighbours with weights in steps of 1/2048;
// - cubic (interCubic): Catmull-Rom (Keys' cubic with a = -0.5) over 4 x 4 neighbours;
// - Lanczos (interLanczos): windowed sinc with three lobes over 6 x 6 neighbours, its weights
//   normalised to sum to one;
//   (cubic and Lanczos weights for the position's fraction in steps of 1/1024)
// - supersampling (interSuper): the mean of an S x T grid of linear samples spread evenly
//   over the destination pixel, S and T being the source lengths (rounded up, at most 16) of
//   one destination step along x and along y; on an enlarged or unscaled map (S = T = 1) it is
//   the linear warp.
// Results are rounded to the nearest level and saturated to 0..255.

// Affine warp: coeffs map a source point to its destination point and must be invertible
// (the inverse's linear part within 1e6 source pixels per destination pixel).
int warpAffinePlanes8u(const WarpPlanes &planes, ImageRect dstRect, const AffineCoeffs coeffs,
                       int interpolation);

// The inverse (destination to source) of an affine map, as x = inv[0] i + inv[1] j + inv[2] and
// y = inv[3] i + inv[4] j + inv[5]; false when the map is singular or not finite.
bool invertAffineCoeffs(const AffineCoeffs coeffs, double inv[6]);

// The number of pixels of dstRect that warpAffinePlanes8u writes for a source of srcSize: 0
// when the source cannot reach the rectangle, its area when every pixel is written. Negative
// (an image status) for the warp's own errors.
std::int64_t warpAffineCoverage(ImageSize srcSize, ImageRect dstRect, const AffineCoeffs coeffs,
                                int interpolation);

// Bilinear warp onto a quadrilateral: the corners (x, y), (x + w - 1, y), (x + w - 1,
// y + h - 1), (x, y + h - 1) of srcRect go to quad's corners 0..3 (x0, y0, .. x3, y3, in
// destination coordinates), the points between them by the bilinear map. Destination pixels
// whose inverse lies outside the quadrilateral or outside the source keep their values. Only
// the part of srcRect inside the source is read (taps replicate its edges); srcRect must be
// at least 2 x 2 and overlap the source.
int warpBilinearPlanes8u(const WarpPlanes &planes, ImageRect dstRect, ImageRect srcRect,
                         const double quad[8], int interpolation);

} // namespace morvane
