#pragma once

#include "core/app/commandIds.h"
#include "gui/base/commandTarget.h"
#include "gui/doc/selectionSenders.h"

#include <cstdint>

namespace morvane {

class DocSender;
class SelectionDialogs;

// The Selection and mask menus' commands and their shortcut-only relatives: selecting,
// growing and shrinking with remembered amounts, saving and loading masks, masks into the
// selection, mask invert, copy and delete, the selection switch and the properties. Every
// command re-checks its rule before it runs.
class SelectionMenuCommands : public CommandTarget {
public:
    enum Id {
        kSelectAll = cmd::kSelectAll,
        kDeselect = cmd::kDeselect,
        kInvert = cmd::kInvertSelection,
        kSaveSelection = cmd::kSaveSelection,
        kLoadSelection = cmd::kLoadSelection,
        kDeleteMask = cmd::kDeleteMask,
        kInvertMask = cmd::kInvertMask,
        kSelectionSwitch = cmd::kSelectionSwitch,
        kMaskProperties = cmd::kMaskProperties,
        kFillSelection = cmd::kFillSelection,
        kEraseSelection = cmd::kEraseSelection,
        kFromLuminance = cmd::kSelectionFromLuminance,
        kFromOpacity = cmd::kSelectionFromOpacity,
        kGrow = cmd::kGrowSelection,
        kShrink = cmd::kShrinkSelection,
        kSelectionOutsidePaper = cmd::kSelectionOutsidePaper,
        kGrowOne = cmd::kGrowSelectionByOne,
        kShrinkOne = cmd::kShrinkSelectionByOne,
        kMaskToSelection = cmd::kMaskToSelection,
        kSelectionToNewMask = cmd::kSelectionToNewMask,
        kMaskNumberFirst = cmd::kMask1ToSelection,
        kMaskNumberLast = cmd::kMask10ToSelection,
        kSelectionProperties = cmd::kSelectionProperties,
        kMaskAddToSelection = cmd::kMaskAddToSelection,
        kMaskSubtractFromSelection = cmd::kMaskSubtractFromSelection,
        kMaskIntersectSelection = cmd::kMaskIntersectSelection,
        kMaskOutsidePaper = cmd::kMaskOutsidePaper,
        kFromTransparency = cmd::kSelectionFromTransparency,
        kMaskToSelectionByKeys = cmd::kMaskToSelectionByKeys,
        kDuplicateMask = cmd::kDuplicateMask,
    };
    // The fill with effects that 32843 runs.
    static constexpr int kEffectFill = cmd::kEffectFill;

    // The amounts the grow and shrink dialogs start with, for the whole run.
    struct Remembered {
        std::int32_t grow = 1;
        std::int32_t shrink = 1;
        static Remembered &instance() {
            static Remembered remembered;
            return remembered;
        }
    };

    SelectionMenuCommands(DocSender &doc, SelectionDialogs &dialogs, CommandTarget &fills)
        : doc_(doc), dialogs_(dialogs), fills_(fills), senders_(doc) {}

    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

private:
    static const CommandTable<SelectionMenuCommands> &table();
    void onSelection(int id);
    void onMask(int id);
    void onSwitch(int id);
    void selectionRule(int id, CommandState &state);
    void maskRule(int id, CommandState &state);
    void switchRule(int id, CommandState &state);

    bool maskHasPixels(std::int32_t mask);
    // The mask's bounds reach beyond the paper.
    bool beyondPaper(std::int32_t mask);
    // 2 to 5 for the radio buttons 0 to 3, 2 for any other.
    static std::uint8_t methodOf(std::int32_t radio);
    void growOrShrink(bool grow);

    DocSender &doc_;
    SelectionDialogs &dialogs_;
    CommandTarget &fills_;
    SelectionSenders senders_;
};

} // namespace morvane
