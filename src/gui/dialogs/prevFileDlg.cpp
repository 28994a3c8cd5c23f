#include "gui/dialogs/prevFileDlg.h"

#include "core/base/pathUtil.h"
#include "core/fileio/fileTypeNames.h"
#include "core/fileio/fileTypeTables.h"
#include "core/fileio/imageFileInfo.h"
#include "core/fileio/jpeg6bFileLoader.h"
#include "core/fileio/paperFileReader.h"
#include "core/fileio/paperHeader.h"
#include "core/fileio/psdFile.h"
#include "core/fileio/psdImport.h"
#include "gui/base/fileMruDlg.h"
#include "gui/dialogs/bmpImage_p.h"
#include "platform/file.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSizePolicy>
#include <QVBoxLayout>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace morvane {

namespace {

constexpr QSize kPreviewArea(200, 150);

std::string lowerExt(const std::string &path) {
    std::string ext = getFileExt(path);
    if (!ext.empty() && ext.front() == '.')
        ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

PreviewInfo infoOf(const ImageFileInfo &file) {
    return {file.bitsPerPixel, file.width, file.height, file.xDpi};
}

std::int64_t pixelsOf(const ImageFileInfo &file) {
    return std::abs(std::int64_t{file.width}) * std::abs(std::int64_t{file.height});
}

// A picture too large to decode for the preview: its size only.
bool sizeOnly(const PreviewInfo &found, QImage &image, PreviewInfo &info) {
    image = QImage();
    info = found;
    return true;
}

// Reads the header of an image file of the type (its pixels stay unread); the file is back
// at its start afterwards.
bool probeImage(File &file, std::int32_t type, ImageFileInfo &info) {
    try {
        const FileTypeProbe probe = fileTypeHandlers(type).probe;
        const bool ok = probe != nullptr && probe(file, info);
        file.seekToBegin();
        return ok;
    } catch (const FileException &) {
        return false;
    }
}

// The most a JPEG is reduced as it is decoded.
constexpr std::int64_t kJpegReduction = 8;

// How far a JPEG of `size` can be reduced as it is decoded (1, 2, 4 or 8) and still be at least
// as large as the preview area shows it: the preview's own scaling then gives nearly the
// picture of the whole image (each reduced pixel is its block's average), at a fraction of
// the work. An empty area reduces nothing.
std::int64_t jpegReductionFor(QSize size, QSize area) {
    if (area.isEmpty() || (size.width() <= area.width() && size.height() <= area.height()))
        return 1;
    const QSize shown = size.scaled(area, Qt::KeepAspectRatio);
    std::int64_t reduction = kJpegReduction;
    // The library rounds a reduced side up.
    const auto reduced = [](int side, std::int64_t by) { return (side + by - 1) / by; };
    while (reduction > 1 && (reduced(size.width(), reduction) < shown.width() ||
                             reduced(size.height(), reduction) < shown.height()))
        reduction /= 2;
    return reduction;
}

// The most memory the library may take for a reduced decode: a progressive file needs all of
// its coefficients at once, at its full size.
constexpr std::size_t kJpegMemory = std::size_t{256} << 20;

// The JPEG at 1/reduction of its size, 24 bits.
bool readReducedJpeg(File &file, BMP &out, std::int64_t reduction) {
    Jpeg6bFileBmp loader(file, out);
    loader.setReduction(static_cast<std::int32_t>(reduction));
    loader.setMemoryLimit(kJpegMemory);
    ImageFileInfo header;
    if (!loader.checkColor(header, true))
        return false;
    const Size size = loader.getSize();
    return out.create(size.w, size.h, 24) && loader.decompress(true);
}

} // namespace

bool readPreviewImage(const std::string &path, QColor background, QImage &image, PreviewInfo &info,
                      QSize area, std::int64_t pixelLimit) {
    File file;
    if (!file.open(path, File::ModeRead | File::ShareDenyWrite))
        return false;
    const std::string ext = lowerExt(path);
    BMP read;
    PngColorKey key;
    PreviewInfo found;
    if (ext == "mvp" || ext == "mvs") {
        BmpBMPIF target(&read);
        PaperHeader header;
        if (BlockFileReader::readPaperPreview(file, target, header) != 0)
            return false;
        found = {32, static_cast<std::int32_t>(header.width),
                 static_cast<std::int32_t>(header.height), header.dpi};
    } else if (ext == "psd") {
        file.close();
        ImageFileInfo fileInfo;
        ImageFileInfo typeInfo;
        const bool typed = getPsdType(path, typeInfo);
        std::int32_t code = 0;
        // Both come in the bitmap's blue, green, red order.
        if (!getPsdThumbnail(path, read, fileInfo, code)) {
            if (typed && pixelsOf(typeInfo) > pixelLimit)
                return sizeOnly(infoOf(typeInfo), image, info);
            BmpBMPIF target(&read);
            if (!getPsdImage(path, target, fileInfo, code))
                return false;
        }
        if (typed)
            fileInfo = typeInfo;
        found = infoOf(fileInfo);
        // The merged image keeps the transparency in its first alpha channel.
        PsdInfo psd;
        if (found.bitsPerPixel == 24 && getPsdType(path, psd) && psd.layerCount != 0)
            found.bitsPerPixel = 32;
    } else {
        ImageFileInfo fileInfo;
        fileInfo.transparencyKey = &key;
        const std::int32_t type = FileTypeNames::indexOf(path);
        if (!probeImage(file, type, fileInfo))
            return false;
        found = infoOf(fileInfo);
        const std::int64_t pixels = pixelsOf(fileInfo);
        std::int64_t reduction = 1;
        if (type == FileTypeNames::kJpeg) {
            reduction =
                jpegReductionFor(QSize(std::abs(found.width), std::abs(found.height)), area);
            if (pixels / (reduction * reduction) > pixelLimit)
                reduction = kJpegReduction;
        }
        if (pixels / (reduction * reduction) > pixelLimit)
            return sizeOnly(found, image, info);
        if (reduction == 1) {
            if (!readImageFile(read, file, &fileInfo))
                return false;
        } else if (!readReducedJpeg(file, read, reduction)) {
            // One the library cannot reduce within its memory shows its size alone.
            return pixels > pixelLimit ? sizeOnly(found, image, info) : false;
        }
    }
    if (!bmpToImage(read, key, background, image))
        return false;
    info = found;
    return true;
}

QImage fitPreview(const QImage &image, QSize area, QColor background) {
    if (image.width() <= area.width() && image.height() <= area.height())
        return image;
    QImage out(area, QImage::Format_RGB32);
    out.fill(background);
    // Qt's smooth scaling averages the source pixels under each target pixel when it reduces.
    const QImage scaled = image.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&out);
    painter.drawImage((area.width() - scaled.width()) / 2, (area.height() - scaled.height()) / 2,
                      scaled);
    return out;
}

