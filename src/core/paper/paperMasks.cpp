// The paper's masks: the current and second mask, the selection commands, and the exchanges
// between masks, layers and the selection.
#include "core/base/appException.h"
#include "core/base/blkPlanes.h"
#include "core/base/blockAdapters.h"
#include "core/base/planeArray.h"
#include "core/base/rowCacheAccessor.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/maskedExtract_p.h"
#include "core/paper/masks/selectionOps.h"
#include "core/paper/paper.h"
#include "core/paper/paperImageAdapters.h"
#include "core/paper/shapes/areaFill.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace morvane {

namespace {

// Brings an index into 0..count-1. With 3 masks, 5 becomes 2 and -1 becomes 0. An empty list also
// gives 0, so the result alone does not prove that a mask exists there.
std::int32_t clampToMasks(std::int32_t index, std::int32_t count) {
    return count <= 0 || index < 0 ? 0 : std::min(index, count - 1);
}

// Stands for "no area known" in layerMaskRect, which returns it for failures and also, together
// with true, for an empty selection.
constexpr Rect kNoBounds{0, 0, 8, 8};

// Opens slot 0 for the layer as the work mask, all zero and marked as holding data anywhere.
PlaneArray1 *openWorkMask(LayerCacheCtx &ctx, std::int32_t owner, const LayerBase &layer) {
    // The slot is used only when its record has an owner and its plane is valid and could be
    // cleared. Callers treat null as failure. The clearing matters because the writers that follow
    // may cover only part of the plane, and the rest must read as unselected.
    if (!ctx.openSlot(0, owner, &layer, nullptr))
        return nullptr;
    const LayerCacheCtx::SlotRecord *record = ctx.slotRecord(0);
    PlaneArray1 *work = ctx.slot(0);
    if (!record || record->owner < 0 || !work || !work->isValid() || !work->fill(0))
        return nullptr;
    ctx.markSlotStale(0);
    return work;
}

using SelectionRowFn = void (*)(std::uint8_t *dst, const std::uint8_t *src, std::int32_t n);

// Turns each row of the layer's planes (all four interleaved, or the alpha plane alone) over
// its rectangle into work mask bytes.
bool convertRows(LayerBase &layer, PlaneArray1 &work, bool alphaOnly, SelectionRowFn fn) {
    // The alpha plane is plane 3, so the alpha-only path needs at least four planes.
    BlkPlanes *planes = layer.image();
    Channel *out = work.entryAt(0);
    if (!planes || !out || (alphaOnly && planes->planeCount < 4))
        return false;
    // Both rectangles are in paper coordinates, and only their overlap is converted. No overlap
    // counts as failure.
    Box area = layer.rect();
    if (!intersectBox(area, work.rect))
        return false;
    // The buffer holds one row of source bytes, and n is the byte count a complete read must
    // report. For an area 50 pixels wide that is 50 bytes for alpha alone and 200 for four
    // interleaved planes. A shorter read stops the conversion.
    const std::int32_t bytes = alphaOnly ? 1 : 4;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(area.w) * bytes);
    const auto n = static_cast<std::uint32_t>(row.size());
    for (std::int32_t y = area.y; y < area.y + area.h; ++y) {
        const Point at{area.x, y};
        const bool read =
            alphaOnly
                ? planes->plane(3) && planes->plane(3)->readRow(at, area.w, row.data(), n) == n
                : planes->readRow(at, area.w, row.data(), std::int32_t(n)) == std::int32_t(n);
        if (!read)
            return false;
        // The work plane is addressed from its own corner. With area.x at 120 and work.rect.x at
        // 100, the row starts at column 20.
        fn(out->getPixelPtr(area.x - work.rect.x, y - work.rect.y), row.data(), area.w);
    }
    return true;
}

} // namespace

// Both indices go back to the first mask only when the list reports 0 for success. After a failure
// they keep their values.
bool Paper::createSelectionMask() {
    if (masks_.createSelectionMask() != 0)
        return false;
    currentMask_ = 0;
    secondMask_ = 0;
    return true;
}

