#pragma once

#include "core/base/blockImgCore.h"

#include <cstdint>

namespace morvane {

class DibCore;
struct RotScaleParams;

// The display image's cheap samplings, rendered straight from the paper's 32-bit composite
// into one block: nearest neighbour, or bilinear between the four nearest pixels. They give
// what the general resampler gives for the same kinds (the nearest pixel exactly, bilinear to
// within one level) at a fraction of its cost, because the view rebuilds whole screens of
// blocks at every zoom and rotation change.
//
// Unrotated, block pixel X shows the source around (X + 0.5) * paper / image - 0.5 per axis
// (image being the display image's size; nearest takes the pixel holding (X + 0.5) * paper /
// image, computed exactly); rotated, the pixel centres are mapped by `params`
// about the centres of both images, and pixels whose source lies outside the paper keep the
// background value.

// Whether these samplings stand in for a scaler of this kind: nearest (kinds 1 and 16)
// always; bilinear (2 and 17) when rotated, or unrotated when the display is not reduced (a
// reduction by the general resampler also averages the pixels between).
bool displayBlockSupported(int scalerKind, bool rotated, bool reduced);

// Renders one stale block. kBlockRendered, kBlockNotStale, kBlockOutOfRange, kBlockNoStorage,
// kBlockOutsideClip, or kBlockNoSource when the block maps wholly outside the paper (nothing
// written). With a clip only the block's pixels inside it are written, each with the value a
// render of the whole block gives it (the caller vouches for the rest of the block). Rotated,
// `changed` (paper pixels) narrows that to the pixels inside the clip whose samples read the
// changed paper rectangle: the others cannot have changed. The block is fresh afterwards
// unless the result is an error.
std::int32_t renderDisplayBlock(BlockImgCore &image, BlockPoint p, const DibCore &paper,
                                bool bilinear, const RotScaleParams *params,
                                std::uint32_t background, const Box *clip = nullptr,
                                const Box *changed = nullptr);

} // namespace morvane
