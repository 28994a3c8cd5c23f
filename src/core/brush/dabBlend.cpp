/*
 * Blends dabs into planar B, G, R, A pixels, one pixel or one row at a time, and chooses which
 * routines a pen uses. selectDabCallbacks fills the target's hooks from the pen kind, blend mode,
 * grey mode and alpha lock. The pixel and row operations then decide the order and weights of the
 * planes and leave the arithmetic to those byte, row and 16-bit hooks. Row operations first split
 * the colour channels into the target's scratch rows, which they share. In grey mode the value
 * lives in the fourth plane, so it goes through the colour hooks there.
 */
#include "core/brush/dabBlend_p.h"

#include "core/base/hlsColor.h"
#include "core/base/pixelMath.h"
#include "core/base/planarRows.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendPixelRoutines.h"
#include "core/brush/dabWeightRows_p.h"
#include "core/brush/penKind.h"
#include "core/brush/strokePenTarget.h"
#include "core/filters/colourFilters.h"

#include <algorithm>
#include <cstring>

namespace morvane {

namespace {

// Bytes widen to this range by a factor of 257, since 255 * 257 = 65535.
constexpr std::uint32_t kOne16 = 65535;
// The longest row the paint-over row takes in one pass.
constexpr std::int32_t kOnePassRow = 31;

// Byte 0 is blue, 1 green, 2 red and 3 alpha, the same order as the cursor's planes.
std::uint32_t byteOf(std::uint32_t word, std::int32_t i) {
    return (word >> (8 * i)) & 0xFF;
}

// The colour hook on planes B, G, R toward the colour's bytes with weight w.
void blendColourBytes(PenTarget &t, std::uint8_t **cursor, std::uint32_t color, std::uint32_t w) {
    for (std::int32_t i = 0; i < 3; ++i)
        t.colorBlend(cursor[i], static_cast<std::uint8_t>(byteOf(color, i)),
                     static_cast<std::uint8_t>(w));
}

// The alpha hook on plane A toward the colour's alpha; the new alpha.
std::uint32_t blendAlphaByte(PenTarget &t, std::uint8_t **cursor, std::uint32_t color,
                             std::uint32_t c) {
    // The alpha is read back from the plane because the hook decides it: a keep hook leaves the
    // old value, which is then what the caller gets.
    t.alphaBlend(cursor[3], static_cast<std::uint8_t>(byteOf(color, 3)),
                 static_cast<std::uint8_t>(c));
    return *cursor[3];
}

// This undoes the widening by 257 exactly: 200 becomes 51400, and 51400 >> 8 is 200 again. Larger
// results are capped first so that they cannot wrap in the byte.
std::uint8_t narrow16(std::uint32_t v) {
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(v, kOne16) >> 8);
}

// The first count planes at the cursor composed in 16 bits with the colour's bytes through the
// target's mode hooks, at 16-bit alpha a16 and weight.
void composePlane(StrokePenTarget &st, std::uint8_t **cursor, std::int32_t count,
                  std::uint32_t color, std::uint32_t a16, std::uint32_t weight) {
    // The cursor may be offset by the caller: plane i at the cursor always pairs with byte i of
    // the colour, which is how the grey path matches plane A with byte 0.
    for (std::int32_t i = 0; i < count; ++i)
        *cursor[i] = narrow16(st.compose16(257 * std::uint32_t{*cursor[i]}, 257 * byteOf(color, i),
                                           st.modeParameter, a16, weight, st.fn16));
}

// The cast is unchecked, so operations that use it may be installed only on targets that really
// are stroke targets.
StrokePenTarget &strokeTarget(PenTarget &t) {
    return static_cast<StrokePenTarget &>(t);
}

PenPlaneTarget &planeTarget(PenTarget &t) {
    return static_cast<PenPlaneTarget &>(t);
}

const std::int32_t *curveTableOf(const PenTarget &t) {
    return t.engine() ? t.engine()->curveTable : nullptr;
}

// The burn and dodge curve at a 16-bit value (kept inside the table).
std::uint32_t curveAt(const std::int32_t *table, std::int64_t u) {
    // Tracking can push the value past either end of the range, so it is held to 0..65535 before
    // it becomes an index.
    const std::int64_t clamped = std::clamp<std::int64_t>(u, 0, kOne16);
    const auto entry = static_cast<std::uint32_t>(
        table[(PenEngineLink::kCurveTableLength - 1) * clamped / kOne16]);
    // Table entries are 16.16 fractions, so an entry of 65536 (1.0) becomes 65535, the top of the
    // 16-bit range.
    return static_cast<std::uint32_t>((std::uint64_t{entry} * kOne16) >> 16);
}

// The channel buffer as scratch rows 0..3 (B, G, R, A) unless they still hold the colour.
// Row operations are installed on stroke targets only, whose answer is final.
void splitChannels(PenTarget &t, const std::uint32_t *channels, std::int32_t n) {
    PenPlaneTarget &p = planeTarget(t);
    if (strokeTarget(t).keepRowBuffers())
        return;
    std::uint8_t *const rows[4] = {p.scratchRow(0), p.scratchRow(1), p.scratchRow(2),
                                   p.scratchRow(3)};
    // The words are read as bytes in memory order, which matches byteOf's B, G, R, A order on a
    // little-endian machine.
    deinterleave4(reinterpret_cast<const std::uint8_t *>(channels), rows, n);
}

void blendColourRows(PenTarget &t, std::uint8_t **cursor, const std::uint8_t *coverage,
                     std::int32_t n) {
    PenPlaneTarget &p = planeTarget(t);
    for (std::int32_t i = 0; i < 3; ++i)
        t.colorRowBlend(cursor[i], p.scratchRow(i), coverage, n);
}

// The alpha row first; then the colour rows with the weights that weightRow(weights,
// coverage, new alpha, n) makes of the coverage (0 where the pixel stayed transparent).
std::uint8_t **alphaFirstRow(PenTarget &t, std::uint8_t **cursor, std::int32_t n,
                             const std::uint32_t *channels, const std::uint8_t *coverage,
                             void (*weightRow)(std::uint8_t *, const std::uint8_t *,
                                               const std::uint8_t *, std::int32_t)) {
    // The order matters: the weights are computed from the alpha row after it was blended. They go
    // into a scratch row of their own, so the caller's coverage and the split colours stay intact.
    PenPlaneTarget &p = planeTarget(t);
    splitChannels(t, channels, n);
    t.alphaRowBlend(cursor[3], p.scratchRow(3), coverage, n);
    std::uint8_t *weights = p.scratchRow(PenPlaneTarget::kCoverageRow);
    weightRow(weights, coverage, cursor[3], n);
    blendColourRows(t, cursor, weights, n);
    return cursor;
}

// One lightness or grey value through the burn and dodge tracking: a value moves along the
// curve by what this stroke already gave the pixel, never back. raise: the curve is applied
// to value + tracked and taken where it lies above the value; else to value - tracked and
// taken where it lies below.
std::uint32_t trackCurve(const std::int32_t *table, std::uint32_t value, std::uint16_t *tracked,
                         bool raise) {
    // The tracked amount is the distance already moved from value. If the curve takes 30000 to
    // 33000, 3000 is stored; the next pass with the same value looks up 33000 and stores the
    // larger total. Without an entry the curve is applied once from the value itself.
    const std::uint32_t t = tracked ? *tracked : 0;
    if (raise) {
        const std::uint32_t next = curveAt(table, std::int64_t{value} + t);
        // A result on the wrong side of the value leaves both the pixel and its tracked amount as
        // they were.
        if (next < value)
            return value;
        if (tracked)
            *tracked = static_cast<std::uint16_t>(next - value);
        return next;
    }
    // The difference may be negative here, which is why it is formed in 64 bits and clamped by
    // curveAt.
    const std::uint32_t next = curveAt(table, std::int64_t{value} - t);
    if (value < next)
        return value;
    if (tracked)
        *tracked = static_cast<std::uint16_t>(value - next);
    return next;
}

void growTouched(StrokePenTarget &t, std::int32_t x, std::int32_t y, std::int32_t n) {
    const Rect row{x, y, x + n, y + 1};
    Rect &r = t.touched;
    // An empty rectangle is replaced rather than joined, since its coordinates would otherwise
    // stretch the union to a place that was not touched.
    if (r.isEmpty()) {
        r = row;
        return;
    }
    r = {std::min(r.left, row.left), std::min(r.top, row.top), std::max(r.right, row.right),
         std::max(r.bottom, row.bottom)};
}

// The tracking entry of target pixel (x, y), or null outside the tracking plane.
std::uint16_t *trackingEntry(StrokePenTarget &t, std::int32_t x, std::int32_t y) {
    // The tracking plane starts at the target rectangle's corner, so target coordinates are
    // shifted by it. trackedCurveRow shifts the touched rectangle the same way, and the two must
    // stay in step.
    return t.trackingAt(x - t.targetRect.x, y - t.targetRect.y);
}

// A burn or dodge row: body(target, curve table) computes and blends the row, then the row
// joins the rectangle the stroke touched in the tracking plane. Nothing without a curve.
template <class Body>
std::uint8_t **trackedCurveRow(PenTarget &t, std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                               std::int32_t n, Body body) {
    // Leaving here also keeps the touched rectangle unchanged, so it does not grow for rows that
    // tracked nothing.
    const std::int32_t *table = curveTableOf(t);
    if (!table || n <= 0)
        return cursor;
    StrokePenTarget &st = strokeTarget(t);
    body(st, table);
    growTouched(st, x - st.targetRect.x, y - st.targetRect.y, n);
    return cursor;
}

} // namespace

