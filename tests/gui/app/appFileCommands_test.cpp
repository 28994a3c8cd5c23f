// File > New through the menu and its dialog, the menu items' states, and the reopening of a
// document whose file another program changed.
#include "core/paper/paper.h"
#include "gui/app/childFrame_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/mdiClient_p.h"
#include "gui/app/menuPreparation_p.h"
#include "gui/app/newPaperDialog_p.h"
#include "gui/app/toolBarEx_p.h"
#include "gui/app/zarelApp_p.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/menuBuilder.h"
#include "gui/base/recentFileList.h"
#include "gui/base/testHome.h"
#include "gui/clipboard/clipboardCommands.h"
#include "gui/dialogs/prevFileDlg.h"
#include "gui/doc/zarelDoc.h"
#include "gui/scan/scanAcquire.h"
#include "gui/settings/appProfile.h"
#include "gui/view/zarelView.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>

namespace morvane {
namespace {

namespace fs = std::filesystem;

// The profile stores the dialog's integer fields scaled by their unit: 2100 tenths become 210 mm,
// 850 hundredths become 8.5 inches. The paper's pixels come from pixelWidth and pixelHeight
// instead, so the inches case, which leaves them at 639.95 x 480, expects 640 x 480 and not the
// 1275 x 1650 that 8.5 x 11 inches at 150 dpi would make.
TEST(ApplyNewPaperChoice, StoresTheSizeInItsUnitAndMakesWholePixelsInsideTheLimits) {
    PaperSizeLimits limits;
    limits.maxWidth = 5000;
    limits.maxHeight = 4000;
    struct Case {
        const char *name;
        NewPaperChoice choice;
        NewPaperParams stored; // the profile's new paper afterwards
        Size pixels;
    };
    NewPaperChoice pixels;
    pixels.dpi = 150;
    pixels.widthField = 640;
    pixels.heightField = 480;
    // Cutting off the fraction alone would give 639 here, and 1753 for the height of the
    // millimetre case.
    pixels.pixelWidth = 639.95f; // a tenth more keeps the pixel
    pixels.pixelHeight = 480.0f;
    NewPaperChoice mm = pixels;
    mm.unit = 1;
    mm.widthField = 2100; // tenths of a millimetre
    mm.heightField = 2970;
    mm.pixelWidth = 1240.16f;
    mm.pixelHeight = 1753.93f;
    NewPaperChoice inches = pixels;
    inches.unit = 2;
    inches.widthField = 850; // hundredths of an inch
    inches.heightField = 1100;
    NewPaperChoice user = pixels;
    // With this preset the stored size comes from userPreset instead of the fields. The preset's
    // own 350 dpi gives way to the chosen 150.
    user.presetId = 15;
    user.userPreset = NewPaperParams{1, 350, 182.0f, 257.0f};
    NewPaperChoice tiny = pixels;
    // The limits act on the pixels only: 3 is raised to 8, a minimum this test does not set, and
    // 9000 drops to maxHeight, 4000. The profile still gets 640 x 480 from the fields.
    tiny.pixelWidth = 3.0f;
    tiny.pixelHeight = 9000.0f;
    const Case cases[] = {
        {"pixels", pixels, {0, 150, 640.0f, 480.0f}, {640, 480}},
        {"millimetres", mm, {1, 150, 210.0f, 297.0f}, {1240, 1754}},
        {"inches", inches, {2, 150, 8.5f, 11.0f}, {640, 480}},
        {"the user's preset, at the chosen dpi", user, {1, 150, 182.0f, 257.0f}, {640, 480}},
        {"kept inside the limits", tiny, {0, 150, 640.0f, 480.0f}, {8, 4000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh profile for each case keeps the values stored by one case from satisfying the
        // checks of the next.
        AppProfile profile;
        NewPaperChoice choice = c.choice;
        choice.recordScript = true;
        const NewPaperParams paper = applyNewPaperChoice(choice, limits, profile);
        EXPECT_EQ(profile.paperDefID, c.choice.presetId);
        EXPECT_EQ(profile.newPaper.unit, c.stored.unit);
        EXPECT_EQ(profile.newPaper.dpi, c.stored.dpi);
        EXPECT_FLOAT_EQ(profile.newPaper.width, c.stored.width);
        EXPECT_FLOAT_EQ(profile.newPaper.height, c.stored.height);
        EXPECT_TRUE(profile.recordScript);
        EXPECT_EQ(paper.dpi, 150);
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((Size{std::int32_t(paper.width), std::int32_t(paper.height)}), c.pixels);
    }
}

// Answers File > New with a fixed size, or cancels.
struct ScriptedNewPaper : NewPaperDialog {
    bool ok = true;
    bool record = false;
    int asked = 0;
    // The choice is filled in even when the answer is a cancel, so a caller that ignored the
    // result would give itself away by making a 40 x 30 paper. The unit is left alone: the test
    // that expects a stored width of 40 needs it to come in as pixels.
    bool ask(QWidget *, const PaperSizeLimits &, bool, const AppProfile &,
             NewPaperChoice &choice) override {
        ++asked;
        choice.dpi = 200;
        choice.widthField = 40;
        choice.heightField = 30;
        choice.pixelWidth = 40.0f;
        choice.pixelHeight = 30.0f;
        choice.recordScript = record;
        return ok;
    }
};

// The application in a home folder of its own, with a sink that answers its questions.
class AppFileCommands : public ::testing::Test {
protected:
    // The dialog is handed over as a pointer to a member of this fixture. Members exist before
    // this body runs, and the destructor's body takes the pointer back before they are destroyed,
    // so it does not outlive the dialog.
    AppFileCommands() {
        guiTestApp();
        setNewPaperDialog(&dialog);
    }
    ~AppFileCommands() override { setNewPaperDialog(nullptr); }

    // A w x 8 24-bit picture of one colour (0xRRGGBB).
    std::string picture(int w, std::uint32_t color) {
        // The name is the same for each call, so a second picture overwrites the first. The tests
        // that play another program changing an open file depend on this, and tell the versions
        // apart by their width.
        const std::string path = home.file("pic.bmp");
        // BMP rows are padded to a multiple of four bytes: 10 pixels take 30 bytes and a stride of
        // 32, while 12 pixels take 36 and need no padding.
        const int stride = (w * 3 + 3) / 4 * 4;
        std::string bytes = "BM";
        // Writes the low n bytes of v, lowest first, as BMP stores its numbers: put(310, 4) gives
        // 0x36 0x01 0x00 0x00.
        const auto put = [&](std::uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                bytes += static_cast<char>(v >> (8 * i));
        };
        // The file's size is 54 bytes of headers (14 + 40) and eight rows, which makes 310 for a
        // width of 10. The 54 written after the zero is the offset of the pixels.
        put(54 + stride * 8, 4);
        put(0, 4);
        put(54, 4);
        put(40, 4);
        put(w, 4);
        put(8, 4);
        put(1, 2);
        put(24, 2);
        // Six zero fields complete the 40-byte info header; zero in the first of them means
        // uncompressed pixels.
        for (int i = 0; i < 6; ++i)
            put(0, 4);
        // Low byte first turns 0xRRGGBB into blue, green, red, the order of a 24-bit BMP pixel.
        // With a single colour it does not matter that the rows run from the bottom up.
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < w; ++x)
                put(color, 3);
            bytes += std::string(std::size_t(stride - w * 3), '\0');
        }
        writeFileBytes(path, bytes);
        return path;
    }

    // The menu bar's item of a command.
    QAction *menuItem(CMainFrame &frame, int command) {
        // Only items directly in a top-level menu are found, not those of submenus. Null is a
        // useful answer too: a test uses it to show that a document's menus are absent while none
        // is open.
        for (QAction *top : frame.menuBar()->actions())
            if (QMenu *menu = top->menu())
                for (QAction *item : menu->actions())
                    if (commandIdOf(*item) == command)
                        return item;
        return nullptr;
    }
    // The item's state as its menu opens.
    bool enabledWhenShown(CMainFrame &frame, int command) {
        // ASSERT_NE cannot be used in a function that returns a value, so a missing item is
        // reported as a failure and then counts as disabled.
        QAction *item = menuItem(frame, command);
        EXPECT_NE(item, nullptr) << command;
        if (item == nullptr)
            return false;
        QMenu *menu = qobject_cast<QMenu *>(item->parent());
        // Sending the signal by hand refreshes the item as opening the menu would, without a popup
        // waiting for input. The cast above relies on the item being a child of its menu.
        emit menu->aboutToShow();
        return item->isEnabled();
    }

    int windows(CMainFrame &frame) { return int(frame.mdiClient()->subWindowList().size()); }

    TestHome home;
    ScriptedNewPaper dialog;
};

TEST_F(AppFileCommands, FileNewFromTheMenuOpensAWindowOfTheChosenPaper) {
    CZarelApp app({"morvane"});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame &frame = *app.mainFrame();
    QAction *item = menuItem(frame, CZarelApp::kFileNew);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("新規作成(&N)...\tCtrl+N"));

