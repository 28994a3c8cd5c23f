/*
 * Turns three layer command bodies into bytes and back. The pair and attribute bodies have a fixed
 * size that decode demands exactly, while the texture body is a 32-byte head plus a name field
 * whose length the head states. A reader can therefore take the head, ask lengthsOf how much
 * follows, and pass the complete body to decode. Encoders start from zeroed bytes, so gaps and
 * padding have a fixed value.
 */
#include "core/cmd/layerBodies.h"

#include "core/base/byteFields.h"

#include <cstring>

namespace morvane {

namespace {

constexpr std::size_t kItemAt = 2;
constexpr std::size_t kNameFieldAt = 20;
constexpr std::size_t kExtraLengthAt = 28;

// The name, its NUL and up to three more zero bytes to a multiple of 4, and four bytes more;
// four bytes for no name.
std::size_t nameFieldFor(std::size_t nameLength) {
    // A 5-byte name gives (9 rounded down to 8) + 4 = 12; a 4-byte name also gives 12, since its
    // NUL needs a new group of four.
    return nameLength == 0 ? 4 : ((nameLength + 4) & ~std::size_t{3}) + 4;
}

} // namespace

std::array<std::uint8_t, LayerPairBody::kSize> LayerPairBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    putU16(&out[0], first);
    putU16(&out[2], second);
    return out;
}

std::optional<LayerPairBody> LayerPairBody::decode(std::span<const std::uint8_t> body) {
    if (body.size() != kSize)
        return std::nullopt;
    return LayerPairBody{getU16(body.data()), getU16(body.data() + 2)};
}

std::array<std::uint8_t, LayerAttributesBody::kSize> LayerAttributesBody::encode() const {
    std::array<std::uint8_t, kSize> out{};
    putU16(&out[0], layer);
    // Gets the start of the body, not the byte after the row, because the block's offsets count
    // from the body's first byte.
    attrs.write(out.data());
    return out;
}

std::optional<LayerAttributesBody> LayerAttributesBody::decode(std::span<const std::uint8_t> body) {
    LayerAttributesBody out;
    if (body.size() != kSize || !out.attrs.read(body.data(), body.size()))
        return std::nullopt;
    out.layer = getU16(body.data());
    return out;
}

bool LayerAttributesBody::operator==(const LayerAttributesBody &other) const {
    // Comparing the encoded bytes leaves out the attributes' name, which encode does not carry.
    return encode() == other.encode();
}

bool LayerTextureBody::operator==(const LayerTextureBody &other) const {
    const MaterialRec &a = item;
    const MaterialRec &b = other.item;
    return layer == other.layer && a.kind == b.kind && a.flags == b.flags &&
           a.offsetX == b.offsetX && a.offsetY == b.offsetY && a.zoom == b.zoom &&
           a.brightness == b.brightness && a.contrast == b.contrast && a.serial == b.serial &&
           name == other.name && extraLength == other.extraLength;
}

std::optional<LayerTextureBody::Lengths>
LayerTextureBody::lengthsOf(std::span<const std::uint8_t> head) {
    if (head.size() < kHeadSize)
        return std::nullopt;
    // For a 5-byte name the field is 12 and the body 44.
    return Lengths{static_cast<std::uint32_t>(kHeadSize + getU16(&head[kNameFieldAt])),
                   getU32(&head[kExtraLengthAt])};
}

std::vector<std::uint8_t> LayerTextureBody::encode() const {
    const std::size_t field = nameFieldFor(name.size());
    // The longest name that passes has 503 bytes (field 508); 504 bytes would need 512. The limit
    // also keeps the field's length within its u16.
    if (field >= kMaxNameField)
        return {};
    std::vector<std::uint8_t> out(kHeadSize + field, 0);
    putI16(&out[0], layer);
    // The record's reserved bytes are written as zero; two of them then take the name
    // field's length.
    item.write(&out[kItemAt]);
    // Must follow item.write, which would otherwise zero this length and the one after it.
    putU16(&out[kNameFieldAt], static_cast<std::uint16_t>(field));
    putU32(&out[kExtraLengthAt], extraLength);
    std::memcpy(&out[kHeadSize], name.data(), name.size());
    return out;
}

std::optional<LayerTextureBody> LayerTextureBody::decode(std::span<const std::uint8_t> body) {
    if (body.size() < kHeadSize)
        return std::nullopt;
    const std::uint8_t *p = body.data();
    const std::size_t field = getU16(p + kNameFieldAt);
    LayerTextureBody out;
    // The size test above keeps this subtraction from wrapping. Bytes beyond the stated field are
    // tolerated.
    if (field > body.size() - kHeadSize ||
        !MaterialRec::read(p + kItemAt, MaterialRec::kSize, out.item))
        return std::nullopt;
    out.layer = getI16(p);
    out.extraLength = getU32(p + kExtraLengthAt);
    const auto *text = reinterpret_cast<const char *>(p + kHeadSize);
    // Stops at the first NUL or at the field's end, so a name without a NUL cannot run past the
    // field.
    out.name.assign(text, strnlen(text, field));
    return out;
}

} // namespace morvane
