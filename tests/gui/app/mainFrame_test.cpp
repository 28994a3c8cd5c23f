#include "core/app/shortcutCatalogue.h"
#include "core/app/shortcutSetFile.h"
#include "gui/app/appProfile.h"
#include "gui/app/extProfile.h"
#include "gui/app/frameObjects.h"
#include "gui/app/mainFrame.h"
#include "gui/app/mdiClient.h"
#include "gui/base/guiTestApp.h"
#include "platform/file.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <QCloseEvent>

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(MainFrame, TheStoredPlaceIsUsedOnlyOnTheSameScreenAndInsideIt) {
    AppProfile p;
    p.lastScreenW = 1920;
    p.lastScreenH = 1080;
    const Rect32 screen{0, 0, 1920, 1080};
    struct Case {
        int x, y, w, h;
        QSize primary;
        bool used;
    } cases[] = {
        {10, 20, 800, 600, {1920, 1080}, true},    {10, 20, 800, 600, {1280, 1024}, false},
        {10, 20, 0, 600, {1920, 1080}, false},     {-1, 20, 800, 600, {1920, 1080}, false},
        {1120, 480, 800, 600, {1920, 1080}, true}, {1121, 480, 800, 600, {1920, 1080}, false},
        {0, 481, 800, 600, {1920, 1080}, false},
    };
    for (const Case &c : cases) {
        p.appWindowX = c.x;
        p.appWindowY = c.y;
        p.appWindowW = c.w;
        p.appWindowH = c.h;
        const auto rect = storedFrameRect(p, c.primary, screen);
        EXPECT_EQ(rect.has_value(), c.used) << c.x << "," << c.y << " " << c.w;
        if (rect) {
            EXPECT_EQ(*rect, QRect(c.x, c.y, c.w, c.h));
        }
    }
}

TEST(MainFrame, StartsItsObjectsAndStoresItsPlaceWhenClosed) {
    guiTestApp();
    RecordingMessageSink::Installed sink;
    AppProfile profile;
    TempDir profileFolder;
    profile.prfPath = profileFolder.path();
    ExtProfile ext(profile);
    ext.tabletLinearTransX = "(0,0)(100,10)";
    CMainFrame frame(profile, ext);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("モルバンx64 v1.6.1"));
    EXPECT_EQ(frame.formatIds[0], frame.formatIds[4]);
    EXPECT_EQ(frame.formatIds[1], "application/x-MorvanePaperAttr");
    EXPECT_EQ(frame.formatIds[3], "");
    ASSERT_TRUE(frame.initObjects());
    EXPECT_TRUE(frame.tabletLinearTrans.enabled);
    // No shortcut file yet: the built-in keys.
    EXPECT_EQ(frame.objects().shortcuts().entries().size(), builtInShortcuts().size());

    frame.setGeometry(40, 50, 640, 480);
    frame.show();
    frame.setStatusText(0, "100%");
    frame.clearStatusPanes();
    EXPECT_EQ(frame.statusText(0), "");
    EXPECT_TRUE(frame.setHintPaneText(7, "hint"));
    EXPECT_FALSE(frame.setHintPaneText(7, "hint"));

    profile.appMaximize = true;
    frame.close();
    EXPECT_EQ(profile.appWindowW, 640);
    EXPECT_EQ(profile.appWindowH, 480);
    EXPECT_FALSE(profile.appMaximize);
    // The keys are kept for the next start.
    std::vector<ShortcutEntry> saved;
    File file;
    ASSERT_TRUE(file.open(ShortcutTable::defaultPath(profile.prfPath), File::ModeRead));
    EXPECT_EQ(readShortcutSet(saved, file), 0);
    EXPECT_EQ(saved, frame.objects().shortcuts().entries());
}

} // namespace
} // namespace morvane
