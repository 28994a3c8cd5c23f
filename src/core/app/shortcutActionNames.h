#pragma once

#include <cstdint>
#include <string>

namespace morvane {

// What the tool box tells the shortcut names: its number of rows and the name of the tool
// chosen in a row. The tool-box buttons have no fixed names; keys bound to them are shown
// with the tool the button holds now.
class ToolRowNames {
public:
    virtual ~ToolRowNames() = default;
    virtual std::int32_t rowCount() const = 0;
    // The name of the tool chosen in the row, "unknown" when the row has none.
    virtual std::string rowToolName(std::int32_t row) const = 0;
};

// The names of an action as the shortcut editor lists it: the category's name and the
// action's. Tool-box buttons, pen methods and blend shortcuts are named from what they do now;
// toolBox is null when the tool box does not exist (the catalogue names stand). False when
// the action has no name (such slots are not listed).
bool shortcutActionName(std::int32_t category, std::int32_t item, std::string &categoryName,
                        std::string &actionName, const ToolRowNames *toolBox);
// The live name of a tool-box command; false outside the tool-box ranges, without a tool box
// or for a row it does not have.
bool toolButtonActionName(std::uint32_t command, std::string &out, const ToolRowNames *toolBox);
// The live name of a blend shortcut command; false outside the blend ranges or for a
// shortcut without a blend mode.
bool blendActionName(std::uint32_t command, std::string &out);

} // namespace morvane
