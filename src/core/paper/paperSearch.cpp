/*
 * Finds the area to fill from a seed point, either by flood fill or by colour range, and leaves it
 * as coverage bytes in slot 0 of the layer cache. prepareSearch must run first: it loads the
 * pixels to search into the flat cache and clears slot 0. The search then reads the flat cache or
 * the composed paper and writes to the slot. The two outer methods add the paper's selection and
 * texture, which have to be kept apart because only the selection bounds the search. When another
 * layer served as reference, the flat cache is given the target layer again after a successful
 * search.
 */
#include "core/base/blkPlanes.h"
#include "core/base/blockAdapters.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/planeArray.h"
#include "core/blend/blendDispatch.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/paper.h"
#include "core/paper/paperImageAdapters.h"
#include "core/paper/shapes/areaFill.h"
#include "core/paper/shapes/seedFill.h"
#include "core/tools/fillSoftEdge.h"

#include <optional>
#include <vector>

namespace morvane {

namespace {

// Values of settings.target, saying which pixels are searched: the row's own, the composed paper
// or another row's. prepareSearch checks the range from the first to the last, so they must stay
// consecutive.
constexpr std::int32_t kTargetLayer = 0;
constexpr std::int32_t kTargetComposite = 1;
constexpr std::int32_t kTargetReference = 2;
// Rows the flood fill keeps of its source at once.
constexpr std::int32_t kSearchRows = 200;

} // namespace

// The caller owns the flattened layer and must keep it alive while a cache or pointer uses it.
// Null means failure to every caller here.
std::unique_ptr<LayerBase> Paper::folderComposite(std::int32_t row) {
    return layers_.flattenFolder(row, nullptr, nullptr);
}

bool Paper::composeSearchSource(const Box &rect) {
    Box area = rect;
    if (!composeRect(area, nullptr))
        return false;
    // Set again so that the fill covers the full requested rectangle, whatever composing left in
    // area.
    area = rect;
    fillChannelsClipped(composite_, area, 0xFF000000, 8);
    return true;
}

// Returns 1 or -1. reference tells the caller that the flat cache holds another layer than row,
// and temp owns the flattened folder when the reference is one, so it must outlive the search.
std::int32_t Paper::prepareSearch(std::int32_t row, const SeedFillSettings &settings,
                                  LayerCacheCtx &ctx, std::unique_ptr<LayerBase> &temp,
                                  bool &reference) {
    reference = false;
    LayerBase *layer = layers_.at(row);
    if (!layer)
        return -1;
    // A reference row that does not exist gives null here. The target value still passes the range
    // check below, so the search falls back to the row's own layer and reference stays false.
    LayerBase *refLayer =
        settings.target == kTargetReference ? layers_.at(settings.referenceRow) : nullptr;
    if (refLayer) {
        if (!isLayerType(refLayer->type()))
            return -1;
        if (refLayer->isFolder()) {
            temp = folderComposite(settings.referenceRow);
            if (!temp)
                return -1;
            refLayer = temp.get();
        }
        if (!ctx.cacheLayer(settings.referenceRow, refLayer))
            return -1;
        reference = true;
    } else if (settings.target < kTargetLayer || settings.target > kTargetReference ||
               !ctx.cacheLayer(row, layer)) {
        return -1;
    }
    // The slot is opened for the row to be filled, even when the pixels searched are those of a
    // reference layer.
    if (!ctx.openSlot(0, row, layer, nullptr) || !isLayerType(layer->type()))
        return -1;
    PlaneArray1 *work = ctx.slot(0);
    const LayerCacheCtx::SlotRecord *record = ctx.slotRecord(0);
    if (!work || !work->fill(0) || !record || record->owner < 0)
        return -1;
    ctx.markSlotStale(0);
    return 1;
}

// Only a result of 1 means that an area was found and written; other results of the flood fill are
// passed on unchanged.
std::int32_t Paper::SeedFill(std::int32_t row, Point seedFixed, const SeedFillSettings &settings,
                             LayerCacheCtx &ctx, MaskRowSource *selection, Box &searchRect,
                             Box &filled) {
    std::unique_ptr<LayerBase> temp;
    bool reference = false;
    if (prepareSearch(row, settings, ctx, temp, reference) < 0)
        return -1;
    LayerBase *layer = layers_.at(row);
    BMPIFProxy mask(ctx.slot(0));
    MaskRowSourceBMPIF limitRows(selection);
    // Without a ready selection the flood fill gets no limit at all, rather than one that blocks
    // everything.
    BMPIF *limit = selection && selection->ready() ? &limitRows : nullptr;

    std::int32_t result;
    if (settings.target == kTargetComposite) {
        searchRect = {0, 0, width_, height_};
        if (!composeSearchSource(searchRect))
            return -1;
        DibBMPIF source(&composite_, true);
        result = seedFillImage(source, mask, limit, seedFixed, settings, filled);
    } else {
        searchRect = layer->rect();
        PlaneArrayCachedBMPIF source(&ctx.flatCache());
        source.minRows = kSearchRows;
        result = seedFillImage(source, mask, limit, seedFixed, settings, filled);
    }
    // The caller goes on to work with the target row, so the flat cache must hold that layer
    // again. If this fails, a successful search is reported as -1.
    if (result == 1 && reference && !ctx.cacheLayer(row, layer))
        return -1;
    return result;
}

// Judges pixels by colour over the whole area instead of spreading from the seed. limit only
// narrows where the result is written; searchRect stays the full source area.
std::int32_t Paper::ColorRangeFill(std::int32_t row, Point seed, const SeedFillSettings &settings,
                                   LayerCacheCtx &ctx, Box &searchRect, Box &result,
                                   const Box *limit) {
    std::unique_ptr<LayerBase> temp;
    bool reference = false;
    if (prepareSearch(row, settings, ctx, temp, reference) < 0)
        return -1;
    LayerBase *layer = layers_.at(row);
    searchRect = settings.target == kTargetComposite ? Box{0, 0, width_, height_} : layer->rect();
    result = searchRect;
    // When the limit misses the searched area, the result is still 1: slot 0 was cleared by
    // prepareSearch, so nothing is selected, and a small rectangle at the area's corner is
    // reported in place of an empty one.
    if (limit && !intersectBox(result, *limit)) {
        result = {searchRect.x, searchRect.y, 16, 16};
        return 1;
    }
    BMPIFProxy mask(ctx.slot(0));
    // Both adapters are declared outside the branches so that source stays valid to the end of the
    // method; only one of them is constructed.
    std::optional<DibBMPIF> compositeSource;
    std::optional<PlaneArrayCachedBMPIF> layerSource;
    BMPIF *source;
    if (settings.target == kTargetComposite) {
        if (!composeSearchSource(searchRect))
            return -1;
        source = &compositeSource.emplace(&composite_, true);
    } else {
        source = &layerSource.emplace(&ctx.flatCache());
        layerSource->minRows = kSearchRows;
    }
    // r goes in as the allowed area and is read back as the area of the result. The seed colour
    // found on the way is needed again for softening the edge.
    Rect r = result.toRect();
    std::uint32_t seedColour = 0;
    if (!buildColorRangeMask(mask, *source, r, seedColour, seed, settings))
        return -1;
    result = Box::fromRect(r);
    if (settings.antialias)
        softenFillEdge(mask, *source, seedColour, result, searchRect.toRect());
    if (reference && !ctx.cacheLayer(row, layer))
        return -1;
    return 1;
}

// Multiplies the coverage in slot 0 by the texture, row by row. A rectangle outside the work mask
// leaves nothing to do and counts as success; a missing texture or slot does not.
bool Paper::applyTextureToWorkMask(LayerCacheCtx &ctx, const Box &rect) {
    MaskTexture *texture = maskRows_.texture();
    PlaneArray1 *work = ctx.slot(0);
    if (!texture || !work || !work->isValid())
        return false;
    Box area = rect;
    if (!intersectBox(area, work->rect))
        return true;
    Channel *plane = work->entryAt(0);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(area.w));
    for (std::int32_t y = area.y; y < area.y + area.h; ++y) {
        texture->readRowA8(area.x, y, row.data(), area.w);
        BlendDispatch::rowMultiply(plane->getPixelPtr(area.x - work->rect.x, y - work->rect.y),
                                   row.data(), area.w);
    }
    return true;
}

