/*
 * Finds free places for shown tool windows that lie under a docking base or under a tool window
 * handled before them. placeFloatingWindowsInView first collects the frames of the shown bases
 * and, from them, the inner limit of each screen half. It then takes the tool windows in index
 * order, asks visibleFloatPlace for a place and adds each window's resulting frame to the taken
 * list. Later windows therefore give way to earlier ones.
 */
#include "gui/uiframe/floatPlace.h"

#include "gui/uiframe/dockBaseList.h"
#include "gui/uiframe/dockBaseWnd.h"
#include "gui/uiframe/toolWndMngr.h"
#include "gui/uiframe/uiCtrlWnd.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace morvane {

namespace {

// Edges that only touch do not overlap: a box from 0 to 10 and one starting at 10 give 10 < 10,
// false. The candidate places rely on this, as they lie edge to edge with taken boxes.
bool overlaps(const Box &a, const Box &b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool lieOnAny(const Box &window, std::span<const Box> taken) {
    return std::any_of(taken.begin(), taken.end(),
                       [&window](const Box &t) { return overlaps(window, t); });
}

Box frameBox(const QWidget &w) {
    const QRect g = w.frameGeometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

} // namespace

std::optional<Point> visibleFloatPlace(const Box &window, std::span<const Box> taken,
                                       const Box &screen, std::int32_t innerEdge) {
    if (!lieOnAny(window, taken))
        return std::nullopt;
    const bool rightSide = window.x + window.w / 2 >= screen.x + screen.w / 2;
    // The columns the window may take on its side: from the inner edge to the screen's edge.
    const std::int32_t lowest = rightSide ? innerEdge : screen.x;
    // With too little room on the side, highest falls below lowest and no column passes: a 200
    // wide window with innerEdge 1800 on a screen ending at 1920 gets 1800 to 1720.
    const std::int32_t highest = rightSide ? screen.x + screen.w - window.w : innerEdge - window.w;
    std::vector<std::int32_t> xs{lowest, highest};
    std::vector<std::int32_t> ys{window.y};
    for (const Box &t : taken) {
        xs.insert(xs.end(), {t.x, t.x + t.w, t.x - window.w});
        ys.insert(ys.end(), {t.y + t.h, t.y - window.h});
    }
    std::optional<Point> best;
    std::tuple<std::int64_t, std::int64_t> bestDistance{};
    for (const std::int32_t y : ys) {
        if (y < screen.y || std::int64_t{y} + window.h > std::int64_t{screen.y} + screen.h)
            continue;
        for (const std::int32_t x : xs) {
            if (x < lowest || x > highest)
                continue;
            const Box at{x, y, window.w, window.h};
            if (lieOnAny(at, taken))
                continue;
            const std::tuple<std::int64_t, std::int64_t> distance{
                std::llabs(std::int64_t{y} - window.y), std::llabs(std::int64_t{x} - window.x)};
            // Tuples compare the row distance first, so a move of 500 sideways in the same row
            // beats one of 20 down. On a tie the earlier candidate stays.
            if (!best || distance < bestDistance) {
                best = Point{x, y};
                bestDistance = distance;
            }
        }
    }
    return best;
}

void placeFloatingWindowsInView(DockBaseList &bases, ToolWndMngr &mngr) {
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect free = screen->availableGeometry();
    const Box area{free.x(), free.y(), free.width(), free.height()};
    const std::int32_t middle = area.x + area.w / 2;
    std::vector<Box> taken;
    // The inner edges of the bases on each side: a window moved on its side stays outside them.
    std::int32_t leftInner = area.x;
    std::int32_t rightInner = area.x + area.w;
    for (int n = 0; n < bases.count(); ++n) {
        const DockBaseWnd *base = bases.base(n);
        if (base == nullptr || base->isHidden())
            continue;
        const Box b = frameBox(*base);
        taken.push_back(b);
        if (b.x + b.w / 2 >= middle)
            rightInner = std::min(rightInner, b.x);
        else
            leftInner = std::max(leftInner, b.x + b.w);
    }
    for (int i = 0; i < kToolWndCount; ++i) {
        UICtrlWnd *w = mngr.window(i);
        if (w == nullptr || w->isHidden() || bases.findWnd(w, nullptr, nullptr) >= 0)
            continue;
        const Box at = frameBox(*w);
        const bool right = at.x + at.w / 2 >= middle;
        // The limit gives way to a window already reaching past it: with rightInner 1700 and a
        // window at 1650 it becomes 1650, so the window's own column stays open for a move
        // straight up or down.
        const std::int32_t inner =
            right ? std::min(rightInner, at.x) : std::max(leftInner, at.x + at.w);
        if (const auto to = visibleFloatPlace(at, taken, area, inner)) {
            w->move(to->x, to->y);
            taken.push_back(frameBox(*w));
        } else {
            // A window that stays put still takes up room for those after it.
            taken.push_back(at);
        }
    }
}

} // namespace morvane
