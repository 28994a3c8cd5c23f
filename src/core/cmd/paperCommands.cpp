#include "core/cmd/paperCommands.h"

namespace morvane {

void installPaperCommands(CmdMngr &manager) {
    manager.setGroupHandler(kGroupPaper, paperCommand);
    manager.setGroupHandler(kGroupSelection, selectionCommand);
    manager.setGroupHandler(kGroupFill, fillCommand);
    manager.setGroupHandler(kGroupFilter, filterCommand);
}

void fileUndoRecord(CmdMngr &manager, std::unique_ptr<UndoRecord> record) {
    const std::int32_t serial = manager.undoStack().push(std::move(record));
    manager.setCommandUndoSerial(serial > 0 ? serial : 0);
}

std::int32_t paperCommand(CmdMngr &manager, CmdParam &command, const CmdContext &) {
    switch (command.code) {
    case 0:
        return newPaper(manager, command);
    case 1:
        return newPaperFromBitmap(manager, command);
    case 2:
        return manager.loadPaperFile(command);
    case 6:
    case 7:
    case 11:
    case 15:
    case 20:
    case 21:
    case 22:
    case 23:
        return paperAttrCommand(manager, command);
    case 8:
    case 9:
    case 10:
        return paperGeometryCommand(manager, command);
    case 16:
        return setLayerVisibility(manager, command);
    case 254:
    case 255:
        return CmdMngr::kDone;
    default:
        return CmdMngr::kBadCode;
    }
}

} // namespace morvane
