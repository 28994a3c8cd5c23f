/*
 * Runs a file or choice dialog for the layer commands and passes the answer back through reference
 * parameters, with false telling the caller that there is none.
 */
#include "gui/dialogs/desktopLayerFileDialogs.h"

#include "core/base/pathUtil.h"
#include "gui/base/fileMruDlg.h"
#include "gui/dialogs/choiceDlg.h"
#include "gui/dialogs/prevFileDlg.h"

namespace morvane {

// path and filterIndex go both ways: they preset the dialog and are overwritten only after it was
// accepted.
bool DesktopLayerFileDialogs::saveFile(std::string &path, const std::string &filter,
                                       std::int32_t &filterIndex, const std::string &caption) {
    // No default extension: the command completes a bare name from the chosen filter.
    PrevFileMruDlg dialog(false, {}, filter, parent_);
    dialog.setWindowTitle(QString::fromStdString(caption));
    const std::string folder = getFolder(path);
    // A path without a folder leaves the dialog in its own starting directory.
    if (!folder.empty())
        dialog.setDirectory(QString::fromStdString(folder));
    dialog.selectFile(QString::fromStdString(getFileName(path)));
    selectFilterIndex(dialog, filterIndex);
    std::string chosen;
    if (!execFileDialog(dialog, chosen))
        return false;
    path = chosen;
    filterIndex = selectedFilterIndex(dialog);
    return true;
}

bool DesktopLayerFileDialogs::openFile(std::string &path, const std::string &caption,
                                       const std::string &filter, std::string &folder,
                                       std::int32_t &filterIndex) {
    // The two functions order their arguments differently, and path and folder are both plain
    // strings, so a swap would compile unnoticed.
    return openFileWithPreview(parent_, caption, filter, filterIndex, folder, path);
}

bool DesktopLayerFileDialogs::askGreyLayerKind(bool &singleColor) {
    ChoiceDlg dialog(parent_, "レイヤの読み込み", "グレイスケール画像の扱い",
                     "画像を通常レイヤとして取り込む(&1)", "画像を単色レイヤとして取り込む(&2)");
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The first choice gives 0 and so false, an ordinary layer; the second gives 1 and so true.
    singleColor = dialog.selection == 1;
    return true;
}

} // namespace morvane
