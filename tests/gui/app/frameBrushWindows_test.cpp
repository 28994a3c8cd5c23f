// The frame's brush and tool windows made by the frame: a press in the tool box changes the
// frame's tool and the options page, the frame's keys reach the pen-tip and options windows, and
// a pen-tip edit reaches the brush the documents paint with.
#include "core/blend/blendDispatch.h"
#include "gui/app/frameBrushWindows.h"
#include "gui/app/mainFrame.h"
#include "gui/base/guiTestApp.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/uiframe/uiBitmaps.h"
#include "platform/cpuLevel.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <QMouseEvent>

namespace morvane {
namespace {

class FrameBrushWindowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        guiTestApp();
        initBlendEngine(detectCpuLevel());
        UiBitmaps::loadAll();
    }
    void SetUp() override {
        profile.prfPath = folder.path();
        frame = std::make_unique<CMainFrame>(profile, ext);
        ASSERT_TRUE(frame->initObjects());
        // The frame made its windows while it started.
        FrameBrushWindows &w = frame->brushWindows();
        pen = w.penTip();
        options = w.options();
        box = w.toolBox();
        ASSERT_TRUE(w.brushWindow() && pen && options && box);
        box->show();
    }
    void TearDown() override { frame.reset(); }
    void pressButton(int group) {
        const QPoint at(2 + 25 * (group % 2) + 12, 2 + 25 * (group / 2) + 12);
        QWidget *client = box->clientArea();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(client->mapToGlobal(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(client, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at),
                            QPointF(client->mapToGlobal(at)), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(client, &release);
    }

    TempDir folder;
    AppProfile profile;
    ExtProfile ext{profile};
    std::unique_ptr<CMainFrame> frame;
    PenWnd *pen = nullptr;
    OptWnd *options = nullptr;
    ToolWnd *box = nullptr;
};

TEST_F(FrameBrushWindowsTest, AToolBoxPressChangesTheFramesToolAndTheOptionsPage) {
    OptWnd &opt = *options;
    pressButton(6);
    EXPECT_EQ(frame->modeMngr().currentTool(), (ToolPair{5, 0}));
    EXPECT_TRUE(opt.parts.part(OptWnd::kRange)->isShown());
    profile.toolOptions.seedfillOpaque = 70;
    opt.refresh(false);
    EXPECT_EQ(numberPart(opt, OptWnd::kDensityField)->field()->format.value, 70);
    pressButton(0);
    EXPECT_EQ(frame->modeMngr().currentTool(), (ToolPair{1, 0}));
    EXPECT_FALSE(opt.parts.part(OptWnd::kRange)->isShown());
    EXPECT_EQ(frame->toolGroups().currentGroup(), 0);
}

TEST_F(FrameBrushWindowsTest, TheFramesKeysReachThePenTipAndTheBrushDensity) {
    PenWnd &tip = *pen;
    ASSERT_TRUE(tip.setShapeParam(PenWnd::kRadius, 1000));
    EXPECT_EQ(frame->brushEnds().current().tip.params.shape.radius, 1000);
    frame->routeCommand(32941);
    EXPECT_EQ(tip.editedTip().params.shape.radius, 1250);
    EXPECT_EQ(frame->brushEnds().current().tip.params.shape.radius, 1250);
    frame->routeCommand(32936);
    EXPECT_EQ(tip.editedTip().params.shape.radius, 1125);
    // The density digits on the brush page set the brush's density: "3", later "0" alone.
    std::int64_t now = 0;
    frame->brushWindows().commands().clock = [&now] { return now; };
    frame->routeCommand(32979);
    EXPECT_EQ(frame->brushEnds().current().params.density, 300);
    now += 1000;
    frame->routeCommand(32986);
    EXPECT_EQ(frame->brushEnds().current().params.density, 1000);
    // Later "4" then "5" at once: 45 %.
    now += 1000;
    frame->routeCommand(32980);
    frame->routeCommand(32981);
    EXPECT_EQ(frame->brushEnds().current().params.density, 450);
}

} // namespace
} // namespace morvane
