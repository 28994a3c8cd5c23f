#pragma once

#include "core/cmd/cmdMngr.h"

#include <cstdint>

namespace morvane {

// The handlers of the paper (group 4), selection and mask (10), fill and erase (16) and filter
// (28) commands. Each checks its body before anything changes and leaves the paper as it was
// when it fails.

// Plugs every handler of these groups into the manager, and the paper, mask and pixel undo
// records into the undo history.
void installPaperCommands(CmdMngr &manager);

// Group 4: new papers (0 empty, 1 from a bitmap, 3 from the clipboard), the paper file load (2),
// the attribute commands (6, 7, 11, 15, 22, 23), the geometry commands (8, 9, 10), the visibility
// of all layers (16) and the markers 254 and 255; -8 for every other code.
std::int32_t paperCommand(CmdMngr &manager, CmdParam &command, const CmdContext &live);
std::int32_t newPaper(CmdMngr &manager, const CmdParam &command);
std::int32_t newPaperFromBitmap(CmdMngr &manager, const CmdParam &command);
std::int32_t newPaperFromClipboard(CmdMngr &manager, const CmdParam &command);
std::int32_t paperAttrCommand(CmdMngr &manager, const CmdParam &command);
std::int32_t paperGeometryCommand(CmdMngr &manager, const CmdParam &command);
std::int32_t setLayerVisibility(CmdMngr &manager, const CmdParam &command);

std::int32_t selectionCommand(CmdMngr &manager, CmdParam &command, const CmdContext &live);
std::int32_t fillCommand(CmdMngr &manager, CmdParam &command, const CmdContext &live);
std::int32_t filterCommand(CmdMngr &manager, CmdParam &command, const CmdContext &live);

// The result of a command refused because its undo record could not be made: the paper, the
// recording and the history are as they were.
inline constexpr std::int32_t kNoUndoRecord = -13;

// Takes the paper's state after the command into the description and files the undo record
// it describes; its serial becomes the command's. A change that cannot be undone is not kept:
// when the record cannot be made (no memory for it), the description itself puts the paper
// back and the command is refused (kNoUndoRecord). Only a change that cannot be put back either
// (a description no record accepts, or memory still short after the block pool gave back its
// spare slabs) stays without a record: CmdMngr::kUndoIncomplete, the history then goes. The
// handler's result.
std::int32_t fileUndo(CmdMngr &manager, UndoInfo &info);

} // namespace morvane
