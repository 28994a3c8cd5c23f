#pragma once

#include "gui/base/menuBuilder.h"

#include <QPoint>

#include <span>

class QMenuBar;

namespace morvane {

struct MenuTable;
class UICtrlWnd;

// The menus of the layer and mask windows (menu bar, docked tab, pop-ups of the rows). Their
// items take their states from the frame's command rules (the window's own rules for the
// commands the frame does not know) as they open, and a chosen command goes the way of the
// window's tool-bar buttons: the frame's routing to the active view and document first, then
// the window's own handlers.
MenuHooks listWndMenuHooks(UICtrlWnd &wnd);

// The window's menu bar with the menus of tables, left to right; owned by the window.
QMenuBar *buildListWndMenuBar(UICtrlWnd &wnd, std::span<const MenuTable *const> tables);

// Opens the context menu of a list row at a point of the window's client area: left-aligned
// 4 pixels up and left of it, or right-aligned when it is within 300 pixels of the screen's
// right edge.
void openListPopupMenu(UICtrlWnd &wnd, const MenuTable &table, QPoint clientPoint);

} // namespace morvane
