// Tool windows docked by dragging: bases, panes and tabs built from scripted drags across real
// windows, the stored layout and its reading back, and the built-in layout.
#include "gui/app/toolWndCreators.h"
#include "gui/base/guiTestApp.h"
#include "gui/platform/settingsStore.h"
#include "gui/uiframe/dockBaseList.h"
#include "gui/uiframe/dockDropMark_p.h"
#include "gui/uiframe/dockLayout.h"
#include "gui/uiframe/toolWndMngr.h"
#include "uiTestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>

namespace morvane {
namespace {

void send(QWidget *w, QEvent::Type type, const QPoint &global, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, buttons,
                  mods);
    QApplication::sendEvent(w, &e);
}

// Presses at press (screen), moves to each point and releases at the last, as a user drags.
void drag(QWidget *w, const QPoint &press, std::initializer_list<QPoint> path) {
    send(w, QEvent::MouseButtonPress, press, Qt::LeftButton);
    QPoint last = press;
    for (const QPoint &p : path) {
        send(w, QEvent::MouseMove, p, Qt::LeftButton);
        last = p;
    }
    send(w, QEvent::MouseButtonRelease, last, Qt::NoButton);
}

// A dockable window with a menu behind its pane's menu button (the colour windows have one).
class MenuWnd : public DockUICtrlWnd {
public:
    using DockUICtrlWnd::DockUICtrlWnd;
    QMenu *tabMenu() override { return &menu; }
    QMenu menu;

    static std::unique_ptr<UICtrlWnd> create(const ToolWndEnv &env) {
        auto w = std::make_unique<MenuWnd>(env.record.title);
        w->menu.addAction(QStringLiteral("item"));
        if (!w->DockUICtrlWnd::create(env.frame, env.parent, env.record, nullptr, 0))
            return nullptr;
        return w;
    }
};

// The program's creators, with the hue window (11) one with a pane menu.
const ToolWndCreator *testCreators() {
    static const std::array<ToolWndCreator, kToolWndCount> creators = [] {
        std::array<ToolWndCreator, kToolWndCount> c{};
        std::copy_n(toolWndCreators(), kToolWndCount, c.begin());
        c[11] = &MenuWnd::create;
        return c;
    }();
    return creators.data();
}

class Docking : public ::testing::Test {
protected:
    Docking() {
        store = std::make_unique<SettingsStore>(dir.filePath("settings.ini").toStdString());
        bases = std::make_unique<DockBaseList>(&frame.window, &frame);
        DockUICtrlWnd::setBaseList(bases.get());
        for (int i = 0; i < kToolWndCount; ++i)
            dockWndDefaults()[static_cast<std::size_t>(i)].shown = false;
        EXPECT_TRUE(mngr.createAll(&frame, nullptr, bases.get(), testCreators(), store.get()));
        for (int i = 0; i < kToolWndCount; ++i)
            dockWndDefaults()[static_cast<std::size_t>(i)].shown = true;
    }
    ~Docking() override {
        bases->relayoutAll();
        DockUICtrlWnd::setBaseList(nullptr);
    }

