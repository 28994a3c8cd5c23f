// The tool-window manager: the table of records, the 22 windows made in order, showing and
// hiding them floating and docked, the Tab hide, the hide-some set and the stored states.
#include "gui/app/toolWndCreators.h"
#include "gui/base/guiTestApp.h"
#include "gui/platform/settingsStore.h"
#include "gui/uiframe/dockBaseList.h"
#include "gui/uiframe/toolWndMngr.h"
#include "uiTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(DockWndDefaults, TheRecordsFitAnotherScreenOnlyOnce) {
    // The records and the reference size are shared by the whole program, so both are copied here
    // and put back at the end for the tests that follow.
    const auto saved = dockWndDefaults();
    const Size savedReference = referenceScreenSize();
    struct Case {
        const char *key;
        int x, y;
    } const cases[] = {
        {"toolBox", 20, 50}, {"prevWnd", 1700, 50}, {"layerWnd", 20, 876}, {"maskWnd", 40, 896}};
    fitDockDefaultsToScreen({1280, 1024});
    EXPECT_EQ(dockWndDefaults()[1].x, 1060) << "the reference screen changes nothing";
    // The new screen is 1920 - 1280 = 640 wider, which takes record 1 from x = 1060 to 1700.
    fitDockDefaultsToScreen({1920, 1200});
    for (const Case &c : cases)
        for (const DockWndDefault &d : dockWndDefaults())
            if (d.profileKey == c.key) {
                EXPECT_EQ(d.x, c.x) << c.key;
                EXPECT_EQ(d.y, c.y) << c.key;
            }
    // If the records were still measured against the old reference size, this call would add the
    // 640 again.
    fitDockDefaultsToScreen({1920, 1200});
    EXPECT_EQ(dockWndDefaults()[1].x, 1700) << "a second call finds nothing to do";
    dockWndDefaults() = saved;
    referenceScreenSize() = savedReference;
}

TEST(DockWndDefaults, TheHideSomeTextParsesUpToItsFirstBadItem) {
    std::array<std::int32_t, kToolWndCount> set{};
    set.fill(5);
    // The empty item is skipped without using up a place, the space is ignored and 7 is stored as
    // 1. The x ends the parsing, so the 1 after it is not taken and the remaining places keep
    // their 5.
    parseHideSomeSet("1,,0, 1,7,x,1", set);
    EXPECT_EQ((std::vector<int>(set.begin(), set.begin() + 6)),
              (std::vector<int>{1, 0, 1, 1, 5, 5}));
    std::array<std::int32_t, kToolWndCount> fresh{};
    // The text is shorter than the set: places it does not reach keep their 0, while formatting
    // writes the full set with a comma after each entry.
    parseHideSomeSet("1,0,1,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0", fresh);
    EXPECT_EQ(formatHideSomeSet(fresh), "1,0,1,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,");
}

class ToolWndMngrTest : public ::testing::Test {
protected:
    ToolWndMngrTest() {
        store = std::make_unique<SettingsStore>(dir.filePath("settings.ini").toStdString());
        bases = std::make_unique<DockBaseList>(&frame.window, &frame);
        // Dockable windows find the base list through this class-wide pointer, so it is set before
        // a test creates any of them.
        DockUICtrlWnd::setBaseList(bases.get());
    }
    ~ToolWndMngrTest() override {
        bases->relayoutAll();
        // The pointer is not owning; it is cleared while the list still exists, as the members are
        // destroyed only after this body.
        DockUICtrlWnd::setBaseList(nullptr);
    }
    bool create() {
        return mngr.createAll(&frame, nullptr, bases.get(), toolWndCreators(), store.get());
    }
    // The window must exist and be dockable: for any other index the cast gives null, which is
    // dereferenced here.
    DockUICtrlWnd &dock(int n) { return *dynamic_cast<DockUICtrlWnd *>(mngr.window(n)); }

