#include "gui/app/mdiClient.h"

#include <QEvent>
#include <QMouseEvent>

namespace morvane {

CMDIClient::CMDIClient(QWidget *parent) : QMdiArea(parent) {
    setBackground(QColor(kBackground));
    viewport()->setMouseTracking(true);
}

bool CMDIClient::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        emit openFileRequested();
        return true;
    }
    // Moves a paper window let pass reach here too: only the bare background counts.
    if (event->type() == QEvent::MouseMove &&
        viewport()->childAt(static_cast<QMouseEvent *>(event)->position().toPoint()) == nullptr)
        emit pointerOverBackground();
    return QMdiArea::viewportEvent(event);
}

} // namespace morvane
