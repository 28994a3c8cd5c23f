#pragma once

#include "platform/imageResize.h"

namespace morvane {

// Affine maps of the warp primitives: coeffs map a source point (x, y) to the destination
// point (c[0][0] x + c[0][1] y + c[0][2], c[1][0] x + c[1][1] y + c[1][2]). Pixel (i, j) of
// either image is the point (i, j) (pixel centres at whole coordinates).
using AffineCoeffs = double[2][3];

// The images of the centres of the four corner pixels of rect under coeffs, in the order
// top-left, top-right, bottom-right, bottom-left.
int affineQuad(ImageRect rect, const AffineCoeffs coeffs, double quad[4][2]);
// The smallest and largest x and y of that quad: bound[0] = (min x, min y), bound[1] = max.
int affineBound(ImageRect rect, const AffineCoeffs coeffs, double bound[2][2]);

// Affine warp of four-channel 8-bit pixels. dst points at destination pixel (0, 0); each pixel
// of dstRect whose source point lies in srcRect (within half a pixel of its edge pixels) is
// interpolated from the pixels of srcRect (nearest, linear or cubic - Catmull-Rom -, edge
// pixels replicated); the other pixels are left untouched. The map must be invertible.
int warpAffine8uC4(const std::uint8_t *src, ImageSize srcSize, int srcStride, ImageRect srcRect,
                   std::uint8_t *dst, int dstStride, ImageRect dstRect, const AffineCoeffs coeffs,
                   int interpolation);

// The same for one-channel 8-bit pixels (grey images, masks).
int warpAffine8uC1(const std::uint8_t *src, ImageSize srcSize, int srcStride, ImageRect srcRect,
                   std::uint8_t *dst, int dstStride, ImageRect dstRect, const AffineCoeffs coeffs,
                   int interpolation);

// Rotation by angle degrees (counter-clockwise on screen, y pointing down) followed by a
// shift: (x, y) -> (x cos a + y sin a + xShift, -x sin a + y cos a + yShift).
void rotateCoeffs(double angle, double xShift, double yShift, AffineCoeffs coeffs);
// The shift that makes that rotation turn about (xCentre, yCentre).
void rotateShift(double xCentre, double yCentre, double angle, double *xShift, double *yShift);
// Rotation of four-channel pixels: warpAffine8uC4 with rotateCoeffs.
int rotate8uC4(const std::uint8_t *src, ImageSize srcSize, int srcStride, ImageRect srcRect,
               std::uint8_t *dst, int dstStride, ImageRect dstRect, double angle, double xShift,
               double yShift, int interpolation);

// Rotation of one-channel pixels: warpAffine8uC1 with rotateCoeffs.
int rotate8uC1(const std::uint8_t *src, ImageSize srcSize, int srcStride, ImageRect srcRect,
               std::uint8_t *dst, int dstStride, ImageRect dstRect, double angle, double xShift,
               double yShift, int interpolation);

} // namespace morvane
