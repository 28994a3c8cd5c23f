/*
 * Paints fills, erasures, shapes and coverage images onto a layer by way of the layer cache. Each
 * fill picks a routine from the layer's protections, paints rows of the flat cache, then hands the
 * rectangle to commitFill, which saves the layer's old planes, writes the new ones and passes the
 * saved ones out as undo data. The layer itself is untouched until then, so a failed paint only
 * has to mark the cache stale. When the caller wants undo, a layer's border plane is painted
 * alongside in its own slot and committed with the picture. restoreFill puts the saved planes
 * back.
 */
#include "core/base/appException.h"
#include "core/base/blkPlanes.h"
#include "core/base/blockAdapters.h"
#include "core/base/planeArray.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/rowBlender.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/masks/selectionOps.h"
#include "core/paper/paper.h"
#include "core/paper/paperImageAdapters.h"
#include "core/paper/shapes/areaFill.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace morvane {

// The saved plane arrays can only be destroyed where PlaneArrayN is a complete type, as it is
// here.
FillUndoData::FillUndoData() = default;
FillUndoData::~FillUndoData() = default;
FillUndoData::FillUndoData(FillUndoData &&) noexcept = default;
FillUndoData &FillUndoData::operator=(FillUndoData &&) noexcept = default;

namespace {

// Reduces a layer to the two protections and the single-colour type that chooseFillRoutine decides
// from.
FillTarget targetOf(const LayerBase &layer) {
    return {layer.attrs().alphaProtect != 0, layer.attrs().colorProtect != 0,
            layer.type() == kLayerTypeSingleColor};
}

// What fillAreaRow gets through its void pointer. It lives on the stack of the filling method, so
// it is valid only while forEachRow runs.
struct AreaWalk {
    LayerAreaFill *fill;
    PlaneArray1 *border;
    // A coverage image limits the fill: a row it cannot give is not painted.
    bool limited;
};

// The border image's row under a span; null when the span does not lie inside it.
std::uint8_t *borderRow(PlaneArray1 *border, std::int32_t x, std::int32_t y, std::int32_t n) {
    if (!border)
        return nullptr;
    const Box &r = border->rect;
    // The sum is made in 64 bits so that a large x cannot overflow. A span that ends exactly at
    // the edge is accepted: with r.x 0 and r.w 100, x 90 and n 10 give 100 and pass, n 11 is
    // refused whole rather than shortened.
    if (y < r.y || y >= r.y + r.h || x < r.x || std::int64_t{x} + n > std::int64_t{r.x} + r.w)
        return nullptr;
    Channel *plane = border->entryAt(0);
    return plane ? plane->getPixelPtr(x - r.x, y - r.y) : nullptr;
}

void fillAreaRow(void *context, std::int32_t x, std::int32_t y, std::uint8_t *const planes[4],
                 const std::uint8_t *mask, std::int32_t n) {
    auto &walk = *static_cast<AreaWalk *>(context);
    if (walk.limited && !mask)
        return;
    walk.fill->fillRow(planes, mask, borderRow(walk.border, x, y, n), x, y, n);
}

// Slot 4 holding the layer's border plane, when the fill must keep it and undo asks for it.
// The border slot a fill paints as well, in border: null when the fill keeps no undo or the
// layer has no border. False when the layer's border could not be loaded: a fill that left the
// border behind would split the picture from its border.
bool borderImage(LayerBase &layer, std::int32_t row, LayerCacheCtx &ctx, bool wanted,
                 PlaneArray1 *&border) {
    border = nullptr;
    if (!wanted || !layer.hasExtraPlanes() || !ctx.covers())
        return true;
    if (!ctx.loadBorderSlot(row))
        return false;
    // Loading can succeed without an owner being recorded for the slot; border then stays null and
    // the fill goes on without one.
    const LayerCacheCtx::SlotRecord *record = ctx.slotRecord(LayerCacheCtx::kBorderSlot);
    if (record && record->owner >= 0)
        border = ctx.slot(LayerCacheCtx::kBorderSlot);
    return true;
}

// The saved box serves as both source area and destination position, so the planes return to
// exactly where they were taken from.
bool putPlanesBack(BlkPlanes &planes, const PlaneArrayN &saved) {
    Point at = saved.box().position();
    Box from = saved.box();
    return planes.copyFromPlanes(saved, at, from);
}

// The shape fill's span: the blender operation chosen for the layer, fed an alpha row made
// from the rasterizer's coverage.
struct ShapeSpan {
    RowBlender *blender;
    RowBlender::RowOp op;
    std::uint32_t colour;
    std::uint32_t alpha;
    // The coverage times the blender's alpha; else times the row's weight.
    bool coverageTimesAlpha;
    // Without a span processor the selection rows limit the alpha here.
    MaskRowSource *selection;
    PlaneArray1 *border;
};

// Turns the rasterizer's coverage into the blender's alpha row, lets the selection cut it, runs
// the chosen operation on the pixels and last reduces the border by the blender's weights.
void shapeSpan(void *context, std::uint8_t *pixels, std::int32_t x, std::int32_t y, std::int32_t n,
               std::int32_t, std::int32_t weight, float *coverage) {
    auto &span = *static_cast<ShapeSpan *>(context);
    if (weight <= 0 || !pixels || n <= 0)
        return;
    std::uint8_t *a = span.blender->alphaRow();
    const float scale = span.coverageTimesAlpha ? float(span.alpha) : float(weight);
    for (std::int32_t i = 0; i < n; ++i) {
        // Coverage 0.5 with a row weight of 255 gives 127.5, rounded to 128; with
        // coverageTimesAlpha and an alpha of 200 it gives 100. The next line limits the value to
        // 0..255 first, because converting a float outside the byte's range is undefined.
        const float v = std::nearbyint(coverage[i] * scale);
        a[i] = v > 0.0f ? std::uint8_t(std::min(v, 255.0f)) : 0;
    }
    // When the selection gives no row, the span is dropped before either the picture or the border
    // is touched.
    if (span.selection && !span.selection->multiplyRow(Point{x, y}, n, a))
        return;
    span.blender->setAlphaSource(true);
    (span.blender->*span.op)(pixels, x, y, n, span.colour, span.alpha);
    // Has to follow the operation, since it takes the weight row as the blender holds it after
    // painting the span.
    if (std::uint8_t *b = borderRow(span.border, x, y, n))
        BlendDispatch::rowReduce(b, b, span.blender->weightRow(), n);
}

// FillRoutine::None never arrives here, as fillShape returns before asking for an operation.
RowBlender::RowOp blenderOp(FillRoutine routine) {
    switch (routine) {
    case FillRoutine::ColourOnly:
        return &RowBlender::blendColor;
    case FillRoutine::Erase:
        return &RowBlender::eraseAlpha;
    case FillRoutine::SingleColour:
        return &RowBlender::blendSingleColor;
    case FillRoutine::AlphaOnly:
        return &RowBlender::addAlpha;
    default:
        return &RowBlender::blendNormal;
    }
}

} // namespace

