// Saved tool layouts: the list of their names, the names a user may give, and in the running
// program the built-in bases at a first start, a layout saved and loaded with the main window's
// place, one saved on another screen skipped, a broken one dropped, the Window menu's items, the
// reset, no window seen floating while the bases are rebuilt, a start showing each tool window
// once as the main window's own, and the bars hidden from the Window menu staying hidden after
// a restart.
#include "gui/app/frameObjects_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/menuPreparation_p.h"
#include "gui/app/recentFileListEx_p.h"
#include "gui/app/statusBarEx_p.h"
#include "gui/app/toolBarEx_p.h"
#include "gui/app/toolLayoutNames_p.h"
#include "gui/app/toolWindowCommands_p.h"
#include "gui/app/zarelApp_p.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/menuBuilder.h"
#include "gui/base/testHome.h"
#include "gui/platform/settingsStore.h"
#include "gui/uiframe/dockBaseList.h"
#include "gui/uiframe/dockUICtrlWnd.h"
#include "gui/uiframe/toolWndMngr.h"
#include "support/recordingMessageSink.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace morvane {
namespace {

// A store of plain texts.
class MapStore : public ProfileStore {
public:
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view def) override {
        const auto it = values.find(std::string(section) + "/" + std::string(key));
        return it == values.end() ? std::string(def) : it->second;
    }
    bool writeString(std::string_view section, std::string_view key,
                     std::string_view value) override {
        values[std::string(section) + "/" + std::string(key)] = value;
        return true;
    }
    std::map<std::string, std::string> values;
};

std::vector<std::string> names(const RecentFileListEx &list) {
    std::vector<std::string> all;
    for (std::size_t i = 0; i < list.count(); ++i)
        all.push_back(list.entry(i));
    return all;
}

TEST(RecentFileListEx, StoringKeepsPlacesAndAddingMovesToTheFront) {
    RecentFileListEx list("layout", "layout%d", 3);
    EXPECT_EQ(list.store("a"), 0u);
    EXPECT_EQ(list.store("b"), 1u);
    EXPECT_EQ(list.store("A"), 0u) << "names compare without letter case";
    EXPECT_EQ(names(list), (std::vector<std::string>{"A", "b"}));
    list.store("c");
    EXPECT_EQ(list.store("d"), 2u) << "a full list gives its last place";
    EXPECT_EQ(names(list), (std::vector<std::string>{"A", "b", "d"}));
    list.add("B");
    EXPECT_EQ(names(list), (std::vector<std::string>{"B", "A", "d"}));
    list.add("new");
    EXPECT_EQ(names(list), (std::vector<std::string>{"new", "B", "A"}));
    list.remove(1);
    EXPECT_EQ(names(list), (std::vector<std::string>{"new", "A"}));
}

TEST(RecentFileListEx, TheStoredFormKeepsItsCountAndReadsNoMoreThanIt) {
    MapStore store;
    RecentFileListEx list("layout", "layout%d", 32);
    for (const char *n : {"one", "two", "three"})
        list.store(n);
    list.writeList(store);
    EXPECT_EQ(store.values["layout/countMRU"], "3");
    EXPECT_EQ(store.values["layout/layout2"], "two");
    list.remove(0);
    list.writeList(store);
    EXPECT_EQ(store.values["layout/countMRU"], "2");
    EXPECT_EQ(store.values["layout/layout3"], "") << "the old value beyond the count is gone";

    struct Case {
        const char *count;
        std::vector<std::string> expected;
    } const cases[] = {
        {"50", {"two", "three"}},
        {"1", {"two"}},
        {"x", {}},
        {"-4", {}},
    };
    for (const Case &c : cases) {
        store.values["layout/countMRU"] = c.count;
        RecentFileListEx read("layout", "layout%d", 32);
        read.readList(store);
        EXPECT_EQ(names(read), c.expected) << c.count;
    }
}

TEST(RecentFileListEx, TheMenuNumbersTheNamesCyclicallyAndShowsAmpersands) {
    QApplication &app = guiTestApp();
    (void)app;
    QMenu menu;
    QAction *own = makeCommandAction(QStringLiteral("(なし)"), 38848, &menu);
    menu.addAction(own);
    RecentFileListEx list("layout", "layout%d", 32);
    std::vector<int> sent;
    const auto send = [&sent](int id) { sent.push_back(id); };
    list.updateMenu(menu, 38848, send);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_FALSE(own->isEnabled());
    for (int i = 0; i < 11; ++i)
        list.store("n" + std::to_string(i));
    list.store("a&b");
    list.updateMenu(menu, 38848, send);
    const QList<QAction *> items = menu.actions();
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items[0]->text(), QStringLiteral("&1 n0"));
    EXPECT_EQ(items[9]->text(), QStringLiteral("&0 n9"));
    EXPECT_EQ(items[10]->text(), QStringLiteral("&1 n10"));
    EXPECT_EQ(items[11]->text(), QStringLiteral("&2 a&&b"));
    items[11]->trigger();
    EXPECT_EQ(sent, std::vector<int>{38848 + 11});
    while (list.count() > 0)
        list.remove(0);
    list.updateMenu(menu, 38848, send);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(own->text(), QStringLiteral("(なし)"));
    EXPECT_FALSE(own->isEnabled());
}