// ---- bytes and rows ---------------------------------------------------------------------

void dabLerpByte(std::uint8_t *v, std::uint8_t s, std::uint8_t c) {
    *v = static_cast<std::uint8_t>(mix255(*v, s, c));
}

void dabExactLerpByte(std::uint8_t *v, std::uint8_t s, std::uint8_t c) {
    *v = static_cast<std::uint8_t>(mixToward255(*v, s, c));
}

void dabStepTowardByte(std::uint8_t *v, std::uint8_t s, std::uint8_t c) {
    stepTowardByte(v, s, c);
}

// The source byte is ignored: alpha grows by the coverage of what is still transparent. 128 with
// coverage 128 gives 128 + 128 - 64 = 192, and coverage 255 gives 255.
void dabAlphaUnionByte(std::uint8_t *v, std::uint8_t, std::uint8_t c) {
    *v = static_cast<std::uint8_t>(*v + c - div255(std::uint32_t{*v} * c));
}

void dabEraseByte(std::uint8_t *v, std::uint8_t s, std::uint8_t c) {
    reduceByte(v, s, c);
}

void dabStrongEraseByte(std::uint8_t *v, std::uint8_t s, std::uint8_t c) {
    reduceByteAtLeastOne(v, s, c);
}

// Installed where a plane must not change, so that the pixel operations need no test of their own.
// blendAlphaByte then returns the alpha already there.
void dabKeepByte(std::uint8_t *, std::uint8_t, std::uint8_t) {}

