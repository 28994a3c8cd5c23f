#pragma once

#include "core/base/alignedArray.h"
#include "core/base/bmpif.h"
#include "core/blend/rowBlender.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace morvane {

// The codes of the fill group: the shapes and areas a fill command paints.
enum FillCode : std::uint8_t {
    kFillBox = 0,
    kFillEllipse = 1,
    kFillPolygon = 2,
    kFillFree = 3,
    kFillSeed = 4,
    kFillSelection = 5,
    kEraseSelection = 6,
    kFillGradient = 7,
    kFillColourRange = 8,
    kFillText = 16,
};

class PlaneArrayN;

// The head of every fill and erase command body (packed little-endian).
struct FillParams {
    static constexpr std::size_t kHeadSize = 22;
    // Flags of the whole-area fill and erase.
    static constexpr std::uint16_t kPlain = 1 << 0;
    static constexpr std::uint16_t kIgnoreSelection = 1 << 3;
    static constexpr std::uint16_t kTransparentPart = 1 << 4;
    // Flags of the shape fill.
    static constexpr std::uint16_t kCoverageTimesAlpha = 1 << 2;
    static constexpr std::uint16_t kShapeErase = 1 << 5;

    std::uint16_t layerIndex = 0;
    std::uint16_t maskIndex = 0;
    std::uint16_t flags = 0;
    std::uint32_t colour = 0;
    // Thousandths; 1000 is full. Larger values count as 1000.
    std::uint32_t opacity = 1000;

    // The head's layout: the layer (u16) at 0, the mask (u16) at 2, the flags (u16) at 4,
    // the colour (u32) at 6 and the opacity (u32) at 14; the other bytes are left as they are.
    void write(std::uint8_t *body) const;
    // False when the body is shorter than the head.
    static bool read(const std::uint8_t *body, std::size_t size, FillParams &out);
    friend bool operator==(const FillParams &, const FillParams &) = default;
    // opacity x 255 / 1000, truncated: flood fills and whole-area operations.
    std::uint32_t areaAlpha() const;
    // opacity as a float x 0.001 x 255, truncated: shape fills.
    std::uint32_t shapeAlpha() const;
};

// An 8-bit coverage image carried by a command (selection code 24, fill code 16): 74 bytes of
// body, the pixels as extra data, rows packed.
struct CoverageImageParams {
    static constexpr std::size_t kBodySize = 74;

    std::uint16_t layerIndex = 0;
    std::uint16_t maskIndex = 0;
    std::uint8_t bitsPerPixel = 0;
    Box place;
    std::uint32_t colour = 0;
    std::uint8_t alpha = 0;
    std::uint8_t mode = 0;

    // The fields at their places in a body of kBodySize bytes: the layer (u16) at 0, the mask
    // (u16) at 2, the bits per pixel at 5, the place (i32 x, y, w, h) at 6, the colour (u32)
    // at 22, the alpha at 28 and the combine mode at 38. Other bytes are left as they are.
    void write(std::uint8_t *body) const;
    static CoverageImageParams parse(const std::uint8_t *body);
    // Checks the stated size and depth against the data before anything reads it: 8 bits per
    // pixel, a width and height of 1..kMaxImageSide, at least width x height bytes of extra
    // data. False for anything else.
    bool fits(std::size_t extraSize) const;
    friend bool operator==(const CoverageImageParams &, const CoverageImageParams &) = default;
};

// Copies the part of a checked coverage image that lands inside the one-byte destination,
// byte for byte; false when nothing of it lands there or the destination has no direct rows.
bool placeCoverageImage(BMPIF &destination, const CoverageImageParams &params,
                        const std::uint8_t *pixels);

// What a fill changed in one layer, enough to put it back exactly: the layer's planes over
// the changed rectangle as they were before, and the extra planes (with the watercolour
// border) where the layer has them.
struct FillUndoData {
    std::int32_t layerIndex = -1;
    Box rect;
    std::unique_ptr<PlaneArrayN> planes;
    std::unique_ptr<PlaneArrayN> border;

    FillUndoData();
    ~FillUndoData();
    FillUndoData(FillUndoData &&) noexcept;
    FillUndoData &operator=(FillUndoData &&) noexcept;
};

// How a fill treats the layer's pixels.
enum class FillRoutine {
    None,              // alpha- and colour-protected: nothing changes, the fill succeeds
    Refused,           // the transparent-part fill under a selection
    TransparentColour, // colour where the alpha is 0
    ColourOnly,        // alpha kept (alpha-protected)
    Erase,
    SingleColour, // a single-colour layer's coverage by the colour's darkness
    AlphaOnly,    // colour kept (colour-protected)
    Normal,
};

struct FillTarget {
    bool alphaProtected = false;
    bool colourProtected = false;
    bool singleColourLayer = false;
};

// The routine of a fill, the first rule that applies: both protections, the transparent-part
// fill, alpha protection, erase, single-colour layer, colour protection, normal.
FillRoutine chooseFillRoutine(const FillTarget &target, bool erase, bool transparentPart,
                              bool withSelection);

// The row routines of the whole-area fill and erase: mixes a colour (or a pattern) into the
// B, G, R, A plane rows of a layer under an optional selection row, and reduces the layer's
// watercolour border plane by the weight that each pixel received.
class LayerAreaFill {
public:
    // processor may be null (plain fills); it supplies the pattern when it carries one.
    LayerAreaFill(FillRoutine routine, std::uint32_t colour, std::uint32_t alpha,
                  SpanProcessor *processor);

    bool prepare(std::int32_t width);
    // planes: the layer's B, G, R, A rows at (x, y); selection: one byte per pixel or null;
    // border: the border plane's row or null.
    void fillRow(std::uint8_t *const planes[4], const std::uint8_t *selection, std::uint8_t *border,
                 std::int32_t x, std::int32_t y, std::int32_t n);

    FillRoutine routine() const { return routine_; }

private:
    std::uint8_t *row(int k) { return rows_.data() + std::size_t(k) * std::size_t(capacity_); }

    FillRoutine routine_;
    std::uint32_t colour_;
    std::uint32_t alpha_;
    SpanProcessor *processor_;
    std::int32_t capacity_ = 0;
    // Colour rows B, G, R, A, the coverage q, the weight w and the target T.
    AlignedArray rows_{1};
};

} // namespace morvane