    dialog.ok = false;
    // The scripted dialog answers on the spot, so the command is over when trigger() returns and
    // its effects can be checked at once.
    item->trigger();
    EXPECT_EQ(dialog.asked, 1);
    EXPECT_EQ(windows(frame), 0) << "a cancelled dialog makes nothing";

    dialog.ok = true;
    item->trigger();
    ASSERT_EQ(windows(frame), 1);
    CZarelDoc *doc = frame.activeChildFrame()->document();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->paper(), nullptr);
    EXPECT_EQ(doc->paper()->size(), (Size{40, 30}));
    EXPECT_EQ(doc->views().size(), 1u);
    EXPECT_EQ(app.profile.newPaper.dpi, 200);
    EXPECT_FLOAT_EQ(app.profile.newPaper.width, 40.0f);
    // The frame is closed first and ExitInstance comes after it, the order kept by each test here
    // that starts the application.
    frame.close();
    app.ExitInstance();
}

TEST_F(AppFileCommands, FileOpenShowsThePreviewDialogAndRemembersTheFile) {
    CZarelApp app({"morvane"});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame &frame = *app.mainFrame();
    const std::string path = picture(12, 0x00FF00);
    QString title;
    bool previewed = false;
    // The handler is set up before the command runs because the dialog is modal: trigger() does
    // not come back until the dialog closes, and it is the handler that closes it.
    whenModalShows<PrevFileMruDlg>([&](PrevFileMruDlg *dlg) {
        title = dlg->windowTitle();
        previewed = dlg->loadPreview(path);
        dlg->selectFile(QString::fromStdString(path));
        // accept() is public and virtual in QDialog, so calling it through the base works whatever
        // access the derived class gives it, and still runs the dialog's own override.
        static_cast<QDialog *>(dlg)->accept();
    });
    menuItem(frame, CZarelApp::kFileOpen)->trigger();
    EXPECT_EQ(title, QStringLiteral("開く"));
    EXPECT_TRUE(previewed);
    ASSERT_EQ(windows(frame), 1);
    EXPECT_EQ(frame.activeChildFrame()->document()->paper()->size(), (Size{12, 8}));
    ASSERT_FALSE(recentFiles().entries().empty());
    EXPECT_EQ(recentFiles().entries()[0], path);
    // The File menu lists it, and choosing it activates the open document.
    QAction *recent = menuItem(frame, CZarelApp::kRecentFile);
    ASSERT_NE(recent, nullptr);
    // The entry's text and state are read only after its menu has been told that it is opening, as
    // they would be for a user.
    emit qobject_cast<QMenu *>(recent->parent())->aboutToShow();
    EXPECT_TRUE(recent->text().startsWith(QStringLiteral("&1 ")));
    EXPECT_TRUE(recent->isEnabled());
    recent->trigger();
    EXPECT_EQ(windows(frame), 1);
    frame.close();
    app.ExitInstance();
    // The folder is what the profile keeps for the next run.
    EXPECT_EQ(app.profile.imageLoadPath, home.path());
}

