#pragma once

#include "core/cmd/undoRecord.h"

#include <type_traits>
#include <variant>

namespace morvane {

// Undo record of the selection and mask commands (kind 3). Operations (by command code): 1
// select all (0), 2 deselect (1), 3 delete (2), 4 invert (3), 5 new mask from a mask (4), 6
// combine (5), 7 move in the list (6), 8 offset (7), 9 rename (8), 10 luminance (9), 11
// opacity (10), 12 transparency (13), 13 grow or shrink (11), 14 cut to paper (12), 15 to 18
// the shapes (16 to 19), 19 flood fill (20), 20 colour range (21), 21 image (24). Each
// describes its change as a mask inverted, moved or renamed or as a change of a place of the
// list, and the record keeps it as its step.
class MaskUndoRecord : public UndoRecord {
public:
    enum Op : std::uint8_t { kInvert = 4, kLast = 21 };

    using Step = std::variant<std::monostate, undoChange::MaskInverted, undoChange::MaskMoved,
                              undoChange::MaskRenamed, undoChange::MaskSlotChanged>;

    explicit MaskUndoRecord(const UndoRecordSetup &setup);

    bool capture(UndoInfo &info) override;

private:
    bool apply(std::int32_t direction) override;
    // Takes a change of the mask list as the step; false, the change untouched, when it is
    // of another kind or names no mask.
    template <class Change> bool take(Change &change) {
        if constexpr (std::is_same_v<Change, std::monostate> ||
                      !std::is_constructible_v<Step, Change &&>) {
            return false;
        } else {
            if (change.mask < 0)
                return false;
            step_ = std::move(change);
            return true;
        }
    }
    // Undoes (redo false) or redoes one kind of step.
    bool restore(std::monostate &, bool) { return false; }
    bool restore(undoChange::MaskInverted &s, bool redo);
    bool restore(undoChange::MaskMoved &s, bool redo);
    bool restore(undoChange::MaskRenamed &s, bool redo);
    bool restore(undoChange::MaskSlotChanged &s, bool redo);

    Step step_;
};

} // namespace morvane
