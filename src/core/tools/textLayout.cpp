/*
 * Splits a CP932 string into character codes, fetches a bitmap for each from the glyph source and
 * blends it into an 8-bit plane while a pen walks along the line. renderText keeps two points, the
 * pen and the start of the current line, and a carriage return moves the second and resets the
 * first to it. composite clips, converts levels and blends, then hands back the clipped box, which
 * unite gathers into the result. Drawing and pen movement are separate steps, so the layout does
 * not depend on the plane.
 */
#include "core/tools/textLayout.h"

#include "core/base/messageSink.h"
#include "platform/cp932.h"

#include <cstdio>

#include <algorithm>
#include <limits>

namespace morvane {

namespace {

constexpr std::uint32_t kCarriageReturn = 13;
constexpr std::uint32_t kLineFeed = 10;

// Pen arithmetic stays far from the 32-bit limits whatever spacings and glyphs come in.
std::int32_t clampCoord(std::int64_t v) {
    // About 536 million, a quarter of the 32-bit range, so the sum of two clamped coordinates
    // still fits in 32 bits.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max() / 4;
    return static_cast<std::int32_t>(std::clamp(v, -kLimit, kLimit));
}

// An empty accumulator is replaced, not merged; otherwise its (0, 0) origin would stretch the
// first glyph's box to the plane's corner.
void unite(Box &acc, const Box &add) {
    if (acc.isEmpty()) {
        acc = add;
        return;
    }
    const std::int32_t l = std::min(acc.x, add.x), t = std::min(acc.y, add.y);
    const std::int32_t r = std::max(acc.x + acc.w, add.x + add.w);
    const std::int32_t b = std::max(acc.y + acc.h, add.y + add.h);
    acc = {l, t, r - l, b - t};
}

// The result cannot pass 255: 128 over 128 gives 256 - 64 = 192, and a pixel already at 255 stays
// there.
std::uint8_t unionCoverage(std::uint8_t a, std::uint32_t b) {
    return static_cast<std::uint8_t>(b + a - a * b / 255);
}

// Draws a box of w x h pixels at (x0, y0) whose pixel (x, y) has the level source(x, y).
template <typename Source>
bool composite(CoveragePlane &plane, std::int32_t x0, std::int32_t y0, std::int32_t w,
               std::int32_t h, std::uint8_t density, Box &drawn, Source source) {
    const std::int32_t l = std::max(x0, 0), t = std::max(y0, 0);
    // The sum is taken in 64 bits because x0 + w may exceed the 32-bit range before the plane's
    // width cuts it.
    const std::int32_t r =
        static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{x0} + w, plane.width));
    const std::int32_t b =
        static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{y0} + h, plane.height));
    if (l >= r || t >= b || plane.data == nullptr)
        return false;
    for (std::int32_t y = t; y < b; ++y) {
        std::uint8_t *row = plane.data + static_cast<std::ptrdiff_t>(y) * plane.stride;
        for (std::int32_t x = l; x < r; ++x) {
            // Offsets count from the unclipped corner, so a glyph cut at the left or top shows its
            // remaining part in the right place.
            const std::uint32_t g = glyphLevelToByte(source(x - x0, y - y0));
            // With density 128, level 32 becomes byte 127 and then cover 128 * 127 / 255 = 63.
            const std::uint32_t cover = density * g / 255;
            row[x] = unionCoverage(row[x], cover);
        }
    }
    drawn = {l, t, r - l, b - t};
    return true;
}

} // namespace

std::uint8_t glyphLevelToByte(std::uint8_t level) {
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(level, 64) * 255 / 64);
}

std::vector<std::uint32_t> cp932Codes(std::string_view text) {
    std::vector<std::uint32_t> codes;
    codes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (isCp932LeadByte(b) && i + 1 < text.size()) {
            codes.push_back((std::uint32_t{b} << 8) | static_cast<unsigned char>(text[i + 1]));
            // The trail byte is used up here; it can lie in the ASCII range, as in 0x83 0x5C, and
            // must not be read again as a character.
            ++i;
        } else {
            codes.push_back(b);
        }
    }
    return codes;
}

