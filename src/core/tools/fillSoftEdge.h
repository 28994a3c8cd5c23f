#pragma once

#include "core/base/bmpif.h"
#include "core/base/box.h"

#include <cstdint>

namespace morvane {

// Finishing steps of a fill mask (0 outside the region, 1..255 inside by colour distance).

// Every non-zero pixel of the rectangle (cut to the mask) becomes 255. False when the mask is
// not a one-byte image with direct rows or nothing of the rectangle is left.
bool thresholdMaskRect(BMPIF &mask, const Rect &rect);

// Binarises the whole mask as thresholdMaskRect does, marks every pixel outside the region
// that touches it horizontally or vertically, grows box by 2 pixels cut to limit, and inside
// that box gives each mark a value from the source's lightness there: the grey of the source
// over white when the reference colour is light, 255 minus the grey over black otherwise. So
// a filled area blends into anti-aliased line art. False when an image test fails or the grown
// box is empty.
bool softenFillEdge(BMPIF &mask, BMPIF &source, std::uint32_t referenceColor, Box &box,
                    const Rect &limit);

} // namespace morvane
