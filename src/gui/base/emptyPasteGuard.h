#pragma once

class QApplication;

namespace morvane {

// Makes a paste into a multi-line text field (a QTextEdit or QPlainTextEdit that can be edited)
// do nothing when there is nothing to paste. Those fields read the first format of the data
// they paste without asking whether it has one (Qt 6.4), and the clipboard, or the X selection
// that a middle click pastes, hands out data without any format while nothing is copied: the
// program would end. Installed once on the application, it covers every such field of every
// window: a middle click and the paste keys (Ctrl+V, Shift+Insert) are dropped then, and pass
// as usual while there is data to paste.
void installEmptyPasteGuard(QApplication &app);

} // namespace morvane
