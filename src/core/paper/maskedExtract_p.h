#pragma once

#include "core/base/box.h"

#include <cstdint>

namespace morvane {

class Dib32;
class MaskList;
class Paper;

// The alpha of each B, G, R, A pixel becomes mask x alpha / 255 (floor division).
void maskAlphaRow(std::uint8_t *pixels, const std::uint8_t *mask, std::int32_t n);

// Copies the pixels under the mask's content, from a layer (layerIndex >= 0) or from the
// composite (negative), into a top-down 32-bit image of exactly that area (cut to the limit
// and the source), with the mask applied to the alpha. dst keeps its memory when it already
// has that size and row order. False when nothing was copied.
bool extractMaskedImage(Paper &paper, const MaskList &masks, std::int32_t layerIndex,
                        std::int32_t maskIndex, Dib32 &dst, const Box *limit);

} // namespace morvane