PrevFileDlg::PrevFileDlg(bool open, std::string_view defaultExt, std::string_view filter,
                         QWidget *parent)
    : QFileDialog(parent), background_(palette().color(QPalette::Button)),
      check_(new QCheckBox(QStringLiteral("プレビュー(&P)"))), area_(new QWidget),
      info_(new QLabel) {
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    prepareFileDialog(*this);
    setDefaultSuffix(
        QString::fromUtf8(defaultExt.data(), static_cast<qsizetype>(defaultExt.size())));
    const QStringList filters = nameFiltersFromFilterText(filter);
    if (!filters.isEmpty())
        setNameFilters(filters);
    check_->setObjectName(QStringLiteral("preview"));
    check_->setChecked(true);
    area_->setObjectName(QStringLiteral("previewArea"));
    // The area takes the room the dialog leaves beside its lists, and grows with it.
    area_->setMinimumSize(kPreviewArea);
    area_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    area_->installEventFilter(this);
    info_->setObjectName(QStringLiteral("previewInfo"));
    info_->setAlignment(Qt::AlignCenter);
    info_->setMinimumHeight(2 * info_->fontMetrics().height());
    auto *panel = new QWidget(this);
    auto *column = new QVBoxLayout(panel);
    column->addWidget(check_);
    column->addWidget(area_, 1);
    column->addWidget(info_);
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);
    connect(this, &QFileDialog::currentChanged, this, &PrevFileDlg::onSelection);
    // A name typed (or completed) in the name field is previewed as well.
    if (auto *name = findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        connect(name, &QLineEdit::textChanged, this, [this](const QString &text) {
            const QString path = directory().filePath(text);
            if (QFileInfo(path).isFile())
                onSelection(path);
        });
    connect(check_, &QCheckBox::toggled, this, &PrevFileDlg::showSelection);
}

