#include "core/cmd/layerCommands.h"

#include "core/cmd/cmdMngr.h"

namespace morvane {

void installLayerCommands(CmdMngr &manager) {
    manager.setGroupHandler(kGroupLayer, &layerCommand);
}

std::int32_t layerCommand(CmdMngr &manager, CmdParam &command, const CmdContext &) {
    switch (command.code) {
    case 0:
        return newLayerCommand(manager, command);
    case 8:
        return layerAttributesCommand(manager, command);
    case 1:
    case 2:
    case 3:
    case 6:
    case 7:
    case 9:
    case 10:
    case 17:
    case 18:
    case 19:
    case 24:
    case 25:
    case 29:
    case 44:
    case 45:
    case 48:
    case 49:
    case 65:
    case 66:
        return shortLayerCommand(manager, command);
    case 4:
    case 5:
    case 11:
    case 12:
    case 13:
    case 20:
    case 23:
    case 26:
    case 27:
    case 28:
    case 32:
    case 33:
    case 34:
    case 35:
    case 39:
    case 40:
    case 41:
    case 42:
    case 46:
    case 47:
        return longLayerCommand(manager, command);
    case 14:
    case 15:
    case 21:
    case 22:
    case 52:
    case 53:
    case 54:
    case 55:
        return layerTransformCommand(manager, command);
    default:
        return CmdMngr::kBadCode;
    }
}

} // namespace morvane
