/*
 * Decides which target receives a command id and what state its menu item shows. A static table
 * maps id ranges to tool windows; route tries that window first and then walks the target chain
 * until one accepts. state asks the chain alone, and the gate can only take away the enabled flag
 * a target gave. The busy flag lets one command run at a time.
 */
#include "gui/app/commandRouter_p.h"

#include "core/app/commandIds.h"

#include <optional>

namespace morvane {

namespace {

// Tool-window indexes that own commands.
enum ToolWindowIndex : int {
    kBrushSetWindow = 6,
    kPenWindow = 7,
    kPenTipSetWindow = 8,
    kPaletteWindow = 12,
    kPaperToneSetWindow = 13,
    kRadiusListWindow = 16,
    kMatiereToneSetWindow = 18,
    kGradientListWindow = 20,
    kPatternListWindow = 21,
};

// Both ends are inclusive, so a single command is written as a range with equal ends. Ranges rely
// on the numeric order of the ids in cmd, so renumbering those can move a command into or out of a
// row.
struct Range {
    int first, last;
};

struct Forward {
    int window;
    // When set, a hidden window is passed over and the command goes on to the chain. The pen
    // window's row is the one that leaves it unset.
    bool mustBeVisible;
    // Tone-set commands go to the matiere tone set when it has the focus.
    bool matiereWhenFocused;
};

struct ForwardRow {
    std::vector<Range> ids;
    Forward forward;
};

const std::vector<ForwardRow> &forwardTable() {
    static const std::vector<ForwardRow> rows = {
        {{{cmd::kPaletteIcons, cmd::kPaletteOptions},
          {cmd::kNewPalette, cmd::kNewPalette},
          {cmd::kAddColor, cmd::kAddColor},
          {cmd::kDuplicateColor, cmd::kRemoveColor},
          {cmd::kOverwritePalette, cmd::kOverwritePalette}},
         {kPaletteWindow, true, false}},
        {{{cmd::kSaveNib, cmd::kNibImageFromSelection},
          {cmd::kRenameNib, cmd::kRenameNib},
          {cmd::kOverwriteNibSet, cmd::kOverwriteNibSet}},
         {kPenTipSetWindow, true, false}},
        {{{cmd::kSaveBrush, cmd::kAppendBrush},
          {cmd::kDeleteBrush, cmd::kClearBrushIcon},
          {cmd::kBrushIconsLarge, cmd::kBrushIconsLarge},
          {cmd::kRenameBrush, cmd::kRenameBrush},
          {cmd::kBrushAutoSave, cmd::kBrushAutoSave},
          {cmd::kRevertBrush, cmd::kRevertBrush},
          {cmd::kOverwriteBrushSet, cmd::kOverwriteBrushSet}},
         {kBrushSetWindow, true, false}},
        {{{cmd::kPaperToneIconsSmall, cmd::kPaperToneIconsLarge},
          {cmd::kDuplicatePaperTone, cmd::kPaperToneSettings},
          {cmd::kCreatePaperToneAtEnd, cmd::kCreatePaperToneAtEnd},
          {cmd::kPaperToneFromSelection, cmd::kPaperToneFromSelection},
          {cmd::kOverwritePaperToneSet, cmd::kOverwritePaperToneSet}},
         {kPaperToneSetWindow, true, true}},
        {{{cmd::kPenToneOutline, cmd::kPenToneWhole}, {cmd::kPenToneSwitch, cmd::kPenToneSwitch}},
         {kPenWindow, false, false}},
        {{{cmd::kRadiusIconsSmall, cmd::kRadiusAutoSave},
          {cmd::kSaveRadiusFile, cmd::kOpenRadiusFile},
          {cmd::kRadiusAutoSort, cmd::kRadiusAutoSort}},
         {kRadiusListWindow, true, false}},
        {{{cmd::kPenToneIconsSmall, cmd::kPenToneIconsLarge},
          {cmd::kDuplicatePenTone, cmd::kPenToneSettings},
          {cmd::kCreatePenToneAtEnd, cmd::kPenToneFromSelection},
          {cmd::kOverwritePenToneSet, cmd::kOverwritePenToneSet}},
         {kMatiereToneSetWindow, true, false}},
        {{{cmd::kGradientIconsSmall, cmd::kNewGradientAtEnd},
          {cmd::kOpenGradientSet, cmd::kOverwriteGradientSet}},
         {kGradientListWindow, true, false}},
        {{{cmd::kPatternIconsSmall, cmd::kPatternFromSelection},
          {cmd::kOpenPatternSet, cmd::kOverwritePatternSet}},
         {kPatternListWindow, true, false}},
    };
    return rows;
}

// The first matching row wins, so ranges in different rows must not overlap. An id found in no row
// goes straight to the chain.
std::optional<Forward> forwardOf(int id) {
    for (const ForwardRow &row : forwardTable())
        for (const Range &r : row.ids)
            if (id >= r.first && id <= r.last)
                return row.forward;
    return std::nullopt;
}

// The system's own commands (close, move, restore...) have no update rules of ours.
constexpr int kSystemCommands = 0xF000;

} // namespace

bool CommandRouter::route(int id) {
    // Busy is tested before the gate, and the flag is set only after both pass, so a dropped
    // command leaves the running one's flag untouched.
    if (busy_ || !open(id))
        return false;
    busy_ = true;
    // Resets the flag on each way out, including an exception from a target; a flag left set would
    // block all later commands.
    struct Clear {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{busy_};

    if (const auto forward = forwardOf(id)) {
        int window = forward->window;
        // Only the paper-tone row asks for this. The focused window replaces the row's own, which
        // is then not tried even if the lookup below returns null.
        if (forward->matiereWhenFocused && toolWindows_.toolWindowHasFocus(kMatiereToneSetWindow))
            window = kMatiereToneSetWindow;
        if (CommandTarget *target = toolWindows_.toolWindowTarget(window, forward->mustBeVisible)) {
            // The window's answer is ignored: once it has been found, the command counts as
            // handled and the chain does not see it.
            target->runCommand(id);
            return true;
        }
    }
    // The chain is fetched anew for each command, and null entries are skipped. The first target
    // that returns true ends the walk, so the order of the chain is the priority.
    for (CommandTarget *target : chain_())
        if (target && target->runCommand(id))
            return true;
    return false;
}

CommandState CommandRouter::state(int id) {
    CommandState state;
    for (CommandTarget *target : chain_())
        if (target && target->commandState(id, state)) {
            state.enabled = state.enabled && open(id);
            return state;
        }
    state.enabled = id >= kSystemCommands;
    return state;
}

} // namespace morvane
