#pragma once

class QApplication;

namespace morvane {

// Makes a dialog that closes while it has the keyboard give it back to the window that opened
// it: the window that was active when the dialog came up, or else the dialog's owner. A window
// manager does this on its own; without one the X server hands the focus to the screen's root,
// where the main window's menu keys (Alt+letter) would find no active window until the user
// clicked it. Installed once on the application; every dialog of the program takes this road.
void installDialogFocusReturn(QApplication &app);

} // namespace morvane