TEST_F(AppFileCommands, FileAndEditItemsFollowTheDocumentsState) {
    CZarelApp app({"morvane"});
    ASSERT_TRUE(app.InitInstance());
    RecordingMessageSink::Installed sink;
    CMainFrame &frame = *app.mainFrame();
    // Text on the clipboard: there is no picture to paste.
    QGuiApplication::clipboard()->setText(QStringLiteral("text"));
    // The File and Edit items whose state the document decides, in groups.
    const int items[] = {
        57603, 57604, 33228, 32927, 32848, 32975, 33138, 57607, 57609, 57602, // File
        32864, 57634, 32852, 57635, 32853, 32851, 32967, // undo memory, clipboard, bleed
        33074, 33075, 32845, 32846,                      // fill and erase
        32931, 32836, 32858, 32859, 32919, 32965,        // the paper
    };
    // MORVANE_TEST_DATA has to be set, since a std::string cannot be made from the null pointer
    // getenv returns otherwise.
    const std::string script =
        std::string(std::getenv("MORVANE_TEST_DATA")) + "/recordings/strokes.mvs";
    struct Step {
        const char *state;
        std::function<void()> make;
        // One letter per item, a blank between groups: x enabled, v enabled and checked,
        // . disabled.
        const char *expected;
    };
    // The steps build on one another and must keep their order: "changed" edits the picture opened
    // just before it, and "paused" acts on the playing script. From "saved and unchanged" to
    // "changed", the first and fourth File items and the first Edit item become enabled, so '.'
    // turns into 'x' at those three places.
    const Step steps[] = {
        // A paper never saved: Save opens Save As; there is no file to go back to. A new paper
        // records its commands only when asked to, an opened one always.
        {"untitled", [&] { menuItem(frame, CZarelApp::kFileNew)->trigger(); },
         "xxx....xxx .xx.... xxxx xxxxx."},
        {"recording",
         [&] {
             // The flag stays set for the later steps, which open files and do not ask this
             // dialog. Recording enables the fifth and sixth File items.
             dialog.record = true;
             menuItem(frame, CZarelApp::kFileNew)->trigger();
         },
         "xxx.xx.xxx .xx.... xxxx xxxxx."},
        {"saved and unchanged", [&] { app.OpenDocumentFile(picture(12, 0xFFFFFF)); },
         ".xx.xx.xxx .xx.... xxxx xxxxx."},
        {"changed", [&] { frame.routeCommand(33074); }, "xxxxxx.xxx xxx.... xxxx xxxxx."},
        {"playing", [&] { ASSERT_NE(app.OpenDocumentFile(script), nullptr); },
         "......x..x ....... .... ......"},
        {"paused", [&] { frame.routeCommand(33138); }, "......v..x ....... .... ......"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.state);
        step.make();
        std::string want = step.expected;
        // Without the blanks, a letter's position in the string is its item's index in items,
        // which the tool bar check below relies on.
        std::erase(want, ' ');
        std::string shown;
        for (const int id : items) {
            QAction *item = menuItem(frame, id);
            ASSERT_NE(item, nullptr) << id;
            // This call comes before isChecked(), because it refreshes the item. The pointer
            // fetched above is read afterwards, so the menu may update its action but must not
            // replace it.
            const bool enabled = enabledWhenShown(frame, id);
            shown += !enabled ? '.' : item->isChecked() ? 'v' : 'x';
        }
        EXPECT_EQ(shown, want);
        // The tool bar's buttons among them (save, cut, copy all, paste) agree.
        frame.updateToolBarUI();
        int buttons = 0;
        for (QAction *button : frame.toolBarEx()->actions()) {
            const auto at = std::find(std::begin(items), std::end(items), commandIdOf(*button));
            if (at == std::end(items))
                continue;
            ++buttons;
            // Compared with the expected letters, not with what the menu showed, so a mistake in
            // the menu cannot excuse the same one here. Both 'x' and 'v' count as enabled.
            EXPECT_EQ(button->isEnabled(), want[std::size_t(at - std::begin(items))] != '.') << *at;
        }
        // Without this count the loop would also pass if no button matched an item.
        EXPECT_EQ(buttons, 4);
    }
    // A paused script still counts as playing.
    EXPECT_TRUE(frame.activeChildFrame()->document()->isPlaying());
    frame.close();
    app.ExitInstance();
}

