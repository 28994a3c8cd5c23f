/*
 * Lands a stroke's dabs on a layer and keeps the layer's coverage and border planes in step with
 * them. Dabs go into the layer cache's tiles; the border drawer also gathers their coverage in
 * working plane 0 and derives a border from it in plane 2, with plane 1 as scratch. bind() must
 * succeed before any dab, afterDab() follows each dab, and commit() closes each segment and the
 * stroke. Only the final commit merges the coverage into the layer's plane 0, so until then
 * segments are measured against the layer as it was before the stroke.
 */
#include "core/brush/strokeDrawer.h"

#include "core/base/blkImgChannel.h"
#include "core/brush/strokeContext.h"
#include "core/brush/strokePlaneOps_p.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/masks/mask.h"
#include "core/paper/masks/maskCombine.h"
#include "core/paper/paper.h"

#include <algorithm>

namespace morvane {

namespace {

// Every working plane of the stroke reaches this far beyond the layer on each side.
constexpr Rect kSlotMargin{32, 32, 32, 32};

// Whether the layer has an extra plane list with planes 0 and 1.
bool hasBorderPlanes(const LayerBase *layer) {
    return layer && layer->planeAt(0) && layer->planeAt(1);
}

} // namespace

bool StrokeDrawer::bind(std::int32_t n) {
    layerIndex_ = n;
    LayerList &layers = context_.paper().layers();
    // An index out of range leaves a null layer and still succeeds here; the compositing methods
    // then have nothing to do.
    layer_ = n >= 0 && n < layers.count() ? layers.at(n) : nullptr;
    MaskRowSource &rows = context_.paper().maskRows();
    // The same selection that limits each dab through the stroke's tone span.
    mask_ = rows.ready() ? rows.boundMask() : nullptr;
    return true;
}

bool StrokeDrawer::commit(std::int32_t, std::int32_t &, bool) {
    return true;
}

LayerCacheCtx &StrokeDrawer::cache() const {
    return context_.layerCache();
}

PlaneArrayN *StrokeDrawer::workPlane(std::int32_t n) const {
    PlaneArray1 *plane = cache().slot(n);
    const LayerCacheCtx::SlotRecord *record = cache().slotRecord(n);
    // A slot may still hold another layer's plane; checking the owner keeps that coverage out of
    // this stroke.
    if (!plane || !plane->isValid() || !record || record->owner != layerIndex_)
        return nullptr;
    return plane;
}

bool StrokeDrawer::compositeBorderPlane(std::int32_t n, bool edge, Box &r) {
    if (!layer_ || !intersectBox(r, layer_->rect()))
        return true;
    PlaneArrayN *w0 = workPlane(0);
    PlaneArrayN *w1 = workPlane(1);
    PlaneArrayN *w2 = workPlane(2);
    BlkPlaneGA8 *saved = cache().extraCache();
    if (context_.rowBuffer().count() < static_cast<std::uint64_t>(r.w) || !w0 || !w1 || !w2 ||
        !cache().covers() || !saved || !saved->plane(0) || !saved->plane(1) ||
        !hasBorderPlanes(layer_))
        return false;
    // The high pass works with a reach of 2 pixels, so its source has to be ready that far beyond
    // r.
    const Box wide = grownBox(r, 2);
    cache().addDirtyRect(1, n, wide);
    cache().addDirtyRect(2, n, wide);
    if (edge) {
        const std::int32_t density = context_.penMethod().params.density;
        // Density in thousandths becomes a byte: 1000 gives 255 and 500 gives 127.
        const auto cap = static_cast<std::uint8_t>(std::clamp(density * 255 / 1000, 0, 255));
        if (!capPlaneRect(*w1, *w0, wide, cap) || !highPassRect(*w2, *w1, r, 2))
            return false;
    } else if (!highPassRect(*w2, *w0, r, 2)) {
        return false;
    }
    // The edge fades where the layer already had coverage, and the old border fades where the
    // new stroke covers it.
    Box inside = r;
    // The order matters, because w1 is reused: it holds the saved coverage until that is taken off
    // the new edge in w2, then the saved border until w0 is taken off it. Last, the stronger of
    // the two borders stays in w2. w0 is only read, so the next segment can start from it again.
    if (!intersectBox(inside, saved->box()) || !readBlockRows(*saved->plane(0), *w1, inside) ||
        !subtractQuadrupleRect(*w2, *w1, inside) || !readBlockRows(*saved->plane(1), *w1, inside) ||
        !subtractQuadrupleRect(*w1, *w0, inside) || !maxPlaneRect(*w2, *w1, inside))
        return false;
    Box out = wide;
    if (!intersectBox(out, layer_->rect()))
        return true;
    if (!writeBlockRows(*layer_->planeAt(1), *w2, out))
        return false;
    // The caller gets back the larger area that was written.
    r = unionOfBoxes(r, out);
    return true;
}

bool StrokeDrawer::compositeLayerPlanes(std::int32_t n, Box &r) {
    if (!layer_ || !intersectBox(r, layer_->rect()))
        return true;
    // The undo comes from the cache's saved planes, not from the layer, whose border plane
    // compositeBorderPlane() may already have overwritten. It has to be taken before commitRect()
    // renews that saved copy.
    context_.recaptureArea(layer_, r);
    PlaneArrayN *w0 = workPlane(0);
    PlaneArrayN *w2 = workPlane(2);
    if (!w0 || !w2 || !hasBorderPlanes(layer_))
        return false;
    cache().addDirtyRect(0, n, r);
    cache().addDirtyRect(2, n, r);
    if (compositeMasked(r))
        return true;
    std::uint8_t *row = context_.rowBuffer().data();
    if (context_.rowBuffer().count() < static_cast<std::uint64_t>(r.w))
        return false;
    BlkImgChannel &plane0 = *layer_->planeAt(0);
    const auto w = static_cast<std::uint32_t>(r.w);
    for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
        if (plane0.readRow(Point{r.x, y}, r.w, row, w) != w)
            return false;
        // The maximum keeps strokes from adding up: 60 over an existing 100 leaves 100.
        maxRow(row, planePixel(*w0, r.x, y), r.w);
        if (plane0.writeRow(Point{r.x, y}, r.w, row, w) != w)
            return false;
    }
    return writeBlockRows(*layer_->planeAt(1), *w2, r);
}

