// The paper's layer stack: paper-wide operations (new canvases for all layers and masks, splits
// by a mask) and moving and removing rows.
#include "core/base/appException.h"
#include "core/base/blockImgCore.h"
#include "core/base/paperLimits.h"
#include "core/base/progressSink.h"
#include "core/paper/layers/layerCanvas.h"
#include "core/paper/layers/layerMaskedCopy.h"
#include "core/paper/layers/layerPtrList.h"
#include "core/paper/paper.h"

#include <algorithm>

namespace morvane {

namespace {

template <class LayerFn, class MaskFn>
bool replaceAllCanvases(Paper &paper, Size size, std::unique_ptr<LayerPtrList> *oldLayers,
                        std::unique_ptr<OwnedMaskList> *oldMasks, ProgressSink *progress,
                        LayerFn makeLayers, MaskFn makeMasks) {
    size = {std::max(size.w, PaperLimits::kMinSide), std::max(size.h, PaperLimits::kMinSide)};
    LayerList &layers = paper.layers();
    MaskList &masks = paper.masks();
    if (progress != nullptr)
        progress->setTotal(layers.count() + masks.count() + 1);
    // Everything is made before anything is exchanged, so a failure changes nothing.
    std::unique_ptr<LayerPtrList> newLayers = makeLayers(layers, size);
    if (newLayers == nullptr)
        return false;
    std::unique_ptr<OwnedMaskList> newMasks;
    if (masks.count() > 0) {
        newMasks = makeMasks(masks, size);
        if (newMasks == nullptr)
            return false;
    }
    if (!exchangeAll(layers, *newLayers))
        return false;
    // Exchanging is a swap: doing it again puts every former layer and mask back.
    if (newMasks != nullptr && !masks.exchangeAll(*newMasks)) {
        exchangeAll(layers, *newLayers);
        return false;
    }
    // The composite of the new size can still fail; the paper then keeps its old canvases.
    if (!failOnMemoryFailure(false, [&] { return paper.setSize(size); })) {
        if (newMasks != nullptr)
            masks.exchangeAll(*newMasks);
        exchangeAll(layers, *newLayers);
        return false;
    }
    if (oldLayers != nullptr)
        *oldLayers = std::move(newLayers);
    if (oldMasks != nullptr)
        *oldMasks = std::move(newMasks);
    return true;
}

// Whether every layer and mask can keep its pixels over a paper of size once they move by
// offset. Asked before any pixel moves, so that a change bound to fail costs no time however
// large the layers are.
bool canvasesFit(const Paper &paper, Size size, Point offset) {
    Box canvas;
    const LayerList &layers = paper.layers();
    for (std::int32_t i = 0; i < layers.count(); ++i) {
        const LayerBase &layer = *layers.at(i);
        if (!layer.isFolder() && !movedCanvasRect(layer.rect(), offset, size, canvas))
            return false;
    }
    const MaskList &masks = paper.masks();
    for (std::int32_t i = 0; i < masks.count(); ++i) {
        const Mask &mask = *masks.at(i);
        if (mask.hasImage() && !movedCanvasRect(mask.rect(), offset, size, canvas))
            return false;
    }
    return true;
}

} // namespace

bool Paper::resizeCanvas(Size size, Point offset, std::unique_ptr<LayerPtrList> *oldLayers,
                         std::unique_ptr<OwnedMaskList> *oldMasks, ProgressSink *progress) {
    if (!canvasesFit(*this, {std::max(size.w, PaperLimits::kMinSide),
                             std::max(size.h, PaperLimits::kMinSide)},
                     offset))
        return false;
    return replaceAllCanvases(
        *this, size, oldLayers, oldMasks, progress,
        [&](LayerList &layers, Size s) { return resizeLayers(layers, s, offset, progress); },
        [&](MaskList &list, Size s) { return list.resizeAll(s, offset, progress); });
}

bool Paper::changeResolution(Size size, std::unique_ptr<LayerPtrList> *oldLayers,
                             std::unique_ptr<OwnedMaskList> *oldMasks, ProgressSink *progress,
                             LayerCacheCtx *cache) {
    return replaceAllCanvases(
        *this, size, oldLayers, oldMasks, progress,
        [&](LayerList &layers, Size s) { return rescaleLayers(layers, s, progress, cache); },
        [&](MaskList &list, Size s) { return list.changeResolutionAll(s, progress); });
}

std::int32_t Paper::splitLayerByMask(std::int32_t layerIndex, std::int32_t maskIndex,
                                     std::unique_ptr<LayerBase> *old, bool extend) {
    return failOnMemoryFailure(-1, [&]() -> std::int32_t {
        const Mask *mask = masks_.at(maskIndex);
        if (!mask || !mask->hasImage())
            return -1;
        const std::int32_t row = cutMaskedToNewLayer(layers_, layerIndex, *mask, old, extend);
        if (row >= 0)
            currentLayer_ = row;
        return row;
    });
}

std::int32_t Paper::newLayerFromMask(std::int32_t layerIndex, std::int32_t maskIndex, bool extend) {
    const Mask *mask = masks_.at(maskIndex);
    if (!mask || !mask->hasImage())
        return -1;
    const std::int32_t row = copyMaskedToNewLayer(layers_, layerIndex, *mask, extend);
    if (row >= 0)
        currentLayer_ = row;
    return row;
}

// Moving and removing rows.
std::int32_t Paper::moveLayer(std::int32_t from, std::int32_t to) {
    const std::int32_t moved = layers_.moveLayer(from, to);
    layers_.renumber();
    if (moved >= 0)
        currentLayer_ = moved;
    return moved;
}

std::int32_t Paper::moveLayerToDepth(std::int32_t from, std::int32_t to, std::int32_t depth) {
    if (depth < 0) // no row lies above the top level
        return -1;
    const std::int32_t moved = layers_.moveLayers(from, to, depth, 0);
    if (moved >= 0)
        currentLayer_ = moved;
    return moved;
}

void Paper::detachLayer(std::int32_t index, std::unique_ptr<LayerBase> *out) {
    std::unique_ptr<LayerBase> layer;
    layers_.detachAt(index, &layer);
    layers_.renumber();
    if (currentLayer_ > 0 && currentLayer_ >= index)
        --currentLayer_;
    handOut(std::move(layer), out);
}

bool Paper::removeLayer(std::int32_t index, std::unique_ptr<LayerBase> *out) {
    if (layers_.count() < 2 || layers_.at(index) == nullptr)
        return false;
    detachLayer(index, out);
    return true;
}

} // namespace morvane
