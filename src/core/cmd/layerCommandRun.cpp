/*
 * Carries a layer command from its before state to its undo record. A handler constructs the run
 * before changing the paper, sets the picture-unchanged bit and marks the cache while it works,
 * and ends with finish or finishWhole. The free functions answer questions about layer bounds and
 * clipping.
 */
#include "core/cmd/layerCommandRun_p.h"

#include "core/cmd/cmdMngr.h"
#include "core/cmd/paperCommands.h"
#include "core/cmd/paperUtil_p.h"
#include "core/cmd/undoRecord.h"

namespace morvane {

LayerCommandRun::LayerCommandRun(CmdMngr &m, std::uint8_t op)
    : manager(m), paper(m.paper()), layers(m.paper().layers()), info(op) {
    // Must precede the handler's first change, or the record would describe the changed paper.
    info.takeBeforeState(paper);
}

void LayerCommandRun::applyVisibility(std::int32_t index) {
    const LayerBase *layer = layers.at(index);
    // Overwrites the bit instead of adding to it, so the last call with an existing layer decides.
    if (layer)
        setUnchanged(!layer->visible() || layer->attrs().opacity == 0);
}

void LayerCommandRun::setUnchanged(bool on) {
    info.pictureUnchanged = on;
}

bool LayerCommandRun::unchanged() const {
    return info.pictureUnchanged;
}

void LayerCommandRun::markStale(Stale rule, std::int32_t index) {
    LayerCacheCtx &cache = manager.layerCache();
    const std::int32_t cached = cache.cachedLayer();
    if (cached < 0)
        return;
    // With layer 3 cached, From with index 2 drops the cache and index 5 keeps it; None matches no
    // case.
    const bool affected = rule == Stale::Any || (rule == Stale::Same && cached == index) ||
                          (rule == Stale::From && cached >= index);
    if (affected)
        cache.invalidate();
}

std::int32_t LayerCommandRun::finish(const Box &rect, bool useToken) {
    const Box changed = useToken && unchanged() ? kTokenRect : rect;
    manager.setChangedRect(changed);
    // Set before fileUndo, which takes the record as it stands.
    info.rect = changed;
    return fileUndo(manager, info);
}

std::int32_t LayerCommandRun::finishWhole() {
    setUnchanged(false);
    return finish({}, false);
}

Box imageRectOf(const Paper &paper, std::int32_t index) {
    Box rect;
    layerImageRectAt(paper, index, rect);
    return rect;
}

Box mergedRectOf(const Paper &paper, std::int32_t upper, std::int32_t lower) {
    Box upperRect, lowerRect;
    const bool upperPainted = layerImageRectAt(paper, upper, upperRect);
    if (!layerImageRectAt(paper, lower, lowerRect))
        return upperRect;
    return upperPainted ? unionOfBoxes(upperRect, lowerRect) : lowerRect;
}

bool clippedAt(const LayerList &layers, std::int32_t row, std::int32_t depth) {
    const LayerBase *layer = layers.at(row);
    return layer != nullptr && !layer->isFolder() && layer->clipped() && layer->depth() == depth;
}

bool holdsClipped(const LayerList &layers, std::int32_t row) {
    const LayerBase *layer = layers.at(row);
    // A clipped layer is not a base itself, so it holds nothing.
    if (layer == nullptr || (!layer->isFolder() && layer->clipped()))
        return false;
    // Skips a folder's contents: a folder at row 4 with 3 descendants is checked against row 8.
    // The depths must match too.
    const std::int32_t above = row + 1 + (layer->isFolder() ? layers.descendantCount(row) : 0);
    return clippedAt(layers, above, layer->depth());
}

} // namespace morvane
