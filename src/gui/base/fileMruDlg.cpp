#include "gui/base/fileMruDlg.h"

#include "core/base/pathUtil.h"

namespace morvane {

namespace {

QString qstr(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

FileMruDlg::FileMruDlg(bool open, std::string_view defaultExt, std::string_view initialName,
                       std::string_view filter, QWidget *parent)
    : QFileDialog(parent) {
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setDefaultSuffix(qstr(defaultExt));
    const QStringList filters = nameFiltersFromFilterText(filter);
    if (!filters.isEmpty())
        setNameFilters(filters);
    if (!initialName.empty())
        selectFile(qstr(initialName));
}

QStringList nameFiltersFromFilterText(std::string_view filter) {
    QStringList out;
    const QStringList parts = qstr(filter).split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString &desc = parts[i];
        if (desc.isEmpty())
            break;
        const QString &patterns = parts[i + 1];
        QString spaced = patterns;
        spaced.replace(u';', u' ');
        if (desc.endsWith(u'(' + patterns + u')'))
            out << QString(desc).replace(desc.size() - patterns.size() - 1, patterns.size(),
                                         spaced);
        else
            out << desc + QStringLiteral(" (") + spaced + u')';
    }
    return out;
}

bool runFileMruDialog(QWidget *owner, bool open, std::string_view title,
                      std::string_view defaultExt, std::string_view filter, std::string &folder,
                      std::string &path, std::string_view initialName) {
    if (!defaultExt.empty() && defaultExt.front() == '.')
        defaultExt.remove_prefix(1);
    FileMruDlg dlg(open, defaultExt, initialName, filter, owner);
    if (open)
        dlg.setFileMode(QFileDialog::ExistingFile);
    if (!title.empty())
        dlg.setWindowTitle(qstr(title));
    if (!folder.empty())
        dlg.setDirectory(qstr(folder));
    if (!execFileDialog(dlg, path))
        return false;
    folder = getFolder(path);
    return true;
}

bool execFileDialog(QFileDialog &dlg, std::string &path) {
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dlg.selectedFiles();
    if (chosen.isEmpty())
        return false;
    path = chosen.front().toStdString();
    return true;
}

} // namespace morvane
