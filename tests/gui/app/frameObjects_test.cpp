// The frame's long-lived objects as the running program uses them: the pen shapes the strokes
// share, the paper tones the layer tone commands set and the list windows that follow the
// modifier keys.
#include "core/brush/penShapeCacheHolder.h"
#include "core/brush/strokeContext.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/strokeCommands.h"
#include "core/materials/materialItem.h"
#include "gui/app/childFrame_p.h"
#include "gui/app/frameObjects_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/menuTables_p.h"
#include "gui/app/zarelApp_p.h"
#include "gui/base/dibDC32.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/testHome.h"
#include "gui/doc/zarelDoc.h"
#include "gui/materials/toneListWnd.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/toolwnd/layerWnd.h"
#include "gui/toolwnd/maskWnd.h"
#include "gui/uiframe/toolWndMngr.h"
#include "gui/uiframe/uiCtrlWnd.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace morvane {
namespace {

// The program with one picture open, in a home folder of its own.
class FrameObjectsInTheProgram : public ::testing::Test {
protected:
    FrameObjectsInTheProgram() {
        guiTestApp();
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
    }

    TestHome home;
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

// On a first start the paper-tone window shows the tone the program starts with as its current
// item: framed as the chosen cell (red, not the dark red of a current item left unchosen) and
// without the repeat toggle, which only textures and patterns have.
TEST_F(FrameObjectsInTheProgram, ThePaperToneWindowShowsTheStartingToneAsItsChoice) {
    CMainFrame &frame = *app->mainFrame();
    ToolWndMngr *windows = frame.objects().toolWndMngr();
    ASSERT_NE(windows, nullptr);
    auto *w = dynamic_cast<ToneListWnd *>(windows->window(ToneListWnd::kPaperIndex));
    ASSERT_NE(w, nullptr);
    MaterialObject &tones = frame.objects().paperTones();
    ASSERT_EQ(w->material(), &tones);
    ASSERT_EQ(tones.currentIndex(), 0);
    ASSERT_EQ(tones.kindAt(0), PatternParams::kTone);
    EXPECT_FALSE(w->parts.part(PatObjListWnd::kRepeat)->isShown());
    DibDC32 cells;
    ASSERT_TRUE(cells.create(32, 32, true));
    w->drawItemCell(0, cells, Box{0, 0, 32, 32});
    const std::uint8_t *edge = cells.getPixelPtr(0, 10);
    EXPECT_EQ(edge[2], 0xFF);
    EXPECT_EQ(edge[1], 0);
    EXPECT_EQ(edge[0], 0);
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

// While a line edit has the focus it keeps every key, Tab included, but Shift, Ctrl and Alt
// still set the list windows' cursors again: the cursor shows what a click with the held keys
// would do. Other keys typed there leave the windows alone.
TEST_F(FrameObjectsInTheProgram, AModifierHeldWhileALineEditTypesStillReachesTheListWindows) {
    CMainFrame &frame = *app->mainFrame();
    ToolWndMngr *windows = frame.objects().toolWndMngr();
    ASSERT_NE(windows, nullptr);
    UICtrlWnd *layers = windows->window(ToolWindowKeys::kLayer);
    ASSERT_NE(layers, nullptr);
    windows->showWnd(ToolWindowKeys::kLayer, true);
    QLineEdit edit;
    edit.show();
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), &edit);
    QWidget *client = layers->clientArea();
    ASSERT_TRUE(client->isVisible());
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *text;
        bool setsCursor;
    };
    const Case cases[] = {
        {Qt::Key_Shift, Qt::ShiftModifier, "", true},
        {Qt::Key_Control, Qt::ControlModifier, "", true},
        {Qt::Key_Alt, Qt::AltModifier, "", true},
        {Qt::Key_A, Qt::NoModifier, "a", false},
        {Qt::Key_Tab, Qt::NoModifier, "\t", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        QCursor::setPos(client->mapToGlobal(QPoint(client->width() / 2, client->height() - 12)));
        client->setCursor(Qt::WaitCursor);
        const QString before = edit.text();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString::fromLatin1(c.text));
        // Through the program's own key filter, as a real key press travels.
        QApplication::sendEvent(&edit, &press);
        EXPECT_EQ(client->cursor().shape() != Qt::WaitCursor, c.setsCursor);
        if (c.key == Qt::Key_A) {
            EXPECT_EQ(edit.text(), before + "a") << "the line edit keeps its key";
        }
        EXPECT_FALSE(windows->hideAllActive) << "Tab in a text field hides no window";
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

// The last run's paper tone comes back only with the set its index was saved with: in another
// set that index names some other tone, so the program starts from the first one.
TEST(FrameObjects, TheLastPaperToneReturnsOnlyWithTheSetItWasSavedWith) {
    guiTestApp();
    const struct {
        const char *lastFile;
        std::int32_t current;
    } cases[] = {
        {"", 2}, // the built-in tones, no set file, as in the last run
        {"/elsewhere/other.tns", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lastFile);
        TempDir folder;
        AppProfile profile;
        profile.prfPath = folder.path();
        profile.lastToneFile = c.lastFile;
        profile.lastToneIndex = 2;
        ExtProfile ext{profile};
        ext.brushCacheType = 0;
        CMainFrame frame(profile, ext);
        ASSERT_TRUE(frame.initObjects());
        MaterialObject &tones = frame.objects().paperTones();
        ASSERT_GT(tones.count(), 2);
        EXPECT_EQ(tones.currentIndex(), c.current);
    }
}

} // namespace
} // namespace morvane
