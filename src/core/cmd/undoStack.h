#pragma once

#include "core/cmd/undoInfo.h"
#include "core/cmd/undoRecord.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace morvane {

class LayerCacheCtx;
class Paper;

// Makes the record of one kind; null when it cannot be made.
using UndoRecordMaker = std::unique_ptr<UndoRecord> (*)(const UndoRecordSetup &setup);

// The undo history of one document: the undo list (front: the newest command in effect) and
// the redo list (front: the command undone last), each owning its records.
class UndoStack {
public:
    static constexpr std::uint32_t kDefaultLimit = 30;
    enum List { kUndoList = 0, kRedoList = 1 };

    UndoStack() = default;
    ~UndoStack();
    UndoStack(const UndoStack &) = delete;
    UndoStack &operator=(const UndoStack &) = delete;

    // The record class of a kind (1 to 4) for every history; the layer records are built in,
    // the others come with their commands. Null takes a kind out.
    static void setRecordMaker(std::uint32_t kind, UndoRecordMaker maker);

    // The paper and layer cache every new record restores.
    void attach(Paper *paper, LayerCacheCtx *cache) {
        paper_ = paper;
        cache_ = cache;
    }
    // Makes the record of the block's kind, lets it capture the block and files it. The new
    // serial; -1 when disabled; 0 when the kind is unknown or the record refuses (the block
    // then still holds its objects).
    std::int32_t push(UndoInfo &info);
    // The same with the record made by maker, whatever the block's kind.
    std::int32_t push(UndoInfo &info, UndoRecordMaker maker);
    // Files like push but pushes nothing out beyond the limit yet: a command that may still
    // take its record back (undo it and clear the redo list) then leaves the history as it
    // found it. trim() ends the wait once the command keeps its record.
    std::int32_t pushHeld(UndoInfo &info);
    // Drops the oldest records beyond the limit.
    void trim();
    // Undoes the front record and moves it to the redo list; false (lists unchanged) when
    // disabled, empty, refused or on an exception.
    bool undo(UndoResult &result);
    // Redoes the front redo record and moves it back.
    bool redo(UndoResult &result);
    // offset > 0: the redo list's entry offset - 1; offset <= 0: the undo list's entry
    // -offset. Null when there is none.
    UndoRecord *peek(std::int32_t offset) const;
    UndoRecord *peekUndo() const { return peek(0); }
    // Deletes every record of a list, oldest first; how many there were.
    std::int32_t clearList(List list);
    std::int32_t clearRedo() { return clearList(kRedoList); }
    std::int32_t clearUndo() { return clearList(kUndoList); }
    // Position from the front of the first pixel record of the operation, -1 when none.
    std::int32_t findPixelRecord(List list, std::uint8_t op) const;
    // Sets the limit, empties both lists and enables the history for a positive limit.
    void setLimit(std::uint32_t limit);
    std::uint32_t limit() const { return limit_; }
    // The serial given last; every record filed later has a greater one.
    std::int32_t lastSerial() const { return serial_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    // Every bound position marked as not recorded.
    void markUnrecorded();

    const std::deque<std::unique_ptr<UndoRecord>> &undoList() const { return undo_; }
    const std::deque<std::unique_ptr<UndoRecord>> &redoList() const { return redo_; }

private:
    std::int32_t push(UndoInfo &info, UndoRecordMaker maker, bool trimNow);
    bool step(std::deque<std::unique_ptr<UndoRecord>> &from,
              std::deque<std::unique_ptr<UndoRecord>> &to, UndoResult &result, bool redo);

    std::uint32_t limit_ = kDefaultLimit;
    std::deque<std::unique_ptr<UndoRecord>> undo_;
    std::deque<std::unique_ptr<UndoRecord>> redo_;
    Paper *paper_ = nullptr;
    LayerCacheCtx *cache_ = nullptr;
    bool enabled_ = false;
    std::int32_t serial_ = 0;
};

} // namespace morvane