// Out-of-range requests are clamped instead of refused, and the index really set is returned, so a
// caller should go on with that value.
std::int32_t Paper::setSecondMask(std::int32_t index) {
    secondMask_ = clampToMasks(index, masks_.count());
    return secondMask_;
}

std::int32_t Paper::setCurrentMask(std::int32_t index) {
    currentMask_ = clampToMasks(index, masks_.count());
    return currentMask_;
}

// Run after operations that can leave an index past the end of the list. With both indices at 2
// and one of three masks deleted, both become 1.
void Paper::clampMaskIndices() {
    currentMask_ = clampToMasks(currentMask_, masks_.count());
    secondMask_ = clampToMasks(secondMask_, masks_.count());
}

// The row source is rebound after every load, whatever the load found, and the result is always
// true.
bool Paper::loadDrawMask(std::int32_t index, LayerCacheCtx &ctx, const Box *limit) {
    // A mask without outline (nothing selected) still changes what drawing may touch.
    masks_.loadDrawMask(index, ctx, limit);
    maskRows_.rebind();
    return true;
}

bool Paper::extractMaskedImage(std::int32_t layerIndex, std::int32_t maskIndex, Dib32 &dst,
                               const Box *limit) {
    // The qualified name is required: inside the class, the plain name would find this member and
    // not the free function.
    return morvane::extractMaskedImage(*this, masks_, layerIndex, maskIndex, dst, limit);
}

// The selection commands and the exchanges between masks and single-colour layers.
std::int32_t Paper::maskFromSingleColorLayer(std::int32_t index, std::int32_t maskIndex,
                                             std::int32_t mode, Box &rect,
                                             std::unique_ptr<LayerBase> *oldLayer,
                                             std::unique_ptr<Mask> *oldMask) {
    // Needs a single-colour layer that is not the only layer, because the layer is removed once
    // its opacity has become the mask.
    LayerBase *layer = layers_.at(index);
    if (!layer || layer->type() != kLayerTypeSingleColor || layers_.count() < 2)
        return -1;
    Rect painted;
    LayerList::contentBounds(*layer, painted);
    rect = Box::fromRect(painted);
    std::unique_ptr<Mask> replaced;
    Box area;
    const std::int32_t result = maskFromLayerOpacity(maskIndex, mode, *layer, &replaced, area);
    if (result < 0)
        return -1;
    // Comes after the mask is in place, since the conversion reads the layer's pixels. When the
    // caller passes no oldMask, the replaced mask is destroyed on return.
    detachLayer(index, oldLayer);
    if (oldMask)
        *oldMask = std::move(replaced);
    return result;
}

// The mask is taken out of the list first and put back if the layer cannot be made, so a failure
// leaves the selection as it was. On success the new layer becomes the current one, and the former
// mask goes to oldMask, or is deleted when that is null.
std::int32_t Paper::moveMaskToLayer(std::int32_t index, std::int32_t blendMode,
                                    std::uint8_t opacity, std::uint32_t color,
                                    std::int32_t maskIndex, std::unique_ptr<Mask> *oldMask) {
    std::unique_ptr<Mask> held;
    const Mask *source = masks_.at(maskIndex);
    if (source && source->hasImage()) {
        Box cleared;
        // A mask that has an image but cannot be cleared ends the command here, before a layer is
        // added.
        if (!clearMask(maskIndex, &held, cleared))
            return -1;
        source = held.get();
    }
    const std::int32_t row =
        layers_.addSingleColorLayerFromMask(index, blendMode, opacity, color, source);
    if (row < 0) {
        if (held) // the mask goes back to its place, the emptied one is deleted
            masks_.replaceAt(maskIndex, std::move(held), nullptr);
        return -1;
    }
    setCurrentLayer(row, true);
    if (oldMask)
        *oldMask = std::move(held);
    return row;
}

// Unlike moveMaskToLayer, this leaves the mask untouched and insists on an image: without one
// there is nothing to copy, and the result is -1.
std::int32_t Paper::copyMaskToLayer(std::int32_t index, std::int32_t maskIndex,
                                    std::int32_t blendMode, std::uint8_t opacity,
                                    std::uint32_t color) {
    const Mask *mask = masks_.at(maskIndex);
    if (!mask || !mask->hasImage())
        return -1;
    const std::int32_t row =
        layers_.addSingleColorLayerFromMask(index, blendMode, opacity, color, mask);
    if (row >= 0)
        setCurrentLayer(row, true);
    return row;
}

