#pragma once

#include "core/cmd/positionHistory.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace morvane {

// What an undo or redo tells the document.
struct UndoResult {
    std::int32_t layer = -1;
    std::uint32_t updateFlags = 0;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
};

// One undoable change. The kinds of records derive from it; the history only orders them,
// keeps the serial and the recording position the command path binds to them.
class UndoRecord {
public:
    virtual ~UndoRecord() = default;

    // Whether the record holds what it needs to undo and redo.
    virtual bool isValid() const { return true; }
    virtual bool undo(UndoResult &result) = 0;
    virtual bool redo(UndoResult &result) = 0;

    std::int32_t serial = 0;
    bool bound = false;
    PositionEntry position;
};

// The undo and redo lists of a document, newest first.
class UndoStack {
public:
    static constexpr std::uint32_t kDefaultLimit = 30;

    // Files a record and forgets the redo list. The record's serial (from 1 on), 0 when the
    // history is disabled (the record is dropped).
    std::int32_t push(std::unique_ptr<UndoRecord> record);
    // The record at an index from the front of the undo list (0 newest), or none.
    UndoRecord *peek(std::size_t index);
    // Undoes the front record and moves it to the redo list.
    bool undo(UndoResult &result);
    // Redoes the front redo record and moves it back.
    bool redo(UndoResult &result);
    // Number of records deleted.
    std::int32_t clearRedo();
    std::int32_t clearUndo();
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    void setLimit(std::uint32_t limit);
    std::uint32_t limit() const { return limit_; }
    // Every bound position marked as not recorded.
    void markUnrecorded();

    const std::deque<std::unique_ptr<UndoRecord>> &undoList() const { return undo_; }
    const std::deque<std::unique_ptr<UndoRecord>> &redoList() const { return redo_; }

private:
    bool enabled_ = true;
    std::uint32_t limit_ = kDefaultLimit;
    std::int32_t nextSerial_ = 0;
    std::deque<std::unique_ptr<UndoRecord>> undo_;
    std::deque<std::unique_ptr<UndoRecord>> redo_;
};

} // namespace morvane
