// While a modal dialog runs, its event loop's idle time still plays the active document's
// script, one command per pass, and draws the paper's pending preview.
#include "core/blend/blendDispatch.h"
#include "core/paper/paper.h"
#include "gui/app/frameIdlePass_p.h"
#include "gui/app/idleDriver_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/zarelApp_p.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/testHome.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/zarelDoc.h"
#include "platform/cpuLevel.h"
#include "support/recordingMessageSink.h"

#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace morvane {
namespace {

// Answers the script save dialog with a fixed path.
struct ScriptSaveFrame : DocFrame {
    std::string path;
    bool saveFileDialog(std::string &chosen, const std::string &, int &,
                        const std::string &) override {
        chosen = path;
        return true;
    }
};

TEST(ModalIdle, AScriptPlaysOnWhileAModalDialogIsOpen) {
    guiTestApp();
    TestHome home;
    {
        CZarelApp app({"morvane"});
        // A script of twelve paper colours, recorded before the application starts.
        initBlendEngine(detectCpuLevel());
        ScriptSaveFrame saver;
        saver.path = home.file("colours.mvs");
        CZarelDoc::setFrame(&saver);
        {
            CZarelDoc recorded;
            ASSERT_TRUE(recorded.newPaper({16, 16}));
            for (std::uint32_t i = 0; i < 12; ++i)
                ASSERT_TRUE(recorded.cmdPaperColor(0x101010 * i));
            ASSERT_TRUE(recorded.saveScriptCommand());
        }
        CZarelDoc::setFrame(nullptr);

        ASSERT_TRUE(app.InitInstance());
        RecordingMessageSink::Installed sink;
        CZarelDoc *doc = app.OpenDocumentFile(saver.path);
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(doc->isPlaying());
        const std::uint32_t before = doc->player().playedCount;

        // Nothing but the dialog's own loop runs until the dialog closes.
        QDialog dialog(app.mainFrame());
        dialog.setModal(true);
        // A deadline for a player that never ends; the poll closes the dialog when it does.
        QTimer::singleShot(30000, &dialog, &QDialog::accept);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
            if (!doc->isPlaying())
                dialog.accept();
        });
        poll.start(20);
        dialog.exec();
        EXPECT_FALSE(doc->isPlaying()) << "played " << doc->player().playedCount - before;
        EXPECT_GT(doc->player().playedCount, before);
        app.mainFrame()->close();
        app.ExitInstance();
    }
}

// A paper opened in the running program with its idle work done, so that the next pass has
// only what a test queues.
class ModalIdlePaper : public ::testing::Test {
protected:
    static void SetUpTestSuite() { guiTestApp(); }
    void SetUp() override {
        ASSERT_TRUE(app.InitInstance());
        doc = app.newDocumentAndFit();
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(doc->paper(), nullptr);
        QCoreApplication::sendPostedEvents();
        IdleClock settle;
        for (int i = 0; i < 100000 && app.mainFrame()->idle().runModal(settle); ++i) {
        }
        ASSERT_EQ(queued(), 0);
    }
    void TearDown() override {
        // Closed without the question whether to save.
        if (doc != nullptr)
            doc->SetModifiedFlag(false);
        app.mainFrame()->close();
        app.ExitInstance();
    }
    std::int32_t queued() const { return doc->paper()->updateQueue().count(); }

    TestHome home;
    RecordingMessageSink::Installed sink;
    CZarelApp app{{"morvane"}};
    CZarelDoc *doc = nullptr;
};

TEST_F(ModalIdlePaper, ThePreviewFinishesWhileAModalDialogIsOpen) {
    constexpr std::uint32_t kGreen = 0x00FF00;
    ASSERT_TRUE(doc->cmdPaperColor(kGreen));
    // The paper has its colour at once; the preview follows in idle time.
    ASSERT_GT(queued(), 0);
    Paper &paper = *doc->paper();
    const Box place = paper.previewPlacement();
    const auto previewCentre = [&] {
        return *paper.previewImage().pixel32(place.x + place.w / 2, place.y + place.h / 2) &
               0xFFFFFFu;
    };

    QDialog dialog(app.mainFrame());
    dialog.setModal(true);
    // A deadline for a preview that never finishes; the poll closes the dialog when it does.
    QTimer::singleShot(30000, &dialog, &QDialog::reject);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (queued() == 0)
            dialog.accept();
    });
    poll.start(20);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(previewCentre(), kGreen);
}

// The list windows' tool bars are brought up to date in a pass that goes on to its other work.
TEST_F(ModalIdlePaper, TheListWindowsUpdateLeavesThePassToTheRestOfItsWork) {
    doc->paper()->updatePreview({0, 0, 8, 8}, true);
    ASSERT_EQ(queued(), 1);
    IdleClock clock;
    clock.lastIdleUpdate = tickCount() - kCmdUiThrottleMs;
    EXPECT_TRUE(app.mainFrame()->idle().runModal(clock));
    EXPECT_NE(clock.lastIdleUpdate, tickCount() - kCmdUiThrottleMs) << "the update was due";
    EXPECT_EQ(queued(), 0) << "the preview slice ran in the same pass";
}

} // namespace
} // namespace morvane