// Like its byte form, this needs only the coverage, so the source alpha row is not read.
void dabAlphaUnionRow(std::uint8_t *v, const std::uint8_t *, const std::uint8_t *c,
                      std::int32_t n) {
    BlendDispatch::rowUnion(v, c, n);
}

void dabKeepRow(std::uint8_t *, const std::uint8_t *, const std::uint8_t *, std::int32_t) {}

// Returns the destination, and composePlane then writes the same byte back, since widening and
// narrowing cancel out.
std::uint32_t dabComposeKeep16(std::uint32_t d, std::uint32_t, std::uint32_t, std::uint32_t,
                               std::uint32_t, Blend16Fn) {
    return d;
}

std::uint32_t dabKeep16(std::uint32_t a, std::uint32_t) {
    return a;
}

// ---- pixels -------------------------------------------------------------------------------

std::uint8_t **dabNoPixel(PenTarget &, std::uint8_t **, std::int32_t, std::int32_t, std::uint32_t,
                          std::uint32_t) {
    // The null return sets this apart from operations that merely leave the pixel alone, which
    // return the cursor.
    return nullptr;
}

std::uint8_t **dabPlaneBlend(PenTarget &t, std::uint8_t **cursor, std::int32_t, std::int32_t,
                             std::uint32_t color, std::uint32_t c) {
    // Zero coverage returns before any hook runs, so a hook never has to treat it as a special
    // case here.
    if (c == 0)
        return cursor;
    // Colour and alpha are blended independently with the same coverage. The colour does not
    // depend on the pixel's alpha, unlike in dabPaintOverPixel.
    blendColourBytes(t, cursor, color, c);
    blendAlphaByte(t, cursor, color, c);
    return cursor;
}

