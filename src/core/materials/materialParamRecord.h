#pragma once

// The material records of the command environment: how a texture, tone or pattern item is
// described inside object-definition and environment packets. They are a wire format kept
// byte for byte (packed little-endian, reserved bytes 0). The header needs nothing but the
// standard library, so the material items can be set from these records directly.

#include <cstddef>
#include <cstdint>

namespace morvane {

class PatternParams;
struct ToneParams;

// Describes one material item (26 bytes).
struct MaterialRec {
    static constexpr std::size_t kSize = 26;
    // Flag bits.
    static constexpr std::uint8_t kHasImage = 0x01;
    static constexpr std::uint8_t kInverted = 0x02;
    static constexpr std::uint8_t kMirrored = 0x04;
    // The item's image travels through an object map (textures and patterns).
    static constexpr std::uint8_t kImageInMap = 0x10;
    // The map already holds the image, so none is sent.
    static constexpr std::uint8_t kCached = 0x20;

    std::uint8_t kind = 0;      // 0
    std::uint8_t flags = 0;     // 1
    std::int32_t offsetX = 0;   // 2
    std::int32_t offsetY = 0;   // 6
    std::uint16_t zoom = 0;     // 10
    std::int8_t brightness = 0; // 12
    std::int8_t contrast = 0;   // 13
    std::uint32_t serial = 0;   // 14; bytes 18..25 reserved

    void write(std::uint8_t *out) const;
    // False when fewer than kSize bytes are given.
    static bool read(const std::uint8_t *in, std::size_t length, MaterialRec &out);

    // Fills the record from an item: kind, offsets, zoom, serial, brightness and contrast
    // of grey items, the image, invert and mirror bits, and the map bit for kinds 1 and 3.
    // False for any other kind.
    bool fromItem(const PatternParams &item);
};

// The packed tone parameters (28 bytes): shape, flags (bit 0 shape <= 9, bit 1 auto
// text), float dpi, int32 lines, uint16 border, float density, float angle, 8 reserved.
struct ToneRec {
    static constexpr std::size_t kSize = 28;

    std::uint8_t bytes[kSize] = {};

    // Shape 255, flags 3, every other byte 0.
    void setDefaults();
    void fromParams(const ToneParams &params);
    // The parameters the record holds, with an empty text.
    ToneParams toParams() const;
    static bool read(const std::uint8_t *in, std::size_t length, ToneRec &out);
};

// A material record followed by the pattern block (74 bytes).
struct PatternRec {
    static constexpr std::size_t kSize = 74;

    MaterialRec material;                // 0..25
    std::uint8_t replaceMode = 0;        // 26
    std::uint8_t anchor = 0;             // 27; 28..29 reserved
    std::int32_t anchorX = 0;            // 30
    std::int32_t anchorY = 0;            // 34
    std::uint32_t replacementColour = 0; // 38; 42..73 reserved

    void write(std::uint8_t *out) const;
    static bool read(const std::uint8_t *in, std::size_t length, PatternRec &out);
    // The material part from the item and the pattern block from its colour replacement.
    bool fromItem(const PatternParams &item);
};

} // namespace morvane
