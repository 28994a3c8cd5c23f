#include "gui/app/mdiClient.h"

#include <QEvent>
#include <QMouseEvent>

namespace morvane {

CMDIClient::CMDIClient(QWidget *parent) : QMdiArea(parent) {
    setBackground(QColor(kBackground));
}

bool CMDIClient::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        emit openFileRequested();
        return true;
    }
    return QMdiArea::viewportEvent(event);
}

} // namespace morvane
