/*
 * Undoes and redoes a filter by swapping the layer held here with the one in its row. Because each
 * swap leaves the other version in held_, the same step serves both directions, and setReplaced
 * must have supplied a layer before the first one.
 */
#include "core/cmd/filterUndoRecord.h"

#include "core/paper/layers/layerCache.h"
#include "core/paper/paper.h"

namespace morvane {

FilterUndoRecord::FilterUndoRecord(Paper &paper, LayerCacheCtx &cache, std::uint8_t op,
                                   const UndoPaperState &before)
    : StateUndoRecord(paper, cache, op, before) {}

FilterUndoRecord::~FilterUndoRecord() = default;

void FilterUndoRecord::setReplaced(std::int32_t row, std::unique_ptr<LayerBase> layer,
                                   const Box &rect) {
    row_ = row;
    held_ = std::move(layer);
    rect_ = rect;
}

bool FilterUndoRecord::apply(UndoResult &result, bool redo) {
    LayerList &layers = paper_.layers();
    if (!held_ || !layers.at(row_))
        return false;
    std::unique_ptr<LayerBase> out;
    // The list takes the held layer and hands back the one it displaced, which becomes the held
    // layer for the next undo or redo.
    if (!layers.replaceAt(row_, std::move(held_), &out))
        return false;
    held_ = std::move(out);
    layers.buildRows();
    stateFor(redo).restoreLayer(paper_);
    if (cache_.cachedLayer() == row_)
        cache_.invalidate();
    // Exactly one of kUndoRect and kUndoWhole is left set; an empty rectangle asks for a whole
    // update.
    if (rect_.w > 0 && rect_.h > 0) {
        result.updateFlags = (result.updateFlags & ~std::uint32_t{kUndoWhole}) | kUndoRect;
        setRect(result, rect_);
    } else {
        result.updateFlags = (result.updateFlags & ~std::uint32_t{kUndoRect}) | kUndoWhole;
    }
    result.updateFlags |= kUndoLayerPixels | kUndoLayers;
    return true;
}

} // namespace morvane
