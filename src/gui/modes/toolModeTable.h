#pragma once

#include "gui/base/toolModes.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace morvane {

// The drawing tools are 11 modes with one or more sub-modes each; a tool is the pair.
inline constexpr std::int32_t kModeCount = 11;
inline constexpr std::int32_t kToolCount = 43;
inline constexpr std::int32_t kToolIdCount = 44;
inline constexpr std::int32_t kMiddleButtonToolCount = 11;

struct ToolPair {
    std::int32_t mode = 0;
    std::int32_t sub = 0;
    bool operator==(const ToolPair &) const = default;
};

// One row of the static tool table. The cursor is a system cursor (number 0: the arrow
// 32512 or the I-beam 32513), entry 1..44 of the application's cursors, or above 44 a cursor
// of the program's own by that number.
struct ToolModeRow {
    std::int32_t mode;
    std::int32_t sub;
    const char *name;
    std::int32_t systemCursor;
    std::int32_t cursorNumber;
    std::int32_t image;
    char key;
};

// The rows of one mode.
struct ToolModeIndex {
    std::size_t rowCount;
    const ToolModeRow *rows;
};

inline constexpr std::int32_t kSystemArrow = 32512;
inline constexpr std::int32_t kSystemIBeam = 32513;

// The static source of the run-time tool table, one index record per mode.
const std::array<ToolModeIndex, kModeCount> &toolModeTable();

// The tool-box ids: the tool box, the tool commands and the settings name tools by them. Ids
// with flags 0 name no tool and stand for (0, 0).
struct ToolIdEntry {
    std::int32_t id;
    std::uint32_t flags;
    std::int32_t mode;
    std::int32_t sub;
};
const std::array<ToolIdEntry, kToolIdCount> &toolIdTable();
// The pair of a tool id; ids outside 0..43 give (0, 0).
ToolPair toolPairOfId(std::int32_t id);

// The page of the tool options window (0..14, 0: no options) of a tool.
std::int32_t toolOptionsPage(ToolPair tool);
// Whether the tool is one of the eight rectangle or ellipse tools; kind 0 rectangle, 1 ellipse.
bool isBoxToolPair(ToolPair tool, std::int32_t *kind);
// The tool of a middle-button choice 0..10; false for any other index.
bool middleButtonTool(std::int32_t index, ToolPair &tool);
// Whether the mode changes the paper (refused as a temporary tool while a script plays).
bool modeEditsPaper(std::int32_t mode);

} // namespace morvane