std::uint8_t **dabPaintOverPixel(PenTarget &t, std::uint8_t **cursor, std::int32_t, std::int32_t,
                                 std::uint32_t color, std::uint32_t c) {
    if (c == 0)
        return cursor;
    // Alpha goes first because the colour weight is made from the coverage and the new alpha. The
    // new alpha can be 0 when a keep hook leaves a transparent pixel transparent, and then there
    // is no colour to weigh.
    const std::uint32_t a = blendAlphaByte(t, cursor, color, c);
    if (a != 0)
        blendColourBytes(t, cursor, color, paintOverWeight(c, a));
    return cursor;
}

std::uint8_t **dabWordBlend(PenTarget &t, std::uint8_t **cursor, std::int32_t, std::int32_t,
                            std::uint32_t color, std::uint32_t c) {
    if (c == 0)
        return cursor;
    // The colour takes the plain coverage, but only if the pixel has some alpha after the blend.
    // Alpha has to be blended first for this test.
    if (blendAlphaByte(t, cursor, color, c) != 0)
        blendColourBytes(t, cursor, color, c);
    return cursor;
}

std::uint8_t **dabNeutralPaint(PenTarget &t, std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                               std::uint32_t, std::uint32_t c) {
    // The pen's colour is replaced by the target's neutral one. This is how erasing works when
    // alpha is locked.
    return dabPlaneBlend(t, cursor, x, y, t.colors.neutral, c);
}

std::uint8_t **dabModePixel(PenTarget &t, std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                            std::uint32_t color, std::uint32_t c) {
    if (c == 0)
        return cursor;
    StrokePenTarget &st = strokeTarget(t);
    const std::uint32_t alpha = *cursor[3];
    // On an opaque pixel the usual paint-over is enough, because the mode already sits in the
    // colour hook.
    if (alpha == 255)
        return dabPaintOverPixel(t, cursor, x, y, color, c);
    // Below full alpha the colour is composed in 16 bits against the mode's backdrop.
    const std::uint32_t c16 = 257 * c, a16 = 257 * alpha;
    // The union of both alphas, computed in 16 bits. The largest product, 65535 * 65535, still
    // fits 32 unsigned bits, and the result is not 0 because c is at least 1.
    const std::uint32_t newAlpha = c16 + a16 - c16 * a16 / kOne16;
    *cursor[3] = static_cast<std::uint8_t>(newAlpha >> 8);
    // The weight is the coverage's share of the new alpha. With c and alpha both 128, newAlpha is
    // 49280 and the weight 43746, about two thirds; on a transparent pixel it is 65535, so the
    // colour is taken in full. composePlane still receives the old alpha in a16.
    const std::uint32_t weight = c16 * kOne16 / newAlpha;
    composePlane(st, cursor, 3, color, a16, weight);
    return cursor;
}

std::uint8_t **dabModeWordPixel(PenTarget &t, std::uint8_t **cursor, std::int32_t, std::int32_t,
                                std::uint32_t color, std::uint32_t c) {
    if (c == 0)
        return cursor;
    StrokePenTarget &st = strokeTarget(t);
    // The alpha hook runs first and the rest works with the new alpha, whereas dabModePixel
    // composes with the old one and writes alpha itself.
    const std::uint32_t a = blendAlphaByte(t, cursor, color, c);
    if (a == 0)
        return cursor;
    // This is the 16-bit union of c and a, above 0 because c is.
    const std::uint32_t u = 257 * (c + a) - c * a * 257 / 255;
    // 16842495 is 257 * 65535, so this is the widened coverage over u in 16-bit scale: c = a = 128
    // gives u = 49280 and a weight of 43746. Even c = 255 stays within 32 unsigned bits.
    const std::uint32_t weight = c * 16842495u / u;
    composePlane(st, cursor, 3, color, 257 * a, weight);
    return cursor;
}

std::uint8_t **dabCurvePixel(PenTarget &t, std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                             std::uint32_t color, std::uint32_t c) {
    const std::int32_t *table = curveTableOf(t);
    if (c == 0 || !table)
        return cursor;
    HlsColor hls;
    // The source is the pixel itself, not the pen's colour, of which only the alpha byte is used
    // further down. Nothing is tracked here, so a second dab applies the curve to the already
    // changed pixel.
    rgbToHls(Rgb8{*cursor[2], *cursor[1], *cursor[0]}, hls);
    // Lightness runs 0..255 in 16.16; 16711935 = 255 x 65537 maps it onto the table.
    const std::int64_t index =
        std::int64_t{hls.lightness} * (PenEngineLink::kCurveTableLength - 1) / 16711935;
    // A table entry of 65536 (1.0) times 255 is full lightness in 16.16 again.
    hls.lightness =
        table[std::clamp<std::int64_t>(index, 0, PenEngineLink::kCurveTableLength - 1)] * 255;
    Rgb8 rgb;
    hlsToRgb(hls, rgb);
    // Packed in byteOf's order, blue lowest, so that the plane blend can take it like a pen
    // colour.
    const std::uint32_t curved = rgb.blue | std::uint32_t{rgb.green} << 8 |
                                 std::uint32_t{rgb.red} << 16 | (color & 0xFF000000u);
    return dabPlaneBlend(t, cursor, x, y, curved, c);
}