TEST_F(AppFileCommands, PicturesFromTheClipboardOrAScannerAreOfferedWhenThereAreAny) {
    CZarelApp app({"morvane"});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame &frame = *app.mainFrame();
    QGuiApplication::clipboard()->setText(QStringLiteral("text"));
    EXPECT_FALSE(enabledWhenShown(frame, CZarelApp::kPasteNewPicture));
    // The clipboard takes ownership of the data in setMimeData, so it is not deleted here.
    auto *data = new QMimeData;
    data->setData("image/bmp", QByteArray::fromStdString(readFileBytes(picture(10, 0xFF0000))));
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_TRUE(enabledWhenShown(frame, CZarelApp::kPasteNewPicture));
    // Whether there is a scanner depends on the machine, so the item is compared with the same
    // query instead of a fixed value.
    EXPECT_EQ(enabledWhenShown(frame, CZarelApp::kOpenScanner), scannerAvailable());
    // Without a document its menus are not shown.
    EXPECT_EQ(menuItem(frame, 32853), nullptr);
    // The clipboard outlives this test's application object, so the picture is taken off it before
    // the test ends.
    QGuiApplication::clipboard()->clear();
    frame.close();
    app.ExitInstance();
}

TEST_F(AppFileCommands, AFileChangedByAnotherProgramIsReopenedWhenTheUserSaysSo) {
    CZarelApp app({"morvane"});
    ASSERT_TRUE(app.InitInstance());
    RecordingMessageSink::Installed sink;
    CMainFrame &frame = *app.mainFrame();
    const std::string path = picture(10, 0xFF0000);
    CZarelDoc *doc = app.OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(frame.onFileChanged(doc), 0) << "unchanged: nothing is asked";
    EXPECT_TRUE(sink.texts(RecordingMessageSink::Kind::ConfirmWindow).empty());

    // The other program's picture is wider; the user keeps the open one.
    picture(12, 0x0000FF);
    // The answer has to be queued before the call, because onFileChanged asks its question before
    // it returns.
    sink.queueAnswer(BoxResult::Cancel);
    EXPECT_EQ(frame.onFileChanged(doc), 0);
    EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::ConfirmWindow).size(), 1u);
    EXPECT_EQ(frame.activeChildFrame()->document(), doc);
    // No answer is queued this time: the version already refused must not raise the question
    // again.
    EXPECT_EQ(frame.onFileChanged(doc), 0) << "one question per change";

    picture(14, 0x00FF00);
    sink.queueAnswer(BoxResult::Ok);
    // This makes the document modified, so the IsModified() check below shows that the edit did
    // not survive the reopening.
    ASSERT_TRUE(doc->cmdPaperColor(0x123456)) << "unsaved changes are dropped";
    // A result of 1 means the document was replaced. The old pointer is not used after this; the
    // new document is fetched from the active frame.
    EXPECT_EQ(frame.onFileChanged(doc), 1);
    ASSERT_EQ(windows(frame), 1);
    CZarelDoc *reopened = frame.activeChildFrame()->document();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->paper()->size(), (Size{14, 8}));
    EXPECT_FALSE(reopened->IsModified());
    EXPECT_EQ(frame.onFileChanged(nullptr), 0);

    // A file that went away cannot be reopened; the document stays.
    fs::remove(path);
    // The call goes straight to the reopening, without a question, and its false result has to
    // leave the window count at one.
    EXPECT_FALSE(app.reopenDocument(*reopened));
    EXPECT_EQ(windows(frame), 1);
    frame.close();
    app.ExitInstance();
}

