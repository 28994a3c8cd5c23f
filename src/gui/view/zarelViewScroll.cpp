// The view's scrolling, zoom, rotation and overlay calls, which the tools and the preview
// window make on the view.
#include "gui/view/zarelView.h"

#include "gui/view/viewOverlayPainter.h"
#include "gui/view/viewScrollZoom.h"

namespace morvane {

// Passes the view's scrolling, zoom, rotation and overlay requests on to two helpers and hands
// back their results unchanged. Position, scale and angle go to scrollZoom_, transform and overlay
// repainting to overlayPainter_, so the view adds no checks of its own to those calls. Two paths
// hold logic here: view-change notices are dropped while kHooked is set in inputFlags, and scroll
// events are filtered before they reach the renderer.
void CZarelView::notifyViewChange(std::uint32_t bits) {
    // A temporary tool reports the change it made when it ends.
    if ((inputFlags & kHooked) != 0)
        return;
    callNotify(ModeNotify::kViewChanged, bits, nullptr);
}

// Moves the renderer first and lets scrollZoom_ follow up only when scrollBy reports true, so
// afterScroll sees the new position and a scroll that changed nothing costs no further work.
void CZarelView::scrollContentsBy(int dx, int dy) {
    // While settingScroll() holds, the event is ignored, so the renderer is not moved by it.
    if (settingScroll())
        return;
    // The signs flip between the two conventions: a dy of -10 reaches the renderer as +10.
    if (renderer.scrollBy(Point{-dx, -dy}))
        scrollZoom_->afterScroll();
}

bool CZarelView::setZoomLevel(std::int32_t level, const Point *anchor) {
    return scrollZoom_->setZoomLevel(level, anchor);
}

bool CZarelView::stepZoom(std::int32_t direction, const Point *anchor) {
    return scrollZoom_->stepZoom(direction, anchor);
}

bool CZarelView::setFreeScale(std::int32_t scale, const Point *anchor) {
    return scrollZoom_->setFreeScale(scale, anchor);
}

bool CZarelView::zoomToRect(const morvane::Box &windowRect) {
    return scrollZoom_->zoomToRect(windowRect);
}

bool CZarelView::fitToWindow(bool noEnlarge, bool noShrink) {
    return scrollZoom_->fitToWindow(noEnlarge, noShrink);
}

bool CZarelView::setViewAngle(double radians, const Point *anchor, const Point *centre) {
    return scrollZoom_->setViewAngle(radians, anchor, centre);
}

bool CZarelView::setQuarterTurns(std::int32_t count) {
    return scrollZoom_->setQuarterTurns(count);
}

bool CZarelView::applyQuarterTurns(std::int32_t k) {
    return scrollZoom_->applyQuarterTurns(k);
}

bool CZarelView::scrollByDelta(Point delta, bool updateScrollBars) {
    return scrollZoom_->scrollByDelta(delta, updateScrollBars);
}

bool CZarelView::autoScroll(Point point) {
    return scrollZoom_->autoScroll(point);
}

bool CZarelView::updateTransform(bool notify, bool rebuild) {
    return overlayPainter_->updateTransform(notify, rebuild);
}

bool CZarelView::refreshOverlay(bool invalidate, bool resetClip) {
    return overlayPainter_->refreshOverlay(invalidate, resetClip);
}

bool CZarelView::applyViewChange(std::uint32_t flags) {
    return overlayPainter_->applyViewChange(flags);
}

void CZarelView::repaintOverlay() {
    overlayPainter_->repaintOverlay();
}

void CZarelView::restartTimer() {
    overlayPainter_->restartTimer();
}

} // namespace morvane
