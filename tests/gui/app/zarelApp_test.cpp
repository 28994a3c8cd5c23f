/*
 * Drives the whole application object from start to shutdown and checks what its frame, documents,
 * tool windows and exit code report on the way. Tests build a CZarelApp inside the fixture's home
 * folder, call InitInstance before they touch the main frame, and finish with ExitInstance. A
 * modal box holds up the call that raised it, so whatever answers it is set up beforehand:
 * whenModalShows for a single box, BoxAnswers for a series of questions.
 */
#include "core/base/appException.h"
#include "core/base/bmp.h"
#include "core/cmd/cmdMngr.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/paper.h"
#include "gui/app/childFrame_p.h"
#include "gui/app/frameObjects_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/mdiClient_p.h"
#include "gui/app/zarelApp_p.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/testHome.h"
#include "gui/doc/zarelDoc.h"
#include "gui/toolwnd/layerWnd.h"
#include "gui/toolwnd/prevWnd.h"
#include "gui/uiframe/toolWndMngr.h"
#include "gui/view/zarelView.h"
#include "platform/kanaWidth.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

namespace morvane {
namespace {

namespace fs = std::filesystem;

// The application object in a home folder of its own.
class ZarelAppTest : public ::testing::Test {
protected:
    // Runs after home is constructed and before a test body can create a CZarelApp or a widget.
    ZarelAppTest() { guiTestApp(); }

    // A 10 x 8 picture (the smallest paper is 8 x 8), left half red, right half blue.
    std::string picture() {
        // Writes an uncompressed 24-bit BMP by hand: a 14-byte file header, a 40-byte info header,
        // then the rows.
        const std::string path = home.file("pic.bmp");
        std::string bytes = "BM";
        // BMP fields are little-endian, so the low byte goes first: 54 becomes 36 00 00 00 in hex.
        const auto put32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes += static_cast<char>(v >> (8 * i));
        };
        const auto put16 = [&](std::uint16_t v) {
            bytes += static_cast<char>(v);
            bytes += static_cast<char>(v >> 8);
        };
        // The file size: a row is 10 * 3 = 30 bytes, padded to 32, so 54 + 32 * 8 = 310.
        put32(54 + 32 * 8);
        put32(0);
        // The pixels start right after both headers, 14 + 40 bytes in.
        put32(54);
        put32(40);
        put32(10);
        put32(8);
        put16(1);
        put16(24);
        // The six info header fields left, compression among them, may all be zero for a plain
        // 24-bit picture.
        for (int i = 0; i < 6; ++i)
            put32(0);
        // A positive height means the bottom row comes first; all rows are alike here, so the
        // order does not show.
        for (int y = 0; y < 8; ++y) {
            // Pixels are stored blue, green, red. The explicit length 3 keeps the zero bytes, at
            // which a plain literal would be cut short.
            for (int x = 0; x < 10; ++x)
                bytes += x < 5 ? std::string("\x00\x00\xff", 3) : std::string("\xff\x00\x00", 3);
            bytes += std::string(2, '\0'); // rows are padded to 4 bytes
        }
        writeFileBytes(path, bytes);
        return path;
    }