// Returns the border as it was before the fill, for undo. Null stands for a missing border as well
// as for a failed copy, so commitFill calls this only when a border was painted and takes null as
// failure.
std::unique_ptr<PlaneArrayN> Paper::commitBorderPlane(LayerBase &layer, LayerCacheCtx &ctx,
                                                      const Box &rect) {
    BlkPlaneGA8 *cache = ctx.extraCache();
    PlaneArray1 *slot = ctx.slot(LayerCacheCtx::kBorderSlot);
    if (!layer.hasExtraPlanes() || !cache || !cache->borderPlane() || !slot || !slot->isValid())
        return nullptr;
    Box area = rect;
    if (!intersectBox(area, slot->rect))
        return nullptr;
    std::unique_ptr<PlaneArrayN> saved;
    if (!layer.extractExtraPlanes(area, saved) || !saved)
        return nullptr;
    BMPIFProxy edited(slot);
    // Both copies use the box that was really saved, not the one asked for, so nothing is
    // overwritten that could not be put back.
    const Box done = saved->box();
    Point at = done.position();
    Box from = done;
    // The layer keeps its old border unless both copies took the new one; the caller marks the
    // cached area stale, so the extra-plane cache is read from the layer again.
    if (!cache->borderPlane()->importFromImage(at, edited, from) ||
        !layer.copyExtraPlane(edited, 1, done, done.position())) {
        putPlanesBack(*layer.extraPlanes(), *saved);
        return nullptr;
    }
    return saved;
}

