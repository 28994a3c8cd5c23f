/*
 * Turns zoom, rotation and scroll requests from menus, the wheel and a pointer at the pane's edge
 * into calls on the view's renderer. The renderer reports whether its geometry changed, and only
 * then are the status text, transform and overlay refreshed and a notification possibly sent.
 * Scrolling has its own follow-up, which redraws at once and sends no notification from here. Menu
 * items carry their level or command as action data, which is read back once the menu closes.
 */
#include "gui/view/viewScrollZoom.h"

#include "core/app/commandIds.h"
#include "gui/view/viewOverlayPainter.h"
#include "gui/view/zarelView.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <algorithm>
#include <cstdlib>

namespace morvane {

namespace {

// The commands of the rotation menu's items: 0, 90, 180 and 270 degrees.
constexpr int kRotationCommand0 = cmd::kRotateView0;
// Angles are fixed point with 16 fraction bits: 90 degrees is 5898240, and a full turn of 23592960
// still fits 32 bits.
constexpr std::int32_t kDegree = 65536;

// Shows the menu with its bottom at the top of the pane; the chosen action or null.
QAction *execAbove(QMenu &menu, const QRect &pane) {
    // The menu has not been shown yet, so its height comes from the size hint.
    const QSize size = menu.sizeHint();
    return menu.exec(QPoint(pane.left(), pane.top() - size.height()));
}

} // namespace

// Passes `changed` through as the result, so callers can return it directly. Zero notifyBits
// refreshes the view without a notification, as fitToWindow does.
bool ViewScrollZoom::afterViewChange(bool changed, std::uint32_t notifyBits) {
    if (!changed)
        return false;
    view_.updateStatusText();
    view_.outlineStale_ = true;
    view_.updateTransform(true, false);
    view_.refreshOverlay(true, false);
    if (notifyBits != 0)
        view_.notifyViewChange(notifyBits);
    return true;
}

bool ViewScrollZoom::setZoomLevel(std::int32_t level, const Point *anchor) {
    // Must be read before the renderer call, which overwrites the scale.
    view_.scaleBeforeZoom = view_.renderer.scale;
    return afterViewChange(view_.renderer.setZoomLevel(level, anchor), ModeNotify::kScaleBit);
}

bool ViewScrollZoom::stepZoom(std::int32_t direction, const Point *anchor) {
    view_.scaleBeforeZoom = view_.renderer.scale;
    return afterViewChange(view_.renderer.stepZoom(direction, anchor), ModeNotify::kScaleBit);
}

bool ViewScrollZoom::setFreeScale(std::int32_t scale, const Point *anchor) {
    view_.scaleBeforeZoom = view_.renderer.scale;
    return afterViewChange(view_.renderer.setFreeScale(scale, anchor, nullptr),
                           ModeNotify::kScaleBit);
}

bool ViewScrollZoom::zoomToRect(const morvane::Box &windowRect) {
    view_.scaleBeforeZoom = view_.renderer.scale;
    return afterViewChange(view_.renderer.zoomToRect(windowRect), ModeNotify::kScaleBit);
}

bool ViewScrollZoom::fitToWindow(bool noEnlarge, bool noShrink) {
    return afterViewChange(view_.renderer.fitToWindow(noEnlarge, noShrink), 0);
}

bool ViewScrollZoom::setViewAngle(double radians, const Point *anchor, const Point *centre) {
    return afterViewChange(view_.renderer.setRotation(radians, anchor, centre),
                           ModeNotify::kRotationBit);
}

bool ViewScrollZoom::setQuarterTurns(std::int32_t count) {
    return afterViewChange(view_.renderer.setQuarterTurns(count, nullptr),
                           ModeNotify::kRotationBit);
}

void ViewScrollZoom::afterScroll() {
    view_.updateTransform(false, false);
    view_.overlayPainter().guideStep(false);
    view_.redrawNow(true, false, true);
    view_.outlineStale_ = true;
}

bool ViewScrollZoom::scrollByDelta(Point delta, bool updateScrollBars) {
    if (!view_.renderer.scrollBy(delta))
        return false;
    afterScroll();
    if (updateScrollBars && view_.renderer.needsScrollUpdate())
        view_.scrollToDevicePoint(view_.renderer.scrollPos);
    return true;
}

bool ViewScrollZoom::onMouseWheel(Qt::KeyboardModifiers modifiers, std::int32_t delta,
                                  Point point) {
    // Forward (away from the user) gives negative steps; a partial notch gives none.
    std::int32_t steps = delta / -120;
    switch (CZarelView::settings().toolWheelFunc) {
    case 0: {
        // One notch forward with a line step of 2 scrolls by -40, or by -120 with Shift; Ctrl
        // turns the same amount sideways.
        if (modifiers.testFlag(Qt::ShiftModifier))
            steps *= 3;
        const Point move = modifiers.testFlag(Qt::ControlModifier)
                               ? Point{steps * view_.renderer.lineStep.w * 20, 0}
                               : Point{0, steps * view_.renderer.lineStep.h * 20};
        return scrollByDelta(move, true);
    }
    case 1: {
        const bool inside = point.x >= 0 && point.y >= 0 && point.x < view_.clientSize_.w &&
                            point.y < view_.clientSize_.h;
        // Calls the renderer directly rather than this class's stepZoom, so that the wheel event
        // counts as handled even when the zoom does not change. A pointer outside the pane gives
        // no anchor.
        view_.scaleBeforeZoom = view_.renderer.scale;
        // Rolling towards the user zooms in.
        const Point anchor = view_.mirrored(point);
        if (steps == 0 || !view_.renderer.stepZoom(steps, inside ? &anchor : nullptr))
            return true;
        afterViewChange(true, ModeNotify::kScaleBit);
        return true;
    }
    default:
        // The pen size: the main frame's.
        return false;
    }
}

// Gives the move that brings p back inside a one-pixel margin; false when p is already there or
// auto scroll is off. In a pane 800 wide the inner range is 1 to 798, so x = 810 gives -12 and x =
// 0 gives 1.
bool ViewScrollZoom::edgeScrollDelta(Point p, Point &delta) const {
    if (!CZarelView::settings().useAutoScroll)
        return false;
    const std::int32_t l = 0, t = 0, r = view_.clientSize_.w, b = view_.clientSize_.h;
    if (p.x >= l + 1 && p.x < r - 1 && p.y >= t + 1 && p.y < b - 1)
        return false;
    auto target = [](std::int32_t v, std::int32_t lo, std::int32_t hi) {
        // In a pane two pixels wide hi - 2 would fall below lo + 1, so the lower bound wins.
        if (v < lo + 1 || hi == lo + 2)
            return lo + 1;
        return std::min(v, hi - 2);
    };
    delta = {target(p.x, l, r) - p.x, target(p.y, t, b) - p.y};
    // One-pixel corrections are doubled in a maximised frame, so -1 becomes -2; if either axis
    // exceeds one pixel, both stay as they are.
    if (view_.frameMaximised && std::abs(delta.x) <= 1 && std::abs(delta.y) <= 1)
        delta = {delta.x * 2, delta.y * 2};
    return true;
}

bool ViewScrollZoom::autoScroll(Point point) {
    Point delta;
    if (!edgeScrollDelta(point, delta))
        return false;
    // The view scrolls against the correction while the pointer and press point move with it: for
    // a delta of -12 the scroll is 12, and both points shift 12 to the left.
    scrollByDelta(Point{-delta.x, -delta.y}, true);
    // The cursor is placed in screen coordinates, so a mirrored view needs the horizontal sign
    // reversed.
    QCursor::setPos(QCursor::pos() + QPoint(view_.flipped_ ? -delta.x : delta.x, delta.y));
    view_.pressPoint = {view_.pressPoint.x + delta.x, view_.pressPoint.y + delta.y};
    return true;
}

void ViewScrollZoom::fillZoomMenu(QMenu &menu) const {
    for (std::int32_t level = 0; level < kZoomLevelCount; ++level) {
        QAction *item = menu.addAction(QString::fromUtf8(kZoomTable[level].label));
        item->setData(level);
        item->setCheckable(true);
        item->setChecked(level == view_.renderer.zoomIndex);
    }
}

void ViewScrollZoom::fillRotationMenu(QMenu &menu) const {
    // The menu names the clockwise turn the user sees.
    std::int32_t r = 360 * kDegree - view_.renderer.rotationDeg;
    // An unrotated view gives a full 360 degrees, which must wrap to 0 to match the first item.
    if (r >= 360 * kDegree)
        r -= 360 * kDegree;
    static constexpr const char *kLabels[] = {"0°", "90°", "180°", "270°"};
    for (int k = 0; k < 4; ++k) {
        QAction *item = menu.addAction(QString::fromUtf8(kLabels[k]));
        item->setData(kRotationCommand0 + k);
        item->setCheckable(true);
        // A rotationDeg of 90 degrees ticks the 270 item; an angle between quarter turns ticks
        // none.
        item->setChecked(r == 90 * kDegree * k);
    }
}

bool ViewScrollZoom::applyQuarterTurns(std::int32_t k) {
    // Mirroring swaps the sense of a quarter turn, so 1 and 3 change places, while 0 and 2 look
    // the same either way.
    if (view_.flipped_ && CZarelView::settings().prevRotFlipLR && (k == 1 || k == 3))
        k = 4 - k;
    return setQuarterTurns(k);
}

// True means an item was chosen, even if the zoom stayed the same; false means the menu was
// dismissed.
bool ViewScrollZoom::showZoomMenu(const QRect &paneOnScreen) {
    QMenu menu(&view_);
    fillZoomMenu(menu);
    const QAction *chosen = execAbove(menu, paneOnScreen);
    if (!chosen)
        return false;
    setZoomLevel(chosen->data().toInt());
    return true;
}

bool ViewScrollZoom::showRotationMenu(const QRect &paneOnScreen) {
    QMenu menu(&view_);
    fillRotationMenu(menu);
    const QAction *chosen = execAbove(menu, paneOnScreen);
    if (!chosen)
        return false;
    // The action belongs to the local menu, so its data is read before the menu goes out of scope.
    // Subtracting the base command leaves the number of quarter turns, 0 to 3.
    applyQuarterTurns(chosen->data().toInt() - kRotationCommand0);
    return true;
}

} // namespace morvane