// The result tells the caller whether there is something to work on, and out tells where. Paint
// and selection that do not overlap give false with the placeholder still in out.
bool Paper::layerMaskRect(std::int32_t layerIndex, std::int32_t maskIndex, Rect &out) {
    out = kNoBounds;
    LayerBase *layer = layers_.at(layerIndex);
    if (!layer)
        return false;
    layer->compact();
    Rect painted;
    const bool hasPaint = layer->contentBounds(painted);
    Mask *mask = masks_.at(maskIndex);
    if (!mask || !mask->hasImage())
        return false;
    mask->compact();
    Box selected;
    if (!mask->contentBounds(selected))
        return true; // an empty selection: the caller takes the layer as it is
    // intersectRectBox narrows painted in place, which is why painted is what gets handed out.
    if (!hasPaint || !intersectRectBox(painted, selected))
        return false;
    out = painted;
    return true;
}

// Builds a new mask over the layer's rectangle with every value at 255 and swaps it in under the
// old mask's name. The old mask is handed over through old, so the step can be undone. rect is set
// before the mask is checked and is therefore changed on some failures too.
bool Paper::selectLayerArea(std::int32_t layerIndex, std::int32_t maskIndex,
                            std::unique_ptr<Mask> *old, Box &rect) {
    const LayerBase *layer = layers_.at(layerIndex);
    if (!layer)
        return false;
    rect = layer->rect();
    const Mask *mask = masks_.at(maskIndex);
    if (!mask || mask->kind() != kMaskKind)
        return false;
    std::unique_ptr<Mask> all = masks_.newMask(maskIndex, &rect);
    if (!all || !all->fill(255))
        return false;
    all->setName(*mask);
    return masks_.replaceAt(maskIndex, std::move(all), old);
}

// Replaces the mask by a new one made without a rectangle, instead of erasing pixels. The full
// mask can thus be handed out unchanged, which moveMaskToLayer relies on. A mask without an image
// gives false, so clearing twice fails the second time.
bool Paper::clearMask(std::int32_t maskIndex, std::unique_ptr<Mask> *old, Box &rect) {
    const Mask *mask = masks_.at(maskIndex);
    if (!mask || !mask->hasImage())
        return false;
    // Taken from the old mask because the new one has no area of its own; it tells the caller
    // which part has changed.
    rect = mask->rect();
    if (mask->kind() != kMaskKind)
        return false;
    std::unique_ptr<Mask> empty = masks_.newMask(maskIndex, nullptr);
    if (!empty)
        return false;
    empty->setName(*mask);
    return masks_.replaceAt(maskIndex, std::move(empty), old);
}

// The list keeps at least one mask. After the removal, the current and second index may point past
// the end and are clamped.
bool Paper::deleteMask(std::int32_t maskIndex, std::unique_ptr<Mask> *out) {
    if (masks_.count() < 2 || !masks_.detachAt(maskIndex, out))
        return false;
    clampMaskIndices();
    return true;
}

bool Paper::invertMask(std::int32_t maskIndex, Box &rect) {
    Mask *mask = masks_.at(maskIndex);
    if (!mask || !mask->hasImage())
        return false;
    // The rectangle is the image's own, so every block is inverted whole and in place.
    if (!mask->xorRect(mask->rect(), 255))
        return false;
    // The thumbnail is refreshed over the same rectangle, as the image was changed in place.
    mask->updateThumbnail(mask->rect());
    rect = mask->rect();
    return true;
}

// Last step of the commands that draw their selection into slot 0. The slot must already hold the
// finished work mask; this method only checks that it is valid. index goes in as the wanted mask
// and comes back as the combining function left it, so callers return it and not their own copy.
bool Paper::copyMaskAt(std::int32_t &index, std::int32_t mode, std::unique_ptr<Mask> *replaced,
                       LayerCacheCtx &ctx, const Box &rect) {
    PlaneArray1 *work = ctx.slot(0);
    if (!work || !work->isValid())
        return false;
    BMPIFProxy image(work);
    const bool done = morvane::copyMaskAt(masks_, index, mode, replaced, image, rect);
    // Done after a failure as well, so the two indices are within the list in either case.
    clampMaskIndices();
    return done;
}

