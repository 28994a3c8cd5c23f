#pragma once

#include "core/base/box.h"

#include <cstdint>
#include <string>

namespace morvane {

class Dib32;
struct LayerDesc;

// The attribute block every layer carries; `LayerInfo` opens with the same block.
struct LayerAttrs {
    std::uint8_t visible = 1;
    std::uint8_t alphaProtect = 0; // the alpha channel may not be painted
    std::uint8_t colorProtect = 0; // the colour channels may not be painted
    std::int32_t blendMode = 0;
    std::uint8_t opacity = 255;
    std::uint8_t borderValue = 128; // watercolour border value
    std::uint8_t reserved = 0;
    std::uint8_t clipping = 0; // clipped to the base layer below
    std::int32_t depth = 0;    // folder nesting level, 0 at the top
    friend bool operator==(const LayerAttrs &, const LayerAttrs &) = default;

    // The attributes of a new layer: visible, unclipped, at the top level, border value 128.
    void init(std::int32_t mode, std::uint8_t opacityValue, std::uint8_t alphaProtection) {
        *this = LayerAttrs{};
        blendMode = mode;
        opacity = opacityValue;
        alphaProtect = alphaProtection;
    }
};

// Channel bits of the writable-channel queries.
inline constexpr std::int32_t kColorChannels = 7;
inline constexpr std::int32_t kAlphaChannel = 8;

// The attribute part of the layer-attribute command body, by byte offset: 6 blend mode,
// 7 opacity, 8 depth (u16), 10 flags (u32), 14 colour protection, 15 border value, 18 an
// 8-byte name slot. The recorded packet carries the name itself, so only the text is kept.
struct LayerAttrBody {
    static constexpr std::size_t kSize = 26;
    static constexpr std::uint32_t kVisible = 0x1;
    static constexpr std::uint32_t kAlphaProtect = 0x2;
    static constexpr std::uint32_t kClipping = 0x4;
    static constexpr std::uint32_t kHasBorderValue = 0x100;

    std::uint8_t blendMode = 0;
    std::uint8_t opacity = 255;
    std::uint16_t depth = 0;
    std::uint32_t flags = 0;
    std::uint8_t colorProtect = 0;
    std::uint8_t borderValue = 128;
    std::string name;

    // Reads the fixed part of a body of `size` bytes (the name slot is ignored); false when
    // the body is too short.
    bool read(const std::uint8_t *data, std::size_t size);
    // Writes the fixed part into `data` (kSize bytes); bytes 0..5 and the name slot stay as
    // they are, the name travels as the packet's extra data.
    void write(std::uint8_t *data) const;
};

// A layer's attributes and the results of the layer-list queries, passed between the
// layers, the layer list, the commands and the tool windows.
struct LayerInfo {
    // Request bits.
    static constexpr std::int32_t kClipGroup = 0x1;
    static constexpr std::int32_t kFolder = 0x2;
    static constexpr std::int32_t kExtraPlanes = 0x4;
    static constexpr std::int32_t kMemory = 0x10;

    LayerAttrs attrs;
    std::string name;
    std::int32_t type = 0;
    std::uint32_t color = 0;
    std::uint8_t hasTexture = 0;
    std::uint8_t isFolder = 0;
    std::uint8_t collapsed = 0;
    Box rect;
    Box thumbPlacement;
    const Dib32 *thumbnail = nullptr; // the layer's thumbnail, not owned

    std::int32_t request = 0;
    // Results.
    std::int32_t clippedCount = 0;
    std::int32_t clipBaseIndex = -1;
    std::uint8_t clipBaseVisible = 0;
    std::int32_t folderChildCount = 0;
    std::int32_t folderIndex = -1;
    std::uint8_t folderVisible = 0;
    std::uint8_t hasExtraPlanes = 0;
    std::int32_t memory = 0;

    // Visible, colour protection 0, border value 128, everything else 0, no requests.
    void init(std::int32_t blendMode, std::uint8_t opacity, std::uint8_t alphaProtect);
    // The attribute block; no name, both rectangles and the thumbnail cleared.
    void fromAttributes(const LayerAttrs &attributes);
    void fromDesc(const LayerDesc &desc);
    void fromAttrBody(const LayerAttrBody &body);
    // Flag bits 0..2 follow the attributes, other flag bits stay, bit 8 is always set.
    void toAttrBody(LayerAttrBody &body) const;
    std::int32_t writableChannels() const;
    // Every attribute and the name equal.
    bool equals(const LayerInfo &other) const;
    // An attribute that changes the composite differs.
    bool differsInDisplay(const LayerInfo &other) const;
};

// Sets the request bits (when not negative) and every result to its empty value; -1.
std::int32_t resetLayerInfo(LayerInfo &info, std::int32_t request);

} // namespace morvane
