/*
 * Runs a tool host over a real main frame and checks that what a tool window passes through it
 * reaches the frame: a hint goes to the status line, a mouse move clears the information window,
 * and a command changes the state the frame reports. The fixture starts and shows the frame first
 * and then builds the host on it, so the two are taken down in the opposite order. The tests call
 * the window or send it events directly, so the results can be read at once without running the
 * event loop.
 */
#include "gui/app/mainFrameToolHost_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/base/guiTestApp.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/toolwnd/colorWindows.h"
#include "gui/toolwnd/infoWnd.h"
#include "gui/uiframe/uiTestSupport.h"
#include "gui/view/zarelView.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace morvane {
namespace {

// A tool window that gives the same hint for whatever part is asked about, so a test only has to
// hit its one part.
class HintedWnd : public UICtrlWnd {
public:
    std::int32_t windowIndex() const override { return 4; }
    bool partHint(int, Point *, Qt::KeyboardModifiers, QString *text, std::uint32_t *) override {
        *text = QStringLiteral("ブラシサイズ");
        return true;
    }
};

class MainFrameToolHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { guiTestApp(); }
    void SetUp() override {
        profile.prfPath = profileFolder.path();
        frame = std::make_unique<CMainFrame>(profile, ext);
        ASSERT_TRUE(frame->initObjects());
        frame->show();
        host = std::make_unique<MainFrameToolHost>(*frame);
    }
    void TearDown() override {
        // The host was built on the frame, so it goes first.
        host.reset();
        frame.reset();
        // The view's settings and services are static and would carry over into the next test.
        CZarelView::settings() = ViewSettings{};
        CZarelView::services() = {};
    }

    RecordingMessageSink::Installed sink;
    TempDir profileFolder;
    AppProfile profile;
    ExtProfile ext{profile};
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<MainFrameToolHost> host;
};

TEST_F(MainFrameToolHostTest, AToolWindowsHintReachesTheStatusLineAndLeavesIt) {
    HintedWnd wnd;
    UIPartParams params;
    // The label covers 40 by 20 pixels from the origin, so the point (5, 5) used below lies on it.
    const UIPartDesc d = partDesc(0, kUILabel, {0, 0, 40, 20}, 0, &params);
    ASSERT_TRUE(wnd.create(host.get(), frame.get(), windowDefaults(100, 40), &d, 1));
    wnd.show();
    EXPECT_EQ(host->frameWindow(), frame.get());
    EXPECT_EQ(host->activeDocument(), nullptr);
    EXPECT_TRUE(wnd.showHintAt(UIMouse::move({}, {5, 5})));
    // As a signed int this id is negative (-268434432), so a caller must compare with -1 for "no
    // hint" and not test the sign.
    EXPECT_EQ(host->hintPaneId(), static_cast<int>(0xF0000400u));
    EXPECT_EQ(frame->statusText(4), QStringLiteral("ブラシサイズ"));
    EXPECT_TRUE(wnd.clearHint());
    EXPECT_EQ(host->hintPaneId(), -1);
    EXPECT_TRUE(frame->statusText(4).isEmpty());
}

// A mouse move over a tool window's caption or frame (outside its client area) and a part's
// hint leave the information window idle; the paper's values do not linger there.
TEST_F(MainFrameToolHostTest, TheMouseOffThePaperClearsTheInformationWindow) {
    InfoWnd *info = frame->colorWindows().info();
    ASSERT_NE(info, nullptr);
    HintedWnd wnd;
    UIPartParams params;
    const UIPartDesc d = partDesc(0, kUILabel, {0, 0, 40, 20}, 0, &params);
    ASSERT_TRUE(wnd.create(host.get(), frame.get(), windowDefaults(100, 40), &d, 1));
    wnd.show();
    const std::function<void()> overFrame = [&] {
        // Half the client area's top offset lies above that area, in the caption.
        const QPoint caption(20, wnd.clientArea()->y() / 2);
        QMouseEvent move(QEvent::MouseMove, QPointF(caption), QPointF(wnd.mapToGlobal(caption)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&wnd, &move);
    };
    const std::function<void()> hint = [&] { wnd.showHintAt(UIMouse::move({}, {5, 5})); };
    for (const auto &leave : {overFrame, hint}) {
        // Filled again for each way of leaving, so the second round cannot pass on what the first
        // one cleared.
        info->setCursorPos(10.25f, 3.0f);
        info->setDrag(1, 2, 3, 4);
        info->setColor(10, 20, 30, 40, false);
        ASSERT_EQ(info->text(2), " 10.3");
        leave();
        EXPECT_EQ(info->text(2), "");
        EXPECT_EQ(info->text(3), "");
        EXPECT_EQ(info->text(4), "x");
        EXPECT_EQ(info->text(7), "h");
        EXPECT_EQ(info->text(8), "R");
        EXPECT_EQ(info->text(11), "");
        // Releases the hint pane, so no hint is held into the next round.
        host->setHintPaneText(-1, {});
    }
}

TEST_F(MainFrameToolHostTest, ToolBarButtonsFollowTheFramesCommandStates) {
    // The size lock's rule checks its item while the lock is on.
    CommandState state;
    ASSERT_TRUE(host->commandTarget()->commandState(CMainFrame::kSizeLockCommand, state));
    const bool locked = state.checked;
    EXPECT_TRUE(host->routeCommand(CMainFrame::kSizeLockCommand));
    ASSERT_TRUE(host->commandTarget()->commandState(CMainFrame::kSizeLockCommand, state));
    // Compared with the state read before the command, so the test holds whether the lock starts
    // on or off.
    EXPECT_NE(state.checked, locked);
}

} // namespace
} // namespace morvane