// The order matters: save the picture planes, commit the border, then write the picture. Every
// later failure can then be undone from what was saved before. Gives 0 when the rectangle misses
// the layer, with nothing written.
std::int32_t Paper::commitFill(std::int32_t row, LayerBase &layer, LayerCacheCtx &ctx,
                               const Box &rect, bool withBorder, FillUndoData *undo) {
    FillUndoData data;
    data.layerIndex = row;
    data.rect = rect;
    if (!intersectBox(data.rect, layer.rect()))
        return 0;
    Box saved = data.rect;
    if (!layer.image() || !layer.image()->extractPlanes(saved, data.planes) || !data.planes) {
        // The flat cache already holds paint that the layer will not receive. Marking the area
        // stale keeps a later fill from building on those pixels.
        ctx.markCacheDirty(row, rect);
        return -1;
    }
    if (withBorder) {
        ctx.addDirtyRect(LayerCacheCtx::kBorderSlot, row, data.rect);
        data.border = commitBorderPlane(layer, ctx, data.rect);
        if (!data.border) {
            ctx.markCacheDirty(row, rect);
            return -1;
        }
    }
    // Copies the painted rectangle from the flat cache into the layer; up to here the layer's
    // picture was only read.
    if (!ctx.fetchLayerRect(&layer, data.rect)) {
        // A write that stopped part-way is undone from what was just saved.
        putPlanesBack(*layer.image(), *data.planes);
        if (data.border && layer.extraPlanes())
            putPlanesBack(*layer.extraPlanes(), *data.border);
        ctx.markCacheDirty(row, rect);
        return -1;
    }
    layer.updateThumbnail(data.rect);
    // The undo data is handed over only after everything succeeded; on failure the caller's record
    // stays as it was.
    if (undo)
        *undo = std::move(data);
    return 1;
}

bool Paper::restoreFill(const FillUndoData &undo, LayerCacheCtx *ctx) {
    LayerBase *layer = layers_.at(undo.layerIndex);
    // A record that no fill wrote to has no planes and is refused.
    if (!layer || !layer->image() || !undo.planes)
        return false;
    if (!putPlanesBack(*layer->image(), *undo.planes))
        return false;
    if (undo.border &&
        (!layer->extraPlanes() || !putPlanesBack(*layer->extraPlanes(), *undo.border)))
        return false;
    if (ctx) {
        // The cache may still show the filled pixels, so the area is marked stale. A restored
        // border invalidates the cache as a whole, not just the rectangle.
        ctx->markCacheDirty(undo.layerIndex, undo.rect);
        if (undo.border)
            ctx->invalidate();
    }
    layer->updateThumbnail(undo.rect);
    return true;
}

