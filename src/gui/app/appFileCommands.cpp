// The application's File commands: New, Open and open a script, revert, the recent files,
// printing, and the reopening of a document whose file changed.
#include "core/base/appLimits.h"
#include "core/base/messageSink.h"
#include "core/base/pathUtil.h"
#include "gui/app/childFrame_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/mdiClient_p.h"
#include "gui/app/newPaperDialog_p.h"
#include "gui/app/zarelApp_p.h"
#include "gui/base/fileMruDlg.h"
#include "gui/base/recentFileList.h"
#include "gui/dialogs/prevFileDlg.h"
#include "gui/doc/layerFileCommands.h"
#include "gui/doc/zarelDoc.h"
#include "gui/view/paperPrint.h"
#include "gui/view/zarelView.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>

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

namespace {

// The filters of File > Open (1 paper files, 2 BMP, 3 JPEG, 4 PNG, 5 GIF, 6 PSD, 7 all images,
// 8 all files) and of open script.
std::string openFilter() {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "%s (*.%s)|*.%s|BMP files (*.bmp)|*.bmp|JPEG files (*.jpg;*.jpeg)|*.jpg;*.jpeg|"
                  "PNG files (*.png)|*.png|GIF files (*.gif)|*.gif|PSD files (*.psd)|*.psd|画像 "
                  "files (*.%s;*.bmp;*.jpg;*.png;*.gif;*.psd)|*.%s;*.bmp;*.jpg;*.jpeg;*.png;*.gif;"
                  "*.psd|All files (*)|*||",
                  "モルバン paper file", "mvp", "mvp", "mvp", "mvp");
    return buf;
}

constexpr const char *kScriptFilter = "モルバン script file (*.mvs)|*.mvs|All files (*)|*||";

} // namespace

void CZarelApp::OnFileOpen(int) {
    PrevFileMruDlg dlg(true, {}, openFilter(), mainFrame_.get());
    dlg.setObjectName(QStringLiteral("fileOpenDlg"));
    dlg.setWindowTitle(QStringLiteral("開く"));
    dlg.setFileMode(QFileDialog::ExistingFiles);
    // The layer load starts in the same folder: both keep the one copy the documents hold for
    // the run, which the profile takes back at exit.
    std::string &folder = LayerFileSettings::instance().loadPath;
    if (!folder.empty())
        dlg.setDirectory(QString::fromStdString(folder));
    selectFilterIndex(dlg, profile.imageLoadFilterIndex);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dlg.selectedFiles();
    if (chosen.isEmpty())
        return;
    leaveScreenBeforeWork(dlg);
    for (const QString &path : chosen)
        OpenDocumentFile(path.toStdString());
    profile.imageLoadFilterIndex = selectedFilterIndex(dlg);
    folder = getFolder(chosen.back().toStdString());
}

void CZarelApp::OnOpenScript(int) {
    PrevFileMruDlg dlg(true, "mvs", kScriptFilter, mainFrame_.get());
    dlg.setObjectName(QStringLiteral("scriptOpenDlg"));
    dlg.setWindowTitle(QStringLiteral("スクリプトを開く"));
    if (!profile.scriptLoadPath.empty())
        dlg.setDirectory(QString::fromStdString(profile.scriptLoadPath));
    std::string path;
    if (!execFileDialog(dlg, path))
        return;
    profile.scriptLoadPath = getFolder(path);
    OpenDocumentFile(path);
}

void CZarelApp::OnFileRevert(int) {
    CZarelView *view = mainFrame_->activeView();
    CZarelDoc *doc = view != nullptr ? view->document() : nullptr;
    if (doc == nullptr || doc->pathName().empty() || classifyPath(doc->pathName()) != kPathFile)
        return;
    if (doc->IsModified() && threadSink().confirmWindow("すべての変更を破棄して開き直しますか？\n",
                                                        mainFrame_.get()) != BoxResult::Ok)
        return;
    reopenDocument(*doc);
}

// The command is the application's; whether it can run is the active document's to say.
void CZarelApp::revertRule(int id, CommandState &state) {
    CZarelView *view = mainFrame_ ? mainFrame_->activeView() : nullptr;
    CZarelDoc *doc = view != nullptr ? view->document() : nullptr;
    if (doc == nullptr)
        state.enabled = false;
    else
        doc->OnUpdateFileRevert(id, state);
}

void CZarelApp::OnPrintSetup(int) {
    printerSetup(mainFrame_.get());
}

void CZarelApp::recentFileRule(int id, CommandState &state) {
    state.enabled = static_cast<std::size_t>(id - kRecentFile) < recentFiles().entries().size();
}

void CZarelApp::OnRecentFile(int id) {
    const auto index = static_cast<std::size_t>(id - kRecentFile);
    if (index >= recentFiles().entries().size())
        return;
    const std::string path = recentFiles().entries()[index];
    // A file that is gone leaves the list.
    if (OpenDocumentFile(path) == nullptr && classifyPath(path) != kPathFile)
        recentFiles().remove(index);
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
