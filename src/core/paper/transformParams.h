#pragma once

#include "core/base/box.h"

#include <cstddef>
#include <cstdint>

namespace morvane {

// The fields of a layer or folder transform that the paper reads, checked by the command that
// carries them. The corners and the matrix themselves reach the paper as separate, already
// checked values.
struct TransformParams {

    std::uint16_t row = 0;
    std::int16_t maskIndex = -1;
    std::uint16_t margin = 0;
    // The renderers' interpolation: 1 nearest, 2 linear, 4 cubic, 8 super-sampling, 16 Lanczos.
    std::uint32_t interpolation = 2;
    Box srcRect;
    // Drawn through a matrix that goes with the corners (else onto the corners alone).
    bool matrixForm = false;
    // 1 keeps the untransformed rest of the layer, 0 replaces the layer.
    std::uint8_t keepRest = 0;
    // 0 or 1: how the transformed part joins the rest (1 as a normal layer at full opacity).
    std::uint8_t blendKind = 0;
};

} // namespace morvane
