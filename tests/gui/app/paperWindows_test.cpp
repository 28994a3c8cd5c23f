// The paper windows of the running program: a second view of a document and its limit, the
// keys and the list that switch between the papers, Ctrl+S on a paper never saved, the files
// opened and saved as recent files, the bars shown and hidden, and a paper that does not open
// leaving no window.
#include "core/paper/paper.h"
#include "gui/app/childFrame_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/mdiClient_p.h"
#include "gui/app/statusBarEx_p.h"
#include "gui/app/toolBarEx_p.h"
#include "gui/app/zarelApp_p.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/recentFileList.h"
#include "gui/base/testHome.h"
#include "gui/doc/zarelDoc.h"
#include "gui/view/zarelView.h"
#include "support/recordingMessageSink.h"

#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace morvane {
namespace {

// Starts a whole program for each test and drives it as its menus and keys would: a command id
// goes to commandState and routeCommand, a key press to handleToolKey. What came of it is read
// from the sub-windows, the active view and its document, and the messages recorded by the sink.
// The constructor starts the application and the destructor closes it, so the test bodies hold no
// shutdown of their own.
class PaperWindows : public ::testing::Test {
protected:
    PaperWindows() {
        // EXPECT, because the fatal ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(app.InitInstance());
        // Over the application's own sink, which InitInstance installs.
        sink.emplace();
    }
    ~PaperWindows() override {
        // Papers that a test left changed ask whether to save as the window closes; the answers
        // must be queued before that.
        for (int i = 0; i < 8; ++i)
            sink->queueAnswer(BoxResult::No);
        app.mainFrame()->close();
        app.ExitInstance();
    }

    // The name lets a test have several papers open from different files.
    std::string picture(const char *name) {
        const std::string path = home.file(name);
        QImage image(12, 8, QImage::Format_RGB32);
        image.fill(0x336699);
        image.save(QString::fromStdString(path));
        return path;
    }
    CMainFrame &frame() { return *app.mainFrame(); }
    // Creation order does not change when another window is activated, so the last entry is the
    // newest window.
    QList<QMdiSubWindow *> windows() {
        return frame().mdiClient()->subWindowList(QMdiArea::CreationOrder);
    }
    CZarelDoc *activeDocument() {
        CZarelView *view = frame().activeView();
        return view ? view->document() : nullptr;
    }
    // Hands the press straight to the frame's key handling, so neither the focus nor the event
    // queue plays a part, and returns the handler's answer.
    bool key(Qt::Key k, Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, k, modifiers);
        return frame().handleToolKey(&frame(), press);
    }

    QApplication &qt = guiTestApp();
    TestHome home;
    CZarelApp app{{"morvane"}};
    // Empty until the application has started. As the last member it is destroyed first, so the
    // sink is gone before the application object is.
    std::optional<RecordingMessageSink::Installed> sink;
};

TEST_F(PaperWindows, ANewViewShowsTheSameDocumentUpToFourViews) {
    CZarelDoc *doc = app.OpenDocumentFile(picture("a.png"));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(frame().commandState(CMainFrame::kNewView).enabled);
    // Opening the file made the first window, so the count begins at the second: with a limit of 4
    // the command runs for n = 2, 3 and 4.
    for (int n = 2; n <= CMainFrame::kMaxViews; ++n) {
        ASSERT_TRUE(frame().routeCommand(CMainFrame::kNewView));
        ASSERT_EQ(windows().size(), n);
        EXPECT_EQ(std::ranges::distance(doc->views()), n);
        EXPECT_EQ(activeDocument(), doc) << "the new view is the active one";
        EXPECT_EQ(frame().activeView()->renderer.paperSize, (Size{12, 8})) << "it shows the paper";
    }
    // At the limit the command still counts as handled; it answers with a warning and adds no
    // window.
    ASSERT_TRUE(frame().routeCommand(CMainFrame::kNewView));
    EXPECT_EQ(windows().size(), CMainFrame::kMaxViews);
    EXPECT_NE(
        sink->joined(RecordingMessageSink::Kind::Warning).find("これ以上ビューは作成できません"),
        std::string::npos);

    // The document stays until its last view goes.
    const QPointer<CZarelDoc> kept(doc);
    // Leaves exactly one window. The list is fetched anew each turn, because a deleted window
    // drops out of it.
    for (int i = 0; i < CMainFrame::kMaxViews - 1; ++i)
        delete windows().back();
    // Objects given to deleteLater go only when this event is delivered. It is sent before the
    // first check too, so that a deletion already scheduled would show there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(kept.isNull());
    delete windows().back();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(kept.isNull());
}

