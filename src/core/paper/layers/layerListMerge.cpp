/*
 * Flattens several layers into one: a pair, a clip group, the whole stack or a folder. The stack
 * merges build their result as a separate layer and put it in with replaceAt or replaceRun only
 * once it is complete, so a failed merge returns before any row is replaced. mergePair combines
 * pixels through LayerBase::mergeFrom, while flattenAll and flattenFolder draw through
 * LayerCompositor. mergePair and the two flatten methods only hand back a layer, whereas
 * blendLayerInto works directly on its destination.
 */
#include "core/base/appException.h"
#include "core/base/blkPlanes.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/xdib32.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blkPlanesBlend.h"
#include "core/blend/blkPlanesMerge.h"
#include "core/paper/layers/alphaPieces_p.h"
#include "core/paper/layers/clipGroupMerge.h"
#include "core/paper/layers/compositor.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/layers/layerTextureAdapter.h"

#include <algorithm>
#include <new>
#include <vector>

namespace morvane {

namespace {

// A null layer counts as not drawn, so mergePair can pass the result of at() without checking it
// first.
bool isDrawnLayer(const LayerBase *layer) {
    return layer != nullptr && !layer->isFolder() && layer->visible() && layer->hasImage();
}

bool hasBorderPlane(const LayerBase &layer) {
    BlendParams p;
    setFromLayer(p, layer);
    return p.borderPlane != nullptr;
}

// Multiplies the alpha plane of a four-plane image by an opacity (floor of a x o / 255),
// block by block on the worker threads.
bool scaleAlpha(BlkPlanes &image, std::uint32_t opacity) {
    // A four-plane image of the dummy kind is left as it is and counts as success; any other plane
    // count fails.
    if (image.planeCount != 4 || image.kind() == kBlkPlaneDummyBGRA8Kind)
        return image.planeCount == 4;
    try {
        return forEachAlphaPiece(
            *image.plane(3), image.box(), false,
            [opacity](std::uint8_t *row, std::ptrdiff_t step, const Box &piece) {
                // Plane 3 is the alpha plane. An alpha of 200 at opacity 128 becomes 25600 / 255,
                // rounded down to 100.
                for (std::int32_t y = 0; y < piece.h; ++y, row += step)
                    BlendDispatch::rowMultiplyConst(row, opacity, piece.w);
            });
    } catch (...) { // a block that cannot be given memory
        return false;
    }
}

} // namespace

// Merges source into this layer's own image, so a caller that must keep the original has to work
// on a duplicate, as mergePair does. Both layers need an image and a layer type.
bool LayerBase::mergeFrom(const LayerBase &source) {
    if (!isLayerType(type()) || !isLayerType(source.type()) || !hasImage() || !source.hasImage())
        return false;
    BlendParams destParams;
    setFromLayer(destParams, *this);
    BlendParams sourceParams;
    setFromLayer(sourceParams, source);
    // The merge only reaches the pixels under the source; this layer's opacity is taken into
    // its alpha everywhere first, so that it can become 255 afterwards.
    if (destParams.opacity != 255) {
        if (!scaleAlpha(*image_, destParams.opacity))
            return false;
        // destParams was filled before the scaling. If it kept the old opacity, the merge would
        // apply that opacity a second time.
        destParams.opacity = 255;
        attrs_.opacity = 255;
        compact();
    }
    // The qualified name selects the free function, since the member of the same name would hide
    // it.
    if (!morvane::mergeFrom(*image_, *source.image(), destParams, sourceParams))
        return false;
    attrs_.opacity = 255;
    return true;
}

// Builds a new layer from the two rows and leaves both of them alone. Returns null unless both are
// visible layers with an image. The result takes its name from the lower row.
std::unique_ptr<LayerBase> LayerList::mergePair(std::int32_t upper, std::int32_t lower) {
    LayerBase *up = at(upper);
    const LayerBase *down = at(lower);
    if (!isDrawnLayer(up) || !isDrawnLayer(down))
        return nullptr;
    // The result is always a four-plane layer: a single-colour layer could not hold the
    // colours merged into it.
    std::unique_ptr<LayerBase> result = duplicateLayerObject(down, kLayerTypeNormal, false);
    if (result == nullptr || !flattenLayerBorder(*result))
        return nullptr;
    bool merged = false;
    // Without a border or texture, the upper layer can be read directly and the cost of a copy is
    // saved.
    if (hasBorderPlane(*up) || up->hasTexture()) {
        // The merge reads colours and alpha only: the border goes into a copy's colours and
        // the texture into its alpha.
        std::unique_ptr<LayerBase> copy = duplicateLayerObject(up, 0, true);
        merged = copy != nullptr && flattenLayerBorder(*copy);
        if (merged && up->hasTexture())
            up->applyTexture(copy->image());
        merged = merged && result->mergeFrom(*copy);
    } else {
        merged = result->mergeFrom(*up);
    }
    if (!merged)
        return nullptr;
    result->setName(down->name());
    Rect used;
    contentBounds(*result, used);
    result->updateThumbnail(Box::fromRect(used));
    return result;
}

// Merges upper into lower. Kind 0 also removes the upper row and returns lower; kind 2 puts an
// empty layer with the same attributes in its place; any other kind keeps the upper row. The last
// two return upper. -1 means nothing was merged.
std::int32_t LayerList::mergeDown(std::int32_t upper, std::int32_t lower, std::int32_t kind,
                                  std::unique_ptr<LayerBase> *oldUpper,
                                  std::unique_ptr<LayerBase> *oldLower) {
    // Emptied at the start, so the caller finds no old layer here after a failure or when the
    // upper row is kept.
    if (oldUpper != nullptr)
        oldUpper->reset();
    const LayerBase *up = at(upper);
    if (up == nullptr || at(lower) == nullptr || lower >= upper)
        return -1;
    std::unique_ptr<LayerBase> merged;
    // An upper layer clipped to the lower one has to be merged as a clip group, here with a single
    // clipped row, so that the clipping is respected.
    if (clipBaseOf(upper) == lower) {
        Box bounds;
        const std::int32_t rows[] = {upper};
        merged = morvane::mergeClipGroup(*this, lower, rows, 1, bounds, layerTextureLookup());
    } else {
        merged = mergePair(upper, lower);
    }
    if (merged == nullptr)
        return -1;
    // Everything that can fail is made before the stack changes.
    std::unique_ptr<LayerBase> replacement;
    if (kind == 2) {
        replacement =
            createLayer(upper, up->rect(), up->type(), up->attrs().blendMode, up->attrs().opacity);
        if (replacement == nullptr || !replacement->copyAttributes(*up) ||
            !replacement->initImage())
            return -1;
    }
    // lower is below upper, so replacing it and then detaching upper leaves both indexes valid.
    replaceAt(lower, std::move(merged), oldLower);
    if (kind == 0)
        detachAt(upper, oldUpper);
    else if (kind == 2)
        replaceAt(upper, std::move(replacement), oldUpper);
    renumber();
    return kind == 0 ? lower : upper;
}

// Merges the rows clipped to base into it and returns how many there were; 0 means there were none
// or the merge failed.
std::int32_t LayerList::mergeClipGroup(std::int32_t base, Box &outRect, LayerPtrList *out) {
    renumber();
    const std::int32_t k = clippedCount(base);
    if (k <= 0)
        return 0;
    std::vector<std::int32_t> rows(static_cast<std::size_t>(k));
    // The clipped rows lie directly above the base: base 3 with 2 clipped rows gives 4 and 5.
    for (std::int32_t i = 0; i < k; ++i)
        rows[static_cast<std::size_t>(i)] = base + 1 + i;
    std::unique_ptr<LayerBase> merged =
        morvane::mergeClipGroup(*this, base, rows.data(), k, outRect, layerTextureLookup());
    if (merged == nullptr)
        return 0;
    // Receives the old rows when the caller wants none, and destroys them on return.
    LayerPtrList local;
    if (!replaceRun(base, std::move(merged), k, out != nullptr ? *out : local))
        return 0;
    return k;
}

// Returns the composite of the whole stack as a new layer named after the bottom row, or null for
// an empty stack or a failure. The rows stay in place.
std::unique_ptr<LayerBase> LayerList::flattenAll(std::int32_t flags, XDib32 &image) {
    if (count() == 0)
        return nullptr;
    const LayerBase &bottom = *at(0);
    Box canvas{0, 0, paperWidth(), paperHeight()};
    if ((flags & 2) != 0) {
        Rect all{0, 0, paperWidth(), paperHeight()};
        for (std::int32_t i = 0; i < count(); ++i) {
            Rect used;
            if (!at(i)->isFolder() && contentBounds(*at(i), used))
                unionRectBox(all, Box::fromRect(used));
        }
        canvas = Box::fromRect(all);
    }
    // Always a normal layer: a single-colour bottom layer cannot hold the composite.
    std::unique_ptr<LayerBase> merged = createLayer(0, canvas, kLayerTypeNormal, 0, 255);
    if (merged == nullptr || merged->image()->kind() != kBlkPlaneBGRA8Kind)
        return nullptr;
    // With flags set, the rows are composed straight into the planes of the new layer. With flags
    // 0 they are drawn into the caller's image first and copied from there, so image is
    // overwritten only in that case.
    if (flags != 0) {
        LayerCompositor compositor(*this);
        if (!compositor.composeRangeToPlanes(*merged->image(), 0, count() - 1, (flags & 1) != 0))
            return nullptr;
    } else {
        LayerCompositor compositor(*this);
        Box whole{0, 0, image.width, image.height};
        if (!compositor.composeRect(image, whole))
            return nullptr;
        DibBMPIF source(&image, image.stride > 0);
        Point at{0, 0};
        Box from = whole;
        if (!merged->image()->copyFromImage(at, source, from))
            return nullptr;
    }
    merged->setName(bottom.name());
    merged->updateThumbnail(canvas);
    return merged;
}

// Replaces the whole stack with its composite and returns the former row count. Fewer than two
// rows, or a failure including lack of memory, gives 0.
std::int32_t LayerList::mergeAll(std::int32_t flags, LayerPtrList *out, XDib32 &image) {
    return failOnMemoryFailure(0, [&]() -> std::int32_t {
        const std::int32_t n = count();
        if (n < 2)
            return 0;
        renumber();
        std::unique_ptr<LayerBase> merged = flattenAll(flags, image);
        if (merged == nullptr)
            return 0;
        LayerPtrList local;
        // With 5 rows, row 0 is exchanged for the composite and the 4 above it are taken out,
        // which leaves one row.
        if (!replaceRun(0, std::move(merged), n - 1, out != nullptr ? *out : local))
            return 0;
        return n;
    });
}

// Draws a folder and its descendants into a new layer and returns it without placing it in the
// stack. outCount and outRect are set before the drawing, so they are filled even if that fails.
std::unique_ptr<LayerBase> LayerList::flattenFolder(std::int32_t index, std::int32_t *outCount,
                                                    Rect *outRect) {
    return failOnMemoryFailure(std::unique_ptr<LayerBase>(), [&]() -> std::unique_ptr<LayerBase> {
        LayerBase *folder = at(index);
        if (folder == nullptr || !folder->isFolder())
            return nullptr;
        const std::int32_t n = descendantCount(index);
        Rect shown;
        visibleBoundsOfRun(index + 1, n, shown);
        if (outCount != nullptr)
            *outCount = n;
        if (outRect != nullptr)
            *outRect = shown;
        // The canvas covers the paper and whatever shows beyond it. On paper 1000 wide, contents
        // from -30 to 900 give x = -30 and a width of 1000 + 30 = 1030.
        const std::int32_t x = std::min(shown.left, 0);
        const std::int32_t y = std::min(shown.top, 0);
        const Box canvas{x, y, std::max(shown.right, paperWidth()) - x,
                         std::max(shown.bottom, paperHeight()) - y};
        std::unique_ptr<LayerBase> flat = createLayer(index, canvas, kLayerTypeNormal, 0, 255);
        if (flat == nullptr || flat->image()->kind() != kBlkPlaneBGRA8Kind)
            return nullptr;
        const std::uint8_t wasVisible = folder->attrs().visible;
        // The folder row is part of the composed range, so a hidden folder is shown for the
        // duration of the drawing. The old value is put back before ok is tested, and the flat
        // layer receives it as well.
        folder->attrs().visible = 1;
        LayerCompositor compositor(*this);
        const bool ok = compositor.composeRangeToPlanes(*flat->image(), index, index + n, true);
        folder->attrs().visible = wasVisible;
        if (!ok)
            return nullptr;
        flat->attrs().visible = wasVisible;
        flat->setName(folder->name());
        flat->setDepth(folder->depth());
        flat->updateThumbnail(canvas);
        return flat;
    });
}

// Merges src into dst, first the image and then the extra planes, which are left alone if the
// image merge fails. With kind 1, opacity and blend mode of both layers play no part and keep
// their values; otherwise dst ends up at opacity 255.
bool LayerList::blendLayerInto(LayerBase &dst, LayerBase &src, std::int32_t kind) {
    bool ok = false;
    if (kind == 1) {
        // Both as normal layers at full opacity, the attributes given back afterwards.
        LayerBase &source = src;
        const LayerAttrs dstAttrs = dst.attrs();
        const LayerAttrs srcAttrs = source.attrs();
        dst.attrs().opacity = 255;
        dst.attrs().blendMode = 0;
        source.attrs().opacity = 255;
        source.attrs().blendMode = 0;
        ok = dst.mergeFrom(source) && mergePlanes(dst, source);
        // Given back before ok is tested, so that a failed merge doesn't leave neutral attributes
        // on either layer.
        dst.attrs().opacity = dstAttrs.opacity;
        dst.attrs().blendMode = dstAttrs.blendMode;
        source.attrs().opacity = srcAttrs.opacity;
        source.attrs().blendMode = srcAttrs.blendMode;
    } else {
        ok = dst.mergeFrom(src) && mergePlanes(dst, src);
    }
    if (!ok)
        return false;
    dst.updateThumbnail(dst.rect());
    return true;
}

// If either layer has no extra planes there is nothing to combine, and that counts as success.
// Lack of memory becomes false, while other exceptions pass on to the caller.
bool LayerList::mergePlanes(LayerBase &dst, const LayerBase &src) {
    if (!dst.hasExtraPlanes() || !src.hasExtraPlanes())
        return true;
    try {
        return mergePlaneLists(*dst.extraPlanes(), *src.extraPlanes());
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
}

} // namespace morvane
