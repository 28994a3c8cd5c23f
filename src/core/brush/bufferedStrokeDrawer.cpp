/*
 * Collects a stroke's coverage in cache slot 0 and, at each commit, blends the changed rectangle
 * onto the layer. A successful bind has to come first: it opens or checks the slots, picks how
 * dabs combine, and points both the buffer target and the stamp target at the planes. Commit then
 * goes by pen kind: pens land slot 0, the bleed kind derives slot 1 from it and lands that, and a
 * context that is bleeding works over the whole stroke rectangle. The steps share the cache slots
 * and the context's segment and commit boxes, which the blur and spread steps enlarge so that the
 * landing covers what they changed.
 */
#include "core/brush/bufferedStrokeDrawer.h"

#include "core/base/blkImgChannel.h"
#include "core/base/blockAdapters.h"
#include "core/blend/blendDispatch.h"
#include "core/brush/dabBlend_p.h"
#include "core/brush/penBufCore_p.h"
#include "core/brush/penDab.h"
#include "core/brush/penKind.h"
#include "core/brush/penKinds_p.h"
#include "core/brush/strokeContext.h"
#include "core/brush/strokePlaneOps_p.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/masks/maskGrow.h"

#include <algorithm>

namespace morvane {

namespace {

// Room around the layer for the filters' windows; bleedSlotsKept and the limits in commitBleed
// rely on the same 32.
constexpr Rect kSlotMargin{32, 32, 32, 32};
constexpr std::int32_t kLayerPlaneBuffer = 1;

// Each byte of the stroke buffer keeps the larger of its value and the dab's coverage.
void maxCoverageByte(std::uint8_t *v, std::uint8_t, std::uint8_t c) {
    *v = std::max(*v, c);
}

// The choice of the brush mode's menu: 1 paints the coverage over itself ("重ね塗り") instead
// of keeping the largest value.
bool overpaint(const PenMethodParams &p) {
    // The low byte alone is compared, so higher bits of the option do not matter.
    return (p.modeOptions[6] & 0xFF) == 1;
}

// While into is empty the result is r itself, so the position left in an empty box cannot stretch
// the union.
Box unitedOrFirst(const Box &into, const Box &r) {
    return into.w < 1 || into.h < 1 ? r : unionOfBoxes(into, r);
}

} // namespace

BufferedStrokeDrawer::BufferedStrokeDrawer(StrokeContext &context)
    : StrokeDrawer(context), direct_(context) {}

PlaneArrayN *BufferedStrokeDrawer::stampImage(std::int32_t index) {
    return cache().slot(index);
}

// Opens what a kind needs beyond slot 0, which bind opens itself. The border pen also needs the
// layer's extra planes, and they have to exist before the cache is prepared for the layer.
bool BufferedStrokeDrawer::openPlanes(std::int32_t n, std::int32_t kind) {
    LayerCacheCtx &c = cache();
    const PenMethodParams &p = context_.penMethod().params;
    switch (kind) {
    case kPenKindPen:
        // The second plane is the scratch of the blur at the stroke's end.
        return p.modeOptions[0] < 1 || c.openSlot(1, n, layer_, &kSlotMargin);
    case kPenKindBleed:
        return c.openSlot(1, n, layer_, &kSlotMargin) && c.openSlot(2, n, layer_, &kSlotMargin) &&
               c.openSlot(3, n, layer_, &kSlotMargin);
    case kPenKindBorderPen:
        return c.openSlot(1, n, layer_, &kSlotMargin) && c.openSlot(2, n, layer_, &kSlotMargin) &&
               (layer_->hasExtraPlanes() || layer_->createExtraPlanes()) && c.prepareFor(layer_);
    default:
        return false;
    }
}

// Tells whether slots 0 and 1 still belong to layer n and still have the layer's size plus margin.
// A layer that has been resized or moved since fails the rectangle comparison.
bool BufferedStrokeDrawer::bleedSlotsKept(std::int32_t n) const {
    if (!layer_)
        return false;
    const Box expected = grownBox(layer_->rect(), 32);
    for (std::int32_t slot = 0; slot < 2; ++slot) {
        const PlaneArray1 *plane = cache().slot(slot);
        const LayerCacheCtx::SlotRecord *record = cache().slotRecord(slot);
        if (!plane || !plane->isValid() || !record || record->owner != n || plane->rect != expected)
            return false;
    }
    return true;
}

bool BufferedStrokeDrawer::bind(std::int32_t n) {
    if (!direct_.bind(n))
        return false;
    StrokeDrawer::bind(n);
    const PenMethodParams &p = context_.penMethod().params;
    buffer_.colorBlend = maxCoverageByte;
    buffer_.colorRowBlend = BlendDispatch::rowMaxScaled;
    if (context_.bleeding()) {
        // Bleeding works on coverage already in the planes, so they are checked here instead of
        // being opened for a new stroke.
        if (!bleedSlotsKept(n))
            return false;
    } else {
        if (!cache().openSlot(0, n, layer_, &kSlotMargin) || !openPlanes(n, p.kind))
            return false;
        // The bleed kind is left out and keeps the maximum whatever the option says.
        if ((p.kind == kPenKindPen || p.kind == kPenKindBorderPen) && overpaint(p)) {
            buffer_.colorBlend = dabLerpByte;
            buffer_.colorRowBlend = BlendDispatch::rowMix;
        }
    }
    PenTipEngine &engine = context_.engine();
    buffer_.setPlaneSource(cache().slot(0), &engine, &context_.span());
    colours_ = engine.colors;
    stamp_.setTileSource(&cache().tiles(), &engine, &context_.span());
    // Pen buffers the landing reads from the cache come in through the same tiles.
    stamp_.setAreaLoader(&direct_);
    // The stamp index is the cache slot, through stampImage. Bleed lands slot 1, where spreadBleed
    // composes its result; the other kinds land slot 0, which also receives their final blur.
    return stamp_.setStampImage(p.kind == kPenKindBleed ? 1 : 0);
}

// Repoints the buffer target alone; the stamp target stays as it was. It fails unless the border
// slot holds a valid copy for layer n, since erasing in another layer's copy would mix up two
// borders.
bool BufferedStrokeDrawer::bindBorderMirror(std::int32_t n) {
    PlaneArray1 *copy = cache().slot(LayerCacheCtx::kBorderSlot);
    if (!copy || !copy->isValid() || cache().borderSlotLayer() != n)
        return false;
    buffer_.setPlaneSource(copy, &context_.engine(), &context_.span());
    if (!buffer_.syncFromEngine() || !buffer_.prepareRows())
        return false;
    // Set after the synchronisation, which leaves them alone: each dab erases the border.
    buffer_.colorBlend = dabEraseByte;
    buffer_.colorRowBlend = BlendDispatch::rowReduce;
    return true;
}

// Without new dabs a running commit has nothing to do, but a final one may still owe a blur over
// the whole stroke.
bool BufferedStrokeDrawer::commit(std::int32_t n, std::int32_t &dabs, bool final) {
    if (!final && dabs == 0)
        return true;
    const PenMethodParams &p = context_.penMethod().params;
    if (context_.bleeding())
        return commitBleedRect(n, p.modeOptions[1], p.modeOptions[2]);
    // A stroke that drew nothing since its last commit and has no blur left ends here.
    const bool nothingLeft = final && dabs == 0 && p.modeOptions[0] < 1;
    if (p.kind == kPenKindBleed)
        return nothingLeft || commitBleed(n, dabs, final);
    // The border pen goes on even when nothing is left, because commitPen composes the layer
    // planes only in the final commit.
    if (p.kind == kPenKindBorderPen)
        return commitPen(n, dabs, final);
    return nothingLeft || commitPen(n, dabs, final);
}

// A running commit handles the last segment's rectangle. The final one blurs the coverage first,
// and when that succeeds r becomes the whole blurred box, so the border and landing steps below
// take in the softened rim as well.
bool BufferedStrokeDrawer::commitPen(std::int32_t n, std::int32_t &dabs, bool final) {
    const PenMethodParams &p = context_.penMethod().params;
    Box r = context_.segmentUpdateRect();
    bool blurred = false;
    if (final) {
        blurred = blurCoverage(n, p.modeOptions[0], 0, 1, r, p.kind);
        // The blur changed pixels although no dab was drawn, and a count of 1 reports that to the
        // caller.
        if (dabs == 0 && blurred)
            dabs = 1;
    } else if (r.isEmpty()) {
        return true;
    }
    if (p.kind == kPenKindBorderPen) {
        const bool edge = overpaint(p);
        Box border = r;
        if (!final)
            return compositeBorderPlane(n, edge, border) && land(r, true);
        if (blurred) {
            Box planes = r;
            if (!compositeBorderPlane(n, edge, border) || !compositeLayerPlanes(n, planes))
                return false;
            // The landing has to cover the blurred coverage and the border rectangle together.
            r = unionOfBoxes(r, border);
        } else {
            // With no blur, r still holds just the last segment, so the border is composed over
            // the full stroke rectangle instead.
            border = context_.strokeUpdateRect();
            if (!compositeBorderPlane(n, edge, border) || !compositeLayerPlanes(n, border))
                return false;
        }
        if (mask_ && dabs == 0)
            dabs = 1;
    } else if (!eraseBorderUnderStroke(0, r, final)) {
        return false;
    }
    return land(r, true);
}

// Spreads the new coverage into slot 1 and lands it. An update that misses the usable area empties
// r; in the final commit the blur or the border step can still fill it again from the whole
// stroke.
bool BufferedStrokeDrawer::commitBleed(std::int32_t n, std::int32_t &dabs, bool final) {
    const PenMethodParams &p = context_.penMethod().params;
    Box r = context_.segmentUpdateRect();
    const bool empty = r.w < 1 || r.h < 1;
    if (empty && !final)
        return true;
    PlaneArrayN *w0 = workPlane(0);
    if (!w0 || !layer_)
        return false;
    // The target shrunk by 16 and the layer: with the planes' margin of 32, the layer grown
    // by 16, which leaves room for every window the spread reads.
    const Box t = w0->rect;
    // For a layer spanning 0 to 100, slot 0 spans -32 to 132 and the limits become -16 and 116.
    // Growing r by 8 in spreadBleed then reaches at most -24 and 124, still inside the planes.
    const Box l = layer_->rect();
    const std::int32_t left = std::min(t.x + 16, l.x);
    const std::int32_t top = std::min(t.y + 16, l.y);
    const std::int32_t right = std::max(t.x + t.w - 16, l.x + l.w);
    const std::int32_t bottom = std::max(t.y + t.h - 16, l.y + l.h);
    const bool inside = !empty && intersectBox(r, Box{left, top, right - left, bottom - top});
    if (inside && !spreadBleed(n, r))
        return false;
    if (!inside)
        r = {};
    if (final) {
        // In the final commit blurCoverage updates the commit and segment boxes itself; the other
        // branch does so while the stroke runs.
        if (blurCoverage(n, p.modeOptions[0], 1, 2, r, kPenKindBleed) && dabs == 0)
            dabs = 1;
    } else {
        context_.segmentBox() = r;
        context_.commitBox() = unitedOrFirst(context_.commitBox(), r);
    }
    return eraseBorderUnderStroke(1, r, final) && land(r, false);
}

// Turns the coverage under r into bleed in slot 1, using slots 2 and 3 as working planes, and
// returns r grown by 4. The boxes shrink from 8 to 6 to 4 so that each filter has two more pixels
// of input on every side than it writes: a 10 pixel wide r copies 26, filters 22 and yields 18.
bool BufferedStrokeDrawer::spreadBleed(std::int32_t n, Box &r) {
    const Box r4 = grownBox(r, 4), r6 = grownBox(r, 6), r8 = grownBox(r, 8);
    LayerCacheCtx &c = cache();
    for (std::int32_t slot = 0; slot < 4; ++slot)
        c.addDirtyRect(slot, n, r8);
    r = r4;
    PlaneArrayN *w0 = workPlane(0), *w1 = workPlane(1), *w2 = workPlane(2), *w3 = workPlane(3);
    if (!w0 || !w1 || !w2 || !w3 || !copyPlaneRect(*w2, *w0, r8))
        return false;
    rotateLowBits(*w2, r8);
    if (!spreadKernelFilter(*w3, *w2, r6) || !highPassRect(*w1, *w3, r4, 1))
        return false;
    // The pressure as a percentage, 0x8000 giving 50; the 64-bit product cannot overflow before
    // the shift. It is the engine's current dab that sets the strength for the whole rectangle.
    const auto q = static_cast<std::uint32_t>(std::clamp<std::int64_t>(
        (std::int64_t{context_.engine().dab().pressure} * 100) >> 16, 0, 255));
    scalePlaneRect(*w1, r4, q);
    return composeOutRect(*w1, *w3, r4);
}

// Box-averages the stroke's coverage with radius f, from the scratch plane back into the source
// plane. False means that r was left as it was, either because f is below 1 or because a step
// could not be done. For the bleed kind the segment box becomes the commit box even without a
// blur.
bool BufferedStrokeDrawer::blurCoverage(std::int32_t n, std::int32_t f, std::int32_t source,
                                        std::int32_t scratch, Box &r, std::int32_t kind) {
    if (kind == kPenKindBleed) {
        if (!r.isEmpty())
            context_.commitBox() = unitedOrFirst(context_.commitBox(), r);
        if (f < 1) {
            context_.segmentBox() = context_.commitBox();
            return false;
        }
    } else if (f < 1) {
        return false;
    }
    PlaneArrayN *ws = workPlane(source);
    PlaneArrayN *wd = workPlane(scratch);
    if (!ws || !wd)
        return false;
    const Box stroke = context_.strokeUpdateRect();
    // The blur carries coverage f pixels outwards: a 10 by 10 stroke with f = 3 needs 16 by 16,
    // cut to the plane.
    Box b = grownBox(stroke, f);
    if (!intersectBox(b, ws->rect))
        return false;
    LayerCacheCtx &c = cache();
    // Only the stroke's own rectangle is copied, while the average also reads around it, so
    // leftovers in the scratch plane have to go first.
    if (!c.clearSlot(scratch, n) || !copyPlaneRect(*wd, *ws, stroke))
        return false;
    c.addDirtyRect(source, n, b);
    c.addDirtyRect(scratch, n, b);
    if (!boxAverageRect(*ws, *wd, b, f))
        return false;
    r = b;
    context_.commitBox() = b;
    context_.segmentBox() = b;
    return true;
}

// Reduces the layer's border by the coverage in the source slot. With no border plane, or no
// overlap between the rectangles, there is nothing to do and the result is true; false is kept for
// missing planes and failed writes.
bool BufferedStrokeDrawer::eraseBorderUnderStroke(std::int32_t source, Box &r, bool final) {
    if (!context_.borderPlane())
        return true;
    PlaneArrayN *copy = cache().slot(LayerCacheCtx::kBorderSlot);
    PlaneArrayN *ws = workPlane(source);
    BlkImgChannel *border = layer_ ? layer_->planeAt(1) : nullptr;
    if (!copy || !copy->isValid() || !ws || !border)
        return false;
    // The last commit settles the border for the whole stroke, not just for its last segment.
    if (final)
        r = r.isEmpty() ? context_.strokeUpdateRect()
                        : unitedOrFirst(context_.strokeUpdateRect(), r);
    Box in = r;
    if (!intersectBox(in, copy->rect) || !intersectBox(in, ws->rect) ||
        !intersectBox(in, layer_->rect()))
        return true;
    if (final) {
        // Here the copy itself is erased, and its rows are then written to the layer, so both end
        // up holding the same border.
        for (std::int32_t y = in.y; y < in.y + in.h; ++y)
            eraseRowByCoverage(planePixel(*copy, in.x, y), planePixel(*ws, in.x, y), in.w);
        if (!writeBlockRows(*border, *copy, in))
            return false;
        context_.recaptureArea(layer_, r);
        return true;
    }
    // While the stroke runs the copy keeps the border as it was, so that every commit erases
    // from the same border by the coverage gathered so far.
    std::uint8_t *row = context_.rowBuffer().data();
    if (context_.rowBuffer().count() < static_cast<std::uint64_t>(in.w))
        return false;
    const auto w = static_cast<std::uint32_t>(in.w);
    for (std::int32_t y = in.y; y < in.y + in.h; ++y) {
        std::copy_n(planePixel(*copy, in.x, y), in.w, row);
        eraseRowByCoverage(row, planePixel(*ws, in.x, y), in.w);
        // A row written short counts as a failure.
        if (border->writeRow(Point{in.x, y}, in.w, row, w) != w)
            return false;
    }
    return true;
}

// Sets up a dab that makes the stamp target paint r from the coverage plane, in the foreground
// colour taken at bind. It returns false when r is empty or lies off the layer, which land and
// commitBleedRect take as nothing to draw.
bool BufferedStrokeDrawer::prepareStampDab(const Box &r, PenDab &dab) {
    // The dab's rectangle is exactly r; the stamp pixel of each paper pixel is that pixel of
    // the coverage plane.
    dab.x = static_cast<std::int32_t>((std::int64_t{r.x} << 16) + (std::int64_t{r.w} << 15));
    // Half a pixel is kept for odd sizes: y = 10 and height 5 give a centre of 12.5 and a half
    // height of 2.5 in 16.16.
    dab.y = static_cast<std::int32_t>((std::int64_t{r.y} << 16) + (std::int64_t{r.h} << 15));
    dab.halfWidth = r.w << 15;
    dab.halfHeight = r.h << 15;
    dab.pressure = 0x10000;
    dab.baseColour = dab.colour = colours_.foreground;
    dab.noThreshold = 1;
    dab.setRect(false);
    if (!layer_ || r.isEmpty() || !dab.clip(layer_->rect().toRect()))
        return false;
    stamp_.setOffset({r.x + (r.w >> 1), r.y + (r.h >> 1)});
    // The rows prepared, and the tiles brought in, are the dab's.
    stamp_.dabRect = dab.clipped;
    // The engine's settings are those of this stroke only once the stroke has started.
    if (!stamp_.syncFromEngine() || !stamp_.prepareRows())
        return false;
    context_.engine().preparedWidth = 0;
    return true;
}

// Brings in the tiles, restores the layer's own pixels in them, and only then paints the coverage.
// Another order would blend over the previous commit's result or over tiles not yet loaded.
bool BufferedStrokeDrawer::land(Box r, bool markCoverage) {
    LayerCacheCtx &c = cache();
    LayerBase *layer = direct_.layer();
    // The coverage so far is blended once onto the layer's own pixels, never onto what an
    // earlier commit already blended.
    // The tiles the buffer lands on come into the cache first, whole.
    if (!direct_.loadArea(r))
        return false;
    // Without this refresh, half coverage landed twice would reach about 75 percent opacity
    // instead of 50. r is narrowed only when the pixels really were read again.
    if (layer && direct_.layerIndex() == c.boundLayer() && layer->type() >= kLayerTypeNormal &&
        layer->type() <= kLayerTypeFolder && layer->image()) {
        Box copied = r;
        if (intersectBox(copied, layer->image()->box()) && intersectBox(copied, c.tiles().rect()) &&
            c.tiles().readAgain(*layer->image(), copied))
            r = copied;
    }
    // Bleed commits pass false because spreadBleed and blurCoverage have already marked the slots
    // they changed.
    if (markCoverage)
        c.addDirtyRect(0, layerIndex_, r);
    PenDab dab;
    if (!prepareStampDab(r, dab))
        return true;
    c.markTouched(Box::fromRect(dab.clipped));
    return runPenKindDraw(context_.engine(), dab, stamp_);
}

// Works on the whole stroke rectangle: slot 1 is stretched, dilated and smoothed, copied to slot
// 0, and then used as the mask through which a blurred version of the layer is painted. A stroke
// that misses the plane or the layer counts as success with nothing drawn.
bool BufferedStrokeDrawer::commitBleedRect(std::int32_t n, std::int32_t spread, std::int32_t blur) {
    PlaneArrayN *w0 = workPlane(0), *w1 = workPlane(1), *w2 = workPlane(2);
    if (!w0 || !w1 || !w2 || !layer_)
        return false;
    Box r = context_.strokeUpdateRect();
    if (!intersectBox(r, w1->rect))
        return true;
    // The bleed is stretched to full strength, grown by the spread and softened.
    if (const std::uint8_t top = planeMaximum(*w1, r); top > 0)
        stretchPlaneRect(*w1, r, top);
    const std::int32_t k = std::max(1, spread);
    Box area = grownBox(r, k);
    intersectBox(area, w1->rect);
    PlaneArrayBMPIF adapter(w1);
    if (!adapter.isValid() || !dilateEllipse(adapter, k, k, &area))
        return false;
    const std::int32_t l = std::max(1, blur);
    // Takes in the dilation, the blur radius and two spare pixels: k = 3 and l = 2 widen r by 7 on
    // each side.
    r = grownBox(r, k + l + 2);
    if (!intersectBox(r, layer_->rect()))
        return true;
    LayerCacheCtx &c = cache();
    c.addDirtyRect(2, n, grownBox(r, 1));
    // The radius 1 average reads one pixel beyond r, hence the wider copy. Reading slot 2 while
    // writing slot 1 keeps already averaged neighbours out of the sums.
    if (!copyPlaneRect(*w2, *w1, grownBox(r, 1)) || !boxAverageRect(*w1, *w2, r, 1) ||
        !copyPlaneRect(*w0, *w1, r))
        return false;
    c.addDirtyRect(0, n, r);
    c.addDirtyRect(1, n, r);
    PenDab dab;
    if (!prepareStampDab(r, dab))
        return true;
    // The layer's pixels under the bleed, blurred by the blur radius, painted through it.
    const Box room = grownBox(r, l);
    const Point centre{(room.x + room.w / 2) << 16, (room.y + room.h / 2) << 16};
    stamp_.setLayerPlanes(layer_->image());
    std::unique_ptr<PenBufCore> buffer = stamp_.createLoadedPenBuf(
        kLayerPlaneBuffer, centre, (room.w / 2) << 16, (room.h / 2) << 16);
    if (!buffer)
        return false;
    // These settings replace the stroke's own, so they follow prepareStampDab, which synchronises
    // with the engine, and the callbacks are selected again to match them.
    stamp_.settings.kind = kPenKindBlur;
    stamp_.settings.variant = 0;
    stamp_.settings.flags = 0;
    stamp_.settings.ints[1] = 0;
    stamp_.selectCallbacks();
    c.markTouched(Box::fromRect(dab.clipped));
    const bool drawn = filteredDraw(context_.engine(), dab, stamp_, *buffer, l);
    if (drawn)
        context_.setBleedResult(Box::fromRect(dab.clipped));
    return drawn;
}

} // namespace morvane
