#pragma once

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
        kSelectAll = 32827,
        kDeselect = 32828,
        kInvert = 32829,
        kSaveSelection = 32830,
        kLoadSelection = 32831,
        kDeleteMask = 32832,
        kInvertMask = 32833,
        kSelectionSwitch = 32835,
        kMaskProperties = 32838,
        kFillSelection = 32843,
        kEraseSelection = 32844,
        kFromLuminance = 32920,
        kFromOpacity = 32921,
        kGrow = 32963,
        kShrink = 32964,
        kSelectionOutsidePaper = 32969,
        kGrowOne = 33048,
        kShrinkOne = 33050,
        kMaskToSelection = 33079,
        kSelectionToNewMask = 33081,
        kMaskNumberFirst = 33093,
        kMaskNumberLast = 33102,
        kSelectionProperties = 33104,
        kMaskAddToSelection = 33105,
        kMaskSubtractFromSelection = 33106,
        kMaskIntersectSelection = 33108,
        kMaskOutsidePaper = 33109,
        kFromTransparency = 33224,
        kMaskToSelectionByKeys = 33241,
        kDuplicateMask = 33246,
    };
    // The fill with effects that 32843 runs.
    static constexpr int kEffectFill = 32845;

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
