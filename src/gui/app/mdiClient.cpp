#include "gui/app/mdiClient_p.h"

#include "gui/app/childFrame_p.h"
#include "gui/view/zarelView.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStyle>

#include <algorithm>

namespace morvane {

CMDIClient::CMDIClient(QWidget *parent) : QMdiArea(parent) {
    setBackground(QColor(kBackground));
    // The covered strips beside the viewport show the same grey.
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(kBackground));
    setPalette(grey);
    setAutoFillBackground(true);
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

QMargins CMDIClient::coveredMargins(const QRect &client, const std::vector<QRect> &bases) {
    if (client.width() <= 0 || client.height() <= 0)
        return {};
    const int third = client.width() / 3;
    int left = 0;
    int right = 0;
    for (const QRect &base : bases) {
        if (!base.intersects(client))
            continue;
        // QRect's right() is the last column: the strip ends one beyond it.
        if (base.left() - client.left() < third)
            left = std::max(left, base.right() + 1 - client.left());
        else if (client.right() - base.right() < third)
            right = std::max(right, client.right() + 1 - base.left());
    }
    // Bases all over the client leave it as it is: no paper window is worth nothing.
    if (client.width() - left - right < third)
        return {};
    return {left, 0, right, 0};
}

bool CMDIClient::setCoveredMargins(const QMargins &margins) {
    if (margins == margins_)
        return false;
    margins_ = margins;
    setViewportMargins(margins);
    return true;
}

QRect CMDIClient::screenRect() const {
    return {mapToGlobal(QPoint(0, 0)), size()};
}

namespace {

// The paper windows in the order they were opened.
std::vector<QMdiSubWindow *> paperWindows(const QMdiArea &area, bool minimised) {
    std::vector<QMdiSubWindow *> out;
    for (QMdiSubWindow *window : area.subWindowList(QMdiArea::CreationOrder))
        if (window->isVisible() && window->isMinimized() == minimised)
            out.push_back(window);
    return out;
}

// Each arranged window shows its paper in its middle: the scroll position of its old size
// could leave no more than a strip along the paper's edge in view.
void centrePapers(const std::vector<QMdiSubWindow *> &windows) {
    for (QMdiSubWindow *window : windows)
        if (const auto *frame = qobject_cast<CChildFrame *>(window))
            if (CZarelView *view = frame->canvasView())
                view->centrePaper();
}

} // namespace

void CMDIClient::tileStacked(bool sideBySide) {
    const std::vector<QMdiSubWindow *> windows = paperWindows(*this, false);
    if (windows.empty())
        return;
    const QSize room = viewport()->size();
    const int count = static_cast<int>(windows.size());
    const int length = sideBySide ? room.width() : room.height();
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow *window = windows[static_cast<std::size_t>(i)];
        if (window->isMaximized())
            window->showNormal();
        // The last window takes what the division leaves.
        const int from = length * i / count;
        const int to = length * (i + 1) / count;
        window->setGeometry(sideBySide ? QRect(from, 0, to - from, room.height())
                                       : QRect(0, from, room.width(), to - from));
    }
    centrePapers(windows);
}

void CMDIClient::cascade() {
    std::vector<QMdiSubWindow *> windows = paperWindows(*this, false);
    if (windows.empty())
        return;
    // The active window goes last, in front of the others.
    const auto active = std::find(windows.begin(), windows.end(), activeSubWindow());
    if (active != windows.end())
        std::rotate(active, active + 1, windows.end());
    const int step =
        std::max(1, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front()));
    const QSize room = viewport()->size();
    const int shift = step * static_cast<int>(windows.size() - 1);
    const QSize size(std::max(room.width() - shift, room.width() / 2),
                     std::max(room.height() - shift, room.height() / 2));
    int offset = 0;
    for (QMdiSubWindow *window : windows) {
        if (window->isMaximized())
            window->showNormal();
        // Past the room's edges the steps start again at the top left.
        if (offset + size.width() > room.width() || offset + size.height() > room.height())
            offset = 0;
        window->setGeometry(QRect(QPoint(offset, offset), size));
        window->raise();
        offset += step;
    }
    if (active != windows.end())
        setActiveSubWindow(windows.back());
    centrePapers(windows);
}

void CMDIClient::arrangeIcons() {
    const QSize room = viewport()->size();
    int x = 0;
    int bottom = room.height();
    for (QMdiSubWindow *window : paperWindows(*this, true)) {
        const QSize icon = window->size();
        if (x > 0 && x + icon.width() > room.width()) {
            x = 0;
            bottom -= icon.height();
        }
        window->move(x, bottom - icon.height());
        x += icon.width();
    }
}

} // namespace morvane
