#pragma once

#include "gui/modes/toolModeTable.h"

#include <QCursor>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace morvane {

// One tool at run time.
struct ToolEntry {
    std::int32_t toolMode = 0;
    std::int32_t toolSub = 0;
    std::string toolName;
    // Shown by a view over the paper when nothing more specific applies.
    QCursor toolCursor;
    // Picture of the tool box (0..60); 23 shows the current brush preset's picture instead.
    std::int32_t toolImage = 0;
    // Key letter, 0 for none.
    std::uint8_t toolKey = 0;
};

using ModeToolList = std::vector<ToolEntry>;

// Gives the cursor of a cursor number: 1..44 the application's table, above that the program's
// cursor of that resource number.
using ToolCursorSource = std::function<QCursor(std::int32_t number)>;

// The run-time tool table: one list per mode, index = sub-mode.
class ModeTable {
public:
    bool build(std::int32_t modeCount, const ToolModeIndex *index, const ToolCursorSource &cursors);
    const ToolEntry *entry(std::int32_t mode, std::int32_t sub) const;
    ToolEntry *entry(std::int32_t mode, std::int32_t sub);
    std::size_t modeCount() const { return lists_.size(); }

private:
    std::vector<ModeToolList> lists_;
};

// One tool change as the views receive it. newSub is -1 when the caller asked for the mode's
// remembered sub-mode.
struct ModeChange {
    std::int32_t prevMode = 0;
    std::int32_t prevSub = 0;
    std::int32_t newMode = 0;
    std::int32_t newSub = 0;
    // End what the current tool is doing before switching.
    std::uint8_t endFirst = 0;
    // The change hooks or unhooks a temporary tool.
    std::uint8_t temporary = 0;
};

// A canvas view as the mode manager sees it.
class ModeChangeTarget {
public:
    virtual ~ModeChangeTarget() = default;
    // The low byte of the result is 1.
    virtual std::uint32_t applyModeChange(const ModeChange &change) = 0;
};

// What a tool change reaches beyond one view: the tool box, the tool options window and every
// view of every open document. The main frame installs it; without it only the manager changes.
class ModeMngrHost {
public:
    virtual ~ModeMngrHost() = default;
    virtual void selectToolInToolBox(ToolPair tool) = 0;
    virtual void rebuildToolOptions(std::int32_t page) = 0;
    virtual std::vector<ModeChangeTarget *> allViews() = 0;
};

// The tool of the whole application: the current mode and the sub-mode last chosen in every
// mode, so that returning to a mode brings back its last tool. Every change goes through
// setModeValue.
class ModeMngr {
public:
    ModeMngr();

    // Builds the tool table; a memory failure is reported (error 34) and answers false.
    bool init(const ToolCursorSource &cursors);
    void setHost(ModeMngrHost *host) { host_ = host; }

    std::int32_t currentMode() const { return curMode; }
    std::int32_t rememberedSub(std::int32_t mode) const;
    ToolPair currentTool() const { return {curMode, rememberedSub(curMode)}; }

    const ToolEntry *toolEntry(ToolPair tool) const { return modeTable.entry(tool.mode, tool.sub); }
    // The entry of a tool id (ids outside 0..43 stand for id 0); null outside the table.
    const ToolEntry *toolEntryById(std::int32_t id) const;
    // The options page of the current tool.
    std::int32_t modeOptPage() const;
    bool isBoxTool(std::int32_t *kind = nullptr) const;
    // Makes mode current with sub-mode sub (-1: its remembered one); true when anything changed.
    bool switchToMode(std::int32_t mode, std::int32_t sub);
    // The single entry of a tool change. With a view, only that view is told (a temporary
    // tool); without one the tool box, the options window and every view. The changed flag is
    // the low byte of the result. A mode outside 0..10 selects (0, 0).
    std::uint32_t setModeValue(ModeChangeTarget *view, ToolPair wanted, bool endFirst,
                               bool temporary);
    // A new cursor for one tool (the brush cursor after the user changed its file).
    void setToolCursor(ToolPair tool, const QCursor &cursor);

    ModeTable modeTable;
    std::int32_t curMode = 0;
    std::array<std::int32_t, kModeCount> subModes{};

private:
    ModeMngrHost *host_ = nullptr;
};

// The cursor of a tool table row: the system ones by their shape, the others from the source
// (the arrow without one).
QCursor resolveToolCursor(const ToolModeRow &row, const ToolCursorSource &cursors);

} // namespace morvane
