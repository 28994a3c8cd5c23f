#include "gui/dialogs/options/clickSwatch.h"

#include <QMouseEvent>

namespace morvane {

ClickSwatch::ClickSwatch(QWidget *parent, std::function<void()> clicked)
    : BMViewWnd(parent), clicked_(std::move(clicked)) {}

void ClickSwatch::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        clicked_();
}

} // namespace morvane
