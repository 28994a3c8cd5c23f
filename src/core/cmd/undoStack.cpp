#include "core/cmd/undoStack.h"

namespace morvane {

std::int32_t UndoStack::push(std::unique_ptr<UndoRecord> record) {
    if (!enabled_ || !record || limit_ == 0)
        return 0;
    clearRedo();
    if (++nextSerial_ <= 0)
        nextSerial_ = 1;
    record->serial = nextSerial_;
    undo_.push_front(std::move(record));
    while (undo_.size() > limit_)
        undo_.pop_back();
    return nextSerial_;
}

UndoRecord *UndoStack::peek(std::size_t index) {
    return index < undo_.size() ? undo_[index].get() : nullptr;
}

bool UndoStack::undo(UndoResult &result) {
    if (undo_.empty() || !undo_.front()->undo(result))
        return false;
    redo_.push_front(std::move(undo_.front()));
    undo_.pop_front();
    return true;
}

bool UndoStack::redo(UndoResult &result) {
    if (redo_.empty() || !redo_.front()->redo(result))
        return false;
    undo_.push_front(std::move(redo_.front()));
    redo_.pop_front();
    return true;
}

std::int32_t UndoStack::clearRedo() {
    const auto n = static_cast<std::int32_t>(redo_.size());
    redo_.clear();
    return n;
}

std::int32_t UndoStack::clearUndo() {
    const auto n = static_cast<std::int32_t>(undo_.size());
    undo_.clear();
    return n;
}

void UndoStack::setLimit(std::uint32_t limit) {
    limit_ = limit;
    while (undo_.size() > limit_)
        undo_.pop_back();
}

void UndoStack::markUnrecorded() {
    for (auto &r : undo_)
        r->position.packetStart = -1;
    for (auto &r : redo_)
        r->position.packetStart = -1;
}

} // namespace morvane
