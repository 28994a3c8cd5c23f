/*
 * Turns a catalogue slot, or the command it sends, into the text the shortcut editor shows.
 * shortcutActionName looks the slot up and passes tool-box, pen-method and blend commands to
 * helpers that work out a live name, while other slots use the catalogue's fixed one. Each helper
 * tests a "change" range and then a "toggle" range, and the range that matched decides the
 * wording.
 */
#include "core/app/shortcutActionNames.h"

#include "core/app/commandIds.h"
#include "core/app/shortcutCatalogue.h"
#include "core/blend/blendModeTable.h"
#include "core/brush/penMethodParams.h"

namespace morvane {

namespace {

// Writes the offset into n just when the command lies in the half-open range, so a failed first
// test leaves n for the second.
bool inRange(std::uint32_t command, std::uint32_t first, std::int32_t count, std::int32_t &n) {
    if (command < first || command >= first + static_cast<std::uint32_t>(count))
        return false;
    n = static_cast<std::int32_t>(command - first);
    return true;
}

// The name of a pen-method command; only the built-in methods 0..15 are named.
bool penMethodActionName(std::uint32_t command, std::string &out) {
    std::int32_t n = 0;
    const bool change = inRange(command, cmd::kPenMethod, cmd::kPenMethodCount, n);
    // The toggle range is tried only if the first test failed, so n belongs to the range that
    // matched.
    if (!change && !inRange(command, cmd::kPenMethodToggle, cmd::kPenMethodToggleCount, n))
        return false;
    if (n > 15)
        return false;
    const PenMethodMode *row = brushModeRow(n);
    const std::string name = row ? row->name : "mode error!";
    out = "「" + name + (change ? "」に変更" : "」にトグル");
    return true;
}

} // namespace

bool toolButtonActionName(std::uint32_t command, std::string &out, const ToolRowNames *toolBox) {
    std::int32_t n = 0;
    const bool change = inRange(command, cmd::kToolRow, cmd::kToolRowCount, n);
    if (!change && !inRange(command, cmd::kToolRowToggle, cmd::kToolRowToggleCount, n))
        return false;
    if (!toolBox || n >= toolBox->rowCount())
        return false;
    out = toolBox->rowToolName(n);
    if (!change)
        out += " (トグル)";
    return true;
}

bool blendActionName(std::uint32_t command, std::string &out) {
    std::int32_t n = 0;
    const bool change = inRange(command, cmd::kBlendShortcut, cmd::kBlendShortcutCount, n);
    if (!change && !inRange(command, cmd::kBlendShortcutToggle, cmd::kBlendShortcutToggleCount, n))
        return false;
    const std::int32_t packed = BlendModeTable::shortcutMode(n);
    if (packed < 0)
        return false;
    std::string mode;
    // The mode travels as two bytes: a packed 0x0102 is described from 2 and 1.
    BlendModeTable::describeMode(mode, packed & 0xFF, (packed >> 8) & 0xFF, false);
    out = "演算「" + mode + (change ? "」に変更" : "」にトグル");
    return true;
}

bool shortcutActionName(std::int32_t category, std::int32_t item, std::string &categoryName,
                        std::string &actionName, const ToolRowNames *toolBox) {
    const ShortcutCategory *c = shortcutCategory(category);
    if (!c || item < 0 || static_cast<std::size_t>(item) >= c->actions.size())
        return false;
    // Set before the action is resolved, so it is filled in even when the result is false.
    categoryName = c->name;
    const ShortcutAction &action = c->actions[static_cast<std::size_t>(item)];
    // Without a tool box the slot falls through to its catalogue name, such as "button3".
    if (category == ShortcutCategoryIndex::kToolBox && toolBox)
        return toolButtonActionName(action.command, actionName, toolBox);
    // Brush slots 48 to 95 are pen methods and 96 to 127 blend shortcuts, the layout
    // buildCatalogue generates.
    if (category == ShortcutCategoryIndex::kBrush && item >= 48) {
        return item < 96 ? penMethodActionName(action.command, actionName)
                         : blendActionName(action.command, actionName);
    }
    actionName = action.name;
    return !actionName.empty();
}

} // namespace morvane