TextRenderResult renderText(GlyphSource &font, std::string_view cp932, const TextSetting &setting,
                            CoveragePlane *plane) {
    TextRenderResult result;
    const bool vertical = font.vertical();
    const std::int64_t pitch =
        std::int64_t{font.height()} + font.externalLeading() + setting.lineSpacing;
    Point lineStart = setting.origin;
    Point pen = lineStart;
    const std::vector<std::uint32_t> codes = cp932Codes(cp932);
    GlyphBitmap g;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::uint32_t code = codes[i];
        if (code == kCarriageReturn) {
            if (vertical)
                lineStart.x = clampCoord(std::int64_t{lineStart.x} - pitch);
            else
                lineStart.y = clampCoord(std::int64_t{lineStart.y} + pitch);
            pen = lineStart;
            if (i + 1 < codes.size() && codes[i + 1] == kLineFeed)
                ++i;
            continue;
        }
        // A code without a glyph draws nothing and leaves the pen where it is.
        if (!font.glyph(code, g))
            continue;
        const std::int32_t w = g.blackBoxX, h = g.blackBoxY, rowPitch = g.pitch();
        // The signs are tested before the casts to size_t. A 5 x 3 box has a pitch of 8 and needs
        // exactly 24 levels; a mismatch is logged and not drawn, but still advances the pen.
        const bool fits =
            w >= 0 && h >= 0 &&
            static_cast<std::size_t>(rowPitch) * static_cast<std::size_t>(h) == g.levels.size();
        if (!fits) {
            char line[128];
            std::snprintf(line, sizeof line,
                          "FontGlyph::calcSize: mismatch of size.  X: %d, Y: %d, len: %zu\n", w, h,
                          g.levels.size());
            threadSink().info(line);
        } else if (w > 0 && h > 0 && plane != nullptr) {
            Box drawn;
            bool ok;
            if (!vertical) {
                const std::int32_t x0 = clampCoord(std::int64_t{pen.x} + g.origin.x);
                // The glyph's offset counts upwards while plane rows count downwards, hence the
                // subtraction.
                const std::int32_t y0 = clampCoord(std::int64_t{pen.y} - g.origin.y);
                ok = composite(*plane, x0, y0, w, h, setting.density, drawn,
                               [&](std::int32_t x, std::int32_t y) {
                                   return g.levels[static_cast<std::size_t>(y) * rowPitch +
                                                   static_cast<std::size_t>(x)];
                               });
            } else {
                // A quarter turn clockwise: the box is h wide and w tall.
                const std::int32_t x0 = clampCoord(std::int64_t{pen.x} + g.origin.y - h);
                const std::int32_t y0 = clampCoord(std::int64_t{pen.y} + g.origin.x);
                ok = composite(*plane, x0, y0, h, w, setting.density, drawn,
                               [&](std::int32_t x, std::int32_t y) {
                                   // With h = 10, the box's left column reads the glyph's bottom
                                   // row 9 and its right column the top row 0.
                                   return g.levels[static_cast<std::size_t>(h - 1 - x) * rowPitch +
                                                   static_cast<std::size_t>(y)];
                               });
            }
            // Glyphs entirely outside the plane are neither counted nor added to the rectangle.
            if (ok) {
                unite(result.rect, drawn);
                ++result.glyphs;
            }
        }
        if (!vertical) {
            if (g.cellIncX > 0)
                pen.x = clampCoord(std::int64_t{pen.x} + g.cellIncX + setting.charSpacing);
            if (g.cellIncY > 0)
                pen.y = clampCoord(std::int64_t{pen.y} + g.cellIncY + setting.lineSpacing);
        } else {
            // The turned glyph's own width runs down the page, so it advances y here.
            if (g.cellIncX > 0)
                pen.y = clampCoord(std::int64_t{pen.y} + g.cellIncX + setting.charSpacing);
            if (g.cellIncY > 0)
                pen.x = clampCoord(std::int64_t{pen.x} + g.cellIncY + setting.lineSpacing);
        }
    }
    return result;
}

} // namespace morvane