TEST(ToolLayoutNames, OnlyTheLiveLayoutsOwnSectionsAndEmptyNamesAreRefused) {
    struct Case {
        const char *typed;
        const char *name; // null: refused
    } const cases[] = {
        {"  作業用  ", "作業用"}, {"", nullptr},       {" \t ", nullptr},
        {" docking ", nullptr},   {"WINDOW", nullptr}, {"dockingA", "dockingA"},
        {"a\\b", "a\\b"},
    };
    for (const Case &c : cases) {
        const auto name = checkedToolLayoutName(c.typed);
        if (c.name)
            EXPECT_EQ(name, std::optional<std::string>(c.name)) << c.typed;
        else
            EXPECT_FALSE(name) << c.typed;
    }
    EXPECT_EQ(toolLayoutSection("a\\b"), "layout\\a\\b");
}

// The program in a home and settings folder of its own.
class ToolLayoutsInTheProgram : public ::testing::Test {
protected:
    ToolLayoutsInTheProgram() { guiTestApp(); }
    void start() {
        app = std::make_unique<CZarelApp>(std::vector<std::string>{"morvane"});
        ASSERT_TRUE(app->InitInstance());
        frame = app->mainFrame();
        bases = frame->objects().dockBases();
        mngr = frame->objects().toolWndMngr();
        layouts = frame->objects().toolLayouts();
        ASSERT_TRUE(bases && mngr && layouts);
    }
    void stop() {
        RecordingMessageSink::Installed sink;
        for (int i = 0; i < 4; ++i)
            sink.queueAnswer(BoxResult::No);
        frame->close();
        app->ExitInstance();
        app.reset();
    }
    // Which windows are docked, by index, as a text of 0 and 1.
    std::string docked() const {
        std::string s;
        for (int i = 0; i < kToolWndCount; ++i)
            s += bases->findWnd(mngr->window(i), nullptr, nullptr) >= 0 ? '1' : '0';
        return s;
    }

    TestHome home;
    std::unique_ptr<CZarelApp> app;
    CMainFrame *frame = nullptr;
    DockBaseList *bases = nullptr;
    ToolWndMngr *mngr = nullptr;
    RecentFileListEx *layouts = nullptr;
};

TEST_F(ToolLayoutsInTheProgram, AFirstStartDocksTheToolWindowsInTheBuiltInBases) {
    start();
    EXPECT_EQ(bases->count(), 5);
    EXPECT_EQ(docked(), "0111111111111011110100");
    EXPECT_TRUE(mngr->window(0)->isVisible()) << "the tool box floats";
    // Undocked at close, they stay undocked at the next start.
    bases->relayoutAll();
    stop();
    start();
    EXPECT_EQ(bases->count(), 0);
    stop();
}

TEST_F(ToolLayoutsInTheProgram, ASavedLayoutBringsBackTheFrameAndTheBasesAndSurvivesARestart) {
    start();
    frame->setGeometry(40, 50, 700, 500);
    ASSERT_TRUE(frame->toolWindowCommands().saveToolLayout("Work"));
    layouts->store("Work");
    const std::string saved = docked();
    bases->relayoutAll();
    frame->setGeometry(10, 20, 600, 400);
    EXPECT_TRUE(frame->toolWindowCommands().loadToolLayout("WORK"))
        << "names compare without letter case";
    EXPECT_EQ(frame->geometry(), QRect(40, 50, 700, 500));
    EXPECT_EQ(docked(), saved);
    EXPECT_EQ(bases->count(), 5);
    stop();
    start();
    EXPECT_EQ(layouts->entry(0), "Work");
    stop();
}