bool StrokeDrawer::compositeMasked(const Box &r) {
    if (!mask_ || !mask_->plane() || !layer_)
        return false;
    PlaneArrayN *w0 = workPlane(0);
    PlaneArrayN *w1 = workPlane(1);
    PlaneArrayN *w2 = workPlane(2);
    if (!w0 || !w1 || !w2 || !hasBorderPlanes(layer_) ||
        context_.rowBuffer().count() < static_cast<std::uint64_t>(r.w))
        return false;
    // W1 = the selection over r, nothing selected outside the mask's rectangle.
    const BlkImgChannel &selection = *mask_->plane();
    // Cleared first, since the read below fills only the part inside the mask's rectangle and w1
    // still holds scratch values.
    for (std::int32_t y = r.y; y < r.y + r.h; ++y)
        std::fill_n(planePixel(*w1, r.x, y), r.w, std::uint8_t{0});
    Box inside = r;
    if (intersectBox(inside, mask_->rect()) && !readBlockRows(selection, *w1, inside))
        return false;
    BlkImgChannel &plane0 = *layer_->planeAt(0);
    BlkImgChannel &plane1 = *layer_->planeAt(1);
    BlkPlaneGA8 *saved = cache().extraCache();
    const bool restore = cache().covers() && saved && saved->plane(1);
    std::uint8_t *row = context_.rowBuffer().data();
    const auto w = static_cast<std::uint32_t>(r.w);
    for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
        const std::uint8_t *m = planePixel(*w1, r.x, y);
        std::uint8_t *coverage = planePixel(*w0, r.x, y);
        // This changes w0 itself, so a second pass over the same pixels would apply a partial
        // selection twice.
        productRow(coverage, m, r.w);
        if (plane0.readRow(Point{r.x, y}, r.w, row, w) != w)
            return false;
        maxRow(row, coverage, r.w);
        if (plane0.writeRow(Point{r.x, y}, r.w, row, w) != w)
            return false;
        // Outside the selection the border stays as it was before the stroke.
        const std::uint8_t *border = planePixel(*w2, r.x, y);
        if (restore) {
            if (saved->plane(1)->readRow(Point{r.x, y}, r.w, row, w) != w)
                return false;
            // row is free again once plane 0 is written; it now takes the saved border, blended
            // towards the new one by the selection.
            lerpRowByMask(row, border, m, r.w);
            border = row;
        }
        if (plane1.writeRow(Point{r.x, y}, r.w, border, w) != w)
            return false;
    }
    // Both update boxes take in r, so the redraw also covers pixels whose border was put back.
    if (restore) {
        context_.commitBox() = r;
        context_.segmentBox() = r;
    }
    return true;
}