// Rasterizes the shape into the work mask and then combines that with the target mask. The result
// is 1 for success and -1 for failure; any other value is the rasterizer's own, passed on without
// touching the masks. maskIndex and update are set before the first check, so they are defined on
// every path.
std::int32_t Paper::selectShape(std::int32_t code, const SelectionParams &body, const Point *points,
                                std::int32_t count, std::unique_ptr<Mask> *replaced,
                                LayerCacheCtx &ctx, std::int32_t &maskIndex, Box &update) {
    maskIndex = body.maskIndex;
    update = {0, 0, width_, height_};
    LayerBase *layer = layers_.at(body.layerIndex);
    if (!layer)
        return -1;
    PlaneArray1 *work = openWorkMask(ctx, body.layerIndex, *layer);
    if (!work)
        return -1;
    BMPIFProxy image(work);
    Box bounds;
    const std::int32_t drawn = rasterizeSelectionMask(code, image, layer->rect().toRect(), points,
                                                      count, body.noAntialias == 0, bounds);
    if (drawn != 1)
        return drawn;
    // The area starts as the whole paper and grows to take in a shape that reaches beyond it. On
    // an 800 by 600 paper, bounds of {-50, 100, 200, 100} give {-50, 0, 850, 600}.
    Box rect = unionOfBoxes({0, 0, width_, height_}, bounds);
    // The other modes combine with what the target already holds, so its content outside the paper
    // and the shape must be covered too. For a new or replaced mask the former content plays no
    // part.
    if (body.mode != kMaskNew && body.mode != kMaskReplace) {
        Box content;
        if (const Mask *target = masks_.at(maskIndex); target && target->contentBounds(content))
            rect = unionOfBoxes(rect, content);
    }
    return copyMaskAt(maskIndex, body.mode, replaced, ctx, rect) ? 1 : -1;
}

// Converts all four interleaved planes of a normal layer, row by row, into slot 0 and lets
// copyMaskAt combine the result with the target. Returns the index of the resulting mask, or -1.
std::int32_t Paper::maskFromLuminance(const SelectionParams &body, std::unique_ptr<Mask> *replaced,
                                      LayerCacheCtx &ctx, Box &rect) {
    LayerBase *layer = layers_.at(body.layerIndex);
    if (!layer)
        return -1;
    // Declared outside the branch because layer points into it for the rest of the method.
    std::unique_ptr<LayerBase> folder;
    if (layer->isFolder()) {
        folder = folderComposite(body.layerIndex);
        if (!folder)
            return -1;
        layer = folder.get();
    }
    rect = layer->rect();
    PlaneArray1 *work = openWorkMask(ctx, body.layerIndex, *layer);
    if (!work || layer->type() != kLayerTypeNormal ||
        !convertRows(*layer, *work, false, luminanceToSelectionRow))
        return -1;
    std::int32_t index = body.maskIndex;
    return copyMaskAt(index, body.mode, replaced, ctx, rect) ? index : -1;
}

// Reads the alpha plane directly and needs no cache slot, unlike the commands that go through
// copyMaskAt. The target mask must exist, whatever the mode, because the result takes its name and
// its place. A memory failure anywhere inside gives -1.
std::int32_t Paper::maskFromLayerOpacity(std::int32_t maskIndex, std::int32_t mode,
                                         LayerBase &layer, std::unique_ptr<Mask> *replaced,
                                         Box &rect) {
    return failOnMemoryFailure(-1, [&]() -> std::int32_t {
        if (!isLayerType(layer.type()) || !layer.image() || layer.image()->planeCount < 4 ||
            !layer.image()->plane(3) || !masks_.at(maskIndex))
            return -1;
        rect = layer.rect();
        RowCacheAccessor alpha(layer.image()->plane(3));
        std::unique_ptr<Mask> made = masks_.setFromImage(maskIndex, mode, alpha, rect);
        if (!made)
            return -1;
        // Must precede replaceAt, which takes the mask with this name out of the list.
        made->setName(*masks_.at(maskIndex));
        // The mask at the index is replaced, also for a new mask.
        if (!masks_.replaceAt(maskIndex, std::move(made), replaced))
            return -1;
        masks_.renumber();
        return maskIndex;
    });
}

