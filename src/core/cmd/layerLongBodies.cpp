/*
 * Writes and reads the fields of the 20-byte bodies at fixed offsets. Each encode starts from
 * framed(), which places the two rows, and adds its own fields from byte 4 on; the matching decode
 * reads the same offsets once exactly() has confirmed the length. The offsets are spelled out on
 * both sides, so the two functions of a pair must stay in step.
 */
#include "core/cmd/layerLongBodies.h"

#include "core/cmd/bodyBytes_p.h"

namespace morvane {

namespace {

std::array<std::uint8_t, kLayerLongBodySize> framed(std::uint16_t layer, std::uint16_t other) {
    // The zero fill is what keeps the unnamed bytes zero, so equal structs encode to equal bytes.
    std::array<std::uint8_t, kLayerLongBodySize> out{};
    putU16(&out[0], layer);
    putU16(&out[2], other);
    return out;
}

} // namespace

std::array<std::uint8_t, kLayerLongBodySize> LayerOffsetBody::encode() const {
    auto out = framed(layer, other);
    putPoint(&out[4], offset);
    // The offset takes bytes 4 to 11, so the options land at 12, 13 and 14.
    for (std::size_t i = 0; i < options.size(); ++i)
        out[12 + i] = options[i];
    return out;
}

std::optional<LayerOffsetBody> LayerOffsetBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kLayerLongBodySize>(body);
    if (p == nullptr)
        return std::nullopt;
    // The values follow the declaration order of the fields, because this is aggregate
    // initialisation.
    return LayerOffsetBody{getU16(p), getU16(p + 2), getPoint(p + 4), {p[12], p[13], p[14]}};
}

std::array<std::uint8_t, kLayerLongBodySize> LayerPlaceBody::encode() const {
    auto out = framed(layer, other);
    putU16(&out[4], depth);
    putU16(&out[6], members);
    return out;
}

std::optional<LayerPlaceBody> LayerPlaceBody::decode(std::span<const std::uint8_t> body) {
    // The length is the only thing checked; the field values are passed on as they come.
    const std::uint8_t *p = exactly<kLayerLongBodySize>(body);
    if (p == nullptr)
        return std::nullopt;
    return LayerPlaceBody{getU16(p), getU16(p + 2), getU16(p + 4), getU16(p + 6)};
}

std::array<std::uint8_t, kLayerLongBodySize> LayerResampleBody::encode() const {
    auto out = framed(layer, other);
    // Sizes travel as points, width as x and height as y. The two pairs fill bytes 4 to 11 and 12
    // to 19, up to the end of the body.
    putPoint(&out[4], {size.w, size.h});
    putPoint(&out[12], {paper.w, paper.h});
    return out;
}

std::optional<LayerResampleBody> LayerResampleBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kLayerLongBodySize>(body);
    if (p == nullptr)
        return std::nullopt;
    const Point size = getPoint(p + 4), paper = getPoint(p + 12);
    return LayerResampleBody{getU16(p), getU16(p + 2), {size.x, size.y}, {paper.x, paper.y}};
}

std::array<std::uint8_t, kLayerLongBodySize> LayerValueBody::encode() const {
    auto out = framed(layer, other);
    putU32(&out[4], value);
    return out;
}

std::optional<LayerValueBody> LayerValueBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kLayerLongBodySize>(body);
    if (p == nullptr)
        return std::nullopt;
    return LayerValueBody{getU16(p), getU16(p + 2), getU32(p + 4)};
}

std::array<std::uint8_t, kLayerLongBodySize> LayerKindBody::encode() const {
    auto out = framed(layer, other);
    out[4] = kind;
    out[5] = option;
    // Bytes 6 and 7 stay zero, which puts the colour at 8.
    putU32(&out[8], colour);
    return out;
}

std::optional<LayerKindBody> LayerKindBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kLayerLongBodySize>(body);
    if (p == nullptr)
        return std::nullopt;
    return LayerKindBody{getU16(p), getU16(p + 2), p[4], p[5], getU32(p + 8)};
}

} // namespace morvane
