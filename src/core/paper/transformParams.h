#pragma once

#include "core/base/box.h"

#include <cstddef>
#include <cstdint>

namespace morvane {

// The fields of a layer or folder transform command's body that the paper reads. The body
// comes in two forms: 122 bytes when the transform is drawn through a matrix, 138 bytes when
// it is drawn onto four corners. The corners and the matrix themselves reach the paper as
// separate, already checked values, never through the body.
struct TransformParams {
    static constexpr std::size_t kMatrixBodySize = 122;
    static constexpr std::size_t kCornerBodySize = 138;
    // Transform commands grow their working copy by a couple of pixels; anything beyond this
    // comes from a damaged recording.
    static constexpr std::uint16_t kMaxMargin = 256;
    // Source rectangles lie within the 16.16 range of the corners they are mapped onto.
    static constexpr std::int32_t kCoordLimit = 32767;

    std::uint16_t row = 0;
    std::int16_t maskIndex = -1;
    std::uint16_t margin = 0;
    // The renderers' interpolation: 1 nearest, 2 linear, 4 cubic, 8 super-sampling, 16 Lanczos.
    std::uint32_t interpolation = 2;
    Box srcRect;
    // The 122-byte form: a matrix goes with the corners.
    bool matrixForm = false;
    // First option byte: 1 keeps the untransformed rest of the layer, 0 replaces the layer.
    std::uint8_t keepRest = 0;
    // Second option byte, limited to 1: how the transformed part joins the rest (1 as a
    // normal layer at full opacity).
    std::uint8_t blendKind = 0;
};

// Reads a transform body of either length field by field. False, with out untouched, for
// another length, a mask index below -1, an unknown interpolation, a margin above kMaxMargin,
// an empty source rectangle or one outside the corner range, or a first option byte above 1.
bool readTransformParams(const std::uint8_t *body, std::size_t length, TransformParams &out);

} // namespace morvane
