#pragma once

#include "core/tools/textLayout.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace morvane {

// A font file opened with FreeType at a pixel size, giving the text tool its glyphs as 8-bit
// coverage in 65 levels with the cell advances of a horizontal or a vertical ("@") face. Bold
// and italic are made from the outline when the face lacks them.
class FreeTypeFace : public GlyphSource {
public:
    FreeTypeFace();
    ~FreeTypeFace() override;
    FreeTypeFace(const FreeTypeFace &) = delete;
    FreeTypeFace &operator=(const FreeTypeFace &) = delete;

    // False when the file cannot be read as a font or the size is not 1..4096 pixels.
    bool open(const std::string &path, std::int32_t faceIndex, std::int32_t pixelSize, bool bold,
              bool italic, bool vertical);
    bool isOpen() const;

    std::int32_t height() const override { return height_; }
    std::int32_t externalLeading() const override { return externalLeading_; }
    bool vertical() const override { return vertical_; }
    bool glyph(std::uint32_t code, GlyphBitmap &out) override;

    // The glyph of a Unicode character as FreeType renders it, 256 levels, rows of `width`
    // bytes; for comparing coverage. False when there is none.
    bool referenceBitmap(std::uint32_t unicode, std::int32_t &width, std::int32_t &rows,
                         std::string &pixels);

private:
    // Glyphs are kept once made, as a text is set again and again while it is edited; at this
    // many the kept ones are dropped.
    static constexpr std::size_t kCachedGlyphs = 4096;
    bool rasterise(std::uint32_t code, GlyphBitmap &out);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::int32_t height_ = 0;
    std::int32_t externalLeading_ = 0;
    bool vertical_ = false;
};

// The Unicode character of a one-byte or a lead-and-trail CP932 code; 0 when it has none.
std::uint32_t cp932CodeToUnicode(std::uint32_t code);

} // namespace morvane
