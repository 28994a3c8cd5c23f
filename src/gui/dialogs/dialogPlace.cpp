#include "gui/dialogs/dialogPlace.h"

#include <QWidget>

namespace morvane {

QPoint closedPlace(const QWidget &dialog) {
    return dialog.geometry().topLeft();
}

void placeDialogAt(QWidget &dialog, QPoint place) {
    // move() places the frame's corner once the frame is known, the client's before.
    const QPoint off = place - dialog.geometry().topLeft();
    if (!off.isNull())
        dialog.move(dialog.pos() + off);
}

} // namespace morvane
