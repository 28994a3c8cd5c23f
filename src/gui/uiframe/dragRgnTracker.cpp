/*
 * Runs the mouse drags of the docking windows: a tracker grabs the mouse for its window and shows
 * its region as a masked overlay. The derived trackers supply the window and, for the splitter,
 * another shape; those for captions and tabs also keep the shared drag flag and clear the owner's
 * drop mark. The caller sets startRect, then calls begin, and end returns the mouse and drops the
 * region.
 */
#include "gui/uiframe/dragRgnTracker.h"

#include "gui/uiframe/dockBaseList.h"
#include "gui/uiframe/dockBaseWnd.h"
#include "gui/uiframe/dockDragState.h"
#include "gui/uiframe/dockUICtrlWnd.h"

#include <QPainter>
#include <QWidget>

namespace morvane {

// The outline: a top-level window that never takes input or focus, shaped by the region and
// filled with a halftone pattern so that it shows on any background.
class DragRgnTracker::Overlay : public QWidget {
public:
    Overlay()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                               Qt::X11BypassWindowManagerHint) {
        // Showing the outline must not take the activation from the window being dragged.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("dockDragOutline"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), QBrush(Qt::black, Qt::Dense4Pattern));
    }
};

DragRgnTracker::DragRgnTracker() = default;
// Defaulted here, where QWidget is a complete type, as deleting overlay_ requires.
DragRgnTracker::~DragRgnTracker() = default;

bool DragRgnTracker::begin(const QPoint &point) {
    if (dragging)
        return false;
    buildRegion();
    // Both points start equal, so the first outline lies exactly on startRect.
    startPoint = regionPoint = point;
    dragging = true;
    showOutline(point);
    if (QWidget *w = window())
        w->grabMouse();
    return true;
}

bool DragRgnTracker::end(const QPoint &) {
    if (!dragging)
        return false;
    hideOutline();
    region = QRegion();
    // Cleared before the mouse is released, so a handler of the resulting event sees the drag as
    // over. The grab is given back only if this window still holds it.
    dragging = false;
    if (QWidget *w = window(); w && QWidget::mouseGrabber() == w)
        w->releaseMouse();
    return true;
}

void DragRgnTracker::buildRegion() {
    regionRect = startRect;
    // Cuts the inside out of the rectangle: 100 x 50 loses its inner 96 x 46 and leaves the frame.
    region = QRegion(startRect).subtracted(QRegion(startRect.adjusted(2, 2, -2, -2)));
}

void DragRgnTracker::drawOutline(const QPoint &point) {
    // Made at the first drawing and then kept, hidden between uses.
    if (!overlay_)
        overlay_ = std::make_unique<Overlay>();
    const QRegion moved = region.translated(point - regionPoint);
    const QRect box = moved.boundingRect();
    if (box.isEmpty()) {
        overlay_->hide();
        return;
    }
    overlay_->setGeometry(box);
    // A mask is in the widget's own coordinates, so the screen position of the box is taken off.
    overlay_->setMask(moved.translated(-box.topLeft()));
    overlay_->show();
}

bool DragRgnTracker::hideOutline() {
    if (!outlineShown)
        return false;
    if (overlay_)
        overlay_->hide();
    outlineShown = false;
    return true;
}

bool DragRgnTracker::showOutline(const QPoint &point) {
    outlinePoint = point;
    drawOutline(point);
    regionPoint = point;
    outlineShown = true;
    return true;
}

QRect DragRgnTracker::outlineRect() const {
    return outlineShown && overlay_ ? overlay_->geometry() : QRect();
}

QWidget *DockWndDragTracker::window() const {
    return &owner_;
}

bool DockWndDragTracker::begin(const QPoint &point) {
    // The shared state may be absent; the drag then runs without the flag.
    if (DockDragState *state = sharedDockDragState())
        state->windowDragActive = true;
    return DragRgnTracker::begin(point);
}

bool DockWndDragTracker::end(const QPoint &point) {
    if (DockDragState *state = sharedDockDragState())
        state->windowDragActive = false;
    // The drop mark is touched only if a drag was really running.
    if (!DragRgnTracker::end(point))
        return false;
    owner_.removeHover();
    return true;
}

QWidget *DockTabDragTracker::window() const {
    return &owner_;
}

bool DockTabDragTracker::begin(const QPoint &point) {
    // A tab drag takes the state from the list of its own base, not from the shared pointer.
    owner_.list().dragState().windowDragActive = true;
    return DragRgnTracker::begin(point);
}

bool DockTabDragTracker::end(const QPoint &point) {
    owner_.list().dragState().windowDragActive = false;
    if (!DragRgnTracker::end(point))
        return false;
    owner_.removeHover();
    return true;
}

QWidget *DockSplitTracker::window() const {
    return &owner_;
}

void DockSplitTracker::buildRegion() {
    regionRect = startRect;
    // The whole rectangle stays solid, unlike the hollow frame of the other drags.
    region = QRegion(startRect);
}

} // namespace morvane
