#include "core/cmd/undoStack.h"

#include "core/base/messageSink.h"
#include "core/cmd/layerUndoRecord_p.h"

#include <array>
#include <new>

namespace morvane {

namespace {

std::unique_ptr<UndoRecord> makeLayerRecord(const UndoRecordSetup &setup) {
    return std::make_unique<LayerUndoRecord>(setup);
}

std::array<UndoRecordMaker, 5> &makers() {
    static std::array<UndoRecordMaker, 5> table{nullptr, nullptr, &makeLayerRecord, nullptr,
                                                nullptr};
    return table;
}

// The maker set for a record kind (1 to 4), or none.
UndoRecordMaker makerFor(std::uint32_t kind) {
    return kind >= 1 && kind <= 4 ? makers()[kind] : nullptr;
}

// A warning that cannot be shown for want of memory is dropped: an undo or redo reports its
// failure by its result and never throws.
void warnBox(const char *text) {
    try {
        threadSink().warning(text);
    } catch (...) {
    }
}

} // namespace

UndoStack::~UndoStack() {
    clearList(kRedoList);
    clearList(kUndoList);
}

void UndoStack::setRecordMaker(std::uint32_t kind, UndoRecordMaker maker) {
    if (kind >= 1 && kind <= 4)
        makers()[kind] = maker;
}

std::int32_t UndoStack::push(UndoInfo &info) {
    return push(info, makerFor(info.kind()));
}

std::int32_t UndoStack::push(UndoInfo &info, UndoRecordMaker maker) {
    return push(info, maker, true);
}

std::int32_t UndoStack::pushHeld(UndoInfo &info) {
    return push(info, makerFor(info.kind()), false);
}

std::int32_t UndoStack::push(UndoInfo &info, UndoRecordMaker maker, bool trimNow) {
    if (!enabled_)
        return -1;
    if (!maker)
        return 0;
    // The serial advances even when the record then refuses, so a serial is never reused.
    const UndoRecordSetup setup{++serial_, this, paper_, cache_};
    std::unique_ptr<UndoRecord> record;
    try {
        record = maker(setup);
    } catch (const std::bad_alloc &) {
        // No memory for the record: the block keeps its objects.
        return 0;
    }
    if (!record)
        return 0;
    // The slot is made before the record takes anything from the block: a capture that
    // succeeded is never lost to a failed filing.
    try {
        undo_.emplace_front();
    } catch (const std::bad_alloc &) {
        return 0;
    }
    bool captured = false;
    try {
        captured = record->capture(info);
    } catch (...) {
        undo_.pop_front();
        throw;
    }
    if (!captured) {
        undo_.pop_front();
        return 0;
    }
    undo_.front() = std::move(record);
    if (trimNow)
        trim();
    clearList(kRedoList);
    return setup.serial;
}

void UndoStack::trim() {
    while (undo_.size() > limit_)
        undo_.pop_back();
}

bool UndoStack::step(std::deque<std::unique_ptr<UndoRecord>> &from,
                     std::deque<std::unique_ptr<UndoRecord>> &to, UndoResult &result, bool redo) {
    if (!enabled_ || from.empty())
        return false;
    // The record's place on the other list is made before the paper changes: once the record
    // has stepped, moving it cannot fail, so the lists always tell which side the paper is on.
    bool slotMade = false;
    const char *failure = nullptr;
    try {
        to.emplace_front();
        slotMade = true;
        UndoRecord &record = *from.front();
        if (redo ? record.redo(result) : record.undo(result)) {
            to.front() = std::move(from.front());
            from.pop_front();
            return true;
        }
    } catch (const std::bad_alloc &) {
        failure = "メモリ例外が発生しました！ (5)\n";
    } catch (const std::exception &) {
        failure = "例外が発生しました！ (4)\n";
    } catch (...) {
        failure = "不正な例外が発生しました (8)\n";
    }
    // The empty place goes before anything is said, so the lists hold only records.
    if (slotMade)
        to.pop_front();
    if (failure)
        warnBox(failure);
    return false;
}

bool UndoStack::undo(UndoResult &result) {
    return step(undo_, redo_, result, false);
}

bool UndoStack::redo(UndoResult &result) {
    return step(redo_, undo_, result, true);
}

UndoRecord *UndoStack::peek(std::int32_t offset) const {
    if (offset > 0) {
        const auto i = static_cast<std::size_t>(offset - 1);
        return i < redo_.size() ? redo_[i].get() : nullptr;
    }
    const auto i = static_cast<std::size_t>(-static_cast<std::int64_t>(offset));
    return i < undo_.size() ? undo_[i].get() : nullptr;
}

std::int32_t UndoStack::clearList(List list) {
    auto &records = list == kUndoList ? undo_ : redo_;
    const auto n = static_cast<std::int32_t>(records.size());
    while (!records.empty())
        records.pop_back();
    return n;
}

std::int32_t UndoStack::findPixelRecord(List list, std::uint8_t op) const {
    const auto &records = list == kUndoList ? undo_ : redo_;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i]->kind() == kUndoKindPixel && records[i]->op() == op)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

void UndoStack::setLimit(std::uint32_t limit) {
    limit_ = limit;
    clearList(kRedoList);
    clearList(kUndoList);
    enabled_ = limit > 0;
}

void UndoStack::markUnrecorded() {
    for (auto &r : undo_)
        r->position.packetStart = -1;
    for (auto &r : redo_)
        r->position.packetStart = -1;
}

} // namespace morvane
