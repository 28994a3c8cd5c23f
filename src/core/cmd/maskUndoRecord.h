#pragma once

#include "core/cmd/maskSlotChange.h"
#include "core/cmd/stateUndoRecord.h"

#include <string>

namespace morvane {

// Undo record of the selection and mask commands. Operations (by command code): 1 select
// all (0), 2 deselect (1), 3 delete (2), 4 invert (3), 5 new mask from a mask (4), 6 combine
// (5), 7 move in the list (6), 8 offset (7), 9 rename (8), 10 luminance (9), 11 opacity
// (10), 12 transparency (13), 13 grow or shrink (11), 14 cut to paper (12), 15 to 18 the
// shapes (16 to 19), 19 flood fill (20), 20 colour range (21), 21 image (24).
class MaskUndoRecord : public StateUndoRecord {
public:
    MaskUndoRecord(Paper &paper, LayerCacheCtx &cache, std::uint8_t op,
                   const UndoPaperState &before);

    // The mask the command changed (for a move, where it landed) and the area that changed,
    // empty when unknown.
    void setTarget(std::int32_t maskIndex, const Box &rect);

    // A mask replaced, inserted or removed.
    void setSlotChange(MaskSlotChange change) { change_ = std::move(change); }
    // A mask moved in the list from one place to another.
    void setMove(std::int32_t from, std::int32_t to);
    // A mask renamed; its former name.
    void setRename(std::string former);
    std::int32_t maskIndex() const { return maskIndex_; }

    static constexpr std::uint8_t kInvert = 4;

private:
    enum class Pattern { Slot, Invert, Move, Rename };

    bool apply(UndoResult &result, bool redo) override;
    bool applyPattern(bool redo);
    // The selection's drawing mask is reloaded when the changed mask is the current one.
    void finish(UndoResult &result, bool redo);

    Pattern pattern_ = Pattern::Slot;
    std::int32_t maskIndex_ = -1;
    Box rect_;
    MaskSlotChange change_;
    std::int32_t from_ = -1;
    std::int32_t to_ = -1;
    std::string name_;
};

} // namespace morvane
