#pragma once

#include <QRect>

class QWidget;

namespace morvane {

// The rectangle of a top-level window on the screen as the X server has it. Under a window
// manager Qt learns where a window went from the manager's reports, which can come late, out
// of order or not at all after a window was shown, moved and hidden in quick succession, so
// its own geometry() may name a place the window never had. The server's answer is the place
// the user sees. Off X, or for a window the system never got, it is the window's geometry().
QRect x11ScreenGeometry(const QWidget &window);

// Brings Qt's idea of a shown top-level window's place in step with the X server's: Qt places
// menus and other windows beside a window, and tells mouse positions, from its own idea. When
// the two differ the widget is moved to where its window is, which asks the server for the
// place the window already has. True when it differed.
bool followScreenPlace(QWidget &window);

} // namespace morvane
