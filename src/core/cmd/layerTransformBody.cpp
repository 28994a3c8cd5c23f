/*
 * Packs a transform into bytes, unpacks it and turns it into the parameters the paper reads.
 * encode and decode walk the same layout: a fixed head, four points, six or eight doubles, then
 * two options. The length alone tells the matrix form from the warp form. decode judges nothing
 * but that length, so the ranges hold only for what params() returns.
 */
#include "core/cmd/layerTransformBody.h"

#include "core/cmd/bodyBytes_p.h"
#include "platform/imageResize.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace morvane {

namespace {

constexpr std::size_t kPointsAt = 26;
// The four points take 8 bytes each: 26 + 32 = 58.
constexpr std::size_t kDoublesAt = 58;

// The low half goes first: 1.0 has the bits 0x3FF0000000000000, so it is written as 0 and then
// 0x3FF00000.
void putF64(std::uint8_t *out, double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    putU32(out, static_cast<std::uint32_t>(bits));
    putU32(out + 4, static_cast<std::uint32_t>(bits >> 32));
}

double getF64(const std::uint8_t *p) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return std::bit_cast<double>(getU32(p) | (std::uint64_t{getU32(p + 4)} << 32));
}

bool withinCoordLimit(std::int64_t v) {
    return v >= -LayerTransformBody::kCoordLimit && v <= LayerTransformBody::kCoordLimit;
}

} // namespace

std::vector<std::uint8_t> LayerTransformBody::encode() const {
    std::vector<std::uint8_t> out(corners ? kCornerSize : kMatrixSize, 0);
    std::uint8_t *p = out.data();
    putU16(p, layer);
    putU16(p + 2, mask);
    putU16(p + 4, margin);
    putU32(p + 6, interpolation);
    putPoint(p + 10, {rect.x, rect.y});
    putPoint(p + 18, {rect.w, rect.h});
    for (std::size_t i = 0; i < points.size(); ++i)
        putPoint(p + kPointsAt + 8 * i, points[i]);
    std::size_t at = kDoublesAt;
    if (corners) {
        // exchange hands out the current offset and moves it on by 8, so the options start at 58 +
        // 64 = 122 here and at 58 + 48 = 106 for the matrix.
        for (double v : *corners)
            putF64(p + std::exchange(at, at + 8), v);
    } else {
        for (double v : matrix)
            putF64(p + std::exchange(at, at + 8), v);
    }
    // The 14 bytes after the options keep the zeros the vector was filled with.
    p[at] = options[0];
    p[at + 1] = options[1];
    return out;
}

std::optional<LayerTransformBody> LayerTransformBody::decode(std::span<const std::uint8_t> body) {
    if (body.size() != kMatrixSize && body.size() != kCornerSize)
        return std::nullopt;
    const std::uint8_t *p = body.data();
    LayerTransformBody out;
    out.layer = getU16(p);
    out.mask = getU16(p + 2);
    out.margin = getU16(p + 4);
    out.interpolation = getU32(p + 6);
    const Point at = getPoint(p + 10), size = getPoint(p + 18);
    out.rect = {at.x, at.y, size.x, size.y};
    for (std::size_t i = 0; i < out.points.size(); ++i)
        out.points[i] = getPoint(p + kPointsAt + 8 * i);
    std::size_t next = kDoublesAt;
    if (body.size() == kCornerSize) {
        out.corners.emplace();
        for (double &v : *out.corners)
            v = getF64(p + std::exchange(next, next + 8));
    } else {
        for (double &v : out.matrix)
            v = getF64(p + std::exchange(next, next + 8));
    }
    out.options = {p[next], p[next + 1]};
    return out;
}

std::optional<TransformParams> LayerTransformBody::params() const {
    TransformParams p;
    p.row = layer;
    // As a signed value 0xFFFF becomes -1, the index for no mask, and 0x8000 becomes -32768, which
    // is refused below.
    p.maskIndex = static_cast<std::int16_t>(mask);
    p.margin = margin;
    p.interpolation = interpolation;
    p.srcRect = rect;
    p.matrixForm = !corners.has_value();
    p.keepRest = options[0];
    // A second option of 5 counts as 1, while the first option is refused above 1.
    p.blendKind = std::min<std::uint8_t>(options[1], 1);
    const Box &r = rect;
    // The far edges are added in 64 bits, so a huge width cannot overflow. With x = 32000, a width
    // of 700 ends at 32700 and passes, and a width of 1000 ends at 33000 and is refused.
    if (p.maskIndex < -1 || !isKnownInterpolation(static_cast<std::int32_t>(p.interpolation)) ||
        p.margin > kMaxMargin || p.keepRest > 1 || r.w < 1 || r.h < 1 || !withinCoordLimit(r.x) ||
        !withinCoordLimit(r.y) || !withinCoordLimit(std::int64_t{r.x} + r.w) ||
        !withinCoordLimit(std::int64_t{r.y} + r.h))
        return std::nullopt;
    // The warp's coefficients are written by the sender and never read.
    if (p.matrixForm &&
        !std::all_of(matrix.begin(), matrix.end(), [](double v) { return std::isfinite(v); }))
        return std::nullopt;
    return p;
}

} // namespace morvane