TEST_F(ToolLayoutsInTheProgram, ALayoutOfAnotherScreenIsSkippedAndABrokenOneIsDropped) {
    start();
    ASSERT_TRUE(frame->toolWindowCommands().saveToolLayout("other"));
    layouts->store("other");
    layouts->store("gone");
    auto *store = dynamic_cast<SettingsStore *>(appProfileStore());
    ASSERT_NE(store, nullptr);
    store->writeInt("layout\\other", "screenW", 99999);
    bases->relayoutAll();
    const QRect place = frame->geometry();
    EXPECT_TRUE(frame->toolWindowCommands().loadToolLayout("other"));
    EXPECT_EQ(bases->count(), 0) << "nothing at all is applied";
    EXPECT_EQ(frame->geometry(), place);

    RecordingMessageSink::Installed sink;
    EXPECT_TRUE(frame->routeCommand(38848 + 1));
    EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::Warning),
              std::vector<std::string>{
                  "ツール配置 \"gone\" の読み込みに失敗しました！\nこの配置は削除されます...\n"});
    EXPECT_EQ(names(*layouts), std::vector<std::string>{"other"});
    stop();
}

TEST_F(ToolLayoutsInTheProgram, TheWindowMenuSavesDeletesAndResets) {
    start();
    layouts->store("a");
    layouts->store("b");
    {
        RecordingMessageSink::Installed sink;
        sink.queueAnswer(BoxResult::Cancel);
        frame->routeCommand(38880);
        EXPECT_EQ(names(*layouts), (std::vector<std::string>{"a", "b"}));
        sink.queueAnswer(BoxResult::Ok);
        frame->routeCommand(38880);
        EXPECT_EQ(names(*layouts), std::vector<std::string>{"b"});
        EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::Confirm).back(),
                  "ツール配置 \"a\" を削除してよろしいですか？\n");
        // The question can be declined on the screen too: it offers Cancel.
        EXPECT_EQ(boxButtons(sink.entries().back().style), BoxStyle::OkCancel);
    }
    bases->relayoutAll();
    EXPECT_TRUE(frame->commandState(33092).enabled);
    frame->routeCommand(33092);
    EXPECT_EQ(bases->count(), 5);
    // While windows are hidden, the layout commands and the set's settings wait.
    frame->toolWindowCommands().toggleHideAll();
    EXPECT_FALSE(frame->commandState(33127).enabled);
    EXPECT_FALSE(frame->commandState(33092).enabled);
    frame->toolWindowCommands().toggleHideAll();
    mngr->hideSomeSet.fill(1);
    mngr->hideSomeSet[9] = 0;
    frame->routeCommand(33230);
    ASSERT_TRUE(mngr->visSets.applied);
    EXPECT_FALSE(frame->commandState(33235).enabled);
    EXPECT_FALSE(frame->commandState(33127).enabled);
    frame->routeCommand(33230);
    EXPECT_TRUE(frame->commandState(33235).enabled);
    EXPECT_TRUE(frame->commandState(33127).enabled);
    EXPECT_FALSE(frame->commandState(38849).enabled) << "no second saved layout";

    // Every name of the load and delete lists shows its list's prompt in the status line.
    layouts->store("c");
    for (const auto &[first, prompt] :
         {std::pair{38848, QStringLiteral("保存されているツール配置を読み込みます")},
          std::pair{38880, QStringLiteral("保存されているツール配置を削除します")}}) {
        QMenu *list = nullptr;
        for (QAction *top : frame->menuBar()->actions())
            if (top->menu())
                for (QMenu *m : top->menu()->findChildren<QMenu *>())
                    for (QAction *a : m->actions())
                        if (commandIdOf(*a) == first)
                            list = m;
        ASSERT_NE(list, nullptr) << first;
        list->popup(QPoint(0, 0));
        QAction *second = nullptr;
        for (QAction *a : list->actions())
            if (commandIdOf(*a) == first + 1)
                second = a;
        ASSERT_NE(second, nullptr) << first;
        list->setActiveAction(second);
        EXPECT_EQ(frame->statusText(CMainFrame::kStatusPaneCount - 1), prompt);
        list->hide();
        EXPECT_EQ(frame->statusText(CMainFrame::kStatusPaneCount - 1), QStringLiteral("レディ"));
    }
    stop();
}

// The reset builds the bases as a start does and leaves a floating window where the user put
// it, even on a base.
TEST_F(ToolLayoutsInTheProgram, TheResetBuildsTheStartBasesAndLeavesFloatingWindowsInPlace) {
    start();
    frame->show();
    const auto paneHeights = [this] {
        std::vector<int> heights;
        for (const auto &pane : bases->base(0)->panes)
            heights.push_back(pane->rect.height());
        return heights;
    };
    ASSERT_EQ(bases->count(), 5);
    // The colour wheel and the swatches.
    const std::vector<int> atStart = paneHeights();
    constexpr int kPatternList = 21;
    QWidget *pattern = mngr->window(kPatternList);
    ASSERT_TRUE(pattern && pattern->isVisible());
    const QPoint onBase = bases->base(0)->geometry().topLeft() + QPoint(10, 10);
    pattern->move(onBase);
    ASSERT_TRUE(frame->routeCommand(33092));
    ASSERT_EQ(bases->count(), 5);
    EXPECT_EQ(paneHeights(), atStart);
    EXPECT_EQ(pattern->pos(), onBase);
    EXPECT_TRUE(pattern->isVisible());
    stop();
}