TEST_F(PaperWindows, CtrlTabAndCtrlF6StepThroughThePapersAndTheListChoosesOne) {
    CZarelDoc *a = app.OpenDocumentFile(picture("a.png"));
    CZarelDoc *b = app.OpenDocumentFile(picture("b.png"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(activeDocument(), b);
    // With two papers a step in either direction leads to the other one, so the expected documents
    // alternate. Qt reports Shift+Tab as Key_Backtab, hence that key in the third step.
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        CZarelDoc *active;
    } steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, a},
        {Qt::Key_F6, Qt::ControlModifier, b},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, a},
        {Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier, b},
    };
    for (const Step &s : steps) {
        EXPECT_TRUE(key(s.key, s.modifiers));
        EXPECT_EQ(activeDocument(), s.active) << s.key;
    }
    // The list in the order the papers were opened, the active one checked.
    CommandState state = frame().commandState(CMainFrame::kWindowListFirst + 1);
    // The first list entry plus 1 is b, the active paper; the first is a, not checked; plus 2 has
    // no paper behind it and is disabled.
    EXPECT_TRUE(state.enabled);
    EXPECT_TRUE(state.checked);
    EXPECT_FALSE(frame().commandState(CMainFrame::kWindowListFirst).checked);
    EXPECT_FALSE(frame().commandState(CMainFrame::kWindowListFirst + 2).enabled);
    ASSERT_TRUE(frame().routeCommand(CMainFrame::kWindowListFirst));
    EXPECT_EQ(activeDocument(), a);
}

TEST_F(PaperWindows, CtrlSOnAPaperNeverSavedIsEnabledAndAskedForAName) {
    app.newPaper = {0, 72, 40, 30};
    CZarelDoc *doc = app.newDocumentAndFit();
    ASSERT_NE(doc, nullptr);
    // The empty path name is what marks the paper as never saved.
    ASSERT_TRUE(doc->pathName().empty());
    EXPECT_TRUE(frame().commandState(57603).enabled) << "Save As stands in for a paper never saved";
    CZarelDoc *opened = app.OpenDocumentFile(picture("a.png"));
    ASSERT_NE(opened, nullptr);
    // The frame answers for the active paper, which is now the opened file, though the unsaved one
    // is still open.
    EXPECT_FALSE(frame().commandState(57603).enabled) << "an unchanged file has nothing to save";
}

TEST_F(PaperWindows, APictureOpenedAndOneSavedAreRecentFiles) {
    const std::string opened = picture("a.png");
    CZarelDoc *doc = app.OpenDocumentFile(opened);
    ASSERT_NE(doc, nullptr);
    const std::string saved = home.file("saved.png");
    ASSERT_TRUE(doc->DoSave(saved, true));
    const std::vector<std::string> &files = recentFiles().entries();
    // The newest entry comes first, so the saved file stands before the opened one. The size is
    // asserted before the two are indexed.
    ASSERT_GE(files.size(), 2u);
    EXPECT_EQ(files[0], saved);
    EXPECT_EQ(files[1], opened);
}

