#pragma once

#include "core/cmd/cmdMngr.h"

#include <cstdint>
#include <memory>

namespace morvane {

// The handlers of the paper (group 4), selection and mask (10), fill and erase (16) and filter
// (28) commands. Each checks its body before anything changes and leaves the paper as it was
// when it fails; the undo record is made before the paper changes.

// Plugs every handler of these groups into the manager.
void installPaperCommands(CmdMngr &manager);

// Group 4: new papers (0 empty, 1 from a bitmap), the paper file load (2), the attribute
// commands (6, 7, 11, 15, 22, 23), the geometry commands (8, 9, 10), the visibility of all
// layers (16) and the markers 254 and 255; -8 for every other code.
std::int32_t paperCommand(CmdMngr &manager, CmdParam &command, const CmdContext &live);
std::int32_t newPaper(CmdMngr &manager, const CmdParam &command);
std::int32_t newPaperFromBitmap(CmdMngr &manager, const CmdParam &command);
std::int32_t paperAttrCommand(CmdMngr &manager, const CmdParam &command);
std::int32_t paperGeometryCommand(CmdMngr &manager, const CmdParam &command);
std::int32_t setLayerVisibility(CmdMngr &manager, const CmdParam &command);

std::int32_t selectionCommand(CmdMngr &manager, CmdParam &command, const CmdContext &live);
std::int32_t fillCommand(CmdMngr &manager, CmdParam &command, const CmdContext &live);
std::int32_t filterCommand(CmdMngr &manager, CmdParam &command, const CmdContext &live);

// Files a command's undo record; its serial (0 without a record) becomes the command's.
void fileUndoRecord(CmdMngr &manager, std::unique_ptr<UndoRecord> record);

} // namespace morvane
