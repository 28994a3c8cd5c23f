/*
 * Brings a window that sticks out of its monitor back onto it. keepWindowOnMonitor takes the
 * frame's centre, lets monitorBoxAt choose the monitor for that point, and moves the window only
 * if keepRectOnMonitor returns a new corner.
 */
#include "gui/uiframe/monitorFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace morvane {

std::optional<Point> keepRectOnMonitor(const Box &w, const Box &m) {
    const bool inside =
        w.x >= m.x && w.y >= m.y && w.x + w.w <= m.x + m.w && w.y + w.h <= m.y + m.h;
    if (inside)
        return std::nullopt;
    if (w.w > m.w || w.h > m.h)
        return Point{m.x, m.y};
    auto axis = [](int pos, int len, int start, int mlen) {
        if (len == mlen || pos < start)
            return start;
        // On a monitor 1920 wide, a 400 wide window at 1600 goes to 1519. One at 1520 fits
        // exactly, yet also moves to 1519 if the other axis sticks out.
        if (pos >= start + mlen - len)
            return start + mlen - len - 1;
        return pos;
    };
    return Point{axis(w.x, w.w, m.x, m.w), axis(w.y, w.h, m.y, m.h)};
}

Box monitorBoxAt(Point point) {
    const QPoint p(point.x, point.y);
    QScreen *best = QGuiApplication::screenAt(p);
    if (!best) {
        // The nearest screen by distance to its rectangle.
        long long bestDistance = std::numeric_limits<long long>::max();
        for (QScreen *s : QGuiApplication::screens()) {
            const QRect g = s->geometry();
            // QRect's right() is the last column inside, left + width - 1; a point within the
            // screen's span gives 0 on that axis.
            const long long dx = std::max({g.left() - p.x(), 0, p.x() - g.right()});
            const long long dy = std::max({g.top() - p.y(), 0, p.y() - g.bottom()});
            if (dx * dx + dy * dy < bestDistance) {
                bestDistance = dx * dx + dy * dy;
                best = s;
            }
        }
    }
    if (!best)
        return {0, 0, 1280, 1024};
    const QRect g = best->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

bool keepWindowOnMonitor(QWidget *window) {
    if (!window)
        return false;
    const QRect g = window->frameGeometry();
    const Box w{g.x(), g.y(), g.width(), g.height()};
    const auto to = keepRectOnMonitor(w, monitorBoxAt({w.x + w.w / 2, w.y + w.h / 2}));
    if (!to)
        return false;
    window->move(to->x, to->y);
    return true;
}

} // namespace morvane
