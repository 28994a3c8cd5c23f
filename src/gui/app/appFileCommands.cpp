// The application's File commands that make or remake a document window: File > New and the
// reopening of a document whose file changed.
#include "core/base/appLimits.h"
#include "core/base/messageSink.h"
#include "core/base/pathUtil.h"
#include "gui/app/childFrame.h"
#include "gui/app/mainFrame.h"
#include "gui/app/mdiClient.h"
#include "gui/app/newPaperDialog.h"
#include "gui/app/zarelApp.h"
#include "gui/doc/zarelDoc.h"

#include <QApplication>
#include <QGuiApplication>

namespace morvane {

void CZarelApp::OnFileNew(int) {
    // Ctrl and Shift held open the dialog in which the built-in presets may be deleted too.
    const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    const bool variant = (keys & Qt::ControlModifier) && (keys & Qt::ShiftModifier);
    NewPaperChoice choice;
    if (!newPaperDialog().ask(mainFrame_.get(), paperLimits(), variant, profile, choice))
        return;
    newPaper = applyNewPaperChoice(choice, paperLimits(), profile);
    newDocumentAndFit();
}

CZarelDoc *CZarelApp::newDocumentAndFit() {
    DocSettings &docs = CZarelDoc::settings();
    docs.newPaperSize = {static_cast<std::int32_t>(newPaper.width),
                         static_cast<std::int32_t>(newPaper.height)};
    docs.newPaperDpi = newPaper.dpi;
    docs.newPaperKeepsRecording = profile.recordScript;
    return newDocumentWith([](CZarelDoc &doc) { return doc.OnNewDocument(); });
}

CZarelDoc *CZarelApp::newDocumentWith(const std::function<bool(CZarelDoc &)> &fill) {
    const QString name = QStringLiteral("Untitled%1").arg(untitledCount_ + 1);
    CZarelDoc *doc = openDocumentWith([&](CZarelDoc &made) {
        made.SetTitle(name);
        return fill(made);
    });
    if (doc != nullptr)
        ++untitledCount_;
    return doc;
}

bool CZarelApp::reopenDocument(CZarelDoc &doc) {
    const std::string path = doc.pathName();
    if (path.empty() || classifyPath(path) != kPathFile) {
        QApplication::beep();
        return false;
    }
    // The user chose to drop the changes: the document closes without a question.
    doc.SetModifiedFlag(false);
    for (QMdiSubWindow *window : mainFrame_->mdiClient()->subWindowList()) {
        auto *frame = qobject_cast<CChildFrame *>(window);
        if (frame != nullptr && frame->document() == &doc) {
            // Out of the client area at once, so the file opens in a window of its own; the
            // frame, its view and the document go once the current event is done.
            frame->closing = true;
            frame->hide();
            mainFrame_->mdiClient()->removeSubWindow(frame);
            frame->deleteLater();
        }
    }
    mainFrame_->repaint();
    if (OpenDocumentFile(path) != nullptr)
        return true;
    threadSink().warning("再オープンに失敗しました...\n    file=" + path + "\n");
    return false;
}

} // namespace morvane