std::uint8_t **dabGreyPixel(PenTarget &t, std::uint8_t **cursor, std::int32_t, std::int32_t,
                            std::uint32_t color, std::uint32_t c) {
    if (c == 0)
        return cursor;
    // The grey value sits in plane A but is blended with the colour hook, since the alpha hook may
    // be set to something else. Its source is byte 0 of the colour.
    t.colorBlend(cursor[3], static_cast<std::uint8_t>(byteOf(color, 0)),
                 static_cast<std::uint8_t>(c));
    return cursor;
}

std::uint8_t **dabGreyModePixel(PenTarget &t, std::uint8_t **cursor, std::int32_t, std::int32_t,
                                std::uint32_t color, std::uint32_t c) {
    if (c == 0)
        return cursor;
    // A grey plane has no transparency of its own, so the backdrop counts as opaque and the
    // coverage alone is the weight.
    StrokePenTarget &st = strokeTarget(t);
    // The grey value is the colour's first byte.
    composePlane(st, cursor + 3, 1, color, kOne16, 257 * c);
    return cursor;
}

std::uint8_t **dabGreyCurvePixel(PenTarget &t, std::uint8_t **cursor, std::int32_t, std::int32_t,
                                 std::uint32_t, std::uint32_t c) {
    const std::int32_t *table = curveTableOf(t);
    if (c == 0 || !table)
        return cursor;
    const std::int64_t v = *cursor[3];
    // At v = 255 the quotient is still below the table's last index, so no clamp is needed.
    const std::int64_t index = (v << 16) * (PenEngineLink::kCurveTableLength - 1) / 16711935;
    // An entry of 65536 gives 255; larger entries are capped so that the byte cannot wrap.
    const auto s = static_cast<std::uint8_t>(
        std::min<std::int64_t>(255, (std::int64_t{table[index]} * 255) >> 16));
    t.colorBlend(cursor[3], s, static_cast<std::uint8_t>(c));
    return cursor;
}

// ---- rows ---------------------------------------------------------------------------------

std::uint8_t **dabSplitRowBlend(PenTarget &t, std::uint8_t **cursor, std::int32_t, std::int32_t,
                                std::int32_t n, const std::uint32_t *channels,
                                const std::uint8_t *coverage) {
    // The row form of dabPlaneBlend: colour and alpha take the same coverage, and neither looks at
    // the other's result.
    splitChannels(t, channels, n);
    blendColourRows(t, cursor, coverage, n);
    t.alphaRowBlend(cursor[3], planeTarget(t).scratchRow(3), coverage, n);
    return cursor;
}

namespace {

// A small dab's rows with the pen's usual hooks take one pass instead of five: below 32
// pixels the five rows' set-up costs more than their wider steps save. The one-pass kernel
// for rows of n pixels with the colour rows it reads set up, or null for the five passes.
PaintOverMixRowFn onePassRows(PenTarget &t, std::int32_t n, const std::uint32_t *channels,
                              const std::uint8_t *colours[3]) {
    // The one-pass kernel has the usual union and mix built in, so it may stand in only while
    // exactly these two hooks are set. A blend mode, locked alpha or other colour rounding changes
    // a hook and takes the separate passes.
    if (n > kOnePassRow || t.alphaRowBlend != dabAlphaUnionRow ||
        t.colorRowBlend != BlendDispatch::rowMixTowardSource)
        return nullptr;
    PenPlaneTarget &p = planeTarget(t);
    // The split happens only after the checks, and the colour pointers then refer to the target's
    // scratch rows. They hold this colour only until those rows are written again.
    splitChannels(t, channels, n);
    for (std::int32_t i = 0; i < 3; ++i)
        colours[i] = p.scratchRow(i);
    return paintOverMixRowFor(n);
}

} // namespace

