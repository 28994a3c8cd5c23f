/*
 * Maps the engine's kind number to a pair of routines, one that readies a stroke and one that
 * paints each dab. The draw routines defined here narrow the dab to the stamp's box and end in
 * drawRows, which blends row by row from the dab colour or from a pen buffer. What a prepare
 * routine leaves in the engine (source, margin, capture position and count) is read by the draws
 * of the same kind, so it has to run first. The engine's preparedWidth also lives across dabs and
 * tells how much of the channel buffer still holds the dab colour.
 */
#include "core/brush/penKinds_p.h"

#include "core/base/pixelMath.h"
#include "core/brush/dabRowCoverage.h"
#include "core/brush/penBufCore_p.h"
#include "core/brush/penFilterKinds_p.h"
#include "core/brush/penPlaneTarget.h"
#include "core/brush/penTarget.h"
#include "core/brush/penTipEngine.h"
#include "core/brush/penWatercolourKinds_p.h"

#include <algorithm>
#include <cstring>

namespace morvane {

namespace {

constexpr std::uint32_t kAllPlanes = 0xF;

Point pixelOf(const PenDab &dab) {
    return {dab.pixelX(), dab.pixelY()};
}

// Builds the word by shifts, so the first byte is the lowest on any byte order: 10 20 30 FF (hex)
// gives 0xFF302010.
std::uint32_t colourWord(const std::uint8_t *bgra) {
    return std::uint32_t{bgra[0]} | std::uint32_t{bgra[1]} << 8 | std::uint32_t{bgra[2]} << 16 |
           std::uint32_t{bgra[3]} << 24;
}

// Where the colours of a dab come from.
enum class Colours {
    Dab,        // the dab colour, written once into the channel buffer
    SourceWord, // a pen buffer at the same pixels, as colour words
    SourceRows, // a pen buffer from its own position, as plane bytes
};

DabRowCoverage rowCoverageOf(PenTipEngine &engine, const PenDab &dab) {
    DabRowCoverage r;
    const std::int32_t level = engine.stampOptions().binLevel;
    // A level below 0x10000 shifts down to 0, so it is raised to 1 and a nonzero level still sets
    // a threshold.
    if (!dab.noThreshold && level != 0)
        r.threshold = std::max(1, level >> 16);
    // Pressures above full (from a hostile recording) saturate like the scaled multiply.
    r.weight = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>((std::int64_t{dab.pressure} * 255) >> 16, 0, 0xFFFF));
    return r;
}

// The stamp's coverage of one dab row into out, which the target's row steps may change.
bool coverageOfRow(const DabRowCoverage &how, PenTarget &target, Point at, std::int32_t w,
                   std::uint8_t *out) {
    std::int32_t step = 1;
    const std::uint8_t *stamp = target.stampRow(at, w, step);
    if (!stamp)
        return false;
    const std::uint8_t *row = dabCoverageRow(how, stamp, step, w, out);
    // The row may come back in memory other than out. Callers go on to read and change out, so the
    // result has to be there in either case.
    if (row != out)
        std::memcpy(out, row, static_cast<std::size_t>(w));
    return true;
}

// Blends row y from x on, w pixels, from the cursor beginRow gave for it: the words and the
// coverage, or the source rows when given. A plane target (planes) over tiles takes the row a
// tile at a time.
void blendRowPieces(PenTarget &target, const PenPlaneTarget *planes, std::uint8_t **cursor,
                    std::int32_t x, std::int32_t y, std::int32_t w, const std::uint32_t *words,
                    const std::uint8_t *coverage, std::uint8_t *const *from) {
    const std::int32_t end = x + w;
    // Each turn blends n pixels, with k as the index into the arrays, which start at x. With x =
    // 10, w = 100 and a run of 64, the first turn covers 10..73 with k = 0 and the second 74..109
    // with k = 64. A null cursor ends the row early.
    for (std::int32_t at = x; cursor;) {
        const std::int32_t n = planes ? std::min(planes->rowRun(), end - at) : end - at;
        const std::int32_t k = at - x;
        if (from) {
            const std::uint8_t *rows[4] = {from[0] + k, from[1] + k, from[2] + k, from[3] + k};
            target.blendSourceRow(cursor, at, y, n, rows, coverage + k);
        } else {
            target.blendRow(cursor, at, y, n, words + k, coverage + k);
        }
        at += n;
        if (at >= end)
            break;
        // The cursor serves only the run just blended, so the rest of the row is requested again
        // from its new start.
        target.rowRequest = {at, y, end - at};
        cursor = target.beginRow();
    }
}

// Paints rect row by row; colours as mode says, from source at sourceAt for SourceRows.
bool drawRows(PenTipEngine &engine, PenDab &dab, PenTarget &target, const Rect &rect, Colours mode,
              PenBufCore *source, Point sourceAt) {
    const std::int32_t w = rect.right - rect.left;
    // At least four bytes per pixel, even for targets with fewer channels, because the same buffer
    // is also used as 32-bit colour words.
    const std::uint64_t channels = static_cast<std::uint64_t>(std::max(4, target.channelCount())) *
                                   static_cast<std::uint64_t>(w);
    if (w <= 0 || engine.channelCapacity() < channels ||
        engine.coverageCapacity() < static_cast<std::uint64_t>(w))
        return false;
    auto *words = reinterpret_cast<std::uint32_t *>(engine.channelBuffer());
    std::uint8_t *coverage = engine.coverageRow();
    // The colour words are written only when this dab is wider than what is already filled;
    // narrower dabs reuse them. A failed fill resets the width to 0, so the next dab tries again.
    if (engine.preparedWidth < w) {
        if (!target.prepareRowBuffers(words, w, dab.colour)) {
            engine.preparedWidth = 0;
            return false;
        }
        engine.preparedWidth = w;
    }
    const DabRowCoverage how = rowCoverageOf(engine, dab);
    // Position of the first pixel's centre relative to the dab centre, in 16.16: pixel 10 with the
    // dab at 12.0 gives 10.5 - 12.0 = -1.5. sy is the same for rows and grows by one pixel per
    // row.
    const std::int32_t sx =
        static_cast<std::int32_t>((std::int64_t{rect.left} << 16) + 0x8000 - dab.x);
    std::int64_t sy = (std::int64_t{rect.top} << 16) + 0x8000 - dab.y;
    // Dab colours only: the target may take the whole dab in one call.
    if (mode == Colours::Dab && target.blendStampRows({rect, sx, sy, how, words, coverage})) {
        if (!target.keepRowBuffers())
            engine.preparedWidth = 0;
        return true;
    }
    const bool rows = target.blendsRows();
    const bool filtered = rows && target.changesRows();
    // Stays null for targets that are not plane targets, which makes blendRowPieces take the whole
    // row at once.
    const auto *planes = rows ? dynamic_cast<const PenPlaneTarget *>(&target) : nullptr;
    for (std::int32_t y = rect.top; y < rect.bottom; ++y, sy += 0x10000) {
        target.rowRequest = {rect.left, y, w};
        std::uint8_t **cursor = target.beginRow();
        // Running out of target or source rows ends the painting, but the dab still counts as
        // drawn.
        if (!cursor)
            break;
        std::uint8_t **from = nullptr;
        if (mode != Colours::Dab) {
            // SourceWord reads the buffer at the target's own coordinates. SourceRows reads from
            // sourceAt and moves down with y, so the two rectangles may lie at different places.
            source->rowX = mode == Colours::SourceRows ? sourceAt.x : rect.left;
            source->rowY = mode == Colours::SourceRows ? sourceAt.y + (y - rect.top) : y;
            source->rowLength = w;
            from = source->beginRow();
            if (!from)
                break;
        }
        // A row without stamp data is skipped, not treated as a failure; sy still advances because
        // the loop header steps it.
        if (!coverageOfRow(how, target, {sx, static_cast<std::int32_t>(sy)}, w, coverage))
            continue;
        if (rows) {
            if (filtered)
                target.prepareRow(rect.left, y, w, words, coverage);
            // Overwrites the words with this row's canvas colours, so it has to run before the row
            // is blended.
            if (mode == Colours::SourceWord)
                source->readRow(w, engine.channelBuffer());
            blendRowPieces(target, planes, cursor, rect.left, y, w, words, coverage,
                           mode == Colours::SourceRows ? from : nullptr);
            continue;
        }
        for (std::int32_t i = 0; i < w; ++i) {
            const std::uint8_t c = coverage[i];
            const std::int32_t x = rect.left + i;
            // Zero coverage skips only the blend. The target and source cursors below still move
            // together, or later pixels would take colours from the wrong column.
            if (c != 0) {
                if (mode == Colours::Dab)
                    target.blendPixel(cursor, x, y, dab.colour, c);
                else if (mode == Colours::SourceWord)
                    target.blendPixel(cursor, x, y, colourWord(source->pixel()), c);
                else
                    target.blendSourcePixel(cursor, x, y, from, c);
            }
            // Leaves before stepping, so neither cursor is moved past the last pixel of the row.
            if (i + 1 == w)
                break;
            cursor = target.nextPixel(cursor);
            if (from)
                from = source->nextPixel();
            if (!cursor || (mode != Colours::Dab && !from))
                break;
        }
    }
    // Source colours read into the channel buffer are not the dab colour.
    if (!target.keepRowBuffers() || mode == Colours::SourceWord)
        engine.preparedWidth = 0;
    return true;
}

// Kinds without a preparation of their own (pen, airbrush, eraser, the plain watercolours).
bool noPrepare(PenTipEngine &, const PenDabPoint &) {
    return true;
}

// Captures the canvas at the stroke's first point with no extra margin, since pull and smudge
// paint the captured pixels unfiltered. A failed load stops the stroke here, unlike in blurPrepare
// and burnPrepare.
bool capturePrepare(PenTipEngine &engine, const PenDabPoint &first) {
    const Point half = engine.halfExtents();
    return engine.createPenBuffers(kPenBufFlat) && startCapture(engine, first, half.x, half.y);
}

// Paints what buffer 0 captured at the previous pixel position and only then captures the new one.
// Loading first would paint the canvas back onto itself. While the dab stays on the same pixel,
// the old capture is kept.
bool pullDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target) {
    engine.source = engine.penBuffer(0);
    const bool drawn = bufferDraw(engine, dab, target);
    // The next dab paints what lies here now, this dab included.
    if (pixelOf(dab) != engine.capturePosition && engine.penBuffer(0)) {
        engine.capturePosition = pixelOf(dab);
        engine.captureCount = 1;
        const Point half = engine.halfExtents();
        loadAround(*engine.penBuffer(0), dab, half.x, half.y);
    }
    return drawn;
}

