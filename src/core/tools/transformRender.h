#pragma once

#include "core/base/blkImgChannel.h"
#include "core/base/blkPlanes.h"
#include "core/base/box.h"
#include "core/base/planeArray.h"

#include <cstdint>

namespace morvane {

class Channel;

// Interpolation codes of the warps: 1 nearest neighbour, 2 linear, 4 cubic (Catmull-Rom),
// 8 super-sampling, 16 Lanczos (three lobes); the kernels are those of the platform's planar
// warps (platform/imageWarpPlanes.h). Any other code draws nothing.
inline constexpr std::int32_t kInterNearest = 1;
inline constexpr std::int32_t kInterLinear = 2;
inline constexpr std::int32_t kInterCubic = 4;
inline constexpr std::int32_t kInterSuper = 8;
inline constexpr std::int32_t kInterLanczos = 16;

// A 3 x 3 row-major matrix; the first two rows map source-plane coordinates (relative to the
// source array's origin) to paper pixels.
using Matrix3 = double[9];

// Renders the source rectangle (paper coordinates in, clipped and relative to the source
// origin out) of src through the matrix into the blocks of dst, plane by plane. result is the
// rectangle drawn (written only when something was). False for a source rectangle outside the
// planes, a singular matrix, different plane counts or a block that could not be allocated
// (what was drawn before then stays); true with nothing drawn when the image misses dst or clip.
// Destination pixels whose source position lies outside the source keep their values.
bool renderLayerByMatrix(BlkPlanes &dst, const PlaneArrayN &src, Box &srcRect, Box &result,
                         const Matrix3 &matrix, std::int32_t interpolation, const Box *clip);

// The same into the quadrilateral of four 16.16 corners (top-left, top-right, bottom-right,
// bottom-left of the source rectangle after the transform) by the bilinear map. A quadrilateral
// that the fit refuses draws nothing and reports true.
bool renderLayerByCorners(BlkPlanes &dst, const PlaneArrayN &src, Box &srcRect, Box &result,
                          const Point corners[4], std::int32_t interpolation, const Box *clip);

// One 64 x 64 block of a channel from a whole source plane through the forward matrix, whose
// translation is in paper pixels. Allocates a uniform block; false outside the block grid, for
// a singular or absurd matrix, an unknown interpolation or a block that cannot be allocated.
bool warpAffineBlock(BlkImgChannel &channel, BlockPoint block, const Channel &src,
                     const Matrix3 &matrix, std::int32_t interpolation);

// The corners of a quadrilateral in block coordinates as doubles x0, y0 .. x3, y3 and the
// source rectangle (plane coordinates) whose corners map onto them.
struct QuadRecord {
    Box srcRect;
    double quad[8];
};

// The affine map of the rectangle (x0, y0, x1, y1) onto the parallelogram through corners 0, 1
// and 2 (16.16); false (identity) when the rectangle is degenerate.
bool fitAffineToCorners(double x0, double y0, double x1, double y1, const Point corners[4],
                        Matrix3 &out);
// Adjugate over determinant; a zero determinant gives the identity and false.
bool invertMatrix3(const Matrix3 &m, Matrix3 &out);
// The inverse of the affine part (third row 0, 0, 1); false and the identity when singular.
bool invertAffine(const Matrix3 &m, Matrix3 &out);
// Coefficients c[0..3] = c00..c03 and c[4..7] = c10..c13 of x' = c00 x y + c01 x + c02 y + c03
// (y' likewise) taking the rectangle's corners (x, y), (x + w - 1, y), (x + w - 1, y + h - 1),
// (x, y + h - 1) to quad corners 0..3. False for a rectangle with a negative origin or a side
// of 1 or less, or a quadrilateral that collapses to a triangle, line or point.
bool fitBilinear(const Box &srcRect, const double quad[8], double coeffs[8]);

} // namespace morvane
