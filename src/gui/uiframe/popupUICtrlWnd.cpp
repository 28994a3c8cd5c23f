#include "gui/uiframe/popupUICtrlWnd.h"

#include "gui/uiframe/monitorFit.h"

#include <QCursor>
#include <QMouseEvent>

namespace morvane {

namespace {
// How often the pointer's place is looked at while a pop-up is open.
constexpr int kPointerWatchMs = 30;
} // namespace

PopupUICtrlWnd::PopupUICtrlWnd() {
    UIWndStyle style;
    style.caption = false;
    style.sysMenu = false;
    style.thickFrame = false;
    style.popup = true;
    setWndStyle(style);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // A part that gives the mouse up hands it back to the pop-up, not to nobody.
    parts.captureReleased = [this] {
        if (isVisible())
            takeMouse();
    };
    pointerWatch_.setInterval(kPointerWatchMs);
    connect(&pointerWatch_, &QTimer::timeout, this, &PopupUICtrlWnd::watchPointer);
}

bool PopupUICtrlWnd::fitToMonitor() {
    return clampToMonitor && keepWindowOnMonitor(this);
}

// A pop-up opened again keeps the parts of its first opening.
int PopupUICtrlWnd::run() {
    if (parts.empty() && !buildPopupParts())
        return 0;
    Box own{0, 0, width(), height()};
    adjustRect(own);
    ownRect = own;
    fitToMonitor();
    return exec();
}

void PopupUICtrlWnd::showEvent(QShowEvent *event) {
    UICtrlWnd::showEvent(event);
    takeMouse();
    pointerWatch_.start();
    afterOpen();
}

void PopupUICtrlWnd::hideEvent(QHideEvent *event) {
    pointerWatch_.stop();
    UICtrlWnd::hideEvent(event);
}

void PopupUICtrlWnd::watchPointer() {
    const QPoint at = clientArea()->mapFromGlobal(QCursor::pos());
    guarded("WM_MOUSEMOVE", [&] {
        closeWhenOutside({at.x(), at.y()});
        return true;
    });
}

void PopupUICtrlWnd::takeMouse() {
    if (clientArea() && parts.captureIndex() < 0)
        clientArea()->grabMouse();
}

bool PopupUICtrlWnd::insideAreas(const Point &p) const {
    auto in = [&p](const Box &b) {
        return p.x >= b.x && p.y >= b.y && p.x < b.x + b.w && p.y < b.y + b.h;
    };
    return in(ownRect) || in(ownerRect);
}

void PopupUICtrlWnd::closeWhenOutside(const Point &point) {
    if (parts.captureIndex() < 0 && !insideAreas(point))
        endModal(0);
}

void PopupUICtrlWnd::clientMouse(const UIMouse &mouse) {
    if (mouse.kind == UIMouse::Kind::kMove)
        closeWhenOutside(mouse.pos);
}

void PopupUICtrlWnd::mousePressEvent(QMouseEvent *event) {
    const QPoint at = clientArea()->mapFromGlobal(event->globalPosition().toPoint());
    const Point p{at.x(), at.y()};
    guarded("WM_BUTTONDOWN", [&] {
        clientMouse(UIMouse::of(*event, p));
        if (!insideAreas(p))
            endModal(0);
        return true;
    });
}

void PopupUICtrlWnd::mouseMoveEvent(QMouseEvent *event) {
    clientInput(*event, "WM_MOUSEMOVE");
}

void PopupUICtrlWnd::mouseReleaseEvent(QMouseEvent *event) {
    clientInput(*event, "WM_BUTTONUP");
}

void PopupUICtrlWnd::clientInput(const QMouseEvent &event, const char *what) {
    const QPoint at = clientArea()->mapFromGlobal(event.globalPosition().toPoint());
    clientArea()->mouseInput(UIMouse::of(event, {at.x(), at.y()}), what);
}

} // namespace morvane