// Alternates the two buffers so that one is loaded at the new position while the other still holds
// the previous one. startCapture fills buffer 0 with the count at 0. The first move loads buffer 1
// and paints from 0 (count 1); the second loads buffer 0 and paints from 1 (count 2). In contrast
// to pullDraw, the load comes before the painting, so the capture does not include this dab.
bool smudgeDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target) {
    if (pixelOf(dab) != engine.capturePosition) {
        const std::int32_t c = engine.captureCount;
        engine.captureCount = c + 1;
        engine.capturePosition = pixelOf(dab);
        if (PenBufCore *buffer = engine.penBuffer(c % 2 != 0 ? 0 : 1)) {
            const Point half = engine.halfExtents();
            loadAround(*buffer, dab, half.x, half.y);
        }
    }
    // Still on the first pixel of the stroke: there is nothing to carry yet, so the dab succeeds
    // without painting.
    if (engine.captureCount < 1) {
        engine.source = nullptr;
        return true;
    }
    // The buffer loaded before this one: the paint carried from the previous position.
    engine.source = engine.penBuffer(engine.captureCount % 2 != 0 ? 0 : 1);
    return bufferDraw(engine, dab, target);
}

bool blurPrepare(PenTipEngine &engine, const PenDabPoint &first) {
    const Point half = engine.halfExtents();
    const std::int64_t m = std::max(half.x, half.y);
    const std::int32_t strength = engine.method().modeOptions[0];
    // The blur radius is a percentage of the larger half extent: 20.0 at strength 50 gives 10
    // pixels. The work area is then 40 + 20 + 10 = 70.
    engine.margin = static_cast<std::int32_t>((m * strength / 100) >> 16);
    PenTarget *target = engine.target();
    if (!target->reserveMargin(static_cast<std::int32_t>((m * 2) >> 16) + 2 * engine.margin + 10))
        return false;
    if (!engine.createPenBuffers(kPenBufBlk))
        return false;
    const Point room = grownBy(half, engine.margin);
    // The result is ignored because blurredDraw reloads the buffer for each dab it paints; only a
    // missing source stops the stroke.
    startCapture(engine, first, room.x, room.y);
    return engine.source != nullptr;
}

