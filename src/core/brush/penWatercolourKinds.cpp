/*
 * Paints the two watercolour brush kinds. Prepare runs at the start of a stroke, puts the mixing
 * strengths into the kind state and loads the brush colour into the target's channel values. Each
 * dab then samples the canvas, mixes it with the carried paint and passes the resulting colour to
 * the coverage painter. The clear kind runs that same dab on a child target over a buffer, blurs
 * the buffer and paints it back. The carried colour links one dab to the next, so the result
 * depends on the order of the dabs.
 */
#include "core/brush/penWatercolourKinds_p.h"

#include "core/base/percentTables.h"
#include "core/base/pixelMath.h"
#include "core/brush/penBufCore_p.h"
#include "core/brush/penKindState_p.h"
#include "core/brush/penKinds_p.h"
#include "core/brush/penPlaneTarget.h"
#include "core/brush/penShapeStamp.h"
#include "core/brush/penTarget.h"
#include "core/brush/penTipEngine.h"

#include <algorithm>

namespace morvane {

namespace {

enum Slot : std::int32_t { kBrush = 0, kCarried = 1, kCanvas = 2 };

std::uint32_t slot(const PenTarget &target, Slot i) {
    return static_cast<std::uint32_t>(target.channelValue(i));
}

void setSlot(PenTarget &target, Slot i, std::uint32_t colour) {
    target.setChannelValue(static_cast<std::int32_t>(colour), i);
}

std::int32_t percentByte(std::int32_t option) {
    // The clamp keeps an option outside 0 to 100 from indexing past the percent table.
    return kByteOfPercent[static_cast<std::size_t>(std::clamp(option, 0, 100))];
}

Point threeQuarters(Point half) {
    // The product is taken in 64 bits so that a large 16.16 extent cannot overflow: 4.0 (0x40000)
    // becomes 3.0 (0x30000).
    return {static_cast<std::int32_t>((std::int64_t{half.x} * 3) >> 2),
            static_cast<std::int32_t>((std::int64_t{half.y} * 3) >> 2)};
}

// The canvas pixel under a layer pixel, as B, G, R, A in a word; 0 outside the target.
std::uint32_t canvasPixel(PenTarget &target, std::int32_t x, std::int32_t y) {
    if (!target.beginRowClamped(x, y))
        return 0;
    const std::uint8_t *p = target.pixel();
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// Sums of B, G, R, A and how many pixels went in.
struct Sums {
    std::uint32_t c[4] = {};
    std::uint32_t n = 0;
    void add(std::uint32_t pixel) {
        for (int i = 0; i < 4; ++i)
            c[i] += (pixel >> (8 * i)) & 0xFF;
        ++n;
    }
    // Divides each byte's sum and drops the remainder, so 10 and 13 average to 11. At least one
    // pixel must have been added, or this divides by zero.
    std::uint32_t average() const {
        std::uint32_t out = 0;
        for (int i = 0; i < 4; ++i)
            out |= (c[i] / n) << (8 * i);
        return out;
    }
};

// The canvas under the inked stamp pixels nearest to the centre and to the four offsets:
// image tips may leave the dab centre blank.
bool sampleImageTip(PenTipEngine &engine, PenTarget &target, const PenDab &dab, Point half) {
    PenShapeStamp *stamp = engine.currentStamp();
    if (!stamp)
        return false;
    const std::int32_t w = dab.clipped.right - dab.clipped.left;
    const std::int32_t h = dab.clipped.bottom - dab.clipped.top;
    // A clipped side under 10 pixels goes whole into the ink search, a longer one is halved: 8
    // stays 8, 30 becomes 15.
    const std::int32_t a = w < 10 ? w : w / 2;
    const std::int32_t b = h < 10 ? h : h / 2;
    const auto canvasAt = [&](Point offset, std::uint32_t &out) {
        Point ink;
        if (!stamp->nearestInk(offset, a, b, ink))
            return false;
        // ink is the inked pixel's centre relative to the dab centre (16.16).
        const auto x = static_cast<std::int32_t>((std::int64_t{dab.x} + ink.x) >> 16);
        const auto y = static_cast<std::int32_t>((std::int64_t{dab.y} + ink.y) >> 16);
        out = canvasPixel(target, x, y);
        return true;
    };
    std::uint32_t pixel = 0;
    // Without any extent the five sample points would coincide, so one lookup is enough. If it
    // finds no ink, the slot keeps the colour it had.
    if (half.x == 0 && half.y == 0) {
        if (canvasAt({0, 0}, pixel))
            setSlot(target, kCanvas, pixel);
        return true;
    }
    Sums sums;
    // Each sample that finds ink counts here, transparent canvas included, so the average alpha
    // can be below 255. mixWatercolour then gives the canvas less weight.
    for (const Point offset :
         {Point{-half.x, 0}, Point{0, 0}, Point{half.x, 0}, Point{0, -half.y}, Point{0, half.y}})
        if (canvasAt(offset, pixel))
            sums.add(pixel);
    if (sums.n == 0)
        return false;
    setSlot(target, kCanvas, sums.average());
    return true;
}

} // namespace

bool watercolourPrepare(PenTipEngine &engine, const PenDabPoint &first) {
    PenKindState &state = engine.kindState();
    state.lastDab = {first.x >> 16, first.y >> 16};
    state.sampleHalf = threeQuarters(engine.halfExtents());
    const std::int16_t *options = engine.method().modeOptions;
    state.mix = percentByte(options[0]);
    // Stored inverted, as the weight of the canvas in the last mix of mixWatercolour: an option
    // byte of 200 leaves a weight of 55.
    state.fix = 255 - percentByte(options[1]);
    state.replenish = percentByte(options[2]);
    PenTarget *target = engine.target();
    // The top byte is forced to 255 so the paint starts opaque. Brush and carried colour begin
    // equal, so the first dab has only the canvas to mix in.
    const std::uint32_t brush = engine.colors.foreground | 0xFF000000u;
    setSlot(*target, kBrush, brush);
    setSlot(*target, kCarried, brush);
    return true;
}

void sampleCanvas(PenTipEngine &engine, PenTarget &target, const PenDab *dab) {
    PenKindState &state = engine.kindState();
    // The sampling points lie at three quarters of the half extents, inside the edge of the dab.
    // Without a dab, the engine's own extents and current dab are used.
    state.sampleHalf =
        threeQuarters(dab ? Point{dab->halfWidth, dab->halfHeight} : engine.halfExtents());
    const Point half = state.sampleHalf;
    const PenDab &at = dab ? *dab : engine.dab();
    if (engine.imageTip()) {
        sampleImageTip(engine, target, at, half);
        return;
    }
    const std::uint32_t brush = slot(target, kBrush);
    std::uint32_t result = 0;
    if (half.x != 0 || half.y != 0) {
        Sums sums;
        // The points are in 16.16 like the dab centre and are cut to whole pixels only when the
        // canvas is read.
        const Point points[] = {{at.x - half.x, at.y},
                                {at.x, at.y},
                                {at.x + half.x, at.y},
                                {at.x, at.y - half.y},
                                {at.x, at.y + half.y}};
        for (const Point p : points) {
            const std::uint32_t pixel = canvasPixel(target, p.x >> 16, p.y >> 16);
            // Fully transparent pixels are left out of both sum and count, so they do not darken
            // the average: with two usable samples out of five, the sums are divided by 2.
            if (pixel >> 24)
                sums.add(pixel);
        }
        result = sums.n ? sums.average() : brush;
    } else {
        result = canvasPixel(target, at.x >> 16, at.y >> 16);
    }
    // An average of pixels with alpha 1 or more cannot reach alpha 0, so this catches the single
    // sample that was transparent or outside the target.
    if ((result >> 24) == 0)
        result = brush;
    setSlot(target, kCanvas, result);
}

std::uint32_t mixWatercolour(PenTipEngine &engine, PenTarget &target, const PenDab &dab) {
    const PenKindState &state = engine.kindState();
    // With jitter on, each dab brings its own colour, which then stands in for the stroke's brush
    // colour.
    const std::uint32_t brush = engine.jitterOn() ? dab.colour : slot(target, kBrush);
    const std::uint32_t canvas = slot(target, kCanvas);
    std::uint32_t carried = slot(target, kCarried);
    mixPixelColor(carried, brush, static_cast<std::uint32_t>(state.replenish));
    // The canvas weight is scaled by the canvas alpha, so a transparent canvas adds nothing: mix
    // 128 at alpha 128 gives 128 * 128 / 255 = 64.
    mixPixelColor(carried, canvas, static_cast<std::uint32_t>(state.mix) * (canvas >> 24) / 255);
    // Stored before the last mix, so that mix changes the colour of this dab only and not the
    // paint carried to the next one.
    setSlot(target, kCarried, carried);
    mixPixelColor(carried, canvas, static_cast<std::uint32_t>(state.fix));
    return carried;
}

bool watercolourDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target) {
    sampleCanvas(engine, target, &dab);
    if (engine.greyMode == 1) {
        const std::uint32_t alpha = slot(target, kCanvas) >> 24;
        // In this mode the sampled alpha serves as the grey level: alpha 0x80 becomes 0xFF808080.
        // It must happen between sampling and mixing, as the mix reads this slot.
        setSlot(target, kCanvas, alpha * 0x010101u | 0xFF000000u);
    }
    dab.colour = mixWatercolour(engine, target, dab);
    // The colour rows hold the previous dab's colour.
    engine.preparedWidth = 0;
    const bool drawn = coverageDraw(engine, dab, target);
    if (drawn)
        engine.kindState().lastDab = {dab.pixelX(), dab.pixelY()};
    return drawn;
}

bool clearWatercolourPrepare(PenTipEngine &engine, const PenDabPoint &first) {
    if (!watercolourPrepare(engine, first))
        return false;
    // The level is both the capture margin and, through engine.margin, the blur size of each dab.
    const std::int32_t level = std::clamp<std::int32_t>(engine.method().modeOptions[3], 1, 12);
    engine.margin = level;
    if (!startMarginCapture(engine, first, engine.halfExtents(), level, kPenBufFlat))
        return false;
    PenKindState &state = engine.kindState();
    state.child.reset();
    const auto *plane = dynamic_cast<const PenPlaneTarget *>(engine.target());
    // The coverage filter is passed on only when the stroke's target is a plane target; otherwise
    // the child gets none.
    state.child =
        engine.penBuffer(0)->makeTarget(&engine, plane ? plane->coverageFilter() : nullptr);
    return state.child && state.child->syncFromEngine();
}

bool clearWatercolourDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target) {
    // A dab without pressure paints nothing, but it is not a failure.
    if (dab.pressure < 1)
        return true;
    PenKindState &state = engine.kindState();
    PenBufCore *buffer = engine.penBuffer(0);
    if (!buffer || !state.child)
        return false;
    const std::int32_t m = std::max(1, engine.margin);
    // The loaded area reaches past the dab by the margin, so the blur has canvas pixels to draw on
    // around its edge.
    const Point room = grownBy({dab.halfWidth, dab.halfHeight}, m);
    if (!loadAround(*buffer, dab, room.x, room.y))
        return false;
    PenTarget &child = *state.child;
    buffer->bindTarget(child, &engine);
    PenDab inside = dab;
    // The child paints into the buffer, so a dab cut by the outer target is clipped again, to the
    // buffer's rectangle.
    if (!(dab.clipped == dab.unclipped))
        inside.clip(buffer->rect.toRect());
    child.dabRect = inside.clipped;
    // The paint is carried in the stroke's target; the child paints with it for this dab.
    for (const Slot i : {kBrush, kCarried, kCanvas})
        setSlot(child, i, slot(target, i));
    // Both targets share the engine's prepared rows, so they are invalidated before the child
    // paints and again before the outer target does.
    engine.preparedWidth = 0;
    if (!child.prepareRows() || !watercolourDraw(engine, inside, child))
        return false;
    engine.preparedWidth = 0;
    // Copied back only after the child dab succeeded; if it fails, the stroke keeps the paint it
    // had.
    for (const Slot i : {kBrush, kCarried, kCanvas})
        setSlot(target, i, slot(child, i));
    Rect rect = dab.clipped;
    if (!trimDabRows(dab, target, rect) ||
        !buffer->boxBlur(rect, m, engine.greyMode == 1 ? 0x8u : 0x7u))
        return false;
    // bufferDraw takes its pixels from the engine's source, so the blurred buffer has to be set
    // first.
    engine.source = buffer;
    return bufferDraw(engine, dab, target);
}

} // namespace morvane
