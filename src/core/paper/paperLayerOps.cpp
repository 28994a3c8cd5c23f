// Paper-wide layer operations: new canvases for all layers and masks, and splits by a mask.
#include "core/paper/paperLayerOps.h"

#include "core/paper/paperLimits.h"
#include "core/paper/layerCanvas.h"
#include "core/paper/layerMaskedCopy.h"
#include "core/paper/layerPtrList.h"
#include "core/paper/maskList.h"
#include "core/paper/paper.h"
#include "core/paper/progressSink.h"

#include <algorithm>

namespace morvane {
namespace {

// Shared body of resizeCanvas and changeResolution, which differ only in the two callables that
// build the replacements. Each callable runs at most once, before this returns, and signals
// failure with null. The paper's own size is set last, once the new canvases are in place.
template <class LayerFn, class MaskFn>
bool replaceAllCanvases(Paper &paper, MaskList *masks, Size size,
                        std::unique_ptr<LayerPtrList> *oldLayers,
                        std::unique_ptr<OwnedMaskList> *oldMasks, ProgressSink *progress,
                        LayerFn makeLayers, MaskFn makeMasks) {
    // Raised before the callables run, so layers, masks and paper all get the same size: with a
    // minimum of 8, a request of 5 x 300 becomes 8 x 300.
    size = {std::max(size.w, PaperLimits::kMinSide), std::max(size.h, PaperLimits::kMinSide)};
    LayerList &layers = paper.layers();
    // One step per layer and mask plus one more: 3 layers and 2 masks make 6.
    if (progress != nullptr)
        progress->setTotal(layers.count() + (masks != nullptr ? masks->count() : 0) + 1);
    // Everything is made before anything is exchanged, so a failure changes nothing.
    std::unique_ptr<LayerPtrList> newLayers = makeLayers(layers, size);
    if (newLayers == nullptr)
        return false;
    // Stays null when there are no masks to replace, and oldMasks then receives null as well.
    std::unique_ptr<OwnedMaskList> newMasks;
    if (masks != nullptr && masks->count() > 0) {
        newMasks = makeMasks(*masks, size);
        if (newMasks == nullptr)
            return false;
    }
    if (!exchangeAll(layers, *newLayers))
        return false;
    if (newMasks != nullptr && !masks->exchangeAll(*newMasks))
        return false;
    // The exchange is a swap, so newLayers now holds the former layers. If the caller passes no
    // oldLayers, they are destroyed on return.
    if (oldLayers != nullptr)
        *oldLayers = std::move(newLayers);
    if (oldMasks != nullptr)
        *oldMasks = std::move(newMasks);
    return paper.setSize(size);
}

// Callers dereference masks.at(maskIndex) with no check of their own, so this test has to come
// first.
bool maskReady(const MaskList &masks, std::int32_t maskIndex) {
    const Mask *mask = masks.at(maskIndex);
    return mask != nullptr && mask->hasImage();
}

} // namespace

bool resizeCanvas(Paper &paper, MaskList *masks, Size size, Point offset,
                  std::unique_ptr<LayerPtrList> *oldLayers,
                  std::unique_ptr<OwnedMaskList> *oldMasks, ProgressSink *progress) {
    // The lambdas use s, the size already raised to the minimum, and not the size the caller
    // passed. Capturing by reference is fine because they are not kept after the call.
    return replaceAllCanvases(
        paper, masks, size, oldLayers, oldMasks, progress,
        [&](LayerList &layers, Size s) { return resizeLayers(layers, s, offset, progress); },
        [&](MaskList &list, Size s) { return list.resizeAll(s, offset, progress); });
}

bool changeResolution(Paper &paper, MaskList *masks, Size size,
                      std::unique_ptr<LayerPtrList> *oldLayers,
                      std::unique_ptr<OwnedMaskList> *oldMasks, ProgressSink *progress) {
    return replaceAllCanvases(
        paper, masks, size, oldLayers, oldMasks, progress,
        [&](LayerList &layers, Size s) { return rescaleLayers(layers, s, progress); },
        [&](MaskList &list, Size s) { return list.changeResolutionAll(s, progress); });
}

std::int32_t splitLayerByMask(Paper &paper, const MaskList &masks, std::int32_t layerIndex,
                              std::int32_t maskIndex, std::unique_ptr<LayerBase> *old,
                              bool extend) {
    if (!maskReady(masks, maskIndex))
        return -1;
    const std::int32_t row =
        cutMaskedToNewLayer(paper.layers(), layerIndex, *masks.at(maskIndex), old, extend);
    // A result of -1 skips this, so a failed split keeps the current layer as it was.
    if (row >= 0)
        paper.setCurrentLayer(row, false);
    return row;
}

// Unlike splitLayerByMask there is no old parameter, because the source row is copied rather than
// cut and no layer is replaced.
std::int32_t newLayerFromMask(Paper &paper, const MaskList &masks, std::int32_t layerIndex,
                              std::int32_t maskIndex, bool extend) {
    if (!maskReady(masks, maskIndex))
        return -1;
    const std::int32_t row =
        copyMaskedToNewLayer(paper.layers(), layerIndex, *masks.at(maskIndex), extend);
    if (row >= 0)
        paper.setCurrentLayer(row, false);
    return row;
}

} // namespace morvane