// The composite is a temporary owned here. It lives until the conversion has read its alpha, and
// the folder's own layers are not involved after that.
std::int32_t Paper::maskFromFolderOpacity(std::int32_t maskIndex, std::int32_t mode,
                                          std::int32_t layerIndex, std::unique_ptr<Mask> *replaced,
                                          Box &rect) {
    std::unique_ptr<LayerBase> folder = folderComposite(layerIndex);
    return folder ? maskFromLayerOpacity(maskIndex, mode, *folder, replaced, rect) : -1;
}

// Takes one of two ways. A folder is flattened into a temporary whose alpha can be overwritten,
// and then follows the opacity command. A plain layer belongs to the paper and must keep its
// pixels, so its transparency is written to the work mask in slot 0 instead.
std::int32_t Paper::maskFromTransparent(const SelectionParams &body,
                                        std::unique_ptr<Mask> *replaced, LayerCacheCtx &ctx,
                                        Box &rect) {
    LayerBase *layer = layers_.at(body.layerIndex);
    if (!layer)
        return -1;
    if (layer->isFolder()) {
        // The folder's composite alpha, turned into the transparent part in place.
        std::unique_ptr<LayerBase> folder = folderComposite(body.layerIndex);
        if (!folder)
            return -1;
        rect = folder->rect();
        BlkImgChannel *alpha = folder->image()->plane(3);
        if (!alpha)
            return -1;
        std::vector<std::uint8_t> row(static_cast<std::size_t>(rect.w));
        std::vector<std::uint8_t> out(row.size());
        const auto n = static_cast<std::uint32_t>(rect.w);
        for (std::int32_t y = rect.y; y < rect.y + rect.h; ++y) {
            // Each row is read, converted in a second buffer and written back to the same place. A
            // short read or write ends the command; only the temporary composite has been changed
            // by then.
            if (alpha->readRow(Point{rect.x, y}, rect.w, row.data(), n) != n)
                return -1;
            transparentToSelectionRow(out.data(), row.data(), rect.w);
            if (alpha->writeRow(Point{rect.x, y}, rect.w, out.data(), n) != n)
                return -1;
        }
        return maskFromLayerOpacity(body.maskIndex, body.mode, *folder, replaced, rect);
    }
    rect = layer->rect();
    PlaneArray1 *work = openWorkMask(ctx, body.layerIndex, *layer);
    if (!work || layer->type() != kLayerTypeNormal ||
        !convertRows(*layer, *work, true, transparentToSelectionRow))
        return -1;
    std::int32_t index = body.maskIndex;
    return copyMaskAt(index, body.mode, replaced, ctx, rect) ? index : -1;
}

// Places caller-supplied coverage into the work mask and combines it with the target. maskIndex
// and rect are written only once the image has been placed, so earlier failures leave them alone.
bool Paper::maskFromCoverageImage(const CoverageImageParams &body, const std::uint8_t *pixels,
                                  std::unique_ptr<Mask> *replaced, LayerCacheCtx &ctx,
                                  std::int32_t &maskIndex, Box &rect) {
    LayerBase *layer = layers_.at(body.layerIndex);
    if (!layer || !pixels)
        return false;
    PlaneArray1 *work = openWorkMask(ctx, body.layerIndex, *layer);
    if (!work)
        return false;
    BMPIFProxy image(work);
    if (!placeCoverageImage(image, body, pixels))
        return false;
    maskIndex = body.maskIndex;
    // The whole layer rectangle is combined, not just the part the coverage image fills; the rest
    // of the work mask is zero from openWorkMask.
    rect = layer->rect();
    return copyMaskAt(maskIndex, body.mode, replaced, ctx, rect);
}

} // namespace morvane