    // Window n shown floating with its client area at (x, y) screen.
    DockUICtrlWnd &place(int n, int x, int y) {
        auto &w = dock(n);
        w.show();
        w.move(x - w.clientBox().x, y - w.clientBox().y);
        return w;
    }
    DockUICtrlWnd &dock(int n) { return *dynamic_cast<DockUICtrlWnd *>(mngr.window(n)); }
    static QPoint caption(const DockUICtrlWnd &w) { return w.mapToGlobal(QPoint(20, 10)); }
    static QPoint clientAt(const DockUICtrlWnd &w, int y) {
        return w.clientArea()->mapToGlobal(QPoint(20, y));
    }
    // The bases as text: "[rgbWnd hsvWnd* | palWnd*]" per base, * after the selected tab.
    std::string tree() const {
        std::string s;
        for (int b = 0; b < bases->count(); ++b) {
            s += "[";
            const DockBaseWnd &base = *bases->base(b);
            for (const auto &pane : base.panes) {
                if (pane->index > 0)
                    s += " |";
                for (const auto &tab : pane->tabs) {
                    s += " " + mngr.slot(tab->window->windowIndex()).record.profileKey;
                    if (tab->index == pane->active)
                        s += "*";
                }
                if (pane->folded)
                    s += " (folded)";
            }
            s += " ]";
        }
        return s;
    }
    // The screen point on tab t of pane p of base b.
    QPoint tabPoint(int b, int p, int t) const {
        const DockBaseWnd &base = *bases->base(b);
        const DockPane &pane = *base.panes[static_cast<std::size_t>(p)];
        const QRect box = pane.tabs[static_cast<std::size_t>(t)]->box;
        return base.mapToGlobal(base.clientRect().topLeft() + pane.rect.topLeft() +
                                QPoint(box.x() + 2, box.y() + 3));
    }
    QPoint paneBody(int b, int p, int dy = 40) const {
        const DockBaseWnd &base = *bases->base(b);
        const QRect r = base.panes[static_cast<std::size_t>(p)]->rect;
        return base.mapToGlobal(base.clientRect().topLeft() + r.topLeft() + QPoint(30, dy));
    }

