#pragma once

#include <cstdint>
#include <string>

namespace morvane {

// The parameters of one screen tone: spot shape, resolution, ruling, soft-edge width,
// ink density and screen angle, with the tone's display text.
struct ToneParams {
    static constexpr std::int32_t kNoShape = 255;
    static constexpr std::int32_t kShapeCount = 10;
    // Bytes of the packed form kept in material blocks and command records.
    static constexpr std::size_t kPackedSize = 28;

    std::int32_t shape = kNoShape;
    std::uint8_t autoName = 1;
    float dpi = 0.0f;
    std::int32_t lines = 0;
    std::int32_t border = 0;
    float density = 0.0f;
    float angle = 0.0f;
    std::string text;

    // Brings every number into its range; density and angle become whole numbers.
    void clamp();
    // Copies every field including the text.
    void assign(const ToneParams &other) { *this = other; }
    // A clamped copy of the other record.
    void assignClamped(const ToneParams &other);
    // The six numbers only; the flag and the text do not take part.
    bool equals(const ToneParams &other) const;
    // True when every number lies inside its range (density and angle by their whole part).
    bool inRange() const;
    // "<shape> <lines>L <density>% <angle>D <border>, <dpi>dpi".
    std::string format() const;
    // Rebuilds the text from the numbers when autoName is set; answers the text.
    const std::string &describe();

    // Packed little-endian form: shape byte, flags (bit 0 shape <= 9, bit 1 autoName),
    // float dpi, uint32 lines, uint16 border, float density, float angle, 8 zero bytes.
    void pack(std::uint8_t *out) const;
    // The inverse of pack; the text stays empty.
    static ToneParams unpack(const std::uint8_t *in);
};

// Display name of a spot shape; "(unknown)" outside 0..9.
const char *toneShapeName(std::int32_t shape);

} // namespace morvane