// A texture must not steer the flood fill, as its uneven values would act as a limit. It is
// therefore kept out of the search and multiplied into the finished coverage afterwards.
std::int32_t Paper::seedFillArea(const FillParams &params, Point seedFixed,
                                 const SeedFillSettings &settings, LayerCacheCtx &ctx, Box &rect) {
    const std::int32_t state = maskRows_.state();
    Box searchRect;
    if (!maskRows_.ready() ||
        (state != MaskRowSource::kTexture && state != MaskRowSource::kMaskAndTexture))
        return SeedFill(params.layerIndex, seedFixed, settings, ctx, &maskRows_, searchRect, rect);
    std::int32_t result;
    if (state == MaskRowSource::kMaskAndTexture) {
        // Lets the search see the mask without the texture. The suspension ends with this block,
        // before the texture is applied below.
        MaskTextureSuspend suspend(maskRows_);
        result =
            SeedFill(params.layerIndex, seedFixed, settings, ctx, &maskRows_, searchRect, rect);
    } else {
        // With a texture alone there is no selection to respect, so no row source is passed.
        result = SeedFill(params.layerIndex, seedFixed, settings, ctx, nullptr, searchRect, rect);
    }
    if (result == 1 && !applyTextureToWorkMask(ctx, rect))
        return -1;
    return result;
}

// The colour search takes no row source, only a rectangle. The selection therefore acts twice: its
// bounds narrow the search, and its actual values are applied to the result afterwards.
std::int32_t Paper::regionFillArea(std::int32_t layerIndex, Point seed,
                                   const SeedFillSettings &settings, LayerCacheCtx &ctx,
                                   Box &rect) {
    const std::int32_t state = maskRows_.state();
    const bool ready = maskRows_.ready();
    const bool selection =
        ready && (state == MaskRowSource::kMask || state == MaskRowSource::kMaskAndTexture);
    const bool texture =
        ready && (state == MaskRowSource::kTexture || state == MaskRowSource::kMaskAndTexture);
    Box bounds;
    const Box *limit = nullptr;
    // If the mask is switched off, not bound or without content, limit stays null and the whole
    // area is searched.
    if (selection && maskRows_.maskEnabled() && maskRows_.boundMask() &&
        maskRows_.boundMask()->contentBounds(bounds))
        limit = &bounds;
    Box searchRect;
    const std::int32_t result =
        ColorRangeFill(layerIndex, seed, settings, ctx, searchRect, rect, limit);
    if (result != 1)
        return result;
    if (selection) {
        std::optional<MaskTextureSuspend> suspend;
        if (state == MaskRowSource::kMaskAndTexture)
            suspend.emplace(maskRows_);
        BMPIFProxy mask(ctx.slot(0));
        // A copy is passed so that rect, which the texture step and the caller still need, keeps
        // its value.
        Box cut = rect;
        maskRows_.applyToImage(mask, cut);
    }
    if (texture && !applyTextureToWorkMask(ctx, rect))
        return -1;
    return 1;
}

} // namespace morvane