TEST_F(AppFileCommands, ActivatingAViewChecksItsFileOnceTheActivationIsOver) {
    CZarelApp app({"morvane"});
    ASSERT_TRUE(app.InitInstance());
    RecordingMessageSink::Installed sink;
    CMainFrame &frame = *app.mainFrame();
    CZarelDoc *doc = app.OpenDocumentFile(picture(10, 0xFF0000));
    ASSERT_NE(doc, nullptr);
    // Events left over from opening the file are handled before it is overwritten, so a check
    // still waiting from then cannot be the one that finds the change.
    QCoreApplication::processEvents();
    picture(12, 0x0000FF);
    sink.queueAnswer(BoxResult::Ok);
    QFocusEvent focusIn(QEvent::FocusIn);
    // sendEvent delivers the event before it returns, so the next line sees the state right after
    // the view's handler, with the file check still waiting in the event queue.
    QCoreApplication::sendEvent(frame.activeView(), &focusIn);
    EXPECT_EQ(frame.activeChildFrame()->document(), doc) << "nothing happens inside the event";
    // Now the waiting check runs, takes the queued Ok and reopens the file. The document is
    // fetched anew below, since doc may be gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::ConfirmWindow).size(), 1u);
    ASSERT_EQ(windows(frame), 1);
    EXPECT_EQ(frame.activeChildFrame()->document()->paper()->size(), (Size{12, 8}));
    frame.close();
    app.ExitInstance();
}

} // namespace
} // namespace morvane
