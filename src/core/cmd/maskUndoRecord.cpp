#include "core/cmd/maskUndoRecord.h"

#include "core/paper/paper.h"

namespace morvane {

MaskUndoRecord::MaskUndoRecord(Paper &paper, LayerCacheCtx &cache, std::uint8_t op,
                               const UndoPaperState &before)
    : StateUndoRecord(paper, cache, op, before) {
    if (op == kInvert)
        pattern_ = Pattern::Invert;
}

void MaskUndoRecord::setTarget(std::int32_t maskIndex, const Box &rect) {
    maskIndex_ = maskIndex;
    rect_ = rect;
}

void MaskUndoRecord::setMove(std::int32_t from, std::int32_t to) {
    pattern_ = Pattern::Move;
    from_ = from;
    to_ = to;
}

void MaskUndoRecord::setRename(std::string former) {
    pattern_ = Pattern::Rename;
    name_ = std::move(former);
}

bool MaskUndoRecord::applyPattern(bool redo) {
    MaskList &masks = paper_.masks();
    switch (pattern_) {
    case Pattern::Slot:
        return change_.apply(masks, redo);
    case Pattern::Invert: {
        // Inverting is its own inverse.
        Box rect;
        return paper_.invertMask(maskIndex_, rect);
    }
    case Pattern::Move: {
        const std::int32_t from = redo ? from_ : to_;
        const std::int32_t to = redo ? to_ : from_;
        if (masks.moveMask(from, to) != to)
            return false;
        masks.renumber();
        return true;
    }
    case Pattern::Rename: {
        Mask *mask = masks.at(maskIndex_);
        if (!mask)
            return false;
        std::string current = mask->name();
        mask->setName(std::move(name_));
        name_ = std::move(current);
        return true;
    }
    }
    return false;
}

void MaskUndoRecord::finish(UndoResult &result, bool redo) {
    stateFor(redo).restoreMasks(paper_);
    result.updateFlags |= kUndoMasks;
    // Inserting, removing or moving masks may put another mask at the current place.
    const bool listChanged = pattern_ == Pattern::Move ||
                             change_.kind() == MaskSlotChange::Kind::Inserted ||
                             change_.kind() == MaskSlotChange::Kind::Removed;
    if (listChanged || paper_.currentMask() == maskIndex_) {
        const Box whole{0, 0, paper_.size().w, paper_.size().h};
        paper_.loadDrawMask(paper_.currentMask(), cache_, &whole);
        result.updateFlags |= kUndoSelection;
    }
    if (rect_.w > 0 && rect_.h > 0) {
        result.updateFlags |= kUndoRect;
        setRect(result, rect_);
    }
}

bool MaskUndoRecord::apply(UndoResult &result, bool redo) {
    if (!applyPattern(redo))
        return false;
    finish(result, redo);
    return true;
}

} // namespace morvane
