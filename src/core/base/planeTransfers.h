#pragma once

#include "core/base/blendParams.h"
#include "core/base/box.h"

#include <cstdint>

namespace morvane {

class BlkPlanes;
class DibCore;
class PlaneArray4;
class PlaneArrayN;
class XDib32;

// Transfers between the planar stores of layers and masks (block plane sets, flat plane
// arrays) and interleaved 32-bit images. Every transfer takes a destination point and a source
// box, clips both against both images and writes the clipped pair back on success.

// Interleaves box of a four-plane flat image into a 32-bit image at point.
bool putPlanes(DibCore &image, const PlaneArray4 &planes, Point &point, Box &box);
// Mixes the image toward colour where plane 0 of the planes covers it: amount * m / 255 with
// m the plane byte; pixels with amount 0 stay. False when nothing is left or plane 0 is
// missing.
bool tintByPlane(DibCore &image, const PlaneArrayN &planes, Point &point, Box &box,
                 std::uint32_t color, std::uint32_t amount);

// Copies box of a block plane set (at most 8 planes) into a flat plane array with at least as
// many planes, at point.
bool putPlaneArray(const BlkPlanes &planes, PlaneArrayN &dst, Point &point, Box &box);
// Interleaves box of a four-plane set into a 32-bit image at point; all-uniform blocks are
// filled without touching plane memory.
bool putDib32(const BlkPlanes &planes, DibCore &dst, Point &point, Box &box);
// Blends box of a four-plane set into the composite image at point with the parameters;
// blocks whose alpha is uniform 0 are skipped.
bool blendDib32(const BlkPlanes &planes, XDib32 &dst, Point &point, Box &box, BlendParams &params);
// Splits box of a 32-bit image into the four planes of a set at point (the planes of a new
// layer made from a composite); the blocks written get pixel memory.
bool dib32ToPlanes(BlkPlanes &planes, const DibCore &src, Point &point, Box &box);

} // namespace morvane
