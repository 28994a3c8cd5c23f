/*
 * Opens a font file with FreeType and turns its glyphs into the coverage bitmaps the text tool
 * sets. After open has succeeded, glyph answers from a cache keyed by character code; on a miss
 * rasterise converts the CP932 code to Unicode, has Impl::render draw it, and copies the result
 * out in levels 0 to 64, turned for a vertical face. The drawing lands in the face's single glyph
 * slot, which the next render overwrites, so it is copied before another glyph is asked for.
 */
#include "core/tools/freeTypeFace.h"

#include "platform/cp932.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace morvane {

namespace {

// 26.6 to whole pixels, rounded.
std::int32_t pixels(FT_Pos v) {
    // Adding 32, half a pixel in 64ths, rounds to nearest: 100 gives 132 >> 6 = 2, and -40 gives
    // -8 >> 6 = -1.
    return static_cast<std::int32_t>((v + 32) >> 6);
}

// Decodes the first character only; an empty string, a stray continuation byte or a cut sequence
// gives 0.
std::uint32_t decodeUtf8(const std::string &s) {
    if (s.empty())
        return 0;
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80)
        return b0;
    const std::size_t n = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (n == 0 || s.size() < n)
        return 0;
    // The shift strips the length bits of the lead byte. For E3 81 82, n is 3, the mask 0x0F
    // leaves 3, and the two following bytes add six bits each to reach 0x3042.
    std::uint32_t cp = b0 & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return cp;
}

} // namespace

struct FreeTypeFace::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool bold = false;
    bool italic = false;
    std::int32_t size = 0;
    std::int32_t ascender = 0;
    // The glyphs made so far by character code; none for a code the face has no glyph for.
    std::unordered_map<std::uint32_t, std::optional<GlyphBitmap>> glyphs;

    // The face goes first, because FT_Done_FreeType also destroys the faces of its library and
    // would leave this pointer dangling.
    ~Impl() {
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }

    // The glyph's coverage in the glyph slot; false when it has none.
    bool render(std::uint32_t unicode) {
        if (face == nullptr || unicode == 0)
            return false;
        const FT_UInt index = FT_Get_Char_Index(face, unicode);
        // Index 0 is the font's missing-glyph shape, which is treated as no glyph instead of being
        // drawn.
        if (index == 0)
            return false;
        // Embedded bitmaps are skipped because bold and slant can only be applied to an outline.
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0)
            return false;
        FT_GlyphSlot slot = face->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // The strength is a 24th of the size in 64ths of a pixel, at least half a pixel, and
            // horizontal only: size 48 gives 128, or 2 pixels, while size 10 gives 26, raised to
            // 32.
            if (bold && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0)
                FT_Outline_EmboldenXY(&slot->outline, std::max<FT_Pos>(size * 64 / 24, 32), 0);
            if (italic && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0) {
                // A slant of about 11 degrees.
                FT_Matrix shear{0x10000, 0x3333, 0, 0x10000};
                // 0x3333 is about 0.2 in 16.16, so a point 10 pixels above the baseline moves 2
                // pixels right.
                FT_Outline_Transform(&slot->outline, &shear);
            }
        }
        // rasterise and referenceBitmap read one byte per pixel, so another pixel mode is refused.
        return FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 &&
               slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    }
};

FreeTypeFace::FreeTypeFace() : impl_(std::make_unique<Impl>()) {}

FreeTypeFace::~FreeTypeFace() = default;

bool FreeTypeFace::isOpen() const {
    return impl_->face != nullptr;
}

bool FreeTypeFace::open(const std::string &path, std::int32_t faceIndex, std::int32_t pixelSize,
                        bool bold, bool italic, bool vertical) {
    // Starting afresh closes the earlier face and drops its glyphs, which belong to one face, size
    // and style.
    impl_ = std::make_unique<Impl>();
    if (pixelSize < 1 || pixelSize > 4096 || faceIndex < 0)
        return false;
    if (FT_Init_FreeType(&impl_->library) != 0)
        return false;
    if (FT_New_Face(impl_->library, path.c_str(), faceIndex, &impl_->face) != 0) {
        impl_->face = nullptr;
        return false;
    }
    if (FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        // The face is closed again so that isOpen agrees with the failed result.
        FT_Done_Face(impl_->face);
        impl_->face = nullptr;
        return false;
    }
    impl_->bold = bold;
    impl_->italic = italic;
    impl_->size = pixelSize;
    const FT_Size_Metrics &m = impl_->face->size->metrics;
    impl_->ascender = pixels(m.ascender);
    // FreeType's descender is negative below the baseline: an ascender of 14 and a descender of -4
    // give a height of 18.
    height_ = impl_->ascender + pixels(-m.descender);
    externalLeading_ = std::max(0, pixels(m.height) - height_);
    vertical_ = vertical;
    return true;
}