PaintOverMixRowFn dabPaintOverRows(PenTarget &t, std::int32_t n, const std::uint32_t *channels,
                                   const std::uint8_t *colours[3]) {
    // The rowOp test matters because other row operations can run with the same two hooks but
    // weigh the colour differently. On null, colours may be left unset and the row has to go
    // through rowOp.
    return t.rowOp == dabPaintOverRow ? onePassRows(t, n, channels, colours) : nullptr;
}

std::uint8_t **dabPaintOverRow(PenTarget &t, std::uint8_t **cursor, std::int32_t, std::int32_t,
                               std::int32_t n, const std::uint32_t *channels,
                               const std::uint8_t *coverage) {
    const std::uint8_t *colours[3] = {};
    if (const PaintOverMixRowFn onePass = onePassRows(t, n, channels, colours)) {
        onePass(cursor, colours, coverage, n);
        return cursor;
    }
    // Long rows and other hooks take the separate passes, with colour weights made from the
    // coverage and the new alpha as in dabPaintOverPixel.
    return alphaFirstRow(t, cursor, n, channels, coverage, paintOverWeightRow);
}

std::uint8_t **dabOpaqueRowBlend(PenTarget &t, std::uint8_t **cursor, std::int32_t, std::int32_t,
                                 std::int32_t n, const std::uint32_t *channels,
                                 const std::uint8_t *coverage) {
    // The row form of dabWordBlend: pixels that keep some alpha take the plain coverage as their
    // colour weight, the others 0.
    return alphaFirstRow(t, cursor, n, channels, coverage, inkedCoverageRow);
}

std::uint8_t **dabNeutralRowPaint(PenTarget &t, std::uint8_t **cursor, std::int32_t, std::int32_t,
                                  std::int32_t n, const std::uint32_t *,
                                  const std::uint8_t *coverage) {
    PenPlaneTarget &p = planeTarget(t);
    // Scratch rows 0..2 are overwritten with the neutral colour and the channels are ignored. A
    // negative n is raised to 0 because memset would take it as a huge unsigned size. The alpha
    // row is not touched.
    for (std::int32_t i = 0; i < 3; ++i)
        std::memset(p.scratchRow(i), static_cast<int>(byteOf(t.colors.neutral, i)),
                    static_cast<std::size_t>(std::max(n, 0)));
    blendColourRows(t, cursor, coverage, n);
    return cursor;
}

std::uint8_t **dabGreyRow(PenTarget &t, std::uint8_t **cursor, std::int32_t, std::int32_t,
                          std::int32_t n, const std::uint32_t *channels,
                          const std::uint8_t *coverage) {
    splitChannels(t, channels, n);
    // The grey source is the blue scratch row, matching byte 0 in dabGreyPixel, and it goes
    // through the colour hook into plane A.
    t.colorRowBlend(cursor[3], planeTarget(t).scratchRow(0), coverage, n);
    return cursor;
}

std::uint8_t **dabCurveRow(PenTarget &t, std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                           std::int32_t n, const std::uint32_t *channels,
                           const std::uint8_t *coverage) {
    return trackedCurveRow(t, cursor, x, y, n, [&](StrokePenTarget &st, const std::int32_t *table) {
        // Variant 1 lifts lightness along the curve, and the others lower it.
        const bool raise = st.settings.variant == 1;
        for (std::int32_t i = 0; i < n; ++i) {
            const std::uint32_t px = channels[i];
            // Unlike dabCurvePixel, this starts from the channel buffer rather than from the
            // target's planes. Bytes are widened by 257 to the 16-bit range that trackCurve works
            // in.
            Hls16 hls = rgbToHls16(static_cast<std::uint16_t>(257 * byteOf(px, 2)),
                                   static_cast<std::uint16_t>(257 * byteOf(px, 1)),
                                   static_cast<std::uint16_t>(257 * byteOf(px, 0)));
            // Tracking moves on for each pixel of the row whatever its coverage; the coverage
            // counts only in the blend below.
            hls.l = static_cast<std::uint16_t>(
                trackCurve(table, hls.l, trackingEntry(st, x + i, y), raise));
            std::uint16_t r, g, b;
            hlsToRgb16(hls, r, g, b);
            st.scratchRow(0)[i] = narrow16(b);
            st.scratchRow(1)[i] = narrow16(g);
            st.scratchRow(2)[i] = narrow16(r);
        }
        // Scratch rows 0..2 now hold the curved colours, so the colours go in with the plain
        // coverage and alpha is left alone.
        blendColourRows(t, cursor, coverage, n);
    });
}