bool blurDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target) {
    return blurredDraw(engine, dab, target, engine.margin);
}

bool burnPrepare(PenTipEngine &engine, const PenDabPoint &first) {
    const Point half = engine.halfExtents();
    PenTarget *target = engine.target();
    if (!target->reserveWidth(
            static_cast<std::int32_t>((2 * std::int64_t{std::max(half.x, half.y)}) >> 16) + 8))
        return false;
    // A strength of 5000 gives t = 1.5, used as it is to darken or as 1 / 1.5, about 0.667, to
    // lighten. Strength 0 gives an exponent of 1 both ways.
    const auto strength = static_cast<std::uint16_t>(engine.method().modeOptions[0]);
    const double t = strength * 0.0001 + 1.0;
    // Burn darkens (exponent above one), dodge lightens; grey targets paint ink density, so
    // there the two change places.
    const bool darken = (engine.method().variant == 0) != (engine.greyMode == 1);
    engine.setCurveExponent(static_cast<float>(darken ? t : 1.0 / t));
    if (!target->prepareCurve() || !engine.createPenBuffers(kPenBufBlkThru))
        return false;
    startCapture(engine, first, half.x, half.y);
    return engine.source != nullptr;
}

// Paints from the source that burnPrepare set, without recentring or reloading it per dab. The
// width is reserved for the untrimmed rectangle, so trimming can only need less.
bool burnDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target) {
    if (dab.pressure <= 0)
        return true;
    Rect rect = dab.clipped;
    if (!target.reserveWidth(rect.right - rect.left) || !trimDabRows(dab, target, rect) ||
        !engine.source)
        return false;
    return sourceDraw(engine, dab, target, *engine.source, rect);
}

