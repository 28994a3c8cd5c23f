#pragma once

#include "core/base/box.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace morvane {

// One glyph as the text tool draws it: a black box of coverage levels 0..64 with rows padded
// to four bytes, the box's offset from the pen (x right, y up from the baseline to the box's
// top) and the cell's advance.
struct GlyphBitmap {
    std::int32_t blackBoxX = 0;
    std::int32_t blackBoxY = 0;
    Point origin;
    std::int32_t cellIncX = 0;
    std::int32_t cellIncY = 0;
    std::vector<std::uint8_t> levels;
    std::int32_t pitch() const { return (blackBoxX + 3) & ~3; }
};

// The font a text is set in: its line metrics and a glyph for a character code (a one-byte
// code or a CP932 lead byte and trail byte as one 16-bit code).
class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // tmHeight and tmExternalLeading in pixels.
    virtual std::int32_t height() const = 0;
    virtual std::int32_t externalLeading() const = 0;
    // Lines run top to bottom, characters downwards (the face of an "@" name).
    virtual bool vertical() const = 0;
    // False when the font has no glyph for the code.
    virtual bool glyph(std::uint32_t code, GlyphBitmap &out) = 0;
};

// An 8-bit coverage image the text is composited into; rows top-down.
struct CoveragePlane {
    std::uint8_t *data = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t stride = 0;
};

// What a text setting needs besides the font and the text.
struct TextSetting {
    // The pen's start: the first baseline's left end (horizontal), the first column's top
    // (vertical), in plane pixels.
    Point origin;
    std::int32_t charSpacing = 0;
    std::int32_t lineSpacing = 0;
    // 0..255: the coverage of a fully covered pixel.
    std::uint8_t density = 255;
};

struct TextRenderResult {
    std::int32_t glyphs = 0;
    // The union of the drawn glyphs' boxes, clipped to the plane.
    Box rect;
};

// The 65 coverage levels of a glyph as bytes: level k is floor(k * 255 / 64).
std::uint8_t glyphLevelToByte(std::uint8_t level);

// The character codes of a CP932 text: a lead byte and the byte after it form one code; a lead
// byte at the end stands alone.
std::vector<std::uint32_t> cp932Codes(std::string_view text);

// Sets a CP932 text glyph by glyph: a carriage return starts a new line one line pitch further
// (down, or left for vertical text) and a line feed right after it is skipped; every glyph is
// composited as the union of coverages, B = density * g / 255 into A := B + A - A * B / 255.
// Glyphs outside the plane are cut or skipped. Only the pen arithmetic runs without a plane.
TextRenderResult renderText(GlyphSource &font, std::string_view cp932, const TextSetting &setting,
                            CoveragePlane *plane);

} // namespace morvane
