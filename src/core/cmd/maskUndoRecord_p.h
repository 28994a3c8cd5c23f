#pragma once

#include "core/cmd/maskSlotChange_p.h"
#include "core/cmd/undoRecord.h"

#include <string>
#include <variant>

namespace morvane {

// Undo record of the selection and mask commands (kind 3). Operations (by command code): 1
// select all (0), 2 deselect (1), 3 delete (2), 4 invert (3), 5 new mask from a mask (4), 6
// combine (5), 7 move in the list (6), 8 offset (7), 9 rename (8), 10 luminance (9), 11
// opacity (10), 12 transparency (13), 13 grow or shrink (11), 14 cut to paper (12), 15 to 18
// the shapes (16 to 19), 19 flood fill (20), 20 colour range (21), 21 image (24).
//
// The description: layer, mask the mask that changed (for a move, where it landed), value the
// combine mode (for a move, the place it left), rect the changed area; obj1 what happened to
// the list (a MaskSlotChange) or, for a rename, the former name (a std::string).
class MaskUndoRecord : public UndoRecord {
public:
    enum Op : std::uint8_t { kInvert = 4, kMove = 7, kRename = 9, kLast = 21 };

    // What the record keeps, one type per kind of step; `mask` is the mask the step changed.

    // The command inverted the mask (inverting again takes it back).
    struct Inverted {
        std::int32_t mask = 0;
    };
    // The command moved a mask from row `from` to row `mask`.
    struct Moved {
        std::int32_t mask = 0;
        std::int32_t from = 0;
    };
    // The command renamed the mask; the record holds the other name.
    struct Renamed {
        std::int32_t mask = 0;
        std::string name;
    };
    // The command replaced, added or removed a mask of the list.
    struct SlotChanged {
        std::int32_t mask = 0;
        MaskSlotChange change;
    };
    using Step = std::variant<std::monostate, Inverted, Moved, Renamed, SlotChanged>;

    explicit MaskUndoRecord(const UndoRecordSetup &setup);

    bool capture(UndoInfo &info) override;

private:
    bool apply(UndoResult &result, std::int32_t direction) override;
    // Undoes (redo false) or redoes one kind of step.
    bool restore(std::monostate &, bool) { return false; }
    bool restore(Inverted &s, bool redo);
    bool restore(Moved &s, bool redo);
    bool restore(Renamed &s, bool redo);
    bool restore(SlotChanged &s, bool redo);

    Step step_;
    Box rect_;
};

} // namespace morvane