    // Lives longer than the applications, which are locals of the test bodies, so its paths hold
    // from their start through their shutdown.
    TestHome home;
};

TEST_F(ZarelAppTest, AFirstStartMakesTheFoldersOpensTheFileAndSavesTheSettingsAtTheEnd) {
    const std::string pic = picture();
    {
        // The switch is spelled with a capital here and still sets profile.player; without -quit
        // the window stays open for the checks below.
        CZarelApp app({"morvane", "-Player", pic});
        ASSERT_TRUE(app.InitInstance());
        const std::string profileFolder = home.file("Documents/Morvane/profile");
        EXPECT_EQ(app.profile.prfPath, profileFolder);
        EXPECT_TRUE(fs::exists(profileFolder + "/logfile64.txt"));
        EXPECT_TRUE(app.profile.player);
        EXPECT_FALSE(app.profile.quit);

        CMainFrame *frame = app.mainFrame();
        ASSERT_NE(frame->activeChildFrame(), nullptr);
        CZarelDoc *doc = frame->activeChildFrame()->document();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->filePath(), pic);
        // Both numbers are padded with spaces to the same width, hence the uneven gaps before 10
        // and 8.
        EXPECT_EQ(frame->statusText(2), "w  10 x h   8");
        EXPECT_TRUE(frame->windowTitle().endsWith("pic.bmp"));

        // The same path again activates the open document.
        EXPECT_EQ(app.OpenDocumentFile(pic), doc);
        EXPECT_EQ(frame->mdiClient()->subWindowList().size(), 1);
        // A file that cannot be read says why and leaves no window behind.
        QString said;
        // Has to be armed before the open below, which does not return until its box is accepted.
        whenModalShows<QMessageBox>([&said](QMessageBox *box) {
            said = box->text();
            box->accept();
        });
        EXPECT_EQ(app.OpenDocumentFile(home.file("missing.bmp")), nullptr);
        // The cause is expected in full-width kana, so the plain text is converted before it is
        // searched for in the message.
        const std::string cause = fullWidthKana(fileCauseText(FileCause::FileNotFound));
        EXPECT_TRUE(said.contains(QString::fromStdString(cause))) << said.toStdString();
        EXPECT_EQ(frame->mdiClient()->subWindowList().size(), 1);

        // The idle passes finish the view's smooth drawing and then stop.
        int passes = 0;
        // OnIdle returns true while it wants another pass. The limit of 100 keeps a view that
        // never settles from hanging the test, and reaching it fails the check below.
        while (passes < 100 && app.OnIdle(passes))
            ++passes;
        EXPECT_LT(passes, 100);

        frame->close();
        EXPECT_EQ(app.ExitInstance(), 0) << "a run that did what it was asked";
    }
    // The block above has ended the application object, so these are the values the run left
    // behind in the file.
    QSettings saved(home.file(".config/Vestrel/Morvane.ini").c_str(), QSettings::IniFormat);
    EXPECT_EQ(saved.value("config/prfflags").toInt(), 0x703);
    EXPECT_EQ(saved.value("config/userpath").toString().toStdString(),
              home.file("Documents/Morvane"));
}

TEST_F(ZarelAppTest, AFileThatCannotBeOpenedEndsTheStartWithAFailedExitCode) {
    {
        // Without the player switches a failed open makes InitInstance itself return false;
        // ExitInstance is still called and carries the failure.
        CZarelApp plain({"morvane", home.file("none.mvs")});
        // Someone is there to read why the file did not open.
        whenModalShows<QMessageBox>([](QMessageBox *box) { box->accept(); });
        EXPECT_FALSE(plain.InitInstance());
        EXPECT_EQ(plain.ExitInstance(), CZarelApp::kFailedRun);
    }
    // A player told to quit quits, failed, when its file does not open or is no script.
    const std::string pic = picture();
    // The picture exists but is no script, while the other file does not exist; both must end the
    // same way.
    for (const std::string &file : {pic, home.file("none.mvs")}) {
        SCOPED_TRACE(file);
        CZarelApp player({"morvane", "-player", "-quit", file});
        RecordingMessageSink::Installed said;
        // With -quit the start itself succeeds even though the file fails; the failure shows in
        // the hidden frame and the exit code.
        ASSERT_TRUE(player.InitInstance());
        QEventLoop loop;
        // Gives work that the start left to the event loop 100 ms to run before the frame is
        // looked at.
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_FALSE(player.mainFrame()->isVisible());
        EXPECT_EQ(player.ExitInstance(), CZarelApp::kFailedRun);
        if (file == pic) {
            EXPECT_NE(said.joined(RecordingMessageSink::Kind::Warning).find(pic), std::string::npos)
                << said.joined(RecordingMessageSink::Kind::Warning);
        }
    }
}

// Answers every message box that shows with the next answer, and keeps its text.
class BoxAnswers {
public:
    explicit BoxAnswers(std::vector<QMessageBox::StandardButton> answers,
                        std::function<void()> onFirst = {})
        : answers_(std::move(answers)), onFirst_(std::move(onFirst)) {
        // A modal box runs an event loop of its own, so this timer keeps firing while the code
        // that opened the box is blocked.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // An answered box can still be the active one at the next tick; without the comparison
            // its text would be counted twice.
            if (box == nullptr || box == last_)
                return;
            // Set before onFirst_ and the click, as either may turn the event loop and bring this
            // handler back for the same box.
            last_ = box;
            texts.push_back(box->text().toStdString());
            if (texts.size() == 1 && onFirst_)
                onFirst_();
            const std::size_t i = texts.size() - 1;
            // Questions beyond the listed answers get Cancel. The box must offer the chosen
            // button, since button() returns null for one it lacks.
            box->button(i < answers_.size() ? answers_[i] : QMessageBox::Cancel)->click();
        });
        timer_.start(5);
    }
    // One entry per box in the order shown, so the size is the number of questions asked.
    std::vector<std::string> texts;

