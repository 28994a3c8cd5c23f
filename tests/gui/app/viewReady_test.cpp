// A paper window opened while trimming or the rect tracker is current: every view drops its
// tracker frame and any grab of it, and a tracker gives back the tool it replaced.
#include "gui/app/mainFrame_p.h"
#include "gui/app/zarelApp_p.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/testHome.h"
#include "gui/base/toolModes.h"
#include "gui/tools/layerToolState.h"
#include "gui/view/zarelView.h"
#include "support/recordingMessageSink.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace morvane {
namespace {

constexpr ToolPair kTrimming{Mode::kLayerTools, LayerSub::kTrim};
constexpr ToolPair kTracker{Mode::kLayerTools, LayerSub::kRectTracker};
constexpr ToolPair kBrush{Mode::kBrush, 0};

struct Case {
    const char *name;
    ToolPair chosen;    // the tool chosen before the first paper's tracker
    bool trackerShown;  // a tracker runs on the first paper
    ToolPair afterOpen; // the tool once the second paper's window is ready
    bool reset;         // the first view's frame and grab are gone
};

TEST(ViewReady, APaperOpenedUnderTrimmingOrTheTrackerEndsTheTrackerFrames) {
    guiTestApp();
    const Case cases[] = {
        {"trimming", kTrimming, false, kTrimming, true},
        {"a tracker begun by trimming gives trimming back", kTrimming, true, kTrimming, true},
        {"a tracker chosen as the tool stays", kTracker, true, kTracker, true},
        {"another tool leaves the views alone", kBrush, false, kBrush, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestHome home;
        RecordingMessageSink::Installed sink;
        CZarelApp app({"morvane"});
        ASSERT_TRUE(app.InitInstance());
        CMainFrame *frame = app.mainFrame();
        ASSERT_NE(app.newDocumentAndFit(), nullptr);
        QCoreApplication::sendPostedEvents();
        CZarelView *first = frame->activeView();
        ASSERT_NE(first, nullptr);

        frame->modeMngr().setModeValue(nullptr, c.chosen, false, false);
        LayerToolState &state = LayerToolState::of(*first);
        if (c.trackerShown) {
            ASSERT_TRUE(LayerTools::startTrackerRect(*first, {10, 10, 40, 30}));
            ASSERT_EQ(frame->modeMngr().currentTool(), kTracker);
        }
        // A handle of the frame is held.
        first->inputFlags |= CZarelView::kFrameDrag;
        first->inputFlags &= ~CZarelView::kCursorPending;

        ASSERT_NE(app.newDocumentAndFit(), nullptr);
        // The window tells the frame once its first layout is done.
        QCoreApplication::sendPostedEvents();

        EXPECT_EQ(frame->modeMngr().currentTool(), c.afterOpen);
        EXPECT_EQ((first->inputFlags & CZarelView::kFrameDrag) == 0, c.reset);
        EXPECT_EQ((first->inputFlags & CZarelView::kCursorPending) != 0, c.reset);
        EXPECT_EQ(state.frameShown, c.trackerShown && !c.reset);
        EXPECT_EQ(state.trackerSaved, (ToolPair{-1, -1}));
        frame->close();
        app.ExitInstance();
    }
}

} // namespace
} // namespace morvane