// Both lists are indexed by the kind number, so their order has to follow PenKind. A new kind
// needs an entry in each and a higher kPenKindCount; an entry left out would compile as a null
// pointer. Kinds 0, 3, 7 and 8 share noPrepare and coverageDraw.
constexpr PenKindRoutines kRoutines = {
    {noPrepare, watercolourPrepare, blurPrepare, noPrepare, capturePrepare, capturePrepare,
     burnPrepare, noPrepare, noPrepare, clearWatercolourPrepare, filterPrepare,
     colourComponentPrepare},
    {coverageDraw, watercolourDraw, blurDraw, coverageDraw, pullDraw, smudgeDraw, burnDraw,
     coverageDraw, coverageDraw, clearWatercolourDraw, filterDraw, colourComponentDraw},
};

} // namespace

const PenKindRoutines &penKindRoutines() {
    return kRoutines;
}

bool runPenKindPrepare(PenTipEngine &engine, const PenDabPoint &first) {
    const std::int32_t kind = engine.method().kind;
    // The target is checked here because prepare routines such as blurPrepare use engine.target()
    // without a test of their own. Draw routines get theirs by reference.
    if (kind < 0 || kind >= kPenKindCount || !engine.target())
        return false;
    return kRoutines.prepare[kind](engine, first);
}

bool runPenKindDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target) {
    const std::int32_t kind = engine.method().kind;
    if (kind < 0 || kind >= kPenKindCount)
        return false;
    return kRoutines.draw[kind](engine, dab, target);
}

Point grownBy(Point half, std::int32_t pixels) {
    // Widened to 64 bits before multiplying and adding, so that clamp32 sees the true sum and not
    // a wrapped one.
    const std::int64_t add = std::int64_t{pixels} * 65536;
    return {clamp32(half.x + add), clamp32(half.y + add)};
}

// The box is half open: a centre on lo is kept, one on hi is dropped. With the dab at 12.0 and a
// box from -2.0 to 2.0, pixel 9 (-2.5) goes, 10 (-1.5) to 13 (1.5) stay and 14 (2.5) goes. The
// bounds tests stop the edges from crossing, so a dab outside the box leaves an empty rectangle,
// not an inverted one.
bool trimDabRows(const PenDab &dab, PenTarget &target, Rect &rect) {
    Point lo, hi;
    target.stampBox(lo, hi);
    const auto centre = [](std::int32_t pixel, std::int32_t at) {
        return (std::int64_t{pixel} << 16) + 0x8000 - at;
    };
    while (rect.left < rect.right && centre(rect.left, dab.x) < lo.x)
        ++rect.left;
    while (rect.right > rect.left && centre(rect.right - 1, dab.x) >= hi.x)
        --rect.right;
    while (rect.top < rect.bottom && centre(rect.top, dab.y) < lo.y)
        ++rect.top;
    while (rect.bottom > rect.top && centre(rect.bottom - 1, dab.y) >= hi.y)
        --rect.bottom;
    return rect.left < rect.right && rect.top < rect.bottom;
}

bool loadAround(PenBufCore &buffer, const PenDab &dab, std::int32_t rx, std::int32_t ry) {
    return buffer.setup({dab.x, dab.y}, rx, ry) && buffer.allocate() && buffer.load();
}

