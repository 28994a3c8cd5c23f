// New canvases for every layer when the paper changes size or resolution.
#include "core/paper/layers/layerCanvas.h"

#include "core/base/appException.h"
#include "core/base/appServices.h"
#include "core/base/blkPlanes.h"
#include "core/base/blockAdapters.h"
#include "core/base/blockImgCore.h"
#include "core/base/exScaleImageHQ.h"
#include "core/base/progressSink.h"
#include "core/blend/blendModeTable.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/layers/layerPtrList.h"
#include "core/paper/masks/mask.h"

#include <cmath>
#include <new>

namespace morvane {
namespace {

// The new layer for one old layer: of its type, created over the canvas box with its
// attributes, filled by fillPixels(new layer, canvas box), then given the old attributes
// and a thumbnail for the new paper. A folder covers the new paper, wherever its layers go.
template <class FillFn>
std::unique_ptr<LayerBase> remadeLayer(LayerList &list, std::int32_t position, const LayerBase &old,
                                       Size newSize, const Box &target, FillFn fillPixels) {
    const Box canvas =
        old.isFolder() ? Box::fromSize(newSize) : unionOfBoxes(target, Box::fromSize(newSize));
    if (!isBlockImageRect(canvas))
        return nullptr;
    std::unique_ptr<LayerBase> layer = list.newLayerObject(position, old.type());
    if (layer == nullptr || !layer->create(newSize, canvas, old.attrs()) ||
        !fillPixels(*layer, canvas))
        return nullptr;
    layer->copyAttributes(old);
    layer->resizeThumbnail(newSize);
    layer->updateThumbnail(canvas);
    return layer;
}

// Visits the layers in order and collects what make gives for each; null at the first
// failure (the layers made so far are deleted with the result).
template <class MakeFn>
std::unique_ptr<LayerPtrList> remadeLayers(LayerList &list, const char *format,
                                           ProgressSink *progress, MakeFn make) {
    try {
        auto result = std::make_unique<LayerPtrList>();
        for (std::int32_t i = 0; i < list.count(); ++i) {
            const LayerBase *old = list.at(i);
            if (old == nullptr)
                return nullptr;
            announceProgress(progress, format, old->name());
            std::unique_ptr<LayerBase> layer = make(i, *old);
            if (layer == nullptr || result->insertAt(i, std::move(layer)) != i)
                return nullptr;
            if (progress != nullptr)
                progress->step();
        }
        return result;
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return nullptr;
    }
}

bool copyExtraPlanes(LayerBase &dst, const LayerBase &src, Point to, const Box &srcBox) {
    if (!src.hasExtraPlanes())
        return true;
    Box from = srcBox;
    return dst.createExtraPlanes() && dst.extraPlanes()->copyRectFrom(*src.extraPlanes(), to, from);
}

} // namespace

std::unique_ptr<LayerPtrList> resizeLayers(LayerList &list, Size newSize, Point offset,
                                           ProgressSink *progress) {
    if ((newSize == list.paperSize() && offset.x == 0 && offset.y == 0) || list.count() == 0)
        return nullptr;
    return remadeLayers(
        list, "%s をサイズ変更しています", progress, [&](std::int32_t i, const LayerBase &old) {
            const Box r = old.rect();
            Box canvas;
            if (!old.isFolder() && !movedCanvasRect(r, offset, newSize, canvas))
                return std::unique_ptr<LayerBase>();
            // A folder holds no pixels to move (its canvas is the paper's).
            const Point to =
                old.isFolder() ? r.position() : Point{r.x + offset.x, r.y + offset.y};
            return remadeLayer(list, i, old, newSize, Box::set(to, r.size()),
                               [&](LayerBase &layer, const Box &canvas) {
                                   std::uint32_t neutral = 0;
                                   BlendModeTable::neutralColor(neutral, old.attrs().blendMode);
                                   if (!layer.fillChannels(canvas, neutral, 7))
                                       return false;
                                   if (!layer.isFolder()) {
                                       Point at = to;
                                       Box from = r;
                                       if (layer.type() != old.type() || !old.hasImage() ||
                                           !layer.image()->copyRectFrom(*old.image(), at, from))
                                           return false;
                                   }
                                   return copyExtraPlanes(layer, old, to, r);
                               });
        });
}

std::unique_ptr<LayerPtrList> rescaleLayers(LayerList &list, Size newSize, ProgressSink *progress,
                                            LayerCacheCtx *cache) {
    const Size oldSize = list.paperSize();
    if (newSize == oldSize || list.count() == 0 || oldSize.w <= 0 || oldSize.h <= 0 ||
        newSize.w <= 0 || newSize.h <= 0)
        return nullptr;
    const float sx = static_cast<float>(newSize.w) / static_cast<float>(oldSize.w);
    const float sy = static_cast<float>(newSize.h) / static_cast<float>(oldSize.h);
    return remadeLayers(
        list, "%s を解像度変更しています", progress, [&](std::int32_t i, const LayerBase &old) {
            const Box r = old.rect();
            Box target;
            if (!scaledBoxOutward(r, sx, sy, target))
                return std::unique_ptr<LayerBase>();
            return remadeLayer(list, i, old, newSize, target, [&](LayerBase &layer, const Box &) {
                if (old.isFolder())
                    return true;
                PlaneArrayN *flat = loadCachePlanes(cache, i, *list.at(i));
                // A cache that cannot take an image layer is short of memory. Reading the
                // layer itself would resample its edges without the cache's colour bleed, so
                // this layer would differ from the others: the whole change fails instead.
                if (cache != nullptr && flat == nullptr)
                    return false;
                // The old canvas maps onto the target; a canvas box wider than the target (a
                // layer smaller than the paper) keeps the rest empty instead of stretching.
                return scaleLayerFrom(layer, target, old, r, flat);
            });
        });
}

bool scaleLayerFrom(LayerBase &dst, const Box &dstBox, const LayerBase &src, const Box &srcBox,
                    PlaneArrayN *cachePlanes) {
    if (src.isFolder())
        return true;
    if (dst.type() != src.type() || !dst.hasImage() || !src.hasImage())
        return false;
    if (dstBox.size() == srcBox.size())
        return copyExtraPlanes(dst, src, dstBox.position(), srcBox) && [&] {
            Point to = dstBox.position();
            Box from = srcBox;
            return dst.image()->copyRectFrom(*src.image(), to, from);
        }();
    const std::int32_t kind = dst.image()->kind();
    if (kind != src.image()->kind() || !isBlkPlaneBGRA8Kind(kind))
        return false;
    BlkPlaneCachedBMPIF to(dst.image());
    // The bleed only colours pixels around the box; the box itself is what is resampled.
    GeometrySource from(src.image(), cachePlanes, srcBox);
    if (!scaleImageHQ32(appServices().cpuLevel, &from.image(), &to, srcBox, dstBox))
        return false;
    if (!src.hasExtraPlanes())
        return true;
    return dst.createExtraPlanes() &&
           src.extraPlanes()->scalePlanesTo(*dst.extraPlanes(), srcBox, dstBox) > 0;
}

bool exchangeAll(LayerList &list, LayerPtrList &other) {
    if (list.count() != other.count())
        return false;
    for (std::int32_t i = 0; i < list.count(); ++i) {
        std::unique_ptr<LayerBase> held;
        other.swapAt(i, held);
        list.swapAt(i, held);
        other.swapAt(i, held);
    }
    list.renumber();
    return true;
}

} // namespace morvane
