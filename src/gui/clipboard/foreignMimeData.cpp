#include "gui/clipboard/foreignMimeData_p.h"

#include "gui/clipboard/clipboardWatch_p.h"
#include "gui/fileio/clipFormats.h"

#include <QImage>
#include <QImageReader>

namespace morvane {

namespace {

// The offered picture format the desktop's image is read from: PNG where it is offered, as it
// is exact, else the first one the image readers know.
QString pictureFormat(const QStringList &formats) {
    const QString png = QStringLiteral("image/png");
    if (formats.contains(png))
        return png;
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString &format : formats) {
        if (format.startsWith(QLatin1String("image/")) && readable.contains(format.toLatin1()))
            return format;
    }
    return {};
}

} // namespace

QStringList ForeignMimeData::withDesktopImage(QStringList formats) {
    const QString image = QString::fromLatin1(ClipFormats::kImageType);
    if (!formats.contains(image) && !pictureFormat(formats).isEmpty())
        formats.append(image);
    return formats;
}

QStringList ForeignMimeData::formats() const {
    if (!formats_) {
        const SelectionOffer offer = watch_.awaitOffer();
        silent_ = silent_ || !offer.answered;
        formats_ = withDesktopImage(offer.formats);
    }
    return *formats_;
}

bool ForeignMimeData::hasFormat(const QString &type) const {
    return formats().contains(type);
}

QVariant ForeignMimeData::retrieveData(const QString &type, QMetaType) const {
    if (!hasFormat(type))
        return {};
    if (type != QLatin1String(ClipFormats::kImageType))
        return bytes(type);
    const QByteArray picture = bytes(pictureFormat(*formats_));
    const QImage image = QImage::fromData(picture);
    return image.isNull() ? QVariant() : QVariant(image);
}

QByteArray ForeignMimeData::bytes(const QString &format) const {
    if (silent_ || format.isEmpty())
        return {};
    if (const auto found = read_.constFind(format); found != read_.constEnd())
        return *found;
    const SelectionReply reply = watch_.fetch(format);
    silent_ = reply.kind == SelectionReply::Kind::Silent;
    read_.insert(format, reply.bytes);
    return reply.bytes;
}

} // namespace morvane
