#pragma once

#include "gui/modes/modeMngr.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace morvane {

// The tool box's rows: 18 groups of tools (by tool id), each offering one of its tools at a
// time, and the group of the current tool. A group's key (command 38912 + group) chooses the
// tool the group offers; pressed again it steps to the group's next tool.
class ToolGroupList {
public:
    static constexpr std::int32_t kGroupCount = 18;
    // The brush group's five entries are the brush-set window's slots.
    static constexpr std::int32_t kBrushGroup = 0;

    ToolGroupList();

    std::int32_t toolCount(std::int32_t group) const;
    std::int32_t currentIndex(std::int32_t group) const;
    std::int32_t currentGroup() const { return currentGroup_; }
    // Sets the tool a group offers without choosing it; false out of range.
    bool setGroupIndex(std::int32_t group, std::int32_t index);
    // The mode manager's entry of the tool a group offers; null for a group out of range or a
    // tool the manager lacks.
    const ToolEntry *currentTool(const ModeMngr &modes, std::int32_t group) const;
    // Marks the first group and place holding the tool as current; false when none holds it.
    bool selectTool(const ModeMngr &modes, ToolPair tool);
    // The group's key: its tool becomes current, or, when it already is, the group steps to
    // its next tool (back to the first after the last). False when nothing changed.
    bool selectGroupCommand(ModeMngr &modes, std::int32_t group);
    // The group's toggle key (command 38976 + group): switches to the group's tool and
    // remembers the tool it left; the same key again, while that tool is still current, goes
    // back. False when nothing changed.
    bool toggleGroupCommand(ModeMngr &modes, std::int32_t group);
    std::int32_t toggledGroup() const { return toggledGroup_; }
    // The brush group's entries are the brush-set window's slots: its key, pressed while the
    // brush is current, steps that window to its next slot through here (false: no step).
    std::function<bool()> stepBrushSlot;

private:
    struct Group {
        std::vector<std::int32_t> ids;
        std::int32_t current = 0;
    };
    bool choose(ModeMngr &modes, ToolPair tool);
    bool toggleGroup(ModeMngr &modes, std::int32_t group);

    std::array<Group, kGroupCount> groups_;
    std::int32_t currentGroup_ = -1;
    // The last toggle: its group (-1 none), the tool it left and the tool it set.
    std::int32_t toggledGroup_ = -1;
    ToolPair returnTo_{};
    ToolPair toggledTo_{};
};

} // namespace morvane
