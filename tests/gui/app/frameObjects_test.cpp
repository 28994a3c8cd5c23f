// The frame's long-lived objects as the running program uses them: the pen shapes the strokes
// share, the paper tones the layer tone commands set and the list windows that follow the
// modifier keys.
#include "core/brush/penShapeCacheHolder.h"
#include "core/brush/strokeContext.h"
#include "core/cmd/strokeCommands.h"
#include "gui/app/appProfile.h"
#include "gui/app/childFrame.h"
#include "gui/app/extProfile.h"
#include "gui/app/frameObjects.h"
#include "gui/app/mainFrame.h"
#include "gui/app/zarelApp.h"
#include "gui/base/guiTestApp.h"
#include "gui/doc/zarelDoc.h"
#include "gui/uiframe/toolWndMngr.h"
#include "gui/uiframe/uiCtrlWnd.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace morvane {
namespace {

// The program with one picture open, in a home folder of its own.
class FrameObjectsInTheProgram : public ::testing::Test {
protected:
    FrameObjectsInTheProgram() {
        guiTestApp();
        saved_ = std::getenv("HOME") ? std::getenv("HOME") : "";
        ::setenv("HOME", home.path().c_str(), 1);
        std::filesystem::create_directories(home.file("Documents"));
        const std::string path = home.file("pic.png");
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(0xFFFFFF);
        image.save(QString::fromStdString(path));
        app = std::make_unique<CZarelApp>(std::vector<std::string>{"morvane"});
        EXPECT_TRUE(app->InitInstance());
        doc = app->OpenDocumentFile(path);
    }
    ~FrameObjectsInTheProgram() override {
        RecordingMessageSink::Installed sink;
        for (int i = 0; i < 4; ++i)
            sink.queueAnswer(BoxResult::No);
        app->mainFrame()->close();
        app->ExitInstance();
        ::setenv("HOME", saved_.c_str(), 1);
    }

    TempDir home;
    std::string saved_;
    std::unique_ptr<CZarelApp> app;
    CZarelDoc *doc = nullptr;
};

TEST_F(FrameObjectsInTheProgram, PenShapesAreBuiltAtStartAndSharedByTheStrokes) {
    ASSERT_NE(doc, nullptr);
    PenShapeCacheHolder *shapes = app->mainFrame()->objects().penShapeCache();
    ASSERT_NE(shapes, nullptr);
    // The standard round shapes of radius 20 to 50 pixels.
    EXPECT_EQ(shapes->count(), 31);
    ASSERT_TRUE(doc->stampStrokeContext());
    EXPECT_EQ(doc->cmdMngr().strokes().engine().engine().sharedCache(), shapes);
}

TEST_F(FrameObjectsInTheProgram, ThePaperTonesAreThereForTheLayerToneCommands) {
    ASSERT_NE(doc, nullptr);
    CMainFrame &frame = *app->mainFrame();
    EXPECT_GT(frame.objects().paperTones().count(), 0);
    EXPECT_TRUE(frame.commandState(33315).enabled) << "set the paper tone as the layer's";
    EXPECT_FALSE(frame.commandState(33316).enabled) << "no layer tone to delete yet";
    ASSERT_TRUE(frame.routeCommand(33315));
    EXPECT_TRUE(frame.commandState(33316).enabled) << "the layer has the paper tone now";
}

// Shift going down reaches the list windows through the frame: each sets the cursor under the
// pointer again. A key the frame is not offered changes no window's cursor: no window watches
// the keys of the whole program.
TEST_F(FrameObjectsInTheProgram, AModifierKeySetsTheCursorOfEachListWindowAgain) {
    CMainFrame &frame = *app->mainFrame();
    ToolWndMngr *windows = frame.objects().toolWndMngr();
    ASSERT_NE(windows, nullptr);
    QWidget parent;
    QWidget stray(&parent);
    for (const int index : {ToolWindowKeys::kLayer, ToolWindowKeys::kMask,
                            ToolWindowKeys::kBrushSet, ToolWindowKeys::kPalette}) {
        SCOPED_TRACE(index);
        UICtrlWnd *w = windows->window(index);
        ASSERT_NE(w, nullptr);
        windows->showWnd(index, true);
        QApplication::processEvents();
        QWidget *client = w->clientArea();
        ASSERT_TRUE(client->isVisible());
        QCursor::setPos(client->mapToGlobal(QPoint(client->width() / 2, client->height() - 12)));
        client->setCursor(Qt::WaitCursor);
        QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        QApplication::sendEvent(&stray, &shift);
        EXPECT_EQ(client->cursor().shape(), Qt::WaitCursor);
        QWidget *receiver = QApplication::focusWidget() ? QApplication::focusWidget() : &frame;
        EXPECT_FALSE(frame.handleToolKey(receiver, shift));
        EXPECT_NE(client->cursor().shape(), Qt::WaitCursor);
    }
}

TEST(FrameObjects, WithoutTheBrushCacheSettingNoShapesAreShared) {
    guiTestApp();
    TempDir folder;
    AppProfile profile;
    profile.prfPath = folder.path();
    ExtProfile ext{profile};
    ext.brushCacheType = 0;
    CMainFrame frame(profile, ext);
    ASSERT_TRUE(frame.initObjects());
    EXPECT_EQ(frame.objects().penShapeCache(), nullptr);
}

} // namespace
} // namespace morvane
