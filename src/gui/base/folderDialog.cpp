/*
 * Lets the user pick a folder, with path both the starting point and the result.
 */
#include "gui/base/folderDialog.h"

#include "gui/base/fileMruDlg.h"

namespace morvane {

bool browseForFolder(QWidget *owner, std::string_view title, std::string &path) {
    QFileDialog dlg(owner, QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    // A new QFileDialog is in AcceptOpen mode, so this also makes its list read-only.
    prepareFileDialog(dlg);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    dlg.setFileMode(QFileDialog::Directory);
    if (!path.empty())
        dlg.setDirectory(QString::fromStdString(path));
    return execFileDialog(dlg, path);
}

} // namespace morvane
