/*
 * Keeps one current tool for the whole application and carries each change of it to whoever shows
 * it. The static tool rows are turned once into run-time entries with real cursors, which init
 * must do before lookups find anything. A change enters at setModeValue, which records the old
 * tool, lets switchToMode update the current mode and its remembered sub-mode, then hands the
 * record to one view or to the host's tool box, options window and views.
 */
#include "gui/modes/modeMngr.h"

#include "core/base/appException.h"
#include "core/base/messageSink.h"

namespace morvane {

// Cursor number 0 marks a row that uses a system shape. Any other number goes to the source, and
// an empty source gives the arrow rather than a call that would throw.
QCursor resolveToolCursor(const ToolModeRow &row, const ToolCursorSource &cursors) {
    if (row.cursorNumber == 0)
        return QCursor(row.systemCursor == kSystemIBeam ? Qt::IBeamCursor : Qt::ArrowCursor);
    return cursors ? cursors(row.cursorNumber) : QCursor(Qt::ArrowCursor);
}

// The index must hold at least modeCount elements. Allocation failures leave here as exceptions,
// so the result is true whenever the function returns.
bool ModeTable::build(std::int32_t modeCount, const ToolModeIndex *index,
                      const ToolCursorSource &cursors) {
    std::vector<ModeToolList> lists(static_cast<std::size_t>(modeCount));
    for (std::int32_t m = 0; m < modeCount; ++m) {
        ModeToolList &list = lists[static_cast<std::size_t>(m)];
        list.resize(index[m].rowCount);
        for (std::size_t j = 0; j < index[m].rowCount; ++j) {
            const ToolModeRow &row = index[m].rows[j];
            ToolEntry &e = list[j];
            e.toolMode = row.mode;
            e.toolSub = row.sub;
            e.toolName = row.name;
            e.toolCursor = resolveToolCursor(row, cursors);
            e.toolImage = row.image;
            e.toolKey = static_cast<std::uint8_t>(row.key);
        }
    }
    // The lists are filled aside and moved in last, so an exception on the way leaves the former
    // table whole.
    lists_ = std::move(lists);
    return true;
}

const ToolEntry *ModeTable::entry(std::int32_t mode, std::int32_t sub) const {
    if (mode < 0 || sub < 0 || static_cast<std::size_t>(mode) >= lists_.size())
        return nullptr;
    const ModeToolList &list = lists_[static_cast<std::size_t>(mode)];
    return static_cast<std::size_t>(sub) < list.size() ? &list[static_cast<std::size_t>(sub)]
                                                       : nullptr;
}

ToolEntry *ModeTable::entry(std::int32_t mode, std::int32_t sub) {
    // as_const picks the const overload; without it this function would call itself without end.
    return const_cast<ToolEntry *>(std::as_const(*this).entry(mode, sub));
}

ModeMngr::ModeMngr() {
    // The layer tools start on the selection-layer move.
    subModes[Mode::kLayerTools] = 4;
}

bool ModeMngr::init(const ToolCursorSource &cursors) {
    try {
        return modeTable.build(kModeCount, toolModeTable().data(), cursors);
    } catch (const std::exception &e) {
        // Only memory failures become a warning and false; anything else goes on to the caller.
        if (!isMemoryFailure(e))
            throw;
        threadSink().warning(AppException::messageOf(34));
        return false;
    }
}

std::int32_t ModeMngr::rememberedSub(std::int32_t mode) const {
    return mode >= 0 && mode < kModeCount ? subModes[static_cast<std::size_t>(mode)] : 0;
}

const ToolEntry *ModeMngr::toolEntryById(std::int32_t id) const {
    return toolEntry(toolPairOfId(id));
}

std::int32_t ModeMngr::modeOptPage() const {
    return toolOptionsPage(currentTool());
}

bool ModeMngr::isBoxTool(std::int32_t *kind) const {
    return isBoxToolPair(currentTool(), kind);
}

// The mode indexes subModes unchecked, so it must already be in range, as setModeValue makes sure.
// From (6, 4), asking for (6, -1) or (6, 4) changes nothing, while (6, 2) stores 2. From mode 1,
// (6, -1) returns to mode 6 with its stored sub-mode.
bool ModeMngr::switchToMode(std::int32_t mode, std::int32_t sub) {
    std::int32_t &remembered = subModes[static_cast<std::size_t>(mode)];
    if (curMode == mode && (sub == -1 || sub == remembered))
        return false;
    curMode = mode;
    if (sub != -1)
        remembered = sub;
    return true;
}

std::uint32_t ModeMngr::setModeValue(ModeChangeTarget *view, ToolPair wanted, bool endFirst,
                                     bool temporary) {
    if (wanted.mode < 0 || wanted.mode >= kModeCount)
        wanted = {0, 0};
    // The record is filled before switchToMode, which overwrites the very mode and sub-mode that
    // prevMode and prevSub must hold.
    ModeChange change;
    change.prevMode = curMode;
    change.prevSub = rememberedSub(curMode);
    change.newMode = wanted.mode;
    change.newSub = wanted.sub;
    change.endFirst = endFirst ? 1 : 0;
    change.temporary = temporary ? 1 : 0;
    const bool changed = switchToMode(wanted.mode, wanted.sub);
    // The manager's own tool has changed by now even for a single view; the tool box and options
    // window are left alone.
    if (view != nullptr) {
        view->applyModeChange(change);
        return changed ? 1 : 0;
    }
    if (host_ != nullptr) {
        host_->selectToolInToolBox(currentTool());
        host_->rebuildToolOptions(modeOptPage());
        // Every view decides from the record whether its own tool changed, so they are told
        // even when the manager's tool stayed.
        for (ModeChangeTarget *target : host_->allViews())
            target->applyModeChange(change);
    }
    return changed ? 1 : 0;
}

// Changes the table entry only and tells no view. A tool outside the table is ignored.
void ModeMngr::setToolCursor(ToolPair tool, const QCursor &cursor) {
    if (ToolEntry *e = modeTable.entry(tool.mode, tool.sub))
        e->toolCursor = cursor;
}

} // namespace morvane