std::int32_t Paper::fillLayerArea(const FillParams &params, bool erase, SpanProcessor *processor,
                                  LayerCacheCtx &ctx, Box &changed, FillUndoData *undo) {
    return failOnMemoryFailure(-1, [&]() -> std::int32_t {
        changed = Box{};
        const std::int32_t row = params.layerIndex;
        LayerBase *layer = layers_.at(row);
        if (!layer || !ctx.cacheLayer(row, layer) || !isLayerType(layer->type()))
            return -1;
        // The mask must exist even when the flags ignore the selection. One without an image is
        // accepted and leaves the layer's whole rectangle to be filled.
        const Mask *mask = masks_.at(params.maskIndex);
        if (!mask || (mask->hasImage() && mask->kind() != kMaskKind))
            return -1;

        const bool plain = (params.flags & FillParams::kPlain) != 0;
        const std::int32_t state = maskRows_.state();
        const bool selectionRows =
            state == MaskRowSource::kMask || state == MaskRowSource::kMaskAndTexture;
        // A plain fill counts only a state with a mask in it as a selection. With a texture alone,
        // a plain fill therefore runs unlimited, while any other fill is limited by the texture's
        // rows. kIgnoreSelection switches off both.
        const bool withSelection = maskRows_.ready() &&
                                   (params.flags & FillParams::kIgnoreSelection) == 0 &&
                                   (selectionRows || !plain);

        Box rect = layer->rect();
        if (withSelection && maskRows_.maskEnabled() && selectionRows && mask->hasImage()) {
            // An image without content means that nothing is selected, so the fill ends here
            // instead of covering the whole layer.
            if (!mask->contentBounds(rect))
                return 0;
        }
        const FillRoutine routine =
            chooseFillRoutine(targetOf(*layer), erase,
                              (params.flags & FillParams::kTransparentPart) != 0, withSelection);
        if (routine == FillRoutine::Refused)
            return -1;
        // Counts as done although nothing was painted: changed stays empty and undo is not
        // written, so callers cannot take 1 as proof of saved planes.
        if (routine == FillRoutine::None)
            return 1;

        LayerAreaFill fill(routine, params.colour, params.areaAlpha(), plain ? nullptr : processor);
        if (!fill.prepare(rect.w))
            return -1;
        PlaneArray1 *border = nullptr;
        if (!borderImage(*layer, row, ctx, undo != nullptr, border))
            return -1;
        AreaWalk walk{&fill, border, withSelection};
        MaskRowSourceBMPIF selection(&maskRows_);
        bool walked = false;
        {
            // The texture is suspended for a plain fill only while the rows are walked; the
            // closing brace ends it before the commit, also when the walk fails.
            std::optional<MaskTextureSuspend> suspend;
            if (plain && withSelection)
                suspend.emplace(maskRows_);
            Point at = rect.position();
            walked = ctx.flatCache().forEachRow(at, rect, withSelection ? &selection : nullptr,
                                                fillAreaRow, &walk);
        }
        // The walk may have painted some rows before it stopped, but only in the cache.
        if (!walked) {
            ctx.markCacheDirty(row, rect);
            return -1;
        }
        const std::int32_t result = commitFill(row, *layer, ctx, rect, border != nullptr, undo);
        if (result > 0)
            changed = rect;
        return result;
    });
}

// Expects an earlier search or selection step to have left its result in slot 0 and the layer in
// the flat cache. It loads neither itself and fails when the cache holds another row.
std::int32_t Paper::paintWorkMask(const FillParams &params, LayerCacheCtx &ctx,
                                  SpanProcessor *processor, const Box &rect, FillUndoData *undo) {
    const std::int32_t row = params.layerIndex;
    LayerBase *layer = layers_.at(row);
    if (!layer || !isLayerType(layer->type()))
        return -1;
    const FillRoutine routine = chooseFillRoutine(targetOf(*layer), false, false, true);
    if (routine == FillRoutine::None)
        return 1;
    PlaneArray1 *work = ctx.slot(0);
    if (!work || !work->isValid() || ctx.cachedLayer() != row)
        return -1;
    LayerAreaFill fill(routine, params.colour, params.areaAlpha(), processor);
    // An empty rectangle still prepares a width of 1.
    if (!fill.prepare(std::max(rect.w, 1)))
        return -1;
    PlaneArray1 *border = nullptr;
    if (!borderImage(*layer, row, ctx, undo != nullptr, border))
        return -1;
    AreaWalk walk{&fill, border, true};
    BMPIFProxy mask(work);
    Point at = rect.position();
    if (!ctx.flatCache().forEachRow(at, rect, &mask, fillAreaRow, &walk)) {
        ctx.markCacheDirty(row, rect);
        return -1;
    }
    const std::int32_t result = commitFill(row, *layer, ctx, rect, border != nullptr, undo);
    // A rectangle that misses the layer gives 0 from commitFill and is reported as done here.
    return result < 0 ? -1 : 1;
}