    QApplication &app_ = guiTestApp();
    FakeToolFrame frame;
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<DockBaseList> bases;
    ToolWndMngr mngr;
};

// 9 rgbWnd, 10 hsvWnd, 12 palWnd, 2 layerWnd: resizable and fixed windows apart on the screen.
TEST_F(Docking, ADropOnAWindowMakesABaseByTheBandItLandsIn) {
    struct Case {
        const char *band;
        int y; // client y of the drop on the target (its client is 110 high)
        const char *tree;
    } const cases[] = {
        {"middle", 50, "[ rgbWnd hsvWnd* ]"},
        {"top band", 2, "[ hsvWnd* | rgbWnd* ]"},
        {"bottom band", 108, "[ rgbWnd* | hsvWnd* ]"},
    };
    for (const Case &c : cases) {
        auto &target = place(9, 100, 100);
        auto &dropped = place(10, 500, 100);
        const QPoint targetClient = target.clientArea()->mapToGlobal(QPoint(0, 0));
        drag(&dropped, caption(dropped), {clientAt(target, 30), clientAt(target, c.y)});
        EXPECT_EQ(tree(), c.tree) << c.band;
        ASSERT_EQ(bases->count(), 1) << c.band;
        EXPECT_TRUE(target.docked && dropped.docked) << c.band;
        if (c.y == 50) {
            EXPECT_EQ(target.clientArea()->mapToGlobal(QPoint(0, 0)), targetClient)
                << "the target's content keeps its place";
        }
        bases->relayoutAll();
        EXPECT_FALSE(target.docked || dropped.docked);
    }
}

TEST_F(Docking, ACaptionDragOntoNothingOrWithCtrlOnlyMovesTheWindow) {
    auto &target = place(9, 100, 100);
    auto &w = place(10, 500, 100);
    const QPoint start = w.pos();
    drag(&w, caption(w), {caption(w) + QPoint(0, 300)});
    EXPECT_EQ(w.pos(), start + QPoint(0, 300));
    const QPoint before = w.pos();
    const QPoint press = caption(w);
    const QPoint drop = clientAt(target, 50);
    send(&w, QEvent::MouseButtonPress, press, Qt::LeftButton);
    send(&w, QEvent::MouseMove, drop, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(w.dragTracker().isOutlineShown()) << "with Ctrl only the outline follows";
    send(&w, QEvent::MouseButtonRelease, drop, Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(bases->count(), 0);
    EXPECT_FALSE(target.docked);
    EXPECT_EQ(w.pos(), before + drop - press);
}

TEST_F(Docking, AWindowThatMayNotDockNeitherStartsNorTakesADock) {
    auto &box = place(0, 100, 100); // the tool box
    auto &w = place(10, 500, 100);
    drag(&w, caption(w), {clientAt(box, 10)});
    EXPECT_EQ(bases->count(), 0);
    EXPECT_EQ(box.dockHitTest(clientAt(box, 10)), DockPlace{});
}

TEST_F(Docking, LosingTheMouseEndsACaptionDragAndRemovesItsOutline) {
    auto &w = place(10, 500, 100);
    const QPoint start = w.pos();
    send(&w, QEvent::MouseButtonPress, caption(w), Qt::LeftButton);
    send(&w, QEvent::MouseMove, caption(w) + QPoint(0, 200), Qt::LeftButton);
    ASSERT_TRUE(w.dragTracker().isDragging());
    EXPECT_TRUE(bases->dragState().dockDragActive());
    EXPECT_TRUE(bases->dragState().inSizeMove);
    QEvent ungrab(QEvent::UngrabMouse);
    QApplication::sendEvent(&w, &ungrab);
    EXPECT_FALSE(w.dragTracker().isDragging());
    EXPECT_FALSE(w.dragTracker().isOutlineShown());
    EXPECT_FALSE(bases->dragState().dockDragActive());
    EXPECT_FALSE(bases->dragState().inSizeMove);
    EXPECT_EQ(w.pos(), start);
}

// While a window is dragged over a base, the base marks where it would land: the pane's frame
// over its body, a line over its top or bottom band; nothing once the drag leaves.
TEST_F(Docking, ADragOverABaseMarksWhereTheWindowWouldLand) {
    auto &rgb = place(9, 100, 100);
    auto &hsv = place(10, 500, 100);
    auto &pal = place(12, 100, 500);
    drag(&hsv, caption(hsv), {clientAt(rgb, 50)});
    ASSERT_EQ(bases->count(), 1);
    DockBaseWnd *base = bases->base(0);
    const auto mark = [&]() -> const DockDropMark * {
        // The mark has no meta-object of its own: find it by its C++ type.
        for (QObject *child : base->children())
            if (auto *m = dynamic_cast<DockDropMark *>(child))
                return m;
        return nullptr;
    };
    ASSERT_NE(mark(), nullptr);
    const QRect pane = base->panes[0]->rect;
    const QPoint paneTop = base->mapToGlobal(base->clientRect().topLeft() + pane.topLeft());
    struct Case {
        const char *where;
        QPoint at;
        DockDropMark::Shape shape;
    } const cases[] = {
        {"body", paneBody(0, 0), DockDropMark::Shape::kFrame},
        {"top band", paneTop + QPoint(30, 1), DockDropMark::Shape::kTopLine},
        {"bottom band", paneTop + QPoint(30, pane.height() - 2), DockDropMark::Shape::kBottomLine},
    };
    send(&pal, QEvent::MouseButtonPress, caption(pal), Qt::LeftButton);
    for (const Case &c : cases) {
        send(&pal, QEvent::MouseMove, c.at, Qt::LeftButton);
        EXPECT_EQ(mark()->shape(), c.shape) << c.where;
        EXPECT_TRUE(mark()->isVisible()) << c.where;
    }
    const QPoint away = caption(pal) + QPoint(0, 200);
    send(&pal, QEvent::MouseMove, away, Qt::LeftButton);
    EXPECT_FALSE(mark()->isVisible());
    send(&pal, QEvent::MouseButtonRelease, away, Qt::NoButton);
    EXPECT_EQ(tree(), "[ rgbWnd hsvWnd* ]");
}

TEST_F(Docking, TabsMoveBetweenPanesAndBasesAndOutAndTheLastButOneDissolvesTheBase) {
    auto &rgb = place(9, 100, 100);
    auto &hsv = place(10, 500, 100);
    auto &pal = place(12, 100, 500);
    auto &layer = place(2, 500, 500);
    drag(&hsv, caption(hsv), {clientAt(rgb, 50)});
    // Onto the bottom band of the base's pane: a new pane below it.
    drag(&pal, caption(pal), {clientAt(hsv, hsv.clientArea()->height())});
    EXPECT_EQ(tree(), "[ rgbWnd hsvWnd* | palWnd* ]");
    // hsvWnd, the selected tab of pane 0, to the body of pane 1: a tab there.
    DockBaseWnd *base = bases->base(0);
    drag(base, tabPoint(0, 0, 1), {paneBody(0, 1)});
    EXPECT_EQ(tree(), "[ rgbWnd* | palWnd hsvWnd* ]");
    // A drop inside its own pane, not on a tab, changes nothing.
    drag(base, tabPoint(0, 1, 1), {paneBody(0, 1, 30)});
    EXPECT_EQ(tree(), "[ rgbWnd* | palWnd hsvWnd* ]");
    // A second base from the layer window and hsvWnd dragged onto it.
    drag(base, tabPoint(0, 1, 1), {clientAt(layer, 60)});
    ASSERT_EQ(bases->count(), 2);
    EXPECT_EQ(tree(), "[ rgbWnd* | palWnd* ][ layerWnd hsvWnd* ]");
    // Out onto the desktop: it floats, and its base dissolves with one window left.
    DockBaseWnd *second = bases->base(1);
    const QPoint out = second->mapToGlobal(QPoint(0, 0)) + QPoint(0, 600);
    drag(second, tabPoint(1, 0, 1), {out});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tree(), "[ rgbWnd* | palWnd* ]");
    EXPECT_FALSE(hsv.docked);
    EXPECT_FALSE(layer.docked);
    EXPECT_TRUE(hsv.isVisible() && layer.isVisible());
}

// 9 rgbWnd above 11 hueWnd (with a pane menu) in one base; the screen point at client (x, y)
// of the base.
class DockedPanes : public Docking {
protected:
    DockedPanes() {
        auto &rgb = place(9, 100, 100);
        auto &hue = place(11, 500, 100);
        drag(&hue, caption(hue), {clientAt(rgb, rgb.clientArea()->height() - 1)});
        base = bases->base(0);
    }
    QPoint at(int x, int y) const {
        return base->mapToGlobal(base->clientRect().topLeft() + QPoint(x, y));
    }
    const QRect &pane(int p) const { return base->panes[static_cast<std::size_t>(p)]->rect; }
    // A mouse move without a button, as the user points.
    void point(const QPoint &screen) { send(base, QEvent::MouseMove, screen, Qt::NoButton); }

    DockBaseWnd *base = nullptr;
};

TEST_F(DockedPanes, TheSplitterMovesTheBorderBetweenPanesWithinTheirSmallestHeights) {
    ASSERT_EQ(tree(), "[ rgbWnd* | hueWnd* ]");
    struct Case {
        const char *what;
        int dy;
        int expected; // change of the upper pane's height
    } const cases[] = {
        {"down", 30, 30},
        {"up", -20, -20},
        // A move that would leave a pane 32 pixels high or less is ignored.
        {"far down", 2000, 0},
    };
    for (const Case &c : cases) {
        const int upper = pane(0).height();
        const int lower = pane(1).height();
        const QPoint start = at(20, pane(0).bottom() - 1);
        drag(base, start, {start + QPoint(0, c.dy / 2), start + QPoint(0, c.dy)});
        EXPECT_FALSE(base->splitTracker.isDragging()) << c.what;
        EXPECT_FALSE(base->splitTracker.isOutlineShown()) << c.what;
        EXPECT_EQ(pane(0).height() - upper, c.expected) << c.what;
        EXPECT_EQ(pane(0).height() + pane(1).height(), upper + lower) << c.what;
        EXPECT_EQ(pane(1).top(), pane(0).bottom() + 1) << c.what;
    }
    // Far up the band stops at the upper pane's smallest height below the cursor, which held
    // it 2 pixels above the border.
    const QPoint start = at(20, pane(0).bottom() - 1);
    drag(base, start, {start - QPoint(0, 2000)});
    EXPECT_EQ(pane(0).height(), DockBaseWnd::kMinPaneHeight + 2);
}

TEST_F(DockedPanes, LosingTheMouseEndsASplitterDragWithoutAChange) {
    const QRect before = pane(0);
    const QPoint start = at(20, pane(0).bottom() - 1);
    send(base, QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(base, QEvent::MouseMove, start + QPoint(0, 25), Qt::LeftButton);
    ASSERT_TRUE(base->splitTracker.isOutlineShown());
    QEvent ungrab(QEvent::UngrabMouse);
    QApplication::sendEvent(base, &ungrab);
    EXPECT_FALSE(base->splitTracker.isDragging());
    EXPECT_FALSE(base->splitTracker.isOutlineShown());
    send(base, QEvent::MouseButtonRelease, start + QPoint(0, 25), Qt::NoButton);
    EXPECT_EQ(pane(0), before);
}

TEST_F(DockedPanes, ThePaneMenuButtonOpensTheSelectedWindowsMenu) {
    auto &hue = dynamic_cast<MenuWnd &>(dock(11));
    // The rgb pane has no menu: a press there is on the tab bar only.
    send(base, QEvent::MouseButtonPress, at(pane(0).right() - 5, pane(0).top() + 6),
         Qt::LeftButton);
    send(base, QEvent::MouseButtonRelease, at(pane(0).right() - 5, pane(0).top() + 6),
         Qt::NoButton);
    EXPECT_FALSE(hue.menu.isVisible());
    send(base, QEvent::MouseButtonPress, at(pane(1).right() - 5, pane(1).top() + 6),
         Qt::LeftButton);
    EXPECT_TRUE(hue.menu.isVisible());
    EXPECT_EQ(base->menuPane, 1);
    hue.menu.hide();
    send(base, QEvent::MouseButtonRelease, at(pane(1).right() - 5, pane(1).top() + 6),
         Qt::NoButton);
}

TEST_F(DockedPanes, TheStatusBarNamesWhatThePointerIsOver) {
    const QRect p1 = pane(1);
    const QPoint tab = at(p1.left() + base->panes[1]->tabs[0]->box.left() + 3, p1.top() + 5);
    struct Case {
        const char *what;
        QPoint screen;
        std::function<void()> before;
        std::uint32_t id;
        const char *text;
    } const cases[] = {
        {"the menu button",
         at(p1.right() - 5, p1.top() + 6),
         {},
         0xE0000008u,
         "ドッキング メニューボタン ： [クリック]メニューを開く"},
        {"a tab",
         tab,
         {},
         0xE0000001u,
         "ドッキング タブ ： "
         "[タブをドラッグ]ドッキング状態の変更、[ダブルクリック]タブを折りたたむ"},
        {"a folded pane's bar", at(p1.right() - 40, p1.top() + 6), [this] { base->toggleFold(1); },
         0xE0000002u, "ドッキングウインドウ ： [ダブルクリック]タブの折りたたみ解除"},
        {"the caption",
         base->mapToGlobal(QPoint(30, 8)),
         {},
         0xE00000F0u,
         "タイトルバー ： [ダブルクリック]タブをすべて折りたたむ"},
        {"the caption of a base folded whole", base->mapToGlobal(QPoint(30, 8)),
         [this] { base->foldAll(true); }, 0xE00000F1u,
         "タイトルバー ： [ダブルクリック]タブの折りたたみ解除"},
    };
    for (const Case &c : cases) {
        if (c.before)
            c.before();
        frame.hintId = -1;
        point(c.screen);
        EXPECT_EQ(static_cast<std::uint32_t>(frame.hintId), c.id) << c.what;
        EXPECT_EQ(frame.hintText.toStdString(), c.text) << c.what;
        // The same place again writes nothing new.
        const int writes = frame.hintWrites;
        point(c.screen);
        EXPECT_EQ(frame.hintWrites, writes) << c.what;
    }
}

TEST_F(Docking, FoldingAPaneTakesItsHeightFromTheBaseAndUnfoldingGivesItBack) {
    auto &rgb = place(9, 100, 100);
    auto &pal = place(12, 500, 100);
    drag(&pal, caption(pal), {clientAt(rgb, rgb.clientArea()->height() - 2)});
    DockBaseWnd &base = *bases->base(0);
    const int h = base.height();
    const int paneH = base.panes[0]->rect.height();
    EXPECT_TRUE(base.toggleFold(0));
    EXPECT_EQ(base.height(), h - (paneH - DockBaseWnd::kTabBar));
    EXPECT_FALSE(rgb.isVisibleTo(&base));
    EXPECT_EQ(base.panes[1]->rect.top(), DockBaseWnd::kTabBar);
    EXPECT_TRUE(base.toggleFold(0));
    EXPECT_EQ(base.height(), h);
    EXPECT_EQ(base.panes[0]->rect.height(), paneH);
    // Fold-all then unfold-all brings back exactly the earlier states.
    base.toggleFold(1);
    EXPECT_EQ(base.foldAll(true), 1);
    EXPECT_EQ(base.foldAll(false), 1);
    EXPECT_FALSE(base.isPaneFolded(0));
    EXPECT_TRUE(base.isPaneFolded(1));
}

TEST_F(Docking, TheStoredLayoutBuildsTheSameTreeAgain) {
    auto &rgb = place(9, 100, 100);
    auto &hsv = place(10, 500, 100);
    auto &pal = place(12, 100, 500);
    drag(&hsv, caption(hsv), {clientAt(rgb, 50)});
    drag(&pal, caption(pal), {clientAt(hsv, hsv.clientArea()->height())});
    bases->base(0)->toggleFold(1);
    const std::string before = tree();
    const QRect geometry = bases->base(0)->geometry();
    EXPECT_EQ(saveDockLayout(*store, {}, *bases), 1);
    bases->relayoutAll();
    EXPECT_EQ(tree(), "");
    EXPECT_EQ(loadDockLayout(*store, {}, *bases, mngr), 1);
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(bases->base(0)->geometry(), geometry);
    EXPECT_EQ(loadDockLayout(*store, "layout\\none", *bases, mngr), -1);
    // A layout with no base keeps every window floating.
    bases->relayoutAll();
    EXPECT_EQ(saveDockLayout(*store, {}, *bases), 0);
    EXPECT_EQ(loadDockLayout(*store, {}, *bases, mngr), 0);
}

TEST_F(Docking, TheStoredLayoutIsReadAsHostileInput) {
    const std::string root = "docking";
    store->writeInt(root, "baseCount", 1000000);
    const std::string b = root + "\\base0";
    for (const char *k : {"wndX", "wndY", "wndW", "wndH", "visible"})
        store->writeInt(b, k, 200);
    store->writeInt(b, "paneCount", 1);
    const std::string p = b + "\\pane0";
    for (const char *k : {"wndX", "wndY", "active"})
        store->writeInt(p, k, 0);
    store->writeInt(p, "wndW", 180);
    store->writeInt(p, "wndH", 100);
    store->writeInt(p, "wndCount", 3);
    // A window index out of range, the tool box that may not dock, one valid window.
    const int ids[] = {99, 0, 9};
    for (int k = 0; k < 3; ++k) {
        const std::string w = p + "\\wnd" + std::to_string(k);
        for (const char *key : {"wndX", "wndY", "wndW", "wndH"})
            store->writeInt(w, key, 50);
        store->writeInt(w, "wndID", ids[k]);
    }
    EXPECT_EQ(loadDockLayout(*store, {}, *bases, mngr), 0) << "one dockable window makes no base";
    EXPECT_EQ(bases->count(), 0);
}

TEST_F(Docking, TheDefaultLayoutBuildsFiveBasesAndFloatsTheToolBox) {
    EXPECT_EQ(buildDefaultDockLayout(*bases, mngr), 5);
    EXPECT_EQ(tree(), "[ rgbWnd hsvWnd hueWnd* | palWnd* ]"
                      "[ penShp* | penMtd* | penToneWnd* prsWnd jitterWnd ]"
                      "[ penMtdList* | penShpList radiusListWnd* ]"
                      "[ layerWnd* | maskWnd* ]"
                      "[ prevWnd* infoWnd | optWnd* ]");
    EXPECT_FALSE(dock(0).docked);
    EXPECT_TRUE(dock(0).isVisible());
    EXPECT_TRUE(dock(13).isPopupMode());
    EXPECT_FALSE(dock(13).isVisible());
    EXPECT_EQ(buildDefaultDockLayout(*bases, mngr), 0) << "only when no base exists";
}

} // namespace
} // namespace morvane
