// The main frame's end: its tool windows go while the frame's routing is still there. A window
// that is laid out again as its docking base lets it float shows the settings as they are now,
// and a field whose text changes with them reports it through the routing.
#include "gui/app/frameObjects_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/base/guiTestApp.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/toolwnd/optWnd.h"
#include "gui/uiframe/toolWndMngr.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace morvane {
namespace {

// The last target of the routing: the commands that reach it.
class HeardCommands : public CommandTarget {
public:
    bool runCommand(int id) override {
        ids.push_back(id);
        return true;
    }
    bool commandState(int, CommandState &) override { return false; }
    std::vector<int> ids;
};

TEST(MainFrameShutdown, ToolWindowsShownWithAnOptionsChangePendingGoBeforeTheRouting) {
    guiTestApp();
    RecordingMessageSink::Installed sink;
    TempDir profileFolder;
    AppProfile profile;
    profile.prfPath = profileFolder.path();
    ExtProfile ext(profile);
    HeardCommands heard;
    auto frame = std::make_unique<CMainFrame>(profile, ext);
    frame->setApplicationTarget(&heard);
    ASSERT_TRUE(frame->initObjects());
    frame->resize(640, 480);
    frame->show();
    ToolWndMngr *windows = frame->objects().toolWndMngr();
    ASSERT_NE(windows, nullptr);
    for (int i = 0; i < kToolWndCount; ++i)
        windows->showWnd(i, true);
    QApplication::processEvents();
    ASSERT_TRUE(windows->window(OptWnd::kIndex)->isVisible());

    // The gradient's start and end densities changed in the settings; the options window's
    // fields for them (hidden on the brush page) still show the old values.
    profile.toolOptions.gradColOpaque0 = 37;
    profile.toolOptions.gradColOpaque1 = 63;

    frame->close();
    heard.ids.clear();
    // Under the address sanitizer a report sent to a routing already gone fails here.
    frame.reset();
    QApplication::processEvents();
    // Both density fields (the options window's number fields count from 2070 by part) told
    // the routing of their new text while the frame went: the routing was still there.
    const std::vector<int> densityFields = {2070 + OptWnd::kStartDensity,
                                            2070 + OptWnd::kEndDensity};
    EXPECT_EQ(heard.ids, densityFields);
}

} // namespace
} // namespace morvane