std::int32_t Paper::fillShape(std::int32_t code, const FillParams &params, const Point *points,
                              std::int32_t count, SpanProcessor *processor, LayerCacheCtx &ctx,
                              Box &changed, FillUndoData *undo) {
    return failOnMemoryFailure(-1, [&]() -> std::int32_t {
        changed = Box{};
        const std::int32_t row = params.layerIndex;
        LayerBase *layer = layers_.at(row);
        if (!layer)
            return -1;
        Box rect = layer->rect();
        const Mask *bound = maskRows_.boundMask();
        if (maskRows_.ready() && maskRows_.maskEnabled() && bound) {
            Box content;
            // Narrows the shape to where layer and selection meet. Unlike in fillLayerArea, a mask
            // without content bounds does not end the fill; the layer's rectangle is kept.
            if (bound->contentBounds(content) && !intersectBox(rect, content))
                return 0;
        }
        ShapeKind kind;
        if (!fillShapeKind(code, kind))
            return -1;
        std::unique_ptr<ShapeRasterizer> rasterizer = makeShapeRasterizer(kind, rect.toRect());
        if (!rasterizer->setup(points, count))
            return 0;
        if (!isLayerType(layer->type()) || !ctx.cacheLayer(row, layer))
            return -1;
        const std::uint32_t alpha = params.shapeAlpha();
        RowBlender blender(params.colour, alpha, processor);
        if (!blender.prepare(rect.w))
            return -1;
        // The selection is passed as absent even when there is one, because shapeSpan works it
        // into the alpha row instead.
        const FillRoutine routine = chooseFillRoutine(
            targetOf(*layer), (params.flags & FillParams::kShapeErase) != 0, false, false);
        if (routine == FillRoutine::None)
            return 1;
        PlaneArray1 *border = nullptr;
        if (!borderImage(*layer, row, ctx, undo != nullptr, border))
            return -1;
        // With a span processor the selection rows are not applied here, which leaves limiting the
        // paint to the processor.
        const bool limitHere = !processor && maskRows_.ready() && maskRows_.maskEnabled();
        ShapeSpan span{&blender,
                       blenderOp(routine),
                       params.colour,
                       alpha,
                       (params.flags & FillParams::kCoverageTimesAlpha) != 0,
                       limitHere ? &maskRows_ : nullptr,
                       border};
        rasterizer->spanValue = static_cast<std::int32_t>(params.colour);
        // Opacity comes in thousandths and is capped: 250 becomes 0.25, 1500 becomes 1.0.
        rasterizer->opacity = float(std::min<std::uint32_t>(params.opacity, 1000)) * 0.001f;
        rasterizer->spanContext = &span;
        rasterizer->spanCallback = shapeSpan;
        PlaneArrayCachedBMPIF target(&ctx.flatCache());
        const std::int32_t rows = rasterizer->run(&target);
        // Only the box the rasterizer reports is committed and saved for undo, not the whole
        // rectangle it was allowed to draw in.
        const Box drawn = rasterizer->box();
        if (rasterizer->rowsFailed) {
            ctx.markCacheDirty(row, rect);
            return -1;
        }
        if (rows <= 0)
            return 0;
        const std::int32_t result = commitFill(row, *layer, ctx, drawn, border != nullptr, undo);
        if (result > 0)
            changed = drawn;
        return result;
    });
}

bool Paper::fillCoverageImage(const CoverageImageParams &params, const std::uint8_t *pixels,
                              SpanProcessor *processor, LayerCacheCtx &ctx, Box &changed,
                              FillUndoData *undo) {
    changed = Box{};
    const std::int32_t row = params.layerIndex;
    LayerBase *layer = layers_.at(row);
    if (!layer || !pixels || !isLayerType(layer->type()) || !ctx.cacheLayer(row, layer))
        return false;
    // The coverage image plays the part of a selection, so the routine is chosen as for a selected
    // area.
    const FillRoutine routine = chooseFillRoutine(targetOf(*layer), false, false, true);
    if (routine == FillRoutine::None)
        return true;
    Box placed = params.place;
    // A place wholly outside the cached layer is a failure, not an empty success.
    if (!intersectBox(placed, ctx.flatCache().rect))
        return false;
    LayerAreaFill fill(routine, params.colour, params.alpha, processor);
    if (!fill.prepare(placed.w))
        return false;
    PlaneArray1 *border = nullptr;
    if (!borderImage(*layer, row, ctx, undo != nullptr, border))
        return false;
    AreaWalk walk{&fill, border, true};
    // The command's bytes are only read.
    PaperRowAccessor image(params.place.w, params.place.h, const_cast<std::uint8_t *>(pixels));
    // The walk gets the unclipped place so that image and paper columns keep their offset: with
    // place.x at -20, paper column 0 takes image column 20. The clipped box serves for the row
    // width, the commit and changed.
    Point at = params.place.position();
    if (!ctx.flatCache().forEachRow(at, Box{0, 0, params.place.w, params.place.h}, &image,
                                    fillAreaRow, &walk)) {
        ctx.markCacheDirty(row, placed);
        return false;
    }
    if (commitFill(row, *layer, ctx, placed, border != nullptr, undo) < 0)
        return false;
    changed = placed;
    return true;
}

} // namespace morvane
