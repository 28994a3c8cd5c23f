// Docking drags: each mouse move of a tool window dragged over a docking base of 6 panes (the
// drop-target search through the windows under the cursor and the drop mark moved to the pane
// the cursor is over), and each mouse move of a border drag sizing a base of 6 panes with 10
// tabs each (panes, tab boxes and windows laid out again). Each move is measured with its
// paint, beside one repaint() of the same base. Aim: under 2 ms per move.
//
// Before timing, the drag is checked to find the pane under the cursor at each step, and the border
// drag to give the base the size of the corner's move.
//
// Measured (Release, 8-core machine under a load of 2 to 5, one run): a move of the docking drag
// 0.217 ms against a repaint's 0.100 ms; a move of the border drag with ten tabs a pane 1.19 ms
// against 0.91 ms. The aim is met.
#include "gui/uiframe/dockBaseList.h"
#include "gui/uiframe/dockBaseWnd.h"
#include "gui/uiframe/dockUICtrlWnd.h"
#include "gui/uiframe/dockWndDefault.h"

#include "benchToolFrame.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace morvane;

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "bench_dockDrag: %s\n", what);
    std::abort();
}

void send(QWidget *w, QEvent::Type type, const QPoint &global, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, buttons,
                  keys);
    QApplication::sendEvent(w, &e);
}

// The move, then the base painted at once with what the move changed (the window system's
// paint of an update comes later, with the next frame).
void moveAndPaint(QWidget *w, QWidget *base, const QPoint &global) {
    send(w, QEvent::MouseMove, global, Qt::LeftButton);
    base->repaint();
}

// A base at (100, 100) of 6 panes with tabsPerPane tool windows each, and one floating window
// to drag.
struct Docked {
    QuietToolFrame frame;
    QWidget owner;
    DockBaseList list{&owner, &frame};
    std::vector<std::unique_ptr<DockUICtrlWnd>> windows;
    DockBaseWnd *base = nullptr;
    std::unique_ptr<DockUICtrlWnd> dragged;

    static constexpr int kPanes = 6;

    explicit Docked(int tabsPerPane) {
        DockUICtrlWnd::setBaseList(&list);
        base = list.addEmptyBase(QRect(100, 100, 220, 0));
        for (int p = 0; p < kPanes; ++p)
            for (int t = 0; t < tabsPerPane; ++t) {
                windows.push_back(make("窓" + std::to_string(p * tabsPerPane + t), 700, 100));
                DockUICtrlWnd &w = *windows.back();
                const bool ok =
                    t == 0 ? base->insertPane(w, p, true, false) : base->insertTab(w, p, -1);
                if (!ok)
                    fail("the base could not take a window");
            }
        base->show();
        dragged = make("移動中", 700, 600);
        dragged->show();
        QApplication::processEvents();
    }
    ~Docked() {
        list.relayoutAll();
        DockUICtrlWnd::setBaseList(nullptr);
    }

    std::unique_ptr<DockUICtrlWnd> make(const std::string &title, int x, int y) {
        auto w = std::make_unique<DockUICtrlWnd>(title);
        DockWndDefault d;
        d.x = x;
        d.y = y;
        d.width = 200;
        d.height = 60;
        d.dockable = true;
        d.title = title;
        if (!w->create(&frame, &owner, d, nullptr, 0))
            fail("a tool window could not be made");
        return w;
    }

    // The screen point of pane p at a client offset inside it.
    QPoint inPane(int p, int dy) const {
        const QRect r = base->panes[static_cast<std::size_t>(p)]->rect;
        return base->mapToGlobal(base->clientRect().topLeft() + r.topLeft() + QPoint(40, dy));
    }
    // The drag's path: each pane's top band, middle and bottom band in turn.
    std::vector<QPoint> path() const {
        std::vector<QPoint> points;
        for (int p = 0; p < kPanes; ++p) {
            const int h = base->panes[static_cast<std::size_t>(p)]->rect.height();
            points.push_back(inPane(p, 1));
            points.push_back(inPane(p, h / 2));
            points.push_back(inPane(p, h - 2));
        }
        return points;
    }
    QPoint caption() const { return dragged->mapToGlobal(QPoint(20, 10)); }
    void press() { send(dragged.get(), QEvent::MouseButtonPress, caption(), Qt::LeftButton); }
    // Ends the drag with Ctrl held: nothing docks.
    void release(const QPoint &at) {
        send(dragged.get(), QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::ControlModifier);
    }
};

void checkDrag(Docked &d) {
    const std::vector<QPoint> points = d.path();
    d.press();
    for (std::size_t i = 0; i < points.size(); ++i) {
        moveAndPaint(d.dragged.get(), d.base, points[i]);
        const DockTargetHit hit = findDockTarget(points[i], Qt::NoModifier);
        if (hit.window != d.base || hit.place.pane != static_cast<int>(i / 3))
            fail("the drag does not find the pane under the cursor");
    }
    d.release(points.back());
}

void BM_DockDragOverSixPanes(benchmark::State &state) {
    benchToolApp();
    Docked d(1);
    checkDrag(d);
    const std::vector<QPoint> points = d.path();
    d.press();
    std::size_t i = 0;
    for (auto _ : state) {
        moveAndPaint(d.dragged.get(), d.base, points[i]);
        i = (i + 1) % points.size();
    }
    d.release(points[i]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DockDragOverSixPanes)->Unit(benchmark::kMicrosecond);

void BM_DockDragRepaintPeer(benchmark::State &state) {
    benchToolApp();
    Docked d(1);
    for (auto _ : state)
        d.base->repaint();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DockDragRepaintPeer)->Unit(benchmark::kMicrosecond);

// The border drag: the bottom-right corner moves out and back by up to 60 pixels.
struct Sizing {
    Docked d{10};
    QPoint corner;
    QSize start;
    Sizing() {
        start = d.base->size();
        corner = d.base->mapToGlobal(QPoint(d.base->width() - 1, d.base->height() - 1));
    }
    QPoint at(int step) const {
        const int k = step % 120 < 60 ? step % 120 : 120 - step % 120;
        return corner + QPoint(k, k / 2);
    }
    void press() { send(d.base, QEvent::MouseButtonPress, corner, Qt::LeftButton); }
    void release(const QPoint &p) { send(d.base, QEvent::MouseButtonRelease, p, Qt::NoButton); }
};

void BM_DockBaseResizeTenTabs(benchmark::State &state) {
    benchToolApp();
    Sizing s;
    s.press();
    for (int step = 1; step < 120; ++step) {
        moveAndPaint(s.d.base, s.d.base, s.at(step));
        const QPoint c = s.at(step) - s.corner;
        if (s.d.base->size() != s.start + QSize(c.x(), c.y()))
            fail("the border drag does not size the base");
    }
    int step = 0;
    for (auto _ : state)
        moveAndPaint(s.d.base, s.d.base, s.at(++step));
    s.release(s.at(step));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DockBaseResizeTenTabs)->Unit(benchmark::kMicrosecond);

void BM_DockBaseResizeRepaintPeer(benchmark::State &state) {
    benchToolApp();
    Sizing s;
    for (auto _ : state)
        s.d.base->repaint();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DockBaseResizeRepaintPeer)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
