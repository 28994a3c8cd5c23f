#pragma once

#include "core/base/box.h"

#include <cstdint>

namespace morvane {

class BlkImgChannel;
class PlaneArrayN;

// Plane arithmetic of the stroke compositing. Every plane is an 8-bit image placed in paper
// coordinates (its rect); rectangles are in paper coordinates too and are cut to the planes
// they touch unless a routine says otherwise.

// Grows a box by n pixels on every side.
Box grownBox(const Box &r, std::int32_t n);
// The paper pixel (x, y) of plane 0 of an image; the caller keeps (x, y) inside the image.
std::uint8_t *planePixel(const PlaneArrayN &image, std::int32_t x, std::int32_t y);
std::int32_t planeStride(const PlaneArrayN &image);
// Whether the image has a first plane that holds every pixel of r.
bool planeHolds(const PlaneArrayN &image, const Box &r);

// dst = src over r (cut to both).
bool copyPlaneRect(PlaneArrayN &dst, const PlaneArrayN &src, Box r);
// dst = min(src, cap) over r.
bool capPlaneRect(PlaneArrayN &dst, const PlaneArrayN &src, Box r, std::uint8_t cap);
// dst = max(dst, src) over r.
bool maxPlaneRect(PlaneArrayN &dst, const PlaneArrayN &src, Box r);
// dst = max(0, dst - min(255, 4 src)) over r: an edge fades where the other plane already has
// paint.
bool subtractQuadrupleRect(PlaneArrayN &dst, const PlaneArrayN &src, Box r);
// The largest value over r; 0 for an empty cut.
std::uint8_t planeMaximum(const PlaneArrayN &image, Box r);
// Every value v over r becomes v * 255 / n (integer division); n > 0.
void stretchPlaneRect(PlaneArrayN &image, Box r, std::uint32_t n);

// High-pass of a (2 radius + 1) square: (2 radius + 1)^2 x centre - the sum of the square,
// clamped to 0..255, over r of dst. src must hold r grown by radius; false otherwise.
bool highPassRect(PlaneArrayN &dst, const PlaneArrayN &src, const Box &r, std::int32_t radius);
// Box average of a (2 f + 1) square centred on each pixel of r, rounded to nearest, with the
// source's edge repeated beyond it. dst and src have the same rectangle.
bool boxAverageRect(PlaneArrayN &dst, const PlaneArrayN &src, Box r, std::int32_t f);
// The 5 x 5 spread kernel {2 0 0 0 2 / 0 0 1 0 0 / 0 1 0 1 0 / 0 0 1 0 0 / 2 0 0 0 2} over the
// three pixels above and left and the one below and right of each pixel, divided by 11 and
// rounded to nearest, saturated. r is first cut to dst shrunk by 2; false when nothing is left,
// a plane is not valid or src does not hold the window of every pixel of r.
bool spreadKernelFilter(PlaneArrayN &dst, const PlaneArrayN &src, Box r);
// v becomes (v & 0xF8) | T[v & 7], T = {0, 2, 4, 6, 1, 3, 5, 7}, over r (cut to the plane).
void rotateLowBits(PlaneArrayN &image, Box r);
// dst = floor(src x (255 - dst) / 255) over r: the alpha composition "src out dst" on one
// plane.
bool composeOutRect(PlaneArrayN &dst, const PlaneArrayN &src, Box r);
// dst = floor(dst x k / 255) over r.
void scalePlaneRect(PlaneArrayN &image, Box r, std::uint32_t k);

// Row routines of the compositing (n bytes); the maximum and the scaled product of two rows
// are the masks' maxRow and productRow.
void eraseRowByCoverage(std::uint8_t *row, const std::uint8_t *coverage, std::int32_t n);
void lerpRowByMask(std::uint8_t *row, const std::uint8_t *source, const std::uint8_t *mask,
                   std::int32_t n);

// Rows between a block plane (paper coordinates) and a flat plane over r, which the caller
// has cut to both. False when a row does not transfer whole.
bool readBlockRows(const BlkImgChannel &from, PlaneArrayN &to, const Box &r);
bool writeBlockRows(BlkImgChannel &to, const PlaneArrayN &from, const Box &r);

} // namespace morvane