bool FreeTypeFace::glyph(std::uint32_t code, GlyphBitmap &out) {
    auto &cache = impl_->glyphs;
    if (const auto it = cache.find(code); it != cache.end()) {
        // An empty entry records an earlier failure, so a code without a glyph is not rendered
        // again.
        if (!it->second)
            return false;
        out = *it->second;
        return true;
    }
    // Emptied before the insertion, so the cache never holds more than kCachedGlyphs entries.
    if (cache.size() >= kCachedGlyphs)
        cache.clear();
    const bool made = rasterise(code, out);
    cache.emplace(code, made ? std::optional<GlyphBitmap>(out) : std::nullopt);
    return made;
}

bool FreeTypeFace::rasterise(std::uint32_t code, GlyphBitmap &out) {
    if (!impl_->render(cp932CodeToUnicode(code)))
        return false;
    const FT_GlyphSlot slot = impl_->face->glyph;
    const FT_Bitmap &b = slot->bitmap;
    const auto w = static_cast<std::int32_t>(b.width), h = static_cast<std::int32_t>(b.rows);
    auto level = [&](std::int32_t x, std::int32_t y) {
        const std::uint32_t v = b.buffer[static_cast<std::ptrdiff_t>(y) * b.pitch + x];
        // Scales 0..255 to 0..64: 128 gives 8319 / 255 = 32 and 255 gives 16447 / 255 = 64.
        return static_cast<std::uint8_t>((v * 64 + 127) / 255);
    };
    const std::int32_t advance = pixels(slot->advance.x);
    if (!vertical_) {
        out.blackBoxX = w;
        out.blackBoxY = h;
        out.origin = {slot->bitmap_left, slot->bitmap_top};
        out.cellIncX = advance;
        out.cellIncY = 0;
        out.levels.assign(static_cast<std::size_t>(out.pitch()) * static_cast<std::size_t>(h), 0);
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x)
                out.levels[static_cast<std::size_t>(y * out.pitch() + x)] = level(x, y);
        return true;
    }
    // The vertical face's glyph lies a quarter turn anticlockwise, as the text tool turns it
    // back; the column is centred on the pen and the cell advances by the line height.
    out.blackBoxX = h;
    out.blackBoxY = w;
    // With ascender 14 and bitmap top 12, x is 2. With width 10, left bearing 1 and advance 12, y
    // is 10 + 1 - 6 = 5, the distance from the cell's centre to the glyph's right edge.
    out.origin = {impl_->ascender - slot->bitmap_top, w + slot->bitmap_left - advance / 2};
    out.cellIncX = height_;
    out.cellIncY = 0;
    const std::int32_t pitch = out.pitch();
    out.levels.assign(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(w), 0);
    // Each source column becomes a row, the rightmost first: source pixel (w - 1, 0) lands at (0,
    // 0) and (0, 0) lands at the start of the last row.
    for (std::int32_t yr = 0; yr < w; ++yr)
        for (std::int32_t xr = 0; xr < h; ++xr)
            out.levels[static_cast<std::size_t>(yr * pitch + xr)] = level(w - 1 - yr, xr);
    return true;
}

// Takes a Unicode value and bypasses the glyph cache, the 64-level scaling and the vertical turn.
// Rows are copied one at a time to drop the bitmap's padding.
bool FreeTypeFace::referenceBitmap(std::uint32_t unicode, std::int32_t &width, std::int32_t &rows,
                                   std::string &pixels) {
    if (!impl_->render(unicode))
        return false;
    const FT_Bitmap &b = impl_->face->glyph->bitmap;
    width = static_cast<std::int32_t>(b.width);
    rows = static_cast<std::int32_t>(b.rows);
    pixels.clear();
    for (std::int32_t y = 0; y < rows; ++y)
        pixels.append(
            reinterpret_cast<const char *>(b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch),
            static_cast<std::size_t>(width));
    return true;
}

std::uint32_t cp932CodeToUnicode(std::uint32_t code) {
    std::string bytes;
    // A two-byte code goes lead byte first: 0x82A0 becomes the bytes 82 A0, which decode to
    // 0x3042.
    if (code > 0xFF)
        bytes.push_back(static_cast<char>(code >> 8));
    bytes.push_back(static_cast<char>(code & 0xFF));
    const std::uint32_t cp = decodeUtf8(cp932ToUtf8(bytes));
    // U+FFFD is the replacement character, so it counts as no character, and render refuses 0.
    return cp == 0xFFFD ? 0 : cp;
}

} // namespace morvane
