#include "core/cmd/paperUndoRecord.h"

#include "core/base/appException.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/layers/layerPtrList.h"
#include "core/paper/paper.h"

namespace morvane {

namespace {

constexpr std::uint32_t kWhite = 0x00FFFFFF;

} // namespace

PaperUndoRecord::PaperUndoRecord(const UndoRecordSetup &setup)
    : UndoRecord(kUndoKindPaper, setup) {}

PaperUndoRecord::~PaperUndoRecord() = default;

bool PaperUndoRecord::capture(UndoInfo &info) {
    if (info.op == 0 || info.op > kMaskToLayer || !paper_ || !info.single() || !captureStates(info))
        return false;
    // The steps of a layer turned into a mask and back differ by the operation alone.
    op_ = info.op;
    if (std::visit([this](auto &change) { return take(change); }, info.changes[0]))
        return true;
    op_ = 0;
    return false;
}

bool PaperUndoRecord::take(undoChange::PaperResolution &c) {
    step_ = c;
    return true;
}

bool PaperUndoRecord::take(undoChange::PaperColour &c) {
    step_ = c;
    return true;
}

bool PaperUndoRecord::take(undoChange::BackgroundLayer &c) {
    if (c.index < 0)
        return false;
    step_ = Background{c.index, c.colourBefore, nullptr};
    return true;
}

bool PaperUndoRecord::take(undoChange::LayerVisibility &c) {
    step_ = std::move(c);
    return true;
}

bool PaperUndoRecord::take(undoChange::PaperGeometry &c) {
    if (!c.layers)
        return false;
    step_ = std::move(c);
    return true;
}

bool PaperUndoRecord::take(undoChange::CroppedLayers &c) {
    if (!c.layers)
        return false;
    step_ = std::move(c);
    return true;
}

bool PaperUndoRecord::take(undoChange::LayerAndMask &c) {
    // A layer turned into a mask hands the layer over; a mask turned into a layer leaves it
    // in the list.
    if (op_ == kLayerToMask ? !c.layer : !layers_->at(c.index))
        return false;
    step_ = std::move(c);
    return true;
}

bool PaperUndoRecord::takeLayer(std::unique_ptr<LayerBase> &layer, std::int32_t index) {
    if (layer || !layers_->detachAt(index, &layer))
        return false;
    layers_->renumber();
    return true;
}

bool PaperUndoRecord::putLayer(std::unique_ptr<LayerBase> &layer, std::int32_t index) {
    if (!layer || index < 0 || index > layers_->count())
        return false;
    if (layers_->insertAt(index, std::move(layer)) != index)
        return false;
    layers_->renumber();
    return true;
}

void PaperUndoRecord::reloadSelection() {
    if (!cache_)
        return;
    const Box whole{0, 0, paper_->size().w, paper_->size().h};
    paper_->loadDrawMask(paper_->currentMask(), *cache_, &whole);
}

bool PaperUndoRecord::restore(undoChange::PaperResolution &s, bool redo) {
    paper_->setResolution(redo ? s.after : s.before);
    return true;
}

bool PaperUndoRecord::restore(undoChange::PaperColour &s, bool redo) {
    paper_->setPaperColor(redo ? s.after : s.before);
    return true;
}

bool PaperUndoRecord::restore(Background &s, bool redo) {
    paper_->setPaperColor(redo ? kWhite : s.colourBefore);
    return redo ? putLayer(s.layer, s.index) : takeLayer(s.layer, s.index);
}

bool PaperUndoRecord::restore(undoChange::LayerVisibility &s, bool redo) {
    const std::vector<std::uint8_t> &flags = redo ? s.after : s.before;
    // Another number of layers means the flags no longer fit: nothing to change.
    if (static_cast<std::int32_t>(flags.size()) == layers_->count())
        for (std::int32_t i = 0; i < layers_->count(); ++i)
            layers_->at(i)->attrs().visible = flags[static_cast<std::size_t>(i)];
    return !flags.empty();
}

bool PaperUndoRecord::restore(undoChange::PaperGeometry &s, bool redo) {
    if (!s.layers || s.layers->count() != layers_->count())
        return false;
    if (s.masks && s.masks->count() != masks_->count())
        return false;
    if (layers_->swapLayerRun(0, *s.layers) != layers_->count())
        return false;
    // Swapping is its own inverse: a later step that fails swaps back, so the paper keeps
    // the canvases of its present size and the record can be taken again.
    if (s.masks && !masks_->exchangeAll(*s.masks)) {
        layers_->swapLayerRun(0, *s.layers);
        return false;
    }
    if (!failOnMemoryFailure(false,
                             [&] { return paper_->setSize(redo ? s.newSize : s.oldSize); })) {
        if (s.masks)
            masks_->exchangeAll(*s.masks);
        layers_->swapLayerRun(0, *s.layers);
        return false;
    }
    return true;
}

bool PaperUndoRecord::restore(undoChange::CroppedLayers &s, bool) {
    return s.layers && layers_->swapStoredLayers(*s.layers) == s.layers->count();
}

bool PaperUndoRecord::restore(undoChange::LayerAndMask &s, bool redo) {
    // Turning a layer into a mask takes the layer out; the other way puts one in.
    const bool out = redo == (op_ == kLayerToMask);
    return (out ? takeLayer(s.layer, s.index) : putLayer(s.layer, s.index)) &&
           s.change.apply(*masks_, redo);
}

bool PaperUndoRecord::apply(std::int32_t direction) {
    const bool redo = direction == kRedo;
    if (!std::visit([&](auto &s) { return restore(s, redo); }, step_))
        return false;
    flipState();
    if (op_ == kResolution)
        return true;
    layers_->buildRows();
    restoreCurrentLayer(direction);
    restoreMasks(direction);
    if (cache_)
        cache_->invalidate();
    // New masks, or masks of another size: the selection draws from the current one anew.
    if (std::holds_alternative<undoChange::PaperGeometry>(step_) ||
        std::holds_alternative<undoChange::LayerAndMask>(step_))
        reloadSelection();
    return true;
}

} // namespace morvane