bool startCapture(PenTipEngine &engine, const PenDabPoint &point, std::int32_t rx,
                  std::int32_t ry) {
    engine.captureCount = 0;
    engine.capturePosition = {point.x >> 16, point.y >> 16};
    PenBufCore *first = engine.penBuffer(0);
    PenBufCore *second = engine.penBuffer(1);
    PenTarget *target = engine.target();
    if (!first || !second || !target)
        return false;
    // Both buffers are bound although only the first is loaded, because smudgeDraw later loads the
    // second without binding it.
    target->bindPenBuf(*first);
    target->bindPenBuf(*second);
    const bool loaded =
        first->setup({point.x, point.y}, rx, ry) && first->allocate() && first->load();
    // Set even when loading failed: blurPrepare and burnPrepare ignore the result and look only at
    // the source.
    engine.source = first;
    return loaded;
}

bool startMarginCapture(PenTipEngine &engine, const PenDabPoint &point, Point half,
                        std::int32_t margin, std::int32_t type) {
    PenTarget *target = engine.target();
    // Shifting by 15 instead of 16 doubles the half extent while dropping the fraction: 20.0 gives
    // 40 whole pixels.
    if (!target || !target->reserveMargin((std::max(half.x, half.y) >> 15) + 2 * margin + 10) ||
        !engine.createPenBuffers(type))
        return false;
    const Point room = grownBy(half, margin);
    return startCapture(engine, point, room.x, room.y);
}

bool startOptionalCapture(PenTipEngine &engine, std::int32_t type, const PenDabPoint &point,
                          std::int32_t rx, std::int32_t ry, bool load) {
    // No failure is reported from here on. A caller has to test engine.source, which is null when
    // buffer 0 could not be made.
    engine.createPenBuffers(type);
    PenBufCore *first = engine.penBuffer(0);
    PenBufCore *second = engine.penBuffer(1);
    if (first && second && engine.target()) {
        engine.target()->bindPenBuf(*first);
        engine.target()->bindPenBuf(*second);
        first->setup({point.x, point.y}, rx, ry);
        if (load && first->allocate())
            first->load();
    }
    engine.source = first;
    return true;
}

bool coverageDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target) {
    Rect rect = dab.clipped;
    if (!trimDabRows(dab, target, rect))
        return false;
    return drawRows(engine, dab, target, rect, Colours::Dab, nullptr, {});
}

// Does not trim, so callers pass a rectangle already narrowed by trimDabRows, as burnDraw and
// filteredDraw do.
bool sourceDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target, PenBufCore &source,
                Rect rect) {
    return drawRows(engine, dab, target, rect, Colours::SourceWord, &source, {});
}

bool bufferDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target) {
    if (dab.pressure <= 0)
        return true;
    PenBufCore *source = engine.source;
    if (!source)
        return false;
    Point offset;
    // When no offset can be found for the dab in the source, nothing is painted and the dab counts
    // as a success.
    if (!source->fitOffset({dab.halfWidth, dab.halfHeight}, offset))
        return true;
    Rect rect = dab.clipped;
    // The corner is kept from before the trim so that the source start can move by the same
    // amount. With offset 3, clipDx 2, source rect.x 100 and one column trimmed, reading starts at
    // 106.
    const Point before{rect.left, rect.top};
    if (!trimDabRows(dab, target, rect))
        return false;
    const Point at{offset.x + dab.clipDx + source->rect.x + (rect.left - before.x),
                   offset.y + dab.clipDy + source->rect.y + (rect.top - before.y)};
    return drawRows(engine, dab, target, rect, Colours::SourceRows, source, at);
}

// Captures afresh even when the dab has not left its pixel, since filteredDraw blurs the source
// itself and a reused buffer would be blurred again.
bool blurredDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target, std::int32_t margin) {
    if (dab.pressure < 1)
        return true;
    engine.capturePosition = pixelOf(dab);
    engine.captureCount = 1;
    // The room around the dab uses g, not margin, because a margin of 0 still blurs with radius 1
    // and needs that extra pixel.
    const std::int32_t g = std::max(1, margin);
    const Point room = grownBy(engine.halfExtents(), g);
    // A failed load still blurs and paints what the buffer holds.
    if (PenBufCore *buffer = engine.penBuffer(0))
        loadAround(*buffer, dab, room.x, room.y);
    if (!engine.source)
        return false;
    return filteredDraw(engine, dab, target, *engine.source, g);
}

bool filteredDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target, PenBufCore &source,
                  std::int32_t g) {
    Rect rect = dab.clipped;
    // Trimming comes first so that the blur covers just the pixels that sourceDraw then paints.
    if (!trimDabRows(dab, target, rect) || !source.boxBlur(rect, g, kAllPlanes))
        return false;
    return sourceDraw(engine, dab, target, source, rect);
}

} // namespace morvane