std::uint8_t **dabGreyCurveRow(PenTarget &t, std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                               std::int32_t n, const std::uint32_t *channels,
                               const std::uint8_t *coverage) {
    return trackedCurveRow(t, cursor, x, y, n, [&](StrokePenTarget &st, const std::int32_t *table) {
        // Grey values are painted inverted, so the variants swap directions.
        const bool raise = st.settings.variant != 1;
        // Scratch row 0 holds the result, while the input is byte 3 of each channel word, where
        // the grey value lives.
        std::uint8_t *out = st.scratchRow(0);
        for (std::int32_t i = 0; i < n; ++i)
            out[i] = narrow16(trackCurve(table, 257 * byteOf(channels[i], 3),
                                         trackingEntry(st, x + i, y), raise));
        t.colorRowBlend(cursor[3], out, coverage, n);
    });
}

// ---- selection ----------------------------------------------------------------------------

bool selectDabCallbacks(StrokePenTarget &t) {
    const PenTargetSettings &s = t.settings;
    const PenEngineLink *engine = t.engine();
    const BlendModeEntry &mode = BlendModeTable::entry(s.blendMode());
    // Without an engine link there are no blend modes and no grey mode, so the plain hooks are
    // used.
    const bool modePath =
        engine && engine->kindAllowsModes && mode.isPenMode() && s.blendMode() != kBlendNormal;
    const bool grey = engine && engine->greyMode == 1;
    const bool keepAlpha = s.keepAlpha != 0;
    const bool modeHasRows = mode.rowFn != nullptr;
    // Modes without a row routine of their own are blended pixel by pixel.
    const bool rowsAllowed = !modePath || modeHasRows;
    // Row operations go through this check, so a mode without a row routine leaves rowOp null even
    // where a case below asks for one.
    const auto installRow = [&](PenRowOp op) {
        if (rowsAllowed)
            t.rowOp = op;
    };
    // All three forms are replaced together, because byte, row and 16-bit operations each use a
    // different one.
    const auto keepColour = [&] {
        t.colorBlend = dabKeepByte;
        t.colorRowBlend = dabKeepRow;
        t.compose16 = dabComposeKeep16;
    };
    t.grey = grey;

    if (modePath) {
        t.colorBlend = mode.pixelFn;
        // The row routine that blends toward the source is preferred where the mode has one.
        t.colorRowBlend = mode.rowFnTowardSource ? mode.rowFnTowardSource : mode.rowFn;
        t.fn16 = mode.pixelFn16;
        t.modeParameter = mode.backdrop16;
        t.compose16 =
            (mode.flags & kBlendFlagUnclamped16) ? composite16BackdropClamped : composite16Backdrop;
    } else {
        // Without a mode, the 16-bit hooks compose with a function that hands back its first
        // argument.
        t.fn16 = dabKeep16;
        t.modeParameter = 0;
        t.compose16 = composite16Backdrop;
        if (s.colorRounding() == 1) {
            t.colorBlend = dabStepTowardByte;
            t.colorRowBlend = BlendDispatch::rowStepToward;
        } else {
            t.colorBlend = dabExactLerpByte;
            t.colorRowBlend = BlendDispatch::rowMixTowardSource;
        }
    }
    // These alpha hooks are a starting point; several pen kinds below replace them.
    if (keepAlpha) {
        t.alphaBlend = dabKeepByte;
        t.alphaRowBlend = dabKeepRow;
    } else {
        t.alphaBlend = dabAlphaUnionByte;
        t.alphaRowBlend = dabAlphaUnionRow;
    }
    // Defaults for pen kinds that the switch does not name: plain plane blending, one pixel at a
    // time.
    t.pixelOp = dabPlaneBlend;
    t.rowOp = nullptr;
    // Split scratch rows can be reused only while the colour stays the same, which a jittering
    // colour rules out.
    t.rowBuffersValid = !(engine && engine->colorJitterPossible);

    switch (s.kind) {
    case kPenKindBlur:
    case kPenKindPull:
    case kPenKindFinger:
        if (!keepAlpha) {
            // Alpha moves toward the source's alpha instead of growing by union, so these pens can
            // also make a pixel more transparent.
            t.alphaBlend = dabLerpByte;
            t.alphaRowBlend = BlendDispatch::rowMix;
            if (modePath) {
                // With a blend mode no row operation is installed here, even if the mode has a row
                // routine.
                t.pixelOp = dabModeWordPixel;
            } else {
                t.pixelOp = dabWordBlend;
                installRow(dabOpaqueRowBlend);
            }
        } else if (modePath || modeHasRows) {
            installRow(dabSplitRowBlend);
        }
        // The source of these kinds changes along the stroke, so the scratch rows have to be split
        // afresh.
        t.rowBuffersValid = false;
        break;
    case kPenKindEraser:
        if (!keepAlpha) {
            // Erasing changes alpha only, so the colour hooks set above, including a mode's, are
            // replaced by ones that do nothing.
            t.colorBlend = dabKeepByte;
            t.colorRowBlend = dabKeepRow;
            if (s.variant == 0) {
                t.alphaBlend = dabEraseByte;
                t.alphaRowBlend = BlendDispatch::rowReduce;
            } else {
                t.alphaBlend = dabStrongEraseByte;
                t.alphaRowBlend = BlendDispatch::rowReduceAtLeastOne;
            }
            t.pixelOp = dabPlaneBlend;
            installRow(dabSplitRowBlend);
        } else {
            // With alpha locked nothing can become transparent, so the eraser paints the neutral
            // colour through the colour hooks chosen above.
            t.pixelOp = dabNeutralPaint;
            installRow(dabNeutralRowPaint);
        }
        break;
    case kPenKindBurn:
        // Alpha is kept whatever the lock says. Grey burning still works because its value in
        // plane A goes through the colour hook.
        t.alphaBlend = dabKeepByte;
        t.alphaRowBlend = dabKeepRow;
        t.pixelOp = grey ? dabGreyCurvePixel : dabCurvePixel;
        installRow(grey ? dabGreyCurveRow : dabCurveRow);
        break;
    case kPenKindFilter:
    case kPenKindChannelReplace:
        if (grey) {
            // In grey mode only plane A carries the value, so the colour planes are frozen. With
            // alpha locked as well, the default operation changes nothing.
            keepColour();
            if (!keepAlpha) {
                t.alphaBlend = dabLerpByte;
                t.alphaRowBlend = BlendDispatch::rowMix;
                if (modePath) {
                    t.pixelOp = dabModeWordPixel;
                } else {
                    t.pixelOp = dabWordBlend;
                    installRow(dabOpaqueRowBlend);
                }
            }
        } else {
            if (modePath || modeHasRows)
                installRow(dabSplitRowBlend);
            // Outside grey mode these kinds change colour only, even if alpha is not locked.
            t.alphaBlend = dabKeepByte;
            t.alphaRowBlend = dabKeepRow;
        }
        t.rowBuffersValid = false;
        break;
    case kPenKindPen:
    case kPenKindWatercolour:
    case kPenKindBleed:
    case kPenKindBorderPen:
    case kPenKindClearWatercolour:
        if (grey && !keepAlpha) {
            if (modePath) {
                t.pixelOp = dabGreyModePixel;
            } else {
                t.pixelOp = dabGreyPixel;
                installRow(dabGreyRow);
            }
            // In grey mode plane A holds the value, so its hooks become copies of the colour
            // hooks. This has to come after the colour hooks are chosen.
            t.alphaBlend = t.colorBlend;
            t.alphaRowBlend = t.colorRowBlend;
        } else if (grey) {
            // The alpha lock covers the grey value too, so with the colour frozen the pen leaves
            // the pixel as it is.
            keepColour();
        } else if (!keepAlpha) {
            // A blend mode composes each pixel in 16 bits against its alpha and gets no row
            // operation; plain painting gets both a pixel and a row form.
            if (modePath) {
                t.pixelOp = dabModePixel;
            } else {
                t.pixelOp = dabPaintOverPixel;
                installRow(dabPaintOverRow);
            }
        } else {
            // With alpha locked the colour needs no weighting by a new alpha, so the plain plane
            // blend is enough.
            t.pixelOp = dabPlaneBlend;
            installRow(dabSplitRowBlend);
        }
        break;
    default:
        break;
    }
    // This comes after the switch so that it overrides the colour hooks of each kind. Grey mode is
    // left out because its value is painted through those same hooks.
    if (s.noModeColor && !grey)
        keepColour();
    return true;
}

} // namespace morvane
