#pragma once

#include <QPoint>

namespace morvane {

struct MenuTable;
class UICtrlWnd;

// Opens the context menu of a list row at a point of the window's client area: left-aligned
// 4 pixels up and left of it, or right-aligned when it is within 300 pixels of the screen's right
// edge. Its items take their states from the frame's command rules as it opens, and the chosen
// command is routed like the frame's menu commands (to the active view and document).
void openListPopupMenu(UICtrlWnd &wnd, const MenuTable &table, QPoint clientPoint);

} // namespace morvane
