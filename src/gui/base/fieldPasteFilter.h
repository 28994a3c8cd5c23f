#pragma once

class QApplication;
class QWidget;

namespace morvane {

// Makes every editable text field of every window take its context menu and its pastes through
// the fields' source (gui/base/fieldPaste.h) instead of the toolkit's own ways, which ask the
// desktop's clipboard and wait on it: one-line fields, the lines of spin boxes and editable
// combo boxes, and multi-line fields. The right click opens fieldContextMenu; the paste keys
// (Ctrl+V, Shift+Insert) and a middle click (the X selection, where the window system has one)
// insert the source's text, never data without a format, on which a multi-line field would end
// the program. Installed once on the application; a field the toolkit shows read-only keeps
// the toolkit's menu, which reads nothing.
void installFieldPasteFilter(QApplication &app);

// Leaves a field's context menu, paste keys and middle click to the field itself: one that
// opens fieldContextMenu and pastes through pasteIntoField at moments of its own.
void handlesItsOwnPaste(QWidget *field);

} // namespace morvane
