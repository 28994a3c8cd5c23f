// Paper code 16: the visible flag of every layer at once, one byte per layer from the bottom
// in the extra data.
#include "core/cmd/commandBody_p.h"
#include "core/cmd/paperBodies.h"
#include "core/cmd/paperCommands.h"
#include "core/cmd/paperUndoRecord.h"

#include <algorithm>

namespace morvane {

namespace {

std::int32_t setVisibility(CmdMngr &manager, const CmdParam &command, const VisibilityBody &body) {
    const std::int32_t n = body.layerCount;
    // The recording finds the packet's end by the stated extra length, and the flags are read
    // only when the packet holds all of them.
    const std::int32_t stated = body.extraLength;
    if (stated != std::max(command.extraLength, 0) || stated < n || (stated > 0 && !command.extra))
        return CmdMngr::kBadParameter;
    Paper &paper = manager.paper();
    LayerList &layers = paper.layers();
    if (n == 0 || layers.count() != n)
        return CmdMngr::kFailed;
    // The flags are kept as stored, so undo gives back exactly what was there.
    std::vector<std::uint8_t> before(static_cast<std::size_t>(n));
    std::vector<std::uint8_t> after(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        before[static_cast<std::size_t>(i)] = layers.at(i)->attrs().visible;
        after[static_cast<std::size_t>(i)] = command.extra[i] != 0 ? 1 : 0;
    }
    UndoInfo info(PaperUndoRecord::kVisibility);
    info.takeBeforeState(paper);
    for (std::int32_t i = 0; i < n; ++i)
        layers.at(i)->attrs().visible = after[static_cast<std::size_t>(i)];
    info.changes = {undoChange::LayerVisibility{std::move(before), std::move(after)}};
    return fileUndo(manager, info);
}

} // namespace

std::int32_t setLayerVisibility(CmdMngr &manager, const CmdParam &command) {
    return withBody<VisibilityBody>(manager, command, setVisibility);
}

} // namespace morvane
