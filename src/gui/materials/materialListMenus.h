#pragma once

#include <span>

namespace morvane {

struct MenuTable;

// The menus of the brush-set and gradient list windows. The recent-set sub-menus are filled
// as they open from the windows' recent lists.

// The brush-set window: its menu bar, the pane menu (everything in one menu) and the list's
// context menus on the blank area, on an item with auto-save on and with auto-save off.
std::span<const MenuTable *const> brushSetMenuBar();
const MenuTable &brushSetPaneMenu();
const MenuTable &brushSetBlankMenu();
const MenuTable &brushSetItemMenuAutoSave();
const MenuTable &brushSetItemMenu();

// The gradient window: its menu bar, the pane menu and the context menus on an item and on the
// blank area.
std::span<const MenuTable *const> gradientMenuBar();
const MenuTable &gradientPaneMenu();
const MenuTable &gradientItemMenu();
const MenuTable &gradientBlankMenu();

} // namespace morvane