private:
    std::vector<QMessageBox::StandardButton> answers_;
    std::function<void()> onFirst_;
    QTimer timer_;
    // Becomes null when the box is destroyed, so a later box at the same address is not taken for
    // the answered one.
    QPointer<QMessageBox> last_;
};

// New papers are numbered as untitled documents: the names show in the window titles and
// the save question.
TEST_F(ZarelAppTest, NewPapersAreNamedUntitledWithANumber) {
    CZarelApp app({"morvane"});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame *frame = app.mainFrame();
    for (const char *name : {"Untitled1", "Untitled2"}) {
        CZarelDoc *doc = app.newDocumentAndFit();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->title(), name);
        EXPECT_EQ(frame->activeChildFrame()->windowTitle(), name);
        EXPECT_TRUE(frame->windowTitle().endsWith(QString(" - ") + name))
            << frame->windowTitle().toStdString();
    }
    // Only Untitled2, the active paper, is marked, so closing asks a single question although two
    // papers are open.
    frame->activeChildFrame()->document()->SetModifiedFlag(true);
    BoxAnswers answers({QMessageBox::No});
    frame->close();
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], "Untitled2 への変更を保存しますか？");
    app.ExitInstance();
}

// Every tool window shows the active paper and lets a paper go when its window closes; once
// the last one is gone they show none, and their buttons find nothing to act on.
TEST_F(ZarelAppTest, TheToolWindowsFollowThePapersLife) {
    CZarelApp app({"morvane"});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame *frame = app.mainFrame();
    ToolWndMngr *windows = frame->objects().toolWndMngr();
    ASSERT_NE(windows, nullptr);
    // Counts the tool windows whose active document is the given one. A missing window is not
    // counted, so a result of kToolWndCount also proves that every window exists, even when asked
    // for nullptr.
    const auto holding = [windows](const CZarelDoc *doc) {
        int n = 0;
        for (int i = 0; i < kToolWndCount; ++i)
            n += windows->window(i) != nullptr && windows->window(i)->activeDoc() == doc ? 1 : 0;
        return n;
    };
    CZarelDoc *first = app.newDocumentAndFit();
    CZarelDoc *second = app.newDocumentAndFit();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(holding(second), kToolWndCount);
    // Closed as the program closes them: the frame now, its document on the next pass.
    const auto closeActive = [frame] {
        // Closing leaves the deletion to a posted event. No event loop runs here, so it has to be
        // sent by hand, or the document would outlive its window.
        frame->activeChildFrame()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    closeActive();
    EXPECT_EQ(holding(first), kToolWndCount) << "the other paper became active";
    closeActive();
    EXPECT_EQ(holding(nullptr), kToolWndCount);
    auto *preview = dynamic_cast<PrevWnd *>(windows->window(PrevWnd::kIndex));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->view(), nullptr);
    // Nothing is compared here: the check is that each of these buttons returns with no view to
    // act on.
    for (int part = 5; part <= 12; ++part)
        preview->pressButton(part);
    auto *layers = dynamic_cast<LayerWnd *>(windows->window(LayerWnd::kIndex));
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->paper(), nullptr);
    frame->close();
    app.ExitInstance();
}

// The File menu's script items follow the active paper: saving and stopping a recording only
// while it records, pausing only while a script plays.
TEST_F(ZarelAppTest, TheFileMenusScriptItemsFollowTheRecording) {
    CZarelApp app({"morvane"});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame *frame = app.mainFrame();
    for (const bool record : {true, false}) {
        SCOPED_TRACE(record ? "recording" : "not recording");
        // Set before the paper is made, since the new paper takes its recording state from it. The
        // recording paper stays open in the second pass, which shows that the menu follows the
        // active paper and not just any open one.
        app.profile.recordScript = record;
        CZarelDoc *doc = app.newDocumentAndFit();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->cmdMngr().isRecording(), record);
        EXPECT_EQ(frame->commandState(CZarelDoc::kIdSaveScript).enabled, record);
        EXPECT_EQ(frame->commandState(CZarelDoc::kIdStopRecording).enabled, record);
        EXPECT_FALSE(frame->commandState(CZarelDoc::kIdPauseScript).enabled);
        // Keeps the close at the end from asking to save, as nothing here would answer the box.
        doc->SetModifiedFlag(false);
    }
    frame->close();
    app.ExitInstance();
}

