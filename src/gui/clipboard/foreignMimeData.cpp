#include "gui/clipboard/foreignMimeData_p.h"

#include "core/base/bmp.h"
#include "core/fileio/fileTypeNames.h"
#include "core/fileio/fileTypeTables.h"
#include "gui/clipboard/clipboardWatch_p.h"
#include "gui/fileio/clipFormats.h"
#include "platform/memoryFile.h"

#include <QImage>
#include <QImageReader>

#include <cstring>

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

// Bytes that start as a JPEG stream does: what the desktop's readers decode as a JPEG, under
// whatever format they were offered.
bool isJpeg(const QByteArray &bytes) {
    return bytes.startsWith("\xFF\xD8");
}

// A JPEG is read by this program's own reader, with its limits on the size and on the work a
// file may ask for (the scans of a progressive file); a refusal is reported as for a file.
QImage readJpeg(const QByteArray &bytes) {
    MemoryFile memory(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                      static_cast<std::size_t>(bytes.size()));
    BMP bitmap;
    if (!memory.isOpen() || !readImageOfType(bitmap, memory.file(), FileTypeNames::kJpeg, nullptr))
        return {};
    const std::int32_t w = bitmap.headerWidth(), h = bitmap.headerHeight();
    QImage image(w, h, QImage::Format_BGR888);
    if (image.isNull())
        return {};
    for (std::int32_t y = 0; y < h; ++y)
        std::memcpy(image.scanLine(y), bitmap.rowAddress(0, y), std::size_t(w) * 3);
    return image;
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
    const QImage image = isJpeg(picture) ? readJpeg(picture) : QImage::fromData(picture);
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