// Records which of the manager's windows are shown as windows of their own.
class FloatingShows : public QObject {
public:
    explicit FloatingShows(const ToolWndMngr &mngr) : mngr_(mngr) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~FloatingShows() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show)
            for (int i = 0; i < kToolWndCount; ++i)
                if (watched == mngr_.window(i) && mngr_.window(i)->isWindow())
                    shown.push_back(i);
        return false;
    }
    std::vector<int> shown;

private:
    const ToolWndMngr &mngr_;
};

// The reset and a loaded layout take the windows from the old bases into the new ones unseen:
// only a window that ends floating is shown, once.
TEST_F(ToolLayoutsInTheProgram, TheResetAndALoadedLayoutShowNoWindowFloatingOnItsWay) {
    start();
    frame->show();
    // The user docked the gradient list as a tab of the colour base; the built-in layout has
    // no place for it.
    constexpr int kGradientList = 20;
    auto *gradient = dynamic_cast<DockUICtrlWnd *>(mngr->window(kGradientList));
    ASSERT_NE(gradient, nullptr);
    ASSERT_TRUE(bases->base(0)->insertTab(*gradient, 0, -1));
    ASSERT_TRUE(frame->toolWindowCommands().saveToolLayout("Work"));
    const std::string saved = docked();
    {
        FloatingShows shows(*mngr);
        ASSERT_TRUE(frame->toolWindowCommands().loadToolLayout("Work"));
        EXPECT_EQ(docked(), saved);
        EXPECT_EQ(shows.shown, std::vector<int>{});
    }
    {
        FloatingShows shows(*mngr);
        ASSERT_TRUE(frame->routeCommand(33092));
        EXPECT_EQ(bases->count(), 5);
        EXPECT_EQ(shows.shown, std::vector<int>{kGradientList});
        EXPECT_TRUE(gradient->isVisible() && gradient->isWindow());
    }
    stop();
}

// Records the windows of their own hidden after the main window first showed.
class HiddenAfterFirstShow : public QObject {
public:
    HiddenAfterFirstShow() { QCoreApplication::instance()->installEventFilter(this); }
    ~HiddenAfterFirstShow() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget == nullptr || !widget->isWindow())
            return false;
        if (event->type() == QEvent::Show && qobject_cast<CMainFrame *>(widget) != nullptr)
            frameShown = true;
        else if (event->type() == QEvent::Hide && frameShown)
            hidden.push_back(widget->windowTitle().toStdString());
        return false;
    }
    bool frameShown = false;
    std::vector<std::string> hidden;
};

// A start shows each docking base and floating tool window once, as a window the main window
// owns from the first: none is taken off the screen and shown again when the main window
// comes, which a window manager may answer by leaving it unmapped.
TEST_F(ToolLayoutsInTheProgram, AStartShowsEveryToolWindowOnceAsTheMainWindowsOwn) {
    HiddenAfterFirstShow watch;
    start();
    EXPECT_TRUE(watch.frameShown);
    EXPECT_EQ(watch.hidden, std::vector<std::string>{});
    int owned = 0;
    for (QObject *child : frame->children())
        if (auto *w = qobject_cast<QWidget *>(child); w && w->isWindow() && w->isVisible()) {
            ASSERT_NE(w->windowHandle(), nullptr);
            EXPECT_EQ(w->windowHandle()->transientParent(), frame->windowHandle())
                << w->windowTitle().toStdString();
            ++owned;
        }
    EXPECT_GE(owned, 8) << "the tool box, five bases and two list windows";
    stop();
}

TEST_F(ToolLayoutsInTheProgram, TheBarsHiddenFromTheWindowMenuStayHiddenAfterARestart) {
    start();
    frame->show();
    // Hidden from the Window menu, they stay hidden at the next start; shown again, shown.
    for (const bool shown : {false, true}) {
        ASSERT_TRUE(frame->routeCommand(CMainFrame::kShowToolBar));
        ASSERT_TRUE(frame->routeCommand(CMainFrame::kShowStatusBar));
        stop();
        start();
        frame->show();
        EXPECT_EQ(frame->toolBarEx()->isVisible(), shown);
        EXPECT_EQ(frame->statusBarEx()->isVisible(), shown);
        EXPECT_EQ(frame->commandState(CMainFrame::kShowStatusBar).checked, shown);
    }
    stop();
}

} // namespace
} // namespace morvane
