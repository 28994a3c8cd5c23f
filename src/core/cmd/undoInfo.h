#pragma once

#include "core/base/box.h"
#include "core/cmd/changeReport.h"
#include "core/cmd/undoChange.h"

#include <cstdint>
#include <type_traits>
#include <variant>

namespace morvane {

class Paper;
class UndoRecord;

// The part of the paper's state that every undo and redo puts back.
struct UndoState {
    std::int32_t currentLayer = -1;
    std::int32_t layerCount = 0;
    std::int32_t currentMask = -1;
    std::int32_t secondMask = -1;
    std::int32_t maskCount = 0;
    // The default-name counters of the layers, folders and masks; -1 when not taken.
    std::int32_t layerNames = -1;
    std::int32_t folderNames = -1;
    std::int32_t maskNames = -1;

    // The paper's state; {-1, 0, -1, -1, 0, -1, -1, -1} without a paper.
    static UndoState of(const Paper *paper);
    bool operator==(const UndoState &) const = default;
};

// What an undo or redo tells its caller: what changed, and the record that ran.
struct UndoResult {
    ChangeReport change;
    UndoRecord *record = nullptr;
    std::int32_t kind = 0;
    std::uint8_t op = 0;
};

// What a command handler tells the undo history about one command: the operation within the
// kind of record its first change's type names, the paper's state before and after, the
// changes, the changed rectangle (empty: the whole paper) and whether the picture stayed as it
// was (a hidden layer changed, only a name).
struct UndoInfo {
    std::uint8_t op = 0;
    UndoState before;
    UndoState after;
    UndoChanges changes;
    Box rect{};
    bool pictureUnchanged = false;

    UndoInfo() = default;
    explicit UndoInfo(std::uint8_t opValue) : op(opValue) {}
    // The kind of record that keeps the changes (UndoKind): the first change's; 0 without one.
    std::uint32_t kind() const {
        return std::visit([](const auto &c) { return kUndoKindOf<std::decay_t<decltype(c)>>; },
                          changes[0]);
    }
    // Whether the command handed over one change alone.
    bool single() const { return std::holds_alternative<std::monostate>(changes[1]); }
    // The paper's state before the command.
    void takeBeforeState(Paper &paper);
    // Lets the paper rebuild its row table, then reads its state into the after-state.
    void takeAfterState(Paper &paper);
};

} // namespace morvane
