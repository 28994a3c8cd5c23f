/*
 * Maps the ids of the selection and mask menus to a rule that enables them and a handler that
 * carries them out. Both are found through one table, and the work is passed on: to senders_ for
 * document commands, to fills_ for the fill, to dialogs_ for amounts and mask choices, and to doc_
 * for the switch and the properties. Mask 0 is the selection and the stored masks start at 1, so a
 * mask count of 3 means masks 1 and 2. The handlers rely on their rules having been checked and
 * repeat only some of the tests.
 */
#include "gui/doc/selectionMenuCommands_p.h"

#include "core/cmd/paperIF.h"
#include "gui/doc/docSender.h"
#include "gui/doc/selectionDialogs.h"

namespace morvane {

namespace {

// Modes for cmdMaskTransfer(). The handlers also pass 3, 4 and 5 as plain numbers, for add,
// subtract and common part.
constexpr std::uint8_t kNewMask = 1;
constexpr std::uint8_t kReplace = 2;

} // namespace

const CommandTable<SelectionMenuCommands> &SelectionMenuCommands::table() {
    using S = SelectionMenuCommands;
    // A row holds the first and last id of a range, then the handler and the rule for it. A new
    // command needs an id covered by a row and a case in both functions, unless their default
    // branches suit it.
    static const CommandTable<S> t = {
        {kSelectAll, kInvert, &S::onSelection, &S::selectionRule},
        {kSaveSelection, kInvertMask, &S::onMask, &S::maskRule},
        {kSelectionSwitch, kSelectionSwitch, &S::onSwitch, &S::switchRule},
        {kMaskProperties, kMaskProperties, &S::onSwitch, &S::switchRule},
        {kSelectionProperties, kSelectionProperties, &S::onSwitch, &S::switchRule},
        {kFillSelection, kEraseSelection, &S::onSelection, &S::selectionRule},
        {kFromLuminance, kFromOpacity, &S::onSelection, &S::selectionRule},
        {kFromTransparency, kFromTransparency, &S::onSelection, &S::selectionRule},
        {kGrow, kShrink, &S::onSelection, &S::selectionRule},
        {kGrowOne, kGrowOne, &S::onSelection, &S::selectionRule},
        {kShrinkOne, kShrinkOne, &S::onSelection, &S::selectionRule},
        {kSelectionOutsidePaper, kSelectionOutsidePaper, &S::onSelection, &S::selectionRule},
        {kMaskToSelection, kMaskToSelection, &S::onMask, &S::maskRule},
        {kSelectionToNewMask, kSelectionToNewMask, &S::onMask, &S::maskRule},
        {kMaskNumberFirst, kMaskNumberLast, &S::onMask, &S::maskRule},
        {kMaskAddToSelection, kMaskSubtractFromSelection, &S::onMask, &S::maskRule},
        {kMaskIntersectSelection, kMaskOutsidePaper, &S::onMask, &S::maskRule},
        {kMaskToSelectionByKeys, kMaskToSelectionByKeys, &S::onMask, &S::maskRule},
        {kDuplicateMask, kDuplicateMask, &S::onMask, &S::maskRule},
    };
    return t;
}

bool SelectionMenuCommands::runCommand(int id) {
    return table().run(*this, id);
}

bool SelectionMenuCommands::commandState(int id, CommandState &state) {
    return table().state(*this, id, state);
}

bool SelectionMenuCommands::maskHasPixels(std::int32_t mask) {
    return doc_.manager().maskHasPixels(mask, nullptr);
}

bool SelectionMenuCommands::beyondPaper(std::int32_t mask) {
    PaperIF &m = doc_.manager();
    // A mask without an image has no bounds and so does not count as reaching outside.
    const std::optional<Box> image = m.maskImageRect(mask);
    if (!image)
        return false;
    const Box &rect = *image;
    const Size paper = m.paperSize();
    // The far edges are exclusive: on a paper 100 wide, x 90 with width 10 ends at 100 and is
    // inside, while width 11 is beyond. cmdClearMaskOutsidePaper() makes the same comparison
    // before it sends.
    return rect.x < 0 || rect.y < 0 || rect.x + rect.w > paper.w || rect.y + rect.h > paper.h;
}

std::uint8_t SelectionMenuCommands::methodOf(std::int32_t radio) {
    // Radio 1 (add) gives 3 and radio 3 (common part) gives 5. Mode 1, a new mask, cannot come
    // from here; onMask() picks it itself.
    return radio >= 0 && radio <= 3 ? static_cast<std::uint8_t>(2 + radio) : kReplace;
}

void SelectionMenuCommands::selectionRule(int id, CommandState &state) {
    const std::int32_t selection = doc_.manager().currentMask();
    // Filling is checked with no flags, without the kFolderOk that the other selection commands
    // pass, so it is tested first and returns.
    if (id == kFillSelection) {
        state.enabled = doc_.checkEditable(0) == 0 && maskHasPixels(selection);
        return;
    }
    state.enabled = doc_.checkEditable(EditFlag::kFolderOk) == 0;
    if (!state.enabled)
        return;
    switch (id) {
    case kSelectAll:
    case kFromLuminance:
    case kFromOpacity:
    case kFromTransparency:
        break;
    case kSelectionOutsidePaper:
        state.enabled = maskHasPixels(selection) && beyondPaper(selection);
        break;
    // The commands left over, such as deselect, invert, grow and shrink, work on an existing
    // selection and need pixels in it.
    default:
        state.enabled = maskHasPixels(selection);
        break;
    }
}

void SelectionMenuCommands::growOrShrink(bool grow) {
    Remembered &remembered = Remembered::instance();
    // A reference into the remembered amounts, so grow and shrink each keep their own. The dialog
    // edits a copy, and cancelling leaves the remembered value alone.
    std::int32_t &last = grow ? remembered.grow : remembered.shrink;
    std::int32_t amount = last;
    if (!dialogs_.growAmount(grow, amount))
        return;
    last = amount;
    // An amount of 0 is remembered but sends nothing.
    if (amount > 0)
        senders_.cmdGrowSelection(doc_.manager().currentMask(), amount, grow, amount);
}

void SelectionMenuCommands::onSelection(int id) {
    PaperIF &m = doc_.manager();
    const std::int32_t selection = m.currentMask();
    const std::int32_t active = m.activeLayer();
    switch (id) {
    case kSelectAll:
        senders_.cmdSelection();
        break;
    case kDeselect:
        senders_.cmdDeselect(SelectionSenders::kSelectionMask);
        break;
    case kInvert:
        senders_.cmdInvert(SelectionSenders::kSelectionMask);
        break;
    case kGrow:
    case kShrink:
        growOrShrink(id == kGrow);
        break;
    case kGrowOne:
    case kShrinkOne:
        senders_.cmdGrowSelection(selection, 1, id == kGrowOne, 1);
        break;
    case kSelectionOutsidePaper:
        senders_.cmdClearMaskOutsidePaper(selection);
        break;
    case kFromLuminance:
        senders_.cmdSelectFromLuminance(active);
        break;
    case kFromOpacity:
        senders_.cmdSelectFromOpacity(active, kReplace);
        break;
    case kFromTransparency:
        senders_.cmdSelectFromTransparency(active);
        break;
    case kFillSelection:
        // Runs as the effect fill's own command, so the result depends on what fills_ does with
        // that id.
        fills_.runCommand(kEffectFill);
        break;
    default:
        // Erasing the selected part is the view's; the document has nothing to do.
        break;
    }
}

void SelectionMenuCommands::maskRule(int id, CommandState &state) {
    state.enabled = doc_.checkEditable(EditFlag::kFolderOk) == 0;
    if (!state.enabled)
        return;
    PaperIF &m = doc_.manager();
    const std::int32_t picked = m.secondMask();
    const std::int32_t count = m.maskCount();
    if (id >= kMaskNumberFirst && id <= kMaskNumberLast) {
        // The ids must be consecutive: the first one means mask 1, the third mask 3. With a count
        // of 3 the highest usable n is 2, as mask 0 is included in the count.
        const std::int32_t n = id - kMaskNumberFirst + 1;
        state.enabled = n <= count - 1 && maskHasPixels(n);
        return;
    }
    switch (id) {
    case kSaveSelection:
    case kSelectionToNewMask:
        state.enabled = maskHasPixels(m.currentMask());
        break;
    case kLoadSelection:
        state.enabled = count > 1;
        break;
    case kMaskToSelection:
    case kMaskToSelectionByKeys:
    case kMaskAddToSelection:
    case kMaskSubtractFromSelection:
    case kMaskIntersectSelection:
        // A picked value of 0 would be the selection itself, which cannot be loaded into itself.
        state.enabled = picked > 0 && maskHasPixels(picked);
        break;
    case kInvertMask:
        state.enabled = picked > 0;
        break;
    case kDuplicateMask:
    case kDeleteMask:
        state.enabled = picked > 0 && count > 1;
        break;
    case kMaskOutsidePaper:
        state.enabled = maskHasPixels(picked) && beyondPaper(picked);
        break;
    default:
        state.enabled = false;
        break;
    }
}

void SelectionMenuCommands::onMask(int id) {
    PaperIF &m = doc_.manager();
    const std::int32_t picked = m.secondMask();
    const std::int32_t count = m.maskCount();
    if (id >= kMaskNumberFirst && id <= kMaskNumberLast) {
        const std::int32_t n = id - kMaskNumberFirst + 1;
        // The rule's test for pixels is repeated here, so an empty numbered mask leaves the
        // selection untouched.
        if (maskHasPixels(n))
            senders_.cmdMaskTransfer(n, 0, kReplace);
        return;
    }
    switch (id) {
    case kSaveSelection: {
        // The target starts at count, one past the last mask, which stands for a new one.
        std::int32_t source = 0, target = count, radio = 0;
        if (!maskHasPixels(0) || !dialogs_.selectionIO(true, source, target, radio))
            break;
        // With a count of 3, target 3 sends mode 1 for a new mask, while target 2 with radio 1
        // sends mode 3 and adds to mask 2.
        senders_.cmdMaskTransfer(0, target, target < count ? methodOf(radio) : kNewMask);
        break;
    }
    case kLoadSelection: {
        // Offers the picked mask, or mask 1 when the selection or nothing is picked. With a count
        // of 1 the source 1 exceeds 0, so the dialog never opens.
        std::int32_t source = picked < 2 ? 1 : picked, target = 0, radio = 0;
        if (source > count - 1 || !dialogs_.selectionIO(false, source, target, radio))
            break;
        senders_.cmdMaskTransfer(source, 0, methodOf(radio));
        break;
    }
    case kSelectionToNewMask:
        senders_.cmdMaskTransfer(0, count, kNewMask);
        break;
    case kMaskToSelection:
        senders_.cmdMaskTransfer(picked, 0, kReplace);
        break;
    case kMaskToSelectionByKeys: {
        std::uint8_t method = kReplace;
        // The keys matter only when there is a selection to combine with. Shift gives 2 + 1 = 3
        // (add), Alt 2 + 2 = 4 (subtract), both together 5 (common part); otherwise the mask
        // replaces the selection.
        if (maskHasPixels(m.currentMask()))
            method = static_cast<std::uint8_t>(kReplace + (doc_.shiftDown() ? 1 : 0) +
                                               (doc_.altDown() ? 2 : 0));
        senders_.cmdMaskTransfer(picked, 0, method);
        break;
    }
    case kMaskAddToSelection:
        senders_.cmdMaskTransfer(picked, 0, 3);
        break;
    case kMaskSubtractFromSelection:
        senders_.cmdMaskTransfer(picked, 0, 4);
        break;
    case kMaskIntersectSelection:
        senders_.cmdMaskTransfer(picked, 0, 5);
        break;
    case kInvertMask:
        senders_.cmdInvert(picked);
        break;
    case kDuplicateMask:
        // The copy is sent to the index right after its source, so duplicating mask 2 asks for
        // place 3.
        senders_.cmdDuplicateMask(picked, picked + 1);
        break;
    case kDeleteMask:
        senders_.cmdDeleteMask(picked);
        break;
    case kMaskOutsidePaper:
        senders_.cmdClearMaskOutsidePaper(picked);
        break;
    default:
        break;
    }
}

void SelectionMenuCommands::switchRule(int id, CommandState &state) {
    if (id == kSelectionSwitch) {
        state.enabled = doc_.checkEditable(EditFlag::kFolderOk) == 0;
        state.checked = doc_.selectionEnabled();
        return;
    }
    // The check mark shows that the properties are open; set first, because the commands stay
    // disabled while it is on.
    state.checked = doc_.propertiesOpen();
    state.enabled = !state.checked && doc_.checkEditable(EditFlag::kFolderOk) == 0;
}

void SelectionMenuCommands::onSwitch(int id) {
    if (id == kSelectionSwitch) {
        doc_.setSelectionEnabled(!doc_.selectionEnabled());
        doc_.refreshToolWindow(3);
    } else {
        // Mask properties open for the picked mask, selection properties for mask 0.
        doc_.editMaskProperties(id == kMaskProperties ? doc_.manager().secondMask() : 0);
    }
}

} // namespace morvane
