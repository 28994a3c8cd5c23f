#include "gui/app/appCursors.h"

#include <QPixmap>

namespace morvane {

int AppCursors::load(const std::string &cursorFile) {
    // The drawing tools point with a cross; the arrow is for choosing, the four-way arrow for
    // moving a selection.
    cursors_.fill(QCursor(Qt::CrossCursor));
    cursors_[0] = QCursor(Qt::ArrowCursor);
    cursors_[10] = QCursor(Qt::SizeAllCursor);
    if (!cursorFile.empty()) {
        const QPixmap image(QString::fromStdString(cursorFile));
        if (!image.isNull())
            cursors_[2] = QCursor(image, image.width() / 2, image.height() / 2);
    }
    return kCount;
}

const QCursor &AppCursors::at(int index) const {
    return cursors_[index >= 0 && index < kCount ? index : 0];
}

} // namespace morvane
