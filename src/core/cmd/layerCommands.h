#pragma once

#include "core/cmd/cmdParam.h"

#include <cstdint>

namespace morvane {

class CmdContext;
class CmdMngr;

// Plugs the layer commands (group 8) into a command manager.
void installLayerCommands(CmdMngr &manager);

// The layer-command dispatcher: picks the handler by the command's code.
std::int32_t layerCommand(CmdMngr &manager, CmdParam &command, const CmdContext &live);

// The handler families, each checking its body first (-7).
// Codes with a 4-byte body of one or two indices.
std::int32_t shortLayerCommand(CmdMngr &manager, const CmdParam &command);
// Codes with a 20-byte body.
std::int32_t longLayerCommand(CmdMngr &manager, const CmdParam &command);
// New layer or folder from a layer description (code 0) and layer attributes (code 8); both
// move the name into the command's extra data.
std::int32_t newLayerCommand(CmdMngr &manager, CmdParam &command);
std::int32_t layerAttributesCommand(CmdMngr &manager, CmdParam &command);
// Transforms of a layer (codes 14, 15, 21, 22) or of a folder's members (52 to 55).
std::int32_t layerTransformCommand(CmdMngr &manager, const CmdParam &command);
// The part of a layer inside a mask split off (split) or copied to a new layer above, cut out
// of the layer when cut is set.
std::int32_t splitLayerCommand(CmdMngr &manager, std::int32_t a, std::int32_t b, bool split,
                               bool cut);

} // namespace morvane
