/*
 * Parses the fixed-layout body of a transform command into TransformParams and checks its ranges;
 * the body's length alone decides between the matrix form and the corner form. Fields are read
 * into a local copy, so a refused body leaves the caller's struct unchanged.
 */
#include "core/paper/transformParams.h"

#include "core/base/byteFields.h"

#include <algorithm>

namespace morvane {
namespace {

bool knownInterpolation(std::uint32_t mode) {
    return mode == 1 || mode == 2 || mode == 4 || mode == 8 || mode == 16;
}

// Takes 64 bits so that x + w and y + h can be tested without 32-bit overflow.
bool withinCoordLimit(std::int64_t v) {
    return v >= -TransformParams::kCoordLimit && v <= TransformParams::kCoordLimit;
}

} // namespace

bool readTransformParams(const std::uint8_t *body, std::size_t length, TransformParams &out) {
    if (body == nullptr ||
        (length != TransformParams::kMatrixBodySize && length != TransformParams::kCornerBodySize))
        return false;
    TransformParams p;
    p.matrixForm = length == TransformParams::kMatrixBodySize;
    p.row = getU16(body);
    p.maskIndex = static_cast<std::int16_t>(getU16(body + 2));
    p.margin = getU16(body + 4);
    p.interpolation = getU32(body + 6);
    p.srcRect = {getI32(body + 10), getI32(body + 14), getI32(body + 18), getI32(body + 22)};
    const std::size_t options = p.matrixForm ? 106 : 122;
    p.keepRest = body[options];
    // A value above 1 becomes 1 here, whereas a keepRest above 1 refuses the body.
    p.blendKind = std::min<std::uint8_t>(body[options + 1], 1);
    const Box &r = p.srcRect;
    if (p.maskIndex < -1 || !knownInterpolation(p.interpolation) ||
        p.margin > TransformParams::kMaxMargin || p.keepRest > 1 || r.w < 1 || r.h < 1 ||
        !withinCoordLimit(r.x) || !withinCoordLimit(r.y) ||
        !withinCoordLimit(std::int64_t{r.x} + r.w) || !withinCoordLimit(std::int64_t{r.y} + r.h))
        return false;
    out = p;
    return true;
}

} // namespace morvane
