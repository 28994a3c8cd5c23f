#pragma once

#include "core/base/bmpif.h"
#include "core/base/box.h"

#include <cstdint>

namespace morvane {

// How the bucket and the automatic selection search an area.
struct SeedFillSettings {
    // Below 1 counts as 0.
    std::uint32_t tolerance = 0;
    // 0 the layer being filled, 1 the paper's composite image, 2 a reference layer.
    std::int32_t target = 0;
    std::int32_t referenceRow = 0;
    // Soft region edges.
    bool antialias = false;
};

// The flood-fill search once its images are chosen: grows the region 4-connected to the seed
// (16.16; its integer part is used) through the flood-fill engine into the cleared one-byte
// mask, kept inside the limit mask (the selection) when one is given. Without antialias every
// region value becomes 255. filled receives the region's box. 1 region found, 0 the seed lies
// outside the images, -1 failure (a stack overflow is written to the information channel).
std::int32_t seedFillImage(BMPIF &source, BMPIF &mask, BMPIF *limit, Point seedFixed,
                           const SeedFillSettings &settings, Box &filled);

// Marks with 255 every pixel of r (cut to both images) whose colour lies within the tolerance
// of the seed's colour, connected or not, 0 the others. r becomes the box of the marked pixels;
// seedColour receives the reference colour. False when nothing of r is left, the seed lies
// outside the source, an image does not fit, or nothing matched.
bool buildColorRangeMask(BMPIF &mask, BMPIF &source, Rect &r, std::uint32_t &seedColour, Point seed,
                         const SeedFillSettings &settings);

} // namespace morvane
