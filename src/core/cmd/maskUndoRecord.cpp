/*
 * Undoes and redoes a single change to the paper's masks. Capturing checks the operation and moves
 * its change into step_; applying picks the restore overload by the type held there, then
 * renumbers the list, refreshes the drawing mask and flips the record's state.
 */
#include "core/cmd/maskUndoRecord_p.h"

#include "core/paper/paper.h"

namespace morvane {

MaskUndoRecord::MaskUndoRecord(const UndoRecordSetup &setup) : UndoRecord(kUndoKindMask, setup) {}

bool MaskUndoRecord::capture(UndoInfo &info) {
    // The change is taken last, so a failure in an earlier check leaves it in info.
    if (info.op == 0 || info.op > kLast || !paper_ || !info.single() || !captureStates(info) ||
        !std::visit([this](auto &change) { return take(change); }, info.changes[0]))
        return false;
    op_ = info.op;
    return true;
}

bool MaskUndoRecord::restore(undoChange::MaskInverted &s, bool) {
    // Inverting is its own inverse.
    Box rect;
    return paper_->invertMask(s.mask, rect);
}

bool MaskUndoRecord::restore(undoChange::MaskMoved &s, bool redo) {
    // s.mask is where the mask landed. With from 2 and mask 5, redo moves 2 to 5 and undo moves 5
    // to 2.
    const std::int32_t from = redo ? s.from : s.mask;
    const std::int32_t to = redo ? s.mask : s.from;
    return masks_->moveMask(from, to) == to;
}

bool MaskUndoRecord::restore(undoChange::MaskRenamed &s, bool) {
    Mask *mask = masks_->at(s.mask);
    if (!mask)
        return false;
    // The names trade places, so the next call puts the other one back whatever the direction.
    std::string current = mask->name();
    mask->setName(std::move(s.name));
    s.name = std::move(current);
    return true;
}

bool MaskUndoRecord::restore(undoChange::MaskSlotChanged &s, bool redo) {
    return s.change.apply(*masks_, redo);
}

bool MaskUndoRecord::apply(std::int32_t direction) {
    const bool redo = direction == kRedo;
    if (!std::visit([&](auto &s) { return restore(s, redo); }, step_))
        return false;
    masks_->renumber();
    // Inserting, removing or moving masks may put another mask at the current place.
    const auto *slot = std::get_if<undoChange::MaskSlotChanged>(&step_);
    // An exchange does not count, because it leaves every mask at its index.
    const bool listChanged = std::holds_alternative<undoChange::MaskMoved>(step_) ||
                             (slot && (slot->change.kind() == MaskSlotChange::Kind::Inserted ||
                                       slot->change.kind() == MaskSlotChange::Kind::Removed));
    const std::int32_t changed = std::visit(
        [](const auto &s) -> std::int32_t {
            if constexpr (requires { s.mask; })
                return s.mask;
            else
                return -1;
        },
        step_);
    const Box whole{0, 0, paper_->size().w, paper_->size().h};
    // A changed list loads the current mask afresh below, whichever mask that is.
    finishMaskOp(direction, changed, &whole, !listChanged);
    if (listChanged && cache_)
        paper_->loadDrawMask(paper_->currentMask(), *cache_, &whole);
    // Reached only after a successful restore; a failed one returns earlier with the state
    // unflipped.
    flipState();
    return true;
}

} // namespace morvane
