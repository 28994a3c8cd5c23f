#pragma once

#include "core/base/box.h"

#include <QFont>
#include <QRawFont>
#include <QStringView>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

class QPainter;
class QString;

namespace morvane {

class DibDC32;

// Draws text with a light halo: the box behind it lightened towards white and the text drawn
// in white at four one-pixel offsets, then in colour (0x00BBGGRR). right aligns it to the box's
// right edge. The painter is on the image; a text wider than the box is drawn in a smaller
// size of font (fittedFont) and leaves that size set.
void drawHaloText(DibDC32 &image, QPainter &painter, const QFont &font, const Box &box,
                  const QString &text, bool right, std::uint32_t colour);

// The labels of drawHaloText in one font, with the same pixels, without its five text passes:
// each glyph is rasterised once per sub-pixel position into a coverage mask, and the five
// passes blend the masks into the image as the painter blends text. What the masks cannot
// match is drawn by drawHaloText: characters outside printable ASCII, a pair of characters
// the text shaper places otherwise than their advances, ink that the painter would clip to
// the text's rectangle, and pixels under the label that are not opaque.
class HaloText {
public:
    // Bounds the kept masks. The size labels of a list use a dozen characters at a few
    // sub-pixel positions each: about 50 masks at one icon size, twice that across sizes.
    static constexpr std::size_t kMaxMasks = 256;

    // Keeps at most maxMasks glyph masks, forgetting them all when a label needs more room; a
    // text of more characters than that is drawn by the passes.
    explicit HaloText(const QFont &font, std::size_t maxMasks = kMaxMasks);

    // text is a view so that a caller may pass characters it keeps on its stack: a list draws
    // a label a cell, and a QString made for each costs an allocation.
    void draw(DibDC32 &image, const Box &box, QStringView text, bool right, std::uint32_t colour);
    // The glyph masks kept, at most the bound given.
    std::size_t maskCount() const { return masks_.size(); }

private:
    // A pixel of a glyph's coverage, from the pixel holding its pen position.
    struct Dot {
        std::int16_t x, y;
        std::uint8_t coverage;
    };
    struct Mask {
        bool fits = false;
        Box ink; // the dots' bounds, from the pen position's pixel
        std::vector<Dot> dots;
        // The ink's box as planGlyphs lays it out: per pixel the coverage left to the pixel below
        // (255 - coverage), 255 where there is no dot, which leaves a pixel as it is; rows of
        // stride bytes, the ink's width rounded up to 16. A white pass adds the coverage
        // itself over it, white weighed by the coverage being the coverage.
        std::int32_t stride = 0;
        std::vector<std::uint8_t> kept;
    };
    struct Glyph {
        std::uint32_t index = 0;
        std::int32_t advance = 0; // 1/64 pixel
    };
    struct Inked {
        const Mask *mask;
        std::int32_t x, y; // the pixel of the glyph's pen position
    };
    enum class Check : std::uint8_t { Unknown, Plain, Shaped };
    static constexpr char16_t kFirst = 0x20, kLast = 0x7E;
    static constexpr std::size_t kChars = kLast - kFirst + 1;

    // The glyph of a printable ASCII character whose shaped advance is its own; null else.
    const Glyph *glyphOf(char16_t c);
    // Sets chars_[i] (Unknown before) to whether character kFirst + i has such a glyph.
    void checkChar(std::size_t i);
    // Whether the text shaper lays text out in these glyphs, each after the one before's
    // advance, on the ascent.
    bool shapedAsPlain(const QString &text, const Glyph *const *glyphs, int count) const;
    // Whether the shaper puts b right after a's advance, in the font's own glyphs.
    bool plainPair(char16_t a, char16_t b);
    // Sets known (Unknown before) to plainPair's answer for a and b.
    void checkPair(char16_t a, char16_t b, Check &known);
    // The label over opaque grey pixels in grey ink, from the greys of around in greys_ and
    // the plan of planGlyphs: the greys blended in one run through the plan's layers, then
    // written back over span (around's part inside the image).
    void blendGrey(DibDC32 &image, const Box &around, const Box &span, int layers,
                   std::uint32_t ink);
    // Lays out planes_ over around in the layout of greys_ (around's rows one after the other,
    // around.w bytes each), as the coverage each pixel leaves (255 - coverage, 255 leaving a
    // grey as it is). First the halo's layer: white of coverage 0xA0 over the halo, which lies
    // inside around. Then the glyphs' layers: their kept bytes (as Mask::kept) with a row of 255
    // above and below and kPlanLead bytes before, so that each pass reads them moved by its
    // offset. Around holds the ink's bounds grown by one, so its first and last columns have no
    // dot and a pass reading one byte past a row's end or before its start finds 255 there.
    // Glyphs that share a pixel go to layers one above the other, in the text's order. The count
    // of glyph layers, or 0 when more than kMaxLayers would be needed.
    int planGlyphs(const Box &around, const Box &halo);
    static constexpr int kMaxLayers = 4;
    static constexpr std::int32_t kPlanLead = 1;
    struct PlanSize {
        std::size_t cells; // around's pixels, rounded up to the blend's steps of 16
        // A glyph layer: the lead and around's rows with one above and below, and 16 bytes more
        // for the last pass's reads, which start one byte into the row below the last and go on
        // over the cells' rounding.
        std::size_t layer;
    };
    static PlanSize planSize(const Box &around) {
        const auto w = static_cast<std::size_t>(around.w), h = static_cast<std::size_t>(around.h);
        return {(w * h + 15) & ~std::size_t{15}, kPlanLead + (h + 2) * w + 16};
    }
    // The five passes of the inked glyphs over any opaque pixels, after the box behind them is
    // lightened; inside tells whether the reach is inside the image.
    void blendColour(DibDC32 &image, bool inside, const std::uint32_t (&ink)[3]);
    // The coverage of glyph at the pen fraction (fx, fy) in 1/64 pixel, drawn the first time.
    const Mask &maskOf(std::uint32_t glyph, std::int32_t fx, std::int32_t fy);
    // maskOf's mask of key from the map, drawn into it the first time.
    const Mask &keptMask(std::uint64_t key);

    QFont font_;
    std::size_t maxMasks_;
    QRawFont raw_;
    std::int32_t height_ = 0;   // the font's line height, whole pixels
    double lineHeight_ = 0;     // ascent + descent
    std::int32_t ascent64_ = 0; // 1/64 pixel
    std::int32_t maskSide_ = 0; // the raster a glyph is drawn in
    std::array<Check, kChars> chars_{};
    std::array<Glyph, kChars> glyphs_{};
    std::array<Check, kChars * kChars> pairs_{};
    std::unordered_map<std::uint64_t, Mask> masks_;
    struct Recent {
        std::uint64_t key = 0;
        const Mask *mask = nullptr;
    };
    std::array<Recent, 256> recent_{}; // the last mask found per slot of its key's hash
    std::vector<Inked> inked_;
    std::vector<std::uint8_t> greys_;  // the greys under the label, laid out as the plan
    std::vector<std::uint8_t> planes_; // planGlyphs' plan
};

} // namespace morvane
