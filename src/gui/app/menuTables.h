#pragma once

#include "gui/base/menuTable.h"

#include <span>

namespace morvane {

// The menu bar while a paper is open, its menus left to right.
std::span<const MenuTable *const> documentMenuBar();
// The menu bar without a paper.
std::span<const MenuTable *const> frameMenuBar();

// The mask window's menu bar menu.
const MenuTable &maskMenu();
// The layer window's pop-up menus on a layer, a layer folder and a single-colour layer.
const MenuTable &layerPopupMenu();
const MenuTable &layerFolderPopupMenu();
const MenuTable &singleColorLayerPopupMenu();
// The mask window's pop-up menus on the selection's entry, on a mask's entry and on the
// new-mask entry.
const MenuTable &selectionEntryPopupMenu();
const MenuTable &maskEntryPopupMenu();
const MenuTable &newMaskPopupMenu();

// A menu command whose handler is not built yet: the menus show it disabled. waitsFor names
// the window or part that will handle it.
struct WaitingCommand {
    int id;
    const char *waitsFor;
};
std::span<const WaitingCommand> waitingCommands();

} // namespace morvane