DirectStrokeDrawer::DirectStrokeDrawer(StrokeContext &context, std::int32_t kind)
    : StrokeDrawer(context), target_(this, kind) {}

bool DirectStrokeDrawer::bind(std::int32_t n) {
    StrokeDrawer::bind(n);
    LayerCacheCtx &cache = context_.layerCache();
    if (!cache.bindLayer(n, layer_))
        return false;
    // Dabs are painted into the cache's tiles and reach the layer's image through commitRect();
    // the target calls loadArea() for the pixels it needs.
    target_.setTileSource(&cache.tiles(), &context_.engine(), &context_.span());
    target_.setAreaLoader(this);
    // Blur, burn and dodge and the filters load their pen buffers from the layer's own block
    // planes; without them those strokes would find nothing to read and paint nothing.
    target_.setLayerPlanes(layer_->image());
    return true;
}

bool DirectStrokeDrawer::loadArea(const Box &area) {
    return layer_ && context_.layerCache().loadArea(*layer_, area);
}

// The dabs are already in the tiles, so only the undo of the border plane is left, and only when
// the stroke ends.
bool DirectStrokeDrawer::commit(std::int32_t, std::int32_t &, bool final) {
    // The border under the stroke was erased dab by dab; its old state becomes the undo.
    if (final && context_.borderPlane())
        context_.recaptureArea(layer_, context_.strokeUpdateRect());
    return true;
}

void DirectStrokeDrawer::afterDab(StrokePenTarget &target) {
    context_.layerCache().markTouched(Box::fromRect(target.dabRect));
    // Draws the engine's current stamp again into the border copy, so it must run before the next
    // dab replaces that stamp.
    context_.mirrorDab();
}

bool BorderStrokeDrawer::bind(std::int32_t n) {
    if (!DirectStrokeDrawer::bind(n))
        return false;
    LayerCacheCtx &cache = context_.layerCache();
    // All three working planes must belong to layer n, or workPlane() turns them down at commit.
    for (std::int32_t slot = 0; slot < 3; ++slot)
        if (!cache.openSlot(slot, n, layer_, &kSlotMargin))
            return false;
    // Compositing needs planes 0 and 1 on the layer, so a layer without them gets them before the
    // cache is prepared.
    if (!layer_->hasExtraPlanes() && !layer_->createExtraPlanes())
        return false;
    if (!cache.prepareFor(layer_))
        return false;
    // From here on the dabs' coverage gathers in plane 0, which the compositing reads as w0.
    target_.setCoverageMap(cache.slot(0));
    return true;
}

bool BorderStrokeDrawer::commit(std::int32_t n, std::int32_t &, bool final) {
    Box r = final ? context_.strokeUpdateRect() : context_.segmentUpdateRect();
    // Each segment refreshes the border over its own area; the last call does so over the whole
    // stroke.
    if (!compositeBorderPlane(n, true, r))
        return false;
    if (!final)
        return true;
    // Asked for afresh, because r has been clipped and grown. This step comes last, as a selection
    // alters the coverage in plane 0.
    Box planes = context_.strokeUpdateRect();
    return compositeLayerPlanes(n, planes);
}

void BorderStrokeDrawer::afterDab(StrokePenTarget &target) {
    // No mirrorDab() here: the border is rebuilt from the gathered coverage at commit.
    const Box r = Box::fromRect(target.dabRect);
    context_.layerCache().addDirtyRect(0, layerIndex_, r);
    context_.layerCache().markTouched(r);
}

} // namespace morvane
