#include "core/cmd/pixelUndoRecord.h"

#include "core/base/planeArray.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/paper.h"

namespace morvane {

namespace {

// Swaps the saved planes with the same rectangle of the layer's planes. Nothing changes when
// the current pixels cannot be taken first.
bool exchangePlanes(BlkPlanes &planes, std::unique_ptr<PlaneArrayN> &saved) {
    Box area = saved->box();
    std::unique_ptr<PlaneArrayN> current;
    if (!planes.extractPlanes(area, current) || !current || current->box() != saved->box())
        return false;
    Point at = saved->box().position();
    Box from = saved->box();
    if (!planes.copyFromPlanes(*saved, at, from))
        return false;
    saved = std::move(current);
    return true;
}

} // namespace

PixelUndoRecord::PixelUndoRecord(Paper &paper, LayerCacheCtx &cache, std::uint8_t op,
                                 const UndoPaperState &before)
    : StateUndoRecord(paper, cache, op, before) {}

bool PixelUndoRecord::isValid() const {
    return data_.layerIndex >= 0 && (!intersects() || data_.planes != nullptr);
}

bool PixelUndoRecord::apply(UndoResult &result, bool redo) {
    (void)redo;
    LayerBase *layer = paper_.layers().at(data_.layerIndex);
    if (!layer || layer->type() < kLayerTypeNormal || layer->type() > kLayerTypeFolder)
        return false;
    if (!intersects())
        return true;
    if (!layer->image() || !exchangePlanes(*layer->image(), data_.planes))
        return false;
    // The border plane goes with the pixels when the layer still has one; its exchange does
    // not decide the outcome.
    if (data_.border && layer->extraPlanes())
        exchangePlanes(*layer->extraPlanes(), data_.border);
    layer->updateThumbnail(data_.rect);
    cache_.markCacheDirty(data_.layerIndex, data_.rect);
    if (data_.border)
        cache_.invalidate();
    const bool stroke = op() == 1 || op() == 2 || op() == 3;
    result.updateFlags &= ~std::uint32_t{kUndoWhole};
    result.updateFlags |= kUndoRect | kUndoLayerPixels | kUndoLayers | (stroke ? 0u : kUndoPixels);
    setRect(result, data_.rect);
    return true;
}

} // namespace morvane
