#pragma once

// Bodies of the layer group that the desktop sends from more than one place. Each struct is
// the one description of its bytes, shared by the senders and the handlers; recordings hold
// these layouts, so they never change. All fields are little-endian.

#include "core/materials/materialParamRecord.h"
#include "core/paper/layers/layerInfo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morvane {

// The short layer commands (delete, move, duplicate, cut the selection out, ...), 4 bytes:
// two u16 values at 0 and 2, a layer row and what the code pairs it with (another row or a
// mask slot).
struct LayerPairBody {
    static constexpr std::size_t kSize = 4;
    std::uint16_t first = 0;
    std::uint16_t second = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<LayerPairBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const LayerPairBody &) const = default;
};

// The new layer's body is a LayerDesc; the recording keeps the padded length (u32) of the name
// that travels beside it in the name slot at 46.
inline constexpr std::size_t kNewLayerNameSlotAt = 46;

// The attribute command (kLayerAttributes), 42 bytes: the layer row (u16) at 0, the attribute
// block (LayerAttrBody: blend mode at 6 up to the border value at 15) and the name slot at 18,
// where the recording keeps the padded length (u32) of the name that travels beside the
// command; the other bytes are zero.
struct LayerAttributesBody {
    static constexpr std::size_t kSize = 42;
    static constexpr std::size_t kNameSlotAt = 18;
    std::uint16_t layer = 0;
    // Its name is not part of the bytes: encode leaves it out, decode leaves it empty.
    LayerAttrBody attrs;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<LayerAttributesBody> decode(std::span<const std::uint8_t> body);
    // Compares what the bytes hold.
    bool operator==(const LayerAttributesBody &other) const;
};

// A layer's texture or tone (code 64): the layer row (i16) at 0, the item's record at 2 (its
// reserved bytes carry the next two fields), the name field's length (u16) at 20 and the
// extra data's length (u32) at 28; after the 32-byte head, the name field: the name in CP932,
// NUL-ended and zero-padded. The extra data is the texture's image or the tone's record.
struct LayerTextureBody {
    static constexpr std::size_t kHeadSize = 32;
    // A name field reaching this length is refused by the sender.
    static constexpr std::size_t kMaxNameField = 512;
    std::int16_t layer = 0;
    MaterialRec item;
    std::string name; // CP932, no NUL
    std::uint32_t extraLength = 0;

    // The lengths the head states: the whole body's (the head and the name field) and the
    // extra data's, so that a reader knows them before it reads the rest.
    struct Lengths {
        std::uint32_t body = 0;
        std::uint32_t extra = 0;
    };
    // None for fewer than kHeadSize bytes.
    static std::optional<Lengths> lengthsOf(std::span<const std::uint8_t> head);

    // Empty when the name does not fit its field.
    std::vector<std::uint8_t> encode() const;
    // Refuses a body shorter than the head or than the name field it states.
    static std::optional<LayerTextureBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const LayerTextureBody &other) const;
};

} // namespace morvane
