/*
 * Answers a file dialog's questions about an entry from its QFileInfo and its name. Both methods
 * test for a root before a directory, because a root is a directory too and would otherwise pass
 * for a folder.
 */
#include "gui/base/fileNameIconProvider.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>

namespace morvane {

namespace {

QString providerText(const char *text) {
    return QCoreApplication::translate("QAbstractFileIconProvider", text);
}

} // namespace

QIcon FileNameIconProvider::icon(const QFileInfo &info) const {
    if (info.isRoot())
        return icon(Drive);
    if (info.isDir())
        return icon(Folder);
    return icon(File);
}

QString FileNameIconProvider::type(const QFileInfo &info) const {
    if (info.isRoot())
        return providerText("Drive");
    if (info.isDir())
        return providerText("Folder");
    // A pipe or a device is neither a directory nor a regular file, so it ends here.
    if (!info.isFile())
        return providerText("Unknown");
    // The name's extension alone: the file itself is never opened.
    const QMimeType mime =
        QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

} // namespace morvane
