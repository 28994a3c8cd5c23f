#include "core/cmd/maskUndoRecord.h"

#include "core/paper/paper.h"

namespace morvane {

MaskUndoRecord::MaskUndoRecord(const UndoRecordSetup &setup) : UndoRecord(kUndoKindMask, setup) {}

bool MaskUndoRecord::capture(UndoInfo &info) {
    if (info.op == 0 || info.op > kLast || !paper_ || info.mask < 0)
        return false;
    const bool slot = info.op != kInvert && info.op != kMove && info.op != kRename;
    if ((slot && !info.obj1.get<MaskSlotChange>()) ||
        (info.op == kRename && !info.obj1.get<std::string>()))
        return false;
    if (!captureStates(info))
        return false;
    op_ = info.op;
    index_ = info.layer;
    index2_ = info.mask;
    p0_ = info.value;
    rect_ = info.rect;
    if (slot)
        change_ = std::move(*info.obj1.take<MaskSlotChange>());
    else if (info.op == kRename)
        name_ = std::move(*info.obj1.take<std::string>());
    return true;
}

bool MaskUndoRecord::applyChange(std::int32_t direction) {
    switch (op_) {
    case kInvert: {
        // Inverting is its own inverse.
        Box rect;
        return paper_->invertMask(index2_, rect);
    }
    case kMove: {
        const std::int32_t from = direction == kRedo ? p0_ : index2_;
        const std::int32_t to = direction == kRedo ? index2_ : p0_;
        return masks_->moveMask(from, to) == to;
    }
    case kRename: {
        Mask *mask = masks_->at(index2_);
        if (!mask)
            return false;
        std::string current = mask->name();
        mask->setName(std::move(name_));
        name_ = std::move(current);
        return true;
    }
    default:
        return change_.apply(*masks_, direction == kRedo);
    }
}

bool MaskUndoRecord::apply(UndoResult &result, std::int32_t direction) {
    if (!applyChange(direction))
        return false;
    masks_->renumber();
    // Inserting, removing or moving masks may put another mask at the current place.
    const bool listChanged = op_ == kMove || change_.kind() == MaskSlotChange::Kind::Inserted ||
                             change_.kind() == MaskSlotChange::Kind::Removed;
    const Box whole{0, 0, paper_->size().w, paper_->size().h};
    result.flags |= kUndoDrawMask;
    finishMaskOp(result, direction, &whole);
    if (listChanged && cache_) {
        paper_->loadDrawMask(paper_->currentMask(), *cache_, &whole);
        result.flags |= kUndoDrawMask;
    }
    if (rect_.w > 0 && rect_.h > 0) {
        result.flags |= kUndoRect;
        result.rect = rect_;
    }
    flipState();
    return true;
}

} // namespace morvane
