#pragma once

#include <QPoint>

class QWidget;

namespace morvane {

// Dialogs that open where the last one of their kind was closed keep the corner of its client
// area. The frame is the window manager's and unknown before a dialog is shown: a frame
// corner taken as the next one's place would move each new dialog up by its title bar.
QPoint closedPlace(const QWidget &dialog);

// Puts the corner of the dialog's client area at place: before the dialog is shown, and once
// more when it shows, since some platforms take a place given before as the frame's.
void placeDialogAt(QWidget &dialog, QPoint place);

} // namespace morvane
