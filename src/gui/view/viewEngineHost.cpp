/*
 * Passes the host calls on to one view and holds no logic of its own: sizes, scrolling, redraws
 * and painting go to view_, while the closing and flipped states are read straight from its
 * members.
 */
#include "gui/view/viewEngineHost.h"

#include "gui/view/zarelView.h"

namespace morvane {

bool ViewEngineHost::hostAlive() const {
    return !view_.closing_;
}

Size ViewEngineHost::hostClientSize() const {
    // Measures the viewport, so the space taken by scroll bars and the frame is left out.
    const QSize s = view_.viewport()->size();
    return {s.width(), s.height()};
}

void ViewEngineHost::hostSetScrollSizes(Size total, Size page, Size line) {
    view_.setScrollSizes(total, page, line);
}

void ViewEngineHost::hostScrollTo(Point position) {
    view_.scrollToDevicePoint(position);
}

void ViewEngineHost::hostRequestRedraw(bool now, bool erase) {
    view_.redrawNow(now, erase, true);
}

void ViewEngineHost::hostInvalidateRect(const Rect &rect, bool erase) {
    view_.invalidateRect(rect, erase);
}

void ViewEngineHost::hostPaintNow(const Rect &rect, bool ghost) {
    view_.paintView(rect, ghost);
}

bool ViewEngineHost::hostFlipped() const {
    return view_.flipped_;
}

} // namespace morvane
