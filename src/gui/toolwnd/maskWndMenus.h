#pragma once

#include "gui/base/menuTable.h"

#include <span>

namespace morvane {

// The mask window's menus as data. Their commands go through the main window's routing first
// (the document's selection and mask commands) and reach the window's own handlers only when
// nothing there takes them.

// The menu bar of the floating window, its menus left to right.
std::span<const MenuTable *const> maskWndMenuBar();
// The docked tab's menu: the items of the menu bar's menu.
const MenuTable &maskWndTabMenu();
// The pop-up menus on the selection's row, on a mask's row and outside the rows.
const MenuTable &selectionRowMenu();
const MenuTable &maskRowMenu();
const MenuTable &newMaskMenu();

} // namespace morvane
