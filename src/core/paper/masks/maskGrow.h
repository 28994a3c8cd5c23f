#pragma once

#include "core/base/box.h"

#include <cstdint>

namespace morvane {

class BMPIF;

// Half-chords of an ellipse of radii rx, ry: for d = -rx..rx, table[d + rx] is the largest
// vertical offset of the structuring element in column d (table holds 2 rx + 1 entries).
// With rx = 0 the element is the vertical segment of half-length ry.
void ellipseHalfChords(std::int32_t *table, std::int32_t rx, std::int32_t ry);

// Grey-level dilation (maximum) and erosion (minimum) of an image with one byte per pixel by
// the elliptical element, in place, pixels outside the image counting as 0. With area, only
// that part of the image is processed and everything outside it counts as 0 (callers pass an
// area outside which every pixel is 0 and stays 0). False for other images, negative radii,
// radii above 32767 or memory that cannot be had.
bool dilateEllipse(BMPIF &image, std::int32_t rx, std::int32_t ry, const Box *area = nullptr);
bool erodeEllipse(BMPIF &image, std::int32_t rx, std::int32_t ry, const Box *area = nullptr);

} // namespace morvane