// Closing the main window asks each modified paper once, in turn; a Cancel keeps every paper
// open, and a close asked for again while a question is up changes nothing.
TEST_F(ZarelAppTest, ClosingTheFrameAsksEachModifiedPaperAndEndsWhenAllMayGo) {
    using B = QMessageBox::StandardButton;
    // In the third row the first paper answers No and the second Cancel, so the third is never
    // asked: 2 questions, and nothing closes. Unmodified papers add no question, as in the first
    // row.
    const struct Case {
        std::vector<bool> modified;
        std::vector<B> answers;
        bool closeAgain;
        std::size_t questions;
        bool closed;
    } cases[] = {
        {{true, true, false}, {B::No, B::No}, false, 2, true},
        {{true, false, true}, {B::No, B::No}, true, 2, true},
        {{true, true, true}, {B::No, B::Cancel}, false, 2, false},
        {{true, true, true}, {B::Cancel}, true, 1, false},
        {{false, false, false}, {}, false, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        CZarelApp app({"morvane"});
        ASSERT_TRUE(app.InitInstance());
        CMainFrame *frame = app.mainFrame();
        for (const bool modified : c.modified)
            app.newDocumentAndFit()->SetModifiedFlag(modified);
        // The second close comes from inside the first one's question. Were it to start another
        // round, the number of texts would exceed c.questions.
        BoxAnswers answers(c.answers, [&] {
            if (c.closeAgain)
                frame->close();
        });
        frame->close();
        EXPECT_EQ(answers.texts.size(), c.questions);
        EXPECT_EQ(frame->isVisible(), !c.closed);
        const auto left = frame->mdiClient()->subWindowList().size();
        // After a Cancel all papers must remain, even one already answered with No: the third row
        // expects 3 windows, not 2.
        EXPECT_EQ(left, c.closed ? 0 : static_cast<qsizetype>(c.modified.size()));
        if (!c.closed) {
            // Every paper is as it was, modified ones included; then they may go.
            std::size_t modified = 0;
            for (QMdiSubWindow *window : frame->mdiClient()->subWindowList()) {
                CZarelDoc *doc = qobject_cast<CChildFrame *>(window)->document();
                modified += doc->IsModified() ? 1 : 0;
                // With the flags cleared the close below asks nothing; otherwise BoxAnswers would
                // answer Cancel again and the frame would stay open.
                doc->SetModifiedFlag(false);
            }
            EXPECT_EQ(modified, static_cast<std::size_t>(
                                    std::count(c.modified.begin(), c.modified.end(), true)));
            frame->close();
        }
        app.ExitInstance();
    }
}

TEST_F(ZarelAppTest, PasteAsANewPictureOpensADocumentOfTheClipboardsPicture) {
    CZarelApp app({"morvane"});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame *frame = app.mainFrame();
    // The clipboard is shared by the whole process, so leftovers from elsewhere must not enable
    // the command.
    QGuiApplication::clipboard()->clear();
    CommandState state;
    // The return value says that the application knows the command; whether it can run now is in
    // state.enabled.
    ASSERT_TRUE(app.commandState(CZarelApp::kPasteNewPicture, state));
    EXPECT_FALSE(state.enabled) << "nothing to paste";

    auto *data = new QMimeData;
    data->setData("image/bmp", QByteArray::fromStdString(readFileBytes(picture())));
    // The clipboard takes ownership of data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    ASSERT_TRUE(app.commandState(CZarelApp::kPasteNewPicture, state));
    EXPECT_TRUE(state.enabled);
    const auto before = frame->mdiClient()->subWindowList().size();
    ASSERT_TRUE(app.runCommand(CZarelApp::kPasteNewPicture));
    ASSERT_EQ(frame->mdiClient()->subWindowList().size(), before + 1);
    CZarelDoc *doc = frame->activeChildFrame()->document();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->paper()->size(), (Size{10, 8}));
    std::uint32_t pixel = 0;
    ASSERT_TRUE(doc->paper()->composite()->isValid());
    // Column 7 lies in the right half, which starts at column 5, so the pixel is blue whatever the
    // row.
    ASSERT_TRUE(doc->paper()->layers().at(0)->getPixel({7, 2}, pixel));
    // The mask drops the top byte. Blue is the lowest byte of the value, matching the file's order
    // of blue, green, red.
    EXPECT_EQ(pixel & 0xFFFFFF, 0x0000FFu);

    QGuiApplication::clipboard()->clear();
    frame->close();
    app.ExitInstance();
}

} // namespace
} // namespace morvane