bool PrevFileDlg::showPreview() const {
    return check_->isChecked();
}

void PrevFileDlg::setShowPreview(bool on) {
    check_->setChecked(on);
}

QSize PrevFileDlg::previewArea() const {
    return area_->size();
}

void PrevFileDlg::onSelection(const QString &path) {
    // A click on a file reaches the dialog twice: as the list's current file and as the name
    // the list puts into the name field. It is one selection, read once; a file that cannot be
    // read would otherwise be read, and its failure reported, twice.
    const std::string chosen = path.toStdString();
    if (chosen == currentPath_)
        return;
    currentPath_ = chosen;
    showSelection();
}

void PrevFileDlg::showSelection() {
    loadPreview(currentPath_);
    updateInfoText();
    area_->update();
}

bool PrevFileDlg::loadPreview(const std::string &path) {
    if (path.empty())
        return false;
    if (QString::fromStdString(path).compare(QString::fromStdString(previewPath_),
                                             Qt::CaseInsensitive) == 0)
        return true;
    if (!showPreview())
        return false;
    QImage image;
    PreviewInfo info;
    ++reads;
    // Only a regular file of a type the preview knows is read: a special file (a pipe,
    // /proc/kmsg) could hold the read, and the dialog with it, for good.
    if (!QFileInfo(QString::fromStdString(path)).isFile() || FileTypeNames::indexOf(path) < 0 ||
        !readPreviewImage(path, background_, image, info, previewArea())) {
        preview_ = QImage();
        hasInfo_ = false;
        return false;
    }
    preview_ = image.isNull() ? QImage() : fitPreview(image, previewArea(), background_);
    imageInfo_ = info;
    hasInfo_ = true;
    previewPath_ = path;
    return true;
}

void PrevFileDlg::updateInfoText() {
    if (!showPreview() || !hasInfo_) {
        info_->clear();
        return;
    }
    char text[96];
    std::snprintf(text, sizeof text, "w%4d x h%4d\n%dbpp, %ddpi", imageInfo_.width,
                  imageInfo_.height, imageInfo_.bitsPerPixel, imageInfo_.dpi);
    info_->setText(QString::fromLatin1(text));
}

bool PrevFileDlg::eventFilter(QObject *watched, QEvent *event) {
    // A preview made for another size of the area is read again for the new one.
    if (watched == area_ && event->type() == QEvent::Resize && !preview_.isNull() &&
        preview_.size() != area_->size()) {
        const std::string held = previewPath_;
        previewPath_.clear();
        preview_ = QImage();
        loadPreview(held);
        updateInfoText();
        area_->update();
    }
    if (watched == area_ && event->type() == QEvent::Paint) {
        QPainter painter(area_);
        painter.fillRect(area_->rect(), background_);
        if (showPreview() && !preview_.isNull())
            painter.drawImage(std::max(0, (area_->width() - preview_.width()) / 2),
                              std::max(0, (area_->height() - preview_.height()) / 2), preview_);
        return true;
    }
    return QFileDialog::eventFilter(watched, event);
}

PrevFileMruDlg::PrevFileMruDlg(bool open, std::string_view defaultExt, std::string_view filter,
                               QWidget *parent)
    : PrevFileDlg(open, defaultExt, filter, parent) {
    addFavouriteFolderButton(*this);
}

std::int32_t selectedFilterIndex(const QFileDialog &dlg) {
    return static_cast<std::int32_t>(dlg.nameFilters().indexOf(dlg.selectedNameFilter())) + 1;
}

void selectFilterIndex(QFileDialog &dlg, std::int32_t index) {
    const QStringList filters = dlg.nameFilters();
    if (index >= 1 && index <= filters.size())
        dlg.selectNameFilter(filters[index - 1]);
}

bool openFileWithPreview(QWidget *parent, std::string_view title, std::string_view filter,
                         std::int32_t &filterIndex, std::string &folder, std::string &path) {
    PrevFileMruDlg dlg(true, {}, filter, parent);
    if (!title.empty())
        dlg.setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    if (!folder.empty())
        dlg.setDirectory(QString::fromStdString(folder));
    selectFilterIndex(dlg, filterIndex);
    std::string chosen;
    if (!execFileDialog(dlg, chosen))
        return false;
    path = chosen;
    folder = getFolder(chosen);
    filterIndex = selectedFilterIndex(dlg);
    return true;
}

} // namespace morvane
