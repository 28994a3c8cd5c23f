/*
 * Sets the scroll bars' ranges, steps and positions from outside and reads them back. The two
 * setters raise settingScroll_ while they work, so a derived view can tell these changes from the
 * user's scrolling.
 */
#include "gui/view/scrollViewEx.h"

#include <QScrollBar>

#include <algorithm>

namespace morvane {

CScrollViewEx::CScrollViewEx(QWidget *parent) : QAbstractScrollArea(parent) {}

void CScrollViewEx::invalidateRect(const Rect &rect, bool) {
    // The right and bottom edges are exclusive, so the plain differences give width and height.
    // The erase flag has no effect here.
    if (!rect.isEmpty())
        viewport()->update(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void CScrollViewEx::scrollToDevicePoint(Point position) {
    // setValue emits its signals before it returns, so the flag must cover both calls.
    settingScroll_ = true;
    horizontalScrollBar()->setValue(std::clamp(position.x, 0, horizontalScrollBar()->maximum()));
    verticalScrollBar()->setValue(std::clamp(position.y, 0, verticalScrollBar()->maximum()));
    settingScroll_ = false;
}

void CScrollViewEx::setScrollSizes(Size total, Size page, Size line) {
    settingScroll_ = true;
    // The range is what does not fit the viewport: 1000 pixels in a 300 pixel client scroll from 0
    // to 700, and a smaller total gives 0. Narrowing a range can also move the bar's value, hence
    // the flag.
    const QSize client = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, total.w - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, total.h - client.height()));
    horizontalScrollBar()->setPageStep(page.w);
    verticalScrollBar()->setPageStep(page.h);
    horizontalScrollBar()->setSingleStep(line.w);
    verticalScrollBar()->setSingleStep(line.h);
    settingScroll_ = false;
}

Point CScrollViewEx::deviceScrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

} // namespace morvane
