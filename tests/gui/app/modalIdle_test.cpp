// While a modal dialog runs, its event loop's idle time still plays the active document's
// script, one command per pass.
#include "core/blend/blendDispatch.h"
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

} // namespace
} // namespace morvane
