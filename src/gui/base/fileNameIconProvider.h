#pragma once

#include <QFileIconProvider>

namespace morvane {

// The icons and type names of a file dialog's entries, decided by each entry's name and kind
// (folder, file, drive), never by its content: Qt's own provider reads a file whose name does
// not tell its type, and a special file (/proc/kmsg, a pipe) blocks such a read for good.
class FileNameIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;
};

} // namespace morvane
