#include "gui/view/zarelView.h"

#include "gui/view/brushGhostOverlay.h"
#include "gui/view/viewInputRouter.h"
#include "gui/view/viewScrollZoom.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace morvane {

Point CZarelView::mirrored(Point point) const {
    return flipped_ ? Point{clientSize_.w - point.x - 1, point.y} : point;
}

void CZarelView::endButton(std::int32_t button, const ViewMouse *mouse) {
    input_->endButton(button, mouse);
}

bool CZarelView::releaseButtons(const Point *point) {
    return input_->releaseButtons(point);
}

void CZarelView::mousePressEvent(QMouseEvent *event) {
    if (!input_->mousePress(event))
        CScrollViewEx::mousePressEvent(event);
}

void CZarelView::mouseReleaseEvent(QMouseEvent *event) {
    if (!input_->mouseRelease(event))
        CScrollViewEx::mouseReleaseEvent(event);
}

void CZarelView::mouseDoubleClickEvent(QMouseEvent *event) {
    input_->mouseDoubleClick(event);
}

void CZarelView::mouseMoveEvent(QMouseEvent *event) {
    input_->mouseMove(event);
}

void CZarelView::wheelEvent(QWheelEvent *event) {
    input_->wheel(event);
}

bool CZarelView::viewportEvent(QEvent *event) {
    input_->viewportEvent(event);
    return CScrollViewEx::viewportEvent(event);
}

void CZarelView::focusOutEvent(QFocusEvent *event) {
    // The window system takes the pointer away with the focus (a pop-up, another window):
    // the press that held it ends as a lost capture.
    input_->onCaptureChanged();
    CScrollViewEx::focusOutEvent(event);
}

void CZarelView::keyPressEvent(QKeyEvent *event) {
    // A key the tool lets pass goes on to the frame. The scroll area's own handling would
    // scroll the paper by the arrow and page keys; the view scrolls by its commands, the wheel
    // and the bars only.
    if (!input_->keyPress(event))
        event->ignore();
}

void CZarelView::keyReleaseEvent(QKeyEvent *event) {
    input_->keyRelease(event);
    CScrollViewEx::keyReleaseEvent(event);
}

} // namespace morvane
