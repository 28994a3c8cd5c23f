/*
 * Turns each command struct into a fixed-size byte array and back. Every encode starts from a
 * zeroed array and writes its fields at fixed offsets, so gaps go out as zero. The matching decode
 * first has the length checked, then reads the same offsets, giving nullopt on a mismatch. Field
 * values are passed on without range checks, so callers must do those themselves. An offset
 * changed on one side must change on the other.
 */
#include "core/cmd/paperBodies.h"

#include "core/base/byteFields.h"
#include "core/cmd/bodyBytes_p.h"

namespace morvane {

namespace {

// Only decode uses this offset: encode leaves the byte at the zero that decode requires.
constexpr std::size_t kNewPaperFormAt = 18;
constexpr std::size_t kNewPaperFlagsAt = 19;
constexpr std::uint8_t kKeepRecordingFlag = 0x01;

} // namespace

std::array<std::uint8_t, NewPaperBody::kSize> NewPaperBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    putI32(&out[0], size.w);
    putI32(&out[4], size.h);
    // The size goes out twice, but decode reads only the first pair, so a differing second pair is
    // dropped unnoticed.
    putI32(&out[8], size.w);
    putI32(&out[12], size.h);
    putU16(&out[16], dpi);
    out[kNewPaperFlagsAt] = keepRecording ? kKeepRecordingFlag : 0;
    return out;
}

std::optional<NewPaperBody> NewPaperBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    // Another form byte means an image follows: that is another command's body.
    if (p == nullptr || p[kNewPaperFormAt] != 0)
        return std::nullopt;
    NewPaperBody out;
    out.size = {getI32(p), getI32(p + 4)};
    out.dpi = getU16(p + 16);
    // Only the lowest bit counts: a flags byte of 0x03 reads as true and would be encoded again as
    // 0x01.
    out.keepRecording = (p[kNewPaperFlagsAt] & kKeepRecordingFlag) != 0;
    return out;
}

std::array<std::uint8_t, PaperColourBody::kSize> PaperColourBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    // All 32 bits are written, so a nonzero top byte survives the round trip.
    putU32(&out[2], colour);
    return out;
}

std::optional<PaperColourBody> PaperColourBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    return PaperColourBody{getU32(p + 2)};
}

std::array<std::uint8_t, PaperResolutionBody::kSize> PaperResolutionBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    putU16(&out[0], dpi);
    return out;
}

std::optional<PaperResolutionBody> PaperResolutionBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    return PaperResolutionBody{getU16(p)};
}

std::array<std::uint8_t, CropAllBody::kSize> CropAllBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    putI16(&out[2], currentRow);
    return out;
}

std::optional<CropAllBody> CropAllBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    return CropAllBody{getI16(p + 2)};
}

std::array<std::uint8_t, ColourToLayerBody::kSize> ColourToLayerBody::encode() const {
    // The empty braces value-initialise the array, which makes all 14 bytes zero.
    return {};
}

std::optional<ColourToLayerBody> ColourToLayerBody::decode(std::span<const std::uint8_t> body) {
    // Only the length decides here; nonzero bytes are accepted.
    if (exactly<kSize>(body) == nullptr)
        return std::nullopt;
    return ColourToLayerBody{};
}

std::array<std::uint8_t, LayerToSelectionBody::kSize> LayerToSelectionBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    putU16(&out[0], combineMode);
    putI16(&out[2], row);
    putI16(&out[4], maskIndex);
    return out;
}

std::optional<LayerToSelectionBody>
LayerToSelectionBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    // The values are matched to members by position, so this order must follow the declaration
    // order in the struct.
    return LayerToSelectionBody{getU16(p), getI16(p + 2), getI16(p + 4)};
}

std::array<std::uint8_t, SelectionToLayerBody::kSize> SelectionToLayerBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    putI16(&out[2], row);
    putI16(&out[4], maskIndex);
    out[6] = blendMode;
    out[7] = opacity;
    // Bytes 8 and 9 stay zero, and the colour fills 10 to 13, the last four of the 14.
    putU32(&out[10], colour);
    return out;
}

std::optional<SelectionToLayerBody>
SelectionToLayerBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    // Row and mask index share a type, so swapping them would still compile.
    return SelectionToLayerBody{getI16(p + 2), getI16(p + 4), p[6], p[7], getU32(p + 10)};
}

std::array<std::uint8_t, PaperGeometryBody::kSize> PaperGeometryBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    putU16(&out[0], anchor);
    // The 32-bit fields follow the u16 without alignment padding, so they start at 2, 6, 10 and
    // 14; bytes 18 to 25 stay zero.
    putI32(&out[2], origin.x);
    putI32(&out[6], origin.y);
    putI32(&out[10], size.w);
    putI32(&out[14], size.h);
    return out;
}

std::optional<PaperGeometryBody> PaperGeometryBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    // An anchor above 8 or a negative size still decodes; the geometry handler clamps the size.
    return PaperGeometryBody{
        getU16(p), {getI32(p + 2), getI32(p + 6)}, {getI32(p + 10), getI32(p + 14)}};
}

std::array<std::uint8_t, VisibilityBody::kSize> VisibilityBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    putU16(&out[0], currentRow);
    putU16(&out[2], value);
    // Bytes 4 and 5 are skipped, and 10 to 17 stay zero.
    putU16(&out[6], layerCount);
    putU16(&out[kExtraLengthAt], extraLength);
    return out;
}

std::optional<VisibilityBody> VisibilityBody::decode(std::span<const std::uint8_t> body) {
    const std::uint8_t *p = exactly<kSize>(body);
    if (p == nullptr)
        return std::nullopt;
    // The extra length is only reported here, not compared with any data.
    return VisibilityBody{getU16(p), getU16(p + 2), getU16(p + 6), getU16(p + kExtraLengthAt)};
}

} // namespace morvane