    QApplication &app_ = guiTestApp();
    FakeToolFrame frame;
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<DockBaseList> bases;
    // Declared last and so destroyed first, while the frame, the store and the base list that
    // createAll was given still exist.
    ToolWndMngr mngr;
};

TEST_F(ToolWndMngrTest, MakesTheWindowsInIndexOrderWithTheirRecords) {
    ASSERT_TRUE(create());
    for (int i = 0; i < kToolWndCount; ++i) {
        UICtrlWnd *w = mngr.window(i);
        ASSERT_NE(w, nullptr) << i;
        EXPECT_EQ(w->windowIndex(), i);
        EXPECT_EQ(w->title().toStdString(), dockWndDefaults()[static_cast<std::size_t>(i)].title);
        EXPECT_EQ(w->profileKey(), dockWndDefaults()[static_cast<std::size_t>(i)].profileKey);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->clientBox().w, dockWndDefaults()[static_cast<std::size_t>(i)].width);
    }
    EXPECT_FALSE(dock(0).dockable) << "the tool box";
    EXPECT_TRUE(dock(1).dockable);
    // 22 is one past the last index: the lookup gives null and the show command reports failure.
    EXPECT_EQ(mngr.window(22), nullptr);
    EXPECT_FALSE(mngr.showWnd(22, true));
}

TEST_F(ToolWndMngrTest, AFailingCreatorEndsTheWalkAndKeepsTheWindowsBefore) {
    ToolWndCreator creators[kToolWndCount];
    // Only a copy of the creator table is changed, so the other tests still get the real one.
    std::copy_n(toolWndCreators(), kToolWndCount, creators);
    creators[3] = [](const ToolWndEnv &) { return std::unique_ptr<UICtrlWnd>(); };
    EXPECT_FALSE(mngr.createAll(&frame, nullptr, bases.get(), creators, store.get()));
    // Windows 0 to 2 stay in place after the failure, and creator 4 is no longer reached.
    EXPECT_NE(mngr.window(2), nullptr);
    EXPECT_EQ(mngr.window(3), nullptr);
    EXPECT_EQ(mngr.window(4), nullptr);
}

TEST_F(ToolWndMngrTest, ShowingAndHidingFloatingAndDockedWindows) {
    ASSERT_TRUE(create());
    // Floating: the show command toggles by what the user sees.
    EXPECT_TRUE(mngr.showWnd(4, !mngr.refreshShown(4)));
    EXPECT_FALSE(mngr.window(4)->isVisible());
    EXPECT_TRUE(mngr.showWnd(4, !mngr.refreshShown(4)));
    EXPECT_TRUE(mngr.window(4)->isVisible());
    // Docked: rgbWnd and hsvWnd as two tabs, hsvWnd selected.
    ASSERT_TRUE(bases->dockTogether(dock(9), dock(10), 1));
    DockBaseWnd &base = *bases->base(0);
    EXPECT_TRUE(mngr.refreshShown(10));
    EXPECT_FALSE(mngr.refreshShown(9)) << "a tab behind another is not shown";
    mngr.showWnd(9, false);
    EXPECT_FALSE(base.isPaneFolded(0)) << "hiding a tab that is not selected changes nothing";
    mngr.showWnd(10, false);
    EXPECT_TRUE(base.isPaneFolded(0)) << "hiding the selected tab folds its pane";
    // The first hide only folded the pane; with the pane already folded, the same command goes one
    // step further.
    mngr.showWnd(10, false);
    EXPECT_FALSE(base.isVisible()) << "hiding it again hides the base";
    EXPECT_FALSE(mngr.refreshShown(10));
    // One show command undoes both steps and also brings tab 9 to the front, though tab 10 was the
    // selected one.
    mngr.showWnd(9, true);
    EXPECT_TRUE(base.isVisible());
    EXPECT_FALSE(base.isPaneFolded(0));
    EXPECT_TRUE(mngr.refreshShown(9));
    EXPECT_TRUE(mngr.slot(9).docked);
}

