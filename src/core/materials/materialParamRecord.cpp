/*
 * Converts material, tone and pattern descriptions between structs and their packed byte layout,
 * and fills the material and pattern records from live items. An item goes through fromItem into a
 * record and through write into bytes; read takes the bytes back and answers false for a null or
 * short buffer, leaving the output untouched. A pattern record begins with a whole material
 * record, so its methods hand the first 26 bytes to the material ones.
 */
#include "core/materials/materialParamRecord.h"

#include "core/base/byteFields.h"
#include "core/materials/materialItem.h"
#include "core/materials/toneParams.h"

#include <cstring>

namespace morvane {

void MaterialRec::write(std::uint8_t *out) const {
    // Zeroes the reserved bytes 18 to 25 too, so equal records give equal bytes.
    std::memset(out, 0, kSize);
    out[0] = kind;
    out[1] = flags;
    putI32(out + 2, offsetX);
    putI32(out + 6, offsetY);
    putU16(out + 10, zoom);
    // Signed values travel as one two's complement byte: -5 is written as 251, and the cast in
    // read turns it back into -5.
    out[12] = static_cast<std::uint8_t>(brightness);
    out[13] = static_cast<std::uint8_t>(contrast);
    putU32(out + 14, serial);
}

bool MaterialRec::read(const std::uint8_t *in, std::size_t length, MaterialRec &out) {
    // A longer buffer is accepted and its tail ignored, which lets PatternRec::read pass its full
    // length. Kind and flags are taken as they stand.
    if (!in || length < kSize)
        return false;
    out.kind = in[0];
    out.flags = in[1];
    out.offsetX = getI32(in + 2);
    out.offsetY = getI32(in + 6);
    out.zoom = getU16(in + 10);
    out.brightness = static_cast<std::int8_t>(in[12]);
    out.contrast = static_cast<std::int8_t>(in[13]);
    out.serial = getU32(in + 14);
    return true;
}

bool MaterialRec::fromItem(const PatternParams &item) {
    *this = MaterialRec{};
    kind = static_cast<std::uint8_t>(item.kind());
    offsetX = item.offsetX;
    offsetY = item.offsetY;
    zoom = static_cast<std::uint16_t>(item.zoom);
    serial = static_cast<std::uint32_t>(item.serial);
    // The cast to TextureItem needs this test; other items keep brightness and contrast at 0.
    if (item.isGrey()) {
        const auto &grey = static_cast<const TextureItem &>(item);
        brightness = static_cast<std::int8_t>(grey.grayTile.brightness);
        contrast = static_cast<std::int8_t>(grey.grayTile.contrast);
    }
    if (item.hasImage)
        flags |= kHasImage;
    if (item.isInverted())
        flags |= kInverted;
    if (item.isMirrored())
        flags |= kMirrored;
    // A mirrored pattern with an image ends with 0x01 | 0x04 | 0x10 = 0x15. Any other kind answers
    // false with the record already filled.
    switch (item.kind()) {
    case PatternParams::kTexture:
    case PatternParams::kPattern:
        flags |= kImageInMap;
        return true;
    case PatternParams::kTone:
        return true;
    default:
        return false;
    }
}

void ToneRec::setDefaults() {
    std::memset(bytes, 0, kSize);
    bytes[0] = 255;
    bytes[1] = 3;
}

void ToneRec::fromParams(const ToneParams &params) {
    params.pack(bytes);
}

ToneParams ToneRec::toParams() const {
    return ToneParams::unpack(bytes);
}

bool ToneRec::read(const std::uint8_t *in, std::size_t length, ToneRec &out) {
    if (!in || length < kSize)
        return false;
    std::memcpy(out.bytes, in, kSize);
    return true;
}

void PatternRec::write(std::uint8_t *out) const {
    // Must come before material.write, which clears and fills only the first 26 bytes.
    std::memset(out, 0, kSize);
    material.write(out);
    out[26] = replaceMode;
    out[27] = anchor;
    putI32(out + 30, anchorX);
    putI32(out + 34, anchorY);
    putU32(out + 38, replacementColour);
}

bool PatternRec::read(const std::uint8_t *in, std::size_t length, PatternRec &out) {
    if (!in || length < kSize || !MaterialRec::read(in, length, out.material))
        return false;
    out.replaceMode = in[26];
    out.anchor = in[27];
    out.anchorX = getI32(in + 30);
    out.anchorY = getI32(in + 34);
    out.replacementColour = getU32(in + 38);
    return true;
}

bool PatternRec::fromItem(const PatternParams &item) {
    replaceMode = static_cast<std::uint8_t>(item.replaceMode);
    anchor = static_cast<std::uint8_t>(item.anchor);
    anchorX = item.anchorX;
    anchorY = item.anchorY;
    replacementColour = item.replacementColour;
    return material.fromItem(item);
}

} // namespace morvane
