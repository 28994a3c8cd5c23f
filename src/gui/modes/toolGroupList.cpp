/*
 * Turns presses on the tool box's group keys into tool changes and keeps track of which tool each
 * group offers. Both key commands end in choose, which changes the tool through the mode manager
 * and then marks the matching group and place from what the manager reports. The toggle command
 * also keeps the tool it left and the tool it set, so that a second press can tell whether going
 * back still makes sense.
 */
#include "gui/modes/toolGroupList.h"

namespace morvane {

ToolGroupList::ToolGroupList() {
    // Tool ids of each row, two rows of buttons side by side.
    static const std::vector<std::int32_t> kRows[kGroupCount] = {
        {1, 1, 1, 1, 1},
        {13, 15},
        {22, 23},
        {24, 25, 26},
        {28, 29, 30, 31},
        {40, 41, 42, 43},
        {16},
        {17},
        {36},
        {38, 39},
        {32, 33},
        {35, 34},
        {6},
        {20},
        {10},
        {11},
        {4},
        {8, 9},
    };
    for (std::int32_t g = 0; g < kGroupCount; ++g)
        groups_[static_cast<std::size_t>(g)].ids = kRows[g];
}

// Answers 0 for a group out of range, which the other methods use as their range check before
// indexing groups_.
std::int32_t ToolGroupList::toolCount(std::int32_t group) const {
    if (group < 0 || group >= kGroupCount)
        return 0;
    return static_cast<std::int32_t>(groups_[static_cast<std::size_t>(group)].ids.size());
}

std::int32_t ToolGroupList::currentIndex(std::int32_t group) const {
    return toolCount(group) > 0 ? groups_[static_cast<std::size_t>(group)].current : -1;
}

bool ToolGroupList::setGroupIndex(std::int32_t group, std::int32_t index) {
    if (index < 0 || index >= toolCount(group))
        return false;
    groups_[static_cast<std::size_t>(group)].current = index;
    return true;
}

const ToolEntry *ToolGroupList::currentTool(const ModeMngr &modes, std::int32_t group) const {
    if (toolCount(group) == 0)
        return nullptr;
    const Group &g = groups_[static_cast<std::size_t>(group)];
    // The place needs no check: setGroupIndex, selectTool and the stepping in selectGroupCommand
    // each keep it below the group's size.
    return modes.toolEntryById(g.ids[static_cast<std::size_t>(g.current)]);
}

// Tools are compared by mode and sub-mode, not by id. For (8, 5) the search stops at id 42, the
// third place of group 5, and sets that group's place to 2. When no row holds the tool, as with
// (6, 2), the marks stay as they were.
bool ToolGroupList::selectTool(const ModeMngr &modes, ToolPair tool) {
    for (std::int32_t group = 0; group < kGroupCount; ++group) {
        Group &g = groups_[static_cast<std::size_t>(group)];
        for (std::size_t i = 0; i < g.ids.size(); ++i) {
            const ToolEntry *entry = modes.toolEntryById(g.ids[i]);
            if (entry != nullptr && entry->toolMode == tool.mode && entry->toolSub == tool.sub) {
                currentGroup_ = group;
                g.current = static_cast<std::int32_t>(i);
                return true;
            }
        }
    }
    return false;
}

bool ToolGroupList::choose(ModeMngr &modes, ToolPair tool) {
    modes.setModeValue(nullptr, tool, true, false);
    // The manager is asked again because it may have replaced the wanted pair, for example a
    // sub-mode of -1 by the remembered one.
    selectTool(modes, modes.currentTool());
    return true;
}

bool ToolGroupList::selectGroupCommand(ModeMngr &modes, std::int32_t group) {
    const ToolEntry *entry = currentTool(modes, group);
    if (entry == nullptr)
        return false;
    const ToolPair tool{entry->toolMode, entry->toolSub};
    if (tool != modes.currentTool())
        return choose(modes, tool);
    // The brush group's entries share one tool id, so stepping through them would not change the
    // tool; the callback moves the slot instead. When it is unset the answer is false.
    if (group == kBrushGroup)
        return stepBrushSlot && stepBrushSlot();
    Group &g = groups_[static_cast<std::size_t>(group)];
    if (g.ids.size() < 2)
        return false;
    // Wraps after the last tool. Group 1 holds ids 13 and 15: place 0 goes to 1 and chooses (6,
    // 11), and the next press goes from 1 back to 0 and (6, 4).
    g.current = (g.current + 1) % static_cast<std::int32_t>(g.ids.size());
    const ToolEntry *next = currentTool(modes, group);
    return next != nullptr && choose(modes, {next->toolMode, next->toolSub});
}

// From the brush (1, 0), the key of group 6 sets (5, 0) and a second press returns to (1, 0). If
// another tool was chosen in between, the stored toggle is dropped and the press starts a new one
// from that tool.
bool ToolGroupList::toggleGroupCommand(ModeMngr &modes, std::int32_t group) {
    if (group == toggledGroup_) {
        const bool unchanged = modes.currentTool() == toggledTo_;
        toggledGroup_ = -1;
        if (unchanged)
            return choose(modes, returnTo_);
    }
    return toggleGroup(modes, group);
}

bool ToolGroupList::toggleGroup(ModeMngr &modes, std::int32_t group) {
    if (group == currentGroup_)
        return false;
    const ToolEntry *entry = currentTool(modes, group);
    if (entry == nullptr)
        return false;
    // Must be read before choose, after which the manager no longer knows the tool being left.
    const ToolPair left = modes.currentTool();
    const ToolPair tool{entry->toolMode, entry->toolSub};
    if (tool == left)
        return false;
    choose(modes, tool);
    // The key-held and split forms of the layer tools go back to the tool they stand for.
    returnTo_ = left;
    // For example, leaving (6, 6) stores (6, 3), so going back does not bring up a form whose key
    // is no longer held. Sub-modes without a case return as themselves.
    if (left.mode == Mode::kLayerTools) {
        switch (left.sub) {
        case 5:
            returnTo_.sub = 2;
            break;
        case 6:
            returnTo_.sub = 3;
            break;
        case 7:
        case 8:
        case 9:
            returnTo_.sub = 4;
            break;
        case 10:
            returnTo_.sub = 1;
            break;
        default:
            break;
        }
    }
    // Taken from the manager after the change, since toggleGroupCommand compares it with the
    // manager's current tool.
    toggledTo_ = modes.currentTool();
    toggledGroup_ = group;
    return true;
}

} // namespace morvane
