#pragma once

#include "gui/base/menuTable.h"

#include <span>

namespace morvane {

// The layer window's menus as data. Their commands are the document's layer commands: the
// window routes them like the main window's menus.

// The menu bar of the floating window, its menus left to right.
std::span<const MenuTable *const> layerWndMenuBar();
// The docked tab's menu: the same commands in one menu.
const MenuTable &layerWndTabMenu();
// The pop-up menus of a row: a colour layer, a folder, a single-colour layer.
const MenuTable &layerRowMenu();
const MenuTable &folderRowMenu();
const MenuTable &singleColorRowMenu();

} // namespace morvane
