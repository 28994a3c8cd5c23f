/*
 * Checks that a MainFrameToolHost passes a tool window's hint and commands on to a real main
 * frame. The fixture initialises and shows the frame on a temporary profile folder and then makes
 * the host from it, so the host is also the first to go in TearDown. One test sends a window's
 * fixed hint through the host to status pane 4; the other routes a toggle command and reads its
 * state back.
 */
#include "gui/app/appProfile.h"
#include "gui/app/extProfile.h"
#include "gui/app/mainFrame.h"
#include "gui/base/guiTestApp.h"
#include "gui/uiframe/mainFrameToolHost.h"
#include "gui/view/zarelView.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"
#include "uiTestSupport.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

class HintedWnd : public UICtrlWnd {
public:
    std::int32_t windowIndex() const override { return 4; }
    bool partHint(int, Point *, std::uint32_t, QString *text, std::uint32_t *) override {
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
        host.reset();
        frame.reset();
        // Settings and services are reached without a view object, so a change would carry over
        // into the next test unless it is reset here.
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
    const UIPartDesc d = partDesc(0, kUILabel, {0, 0, 40, 20}, 0, &params);
    ASSERT_TRUE(wnd.create(host.get(), frame.get(), windowDefaults(100, 40), &d, 1));
    wnd.show();
    EXPECT_EQ(host->frameWindow(), frame.get());
    EXPECT_EQ(host->activeDocument(), nullptr);
    EXPECT_TRUE(wnd.showHintAt(0, {5, 5}));
    // As a 32-bit int this id is -268434432, so a negative id alone does not mean that no hint is
    // shown; after clearing, the value is -1.
    EXPECT_EQ(host->hintPaneId(), static_cast<int>(0xF0000400u));
    EXPECT_EQ(frame->statusText(4), QStringLiteral("ブラシサイズ"));
    EXPECT_TRUE(wnd.clearHint());
    EXPECT_EQ(host->hintPaneId(), -1);
    EXPECT_TRUE(frame->statusText(4).isEmpty());
}

TEST_F(MainFrameToolHostTest, ToolBarButtonsFollowTheFramesCommandStates) {
    // The size lock's rule checks its item while the lock is on.
    CommandState state;
    ASSERT_TRUE(host->commandTarget()->commandState(CMainFrame::kSizeLockCommand, state));
    // The starting state is read first, so the test holds whichever way the lock begins.
    const bool locked = state.checked;
    EXPECT_TRUE(host->routeCommand(CMainFrame::kSizeLockCommand));
    ASSERT_TRUE(host->commandTarget()->commandState(CMainFrame::kSizeLockCommand, state));
    EXPECT_NE(state.checked, locked);
}

} // namespace
} // namespace morvane