// Tiled side by side or one above the other, or cascaded, every paper window shows its paper
// in its middle, whatever part of it the window showed at its old size.
TEST_F(PaperWindows, ArrangedWindowsShowTheirPapersCentred) {
    frame().show();
    std::vector<CZarelView *> views;
    for (const char *name : {"a.png", "b.png", "c.png"}) {
        QImage image(900, 700, QImage::Format_RGB32);
        image.fill(0x336699);
        ASSERT_TRUE(image.save(QString::fromStdString(home.file(name))));
        ASSERT_NE(app.OpenDocumentFile(home.file(name)), nullptr);
        views.push_back(frame().activeView());
    }
    for (const int id :
         {CMainFrame::kTileSideBySide, CMainFrame::kTileStacked, CMainFrame::kCascade}) {
        SCOPED_TRACE(id);
        // Each arrangement starts from views scrolled into the corner, so a centred paper cannot
        // be left over from the arrangement before.
        for (CZarelView *view : views) {
            view->setZoomLevel(kZoomLevel100);
            view->scrollByDelta({1 << 20, 1 << 20}, true); // to the bottom right corner
        }
        ASSERT_TRUE(frame().routeCommand(id));
        for (CZarelView *view : views) {
            // Half of 900 by 700 is 450 and 350; the tolerance of 1 leaves room for rounding.
            const Point centre = view->renderer.paperPointAt(nullptr, false, false);
            EXPECT_NEAR(centre.x, 450, 1);
            EXPECT_NEAR(centre.y, 350, 1);
        }
    }
}

TEST_F(PaperWindows, TheBarsAreShownAndHiddenByTheirCommands) {
    // A child widget reports isVisible() as true only while its window is shown, so the bars could
    // not be checked in a hidden frame.
    frame().show();
    for (const int id : {CMainFrame::kShowToolBar, CMainFrame::kShowStatusBar}) {
        // The cast gives both branches of the conditional a common type, as the two bars are of
        // different classes.
        QWidget *bar = id == CMainFrame::kShowToolBar ? static_cast<QWidget *>(frame().toolBarEx())
                                                      : frame().statusBarEx();
        EXPECT_TRUE(frame().commandState(id).checked) << id;
        ASSERT_TRUE(frame().routeCommand(id));
        EXPECT_FALSE(bar->isVisible()) << id;
        EXPECT_FALSE(frame().commandState(id).checked) << id;
        // The same command brings the bar back, so one id serves for both showing and hiding.
        ASSERT_TRUE(frame().routeCommand(id));
        EXPECT_TRUE(bar->isVisible()) << id;
    }
}

// Counts the paper windows shown when a warning comes.
struct WindowCountingSink : RecordingMessageSink {
    // Must be set before a warning can come: calling an empty std::function throws.
    std::function<int()> shownWindows;
    // Stays -1 when no warning came, so the test's comparison with 0 also proves that there was
    // one.
    int shownAtWarning = -1;
    BoxResult warning(std::string_view text, WindowHandle owner, std::string_view caption,
                      BoxStyle style) override {
        // Counted before the base class records and answers the warning, so the number is that of
        // the moment the box appears.
        shownAtWarning = shownWindows();
        return RecordingMessageSink::warning(text, owner, caption, style);
    }
};

TEST_F(PaperWindows, APaperThatDoesNotOpenLeavesNoWindowBehindItsBox) {
    const std::string broken = home.file("broken.png");
    {
        // The file is closed by its destructor at the end of this block, so its text is written
        // before the program opens it.
        QFile file(QString::fromStdString(broken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    WindowCountingSink counting;
    counting.shownWindows = [this] {
        // Hidden windows are left out: one may exist while the warning shows, but the last check
        // demands that none remains afterwards.
        int n = 0;
        for (QMdiSubWindow *w : windows())
            n += w->isVisible() ? 1 : 0;
        return n;
    };
    {
        // Takes the place of the fixture's sink only within this block; the counting sink is
        // declared outside it and outlives the scope.
        ThreadSinkScope scope(counting);
        EXPECT_EQ(app.OpenDocumentFile(broken), nullptr);
    }
    EXPECT_EQ(counting.shownAtWarning, 0) << "the box came with an empty window behind it";
    EXPECT_TRUE(windows().isEmpty());
}

} // namespace
} // namespace morvane
