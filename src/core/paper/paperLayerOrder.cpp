// Moving and removing rows of the paper's layer stack.
#include "core/paper/paper.h"

namespace morvane {

// The current row follows the moved layer to its new index, and stays put when the move reports a
// negative result.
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

// Does not check index itself; removeLayer does so before calling.
void Paper::detachLayer(std::int32_t index, std::unique_ptr<LayerBase> *out) {
    std::unique_ptr<LayerBase> layer;
    layers_.detachAt(index, &layer);
    layers_.renumber();
    // Keeps the current row on the same layer when a lower one goes: current 3 with index 1
    // becomes 2. Detaching the current row selects the one below, and row 0 stays 0.
    if (currentLayer_ > 0 && currentLayer_ >= index)
        --currentLayer_;
    handOut(std::move(layer), out);
}

bool Paper::removeLayer(std::int32_t index, std::unique_ptr<LayerBase> *out) {
    // The last remaining layer is refused, so a removal here leaves at least one.
    if (layers_.count() < 2 || layers_.at(index) == nullptr)
        return false;
    detachLayer(index, out);
    return true;
}

} // namespace morvane