TEST_F(ToolWndMngrTest, TheTabHideIsLiftedByTheNextShowCommandAlone) {
    ASSERT_TRUE(create());
    // Window 5 is hidden before the Tab hide, so at the end it tells a restored state from a show
    // that was carried out.
    mngr.window(5)->hide();
    ASSERT_TRUE(bases->dockTogether(dock(9), dock(10), 1));
    for (int i = 0; i < kToolWndCount; ++i)
        mngr.hideTemporarily(i, true);
    // The test sets the flag itself after hiding the windows; showWnd goes by it to lift the hide
    // and then clears it.
    mngr.hideAllActive = true;
    EXPECT_FALSE(mngr.window(1)->isVisible());
    EXPECT_FALSE(bases->base(0)->isVisible());
    // The command returns true although window 5 stays hidden, because it is used up by the
    // restoring.
    EXPECT_TRUE(mngr.showWnd(5, true));
    EXPECT_FALSE(mngr.hideAllActive);
    EXPECT_TRUE(mngr.window(1)->isVisible());
    EXPECT_TRUE(bases->base(0)->isVisible());
    EXPECT_FALSE(mngr.window(5)->isVisible()) << "the requested show is not carried out";
}

TEST_F(ToolWndMngrTest, TheHideSomeSetHidesItsWindowsAndRestoresThem) {
    ASSERT_TRUE(create());
    ASSERT_TRUE(bases->dockTogether(dock(9), dock(10), 1));
    mngr.hideSomeSet.fill(0);
    // A 1 marks a window that stays: window 0 remains visible, while window 1 with its 0 is
    // hidden.
    mngr.hideSomeSet[0] = 1;
    mngr.hideSomeSet[13] = 0;
    // Window 13 has a 0 in the set as well, so only its pop-up mode can keep it on screen.
    dock(13).setPopupMode(true, true);
    ASSERT_TRUE(mngr.prepareHideSome());
    EXPECT_EQ(mngr.visSets.apply(true), kToolWndCount - 3 + 1);
    EXPECT_TRUE(mngr.window(0)->isVisible());
    EXPECT_FALSE(mngr.window(1)->isVisible());
    EXPECT_FALSE(bases->base(0)->isVisible());
    EXPECT_TRUE(mngr.window(13)->isVisible()) << "a window in pop-up mode is left alone";
    // Applying the set again finds nothing left to hide, so the count is 0.
    EXPECT_EQ(mngr.visSets.apply(true), 0);
    EXPECT_TRUE(mngr.showWnd(2, true)) << "the next show command only restores the set";
    EXPECT_TRUE(mngr.window(1)->isVisible());
    EXPECT_TRUE(bases->base(0)->isVisible());
}

TEST_F(ToolWndMngrTest, StatesGoToTheSettingsAndComeBack) {
    ASSERT_TRUE(create());
    mngr.window(4)->move(333, 222);
    mngr.window(6)->hide();
    dock(8).setFolded(true);
    mngr.hideSomeSet[21] = 1;
    mngr.saveStates({});
    EXPECT_EQ(store->readString("window", "hideVisState0", ""),
              "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,");
    // Position, visibility and folding are moved away from what was saved, so the checks after
    // loadStates cannot pass on leftovers.
    mngr.window(4)->move(10, 10);
    mngr.window(6)->show();
    dock(8).setFolded(false);
    mngr.loadStates({});
    EXPECT_EQ(mngr.window(4)->pos(), QPoint(333, 222));
    EXPECT_FALSE(mngr.window(6)->isVisible());
    EXPECT_TRUE(dock(8).isWindowFolded());
    EXPECT_EQ(mngr.hideSomeSet[21], 1);
    // A docked window stores no floating placement.
    ASSERT_TRUE(bases->dockTogether(dock(9), dock(10), 1));
    mngr.saveStates({});
    // The default passed here is 1, so the 0 must have been stored by saveStates.
    EXPECT_EQ(store->readInt("window\\rgbWnd", "enable", 1), 0);
}

} // namespace
} // namespace morvane
