#pragma once

#include <QHash>
#include <QMimeData>

#include <optional>

namespace morvane {

class ClipboardWatch;

// Another program's clipboard as a paste reads it: the formats its owner offered, each read
// through the watch when it is asked for and kept; the desktop's image stands beside any
// picture format that can be read. Once the owner failed to answer, every later read gives
// nothing at once.
class ForeignMimeData final : public QMimeData {
public:
    explicit ForeignMimeData(ClipboardWatch &watch) : watch_(watch) {}

    QStringList formats() const override;
    bool hasFormat(const QString &type) const override;

    // The formats with the desktop's image type added where a picture format can be read.
    static QStringList withDesktopImage(QStringList formats);

protected:
    QVariant retrieveData(const QString &type, QMetaType) const override;

private:
    QByteArray bytes(const QString &format) const;

    ClipboardWatch &watch_;
    mutable std::optional<QStringList> formats_;
    mutable QHash<QString, QByteArray> read_;
    mutable bool silent_ = false;
};

} // namespace morvane
