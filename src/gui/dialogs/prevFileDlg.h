#pragma once

#include "core/base/bmp.h"

#include <QColor>
#include <QFileDialog>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <string>
#include <string_view>

class QCheckBox;
class QLabel;

namespace morvane {

// What the preview knows of a file: its own size, depth and resolution.
struct PreviewInfo {
    std::int32_t bitsPerPixel = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t dpi = 0;
};

// The most pixels a preview decodes, about a 4096 x 4096 picture: past it a JPEG is decoded
// at an eighth of its size, a PSD shows the thumbnail it carries, and any other picture (or a
// PSD without thumbnail) is not decoded: the preview shows its size alone. Choosing a large
// file so costs the dialog next to nothing, and its Open is never kept waiting.
inline constexpr std::int64_t kPreviewPixelLimit = std::int64_t{4096} * 4096;

// Reads the picture of an image or paper file for a preview: the stored thumbnail of a paper
// file or script, a PSD file's thumbnail or else its composite image, any other picture whole,
// each within pixelLimit as above. A JPEG larger than `area` is decoded reduced as far as it
// stays at least as large as fitPreview shows it in the area (whole for an empty area).
// Transparent parts show background. True with info and a null image when only the size was
// read; false when the file cannot be read.
bool readPreviewImage(const std::string &path, QColor background, QImage &image, PreviewInfo &info,
                      QSize area = QSize(), std::int64_t pixelLimit = kPreviewPixelLimit);
// The image as the preview area shows it: unchanged when it fits, else scaled down into the
// area with its aspect ratio (area averaging) and centred on background. Never enlarged.
QImage fitPreview(const QImage &image, QSize area, QColor background);

// The open and save dialog with a preview pane: a check box "プレビュー(&P)", the picture of
// the selected file scaled into the pane and two lines with its size, depth and resolution.
class PrevFileDlg : public QFileDialog {
    Q_OBJECT
public:
    // filter: "description|patterns|...||".
    PrevFileDlg(bool open, std::string_view defaultExt, std::string_view filter, QWidget *parent);

    // Reads the preview of path unless it is held already or the preview is off; false when
    // no preview came of it. A picture too large to decode shows its size without a picture.
    bool loadPreview(const std::string &path);
    void updateInfoText();

    bool showPreview() const;
    void setShowPreview(bool on);
    const QImage &preview() const { return preview_; }
    const std::string &previewPath() const { return previewPath_; }
    QLabel *infoLabel() const { return info_; }
    QSize previewArea() const;
    // How many files were read for previews (each selection of a new file reads one).
    int reads = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onSelection(const QString &path);
    // Previews the current selection (again, when the check box changed).
    void showSelection();

    QColor background_;
    QCheckBox *check_;
    QWidget *area_;
    QLabel *info_;
    std::string previewPath_;
    std::string currentPath_;
    QImage preview_;
    PreviewInfo imageInfo_;
    // imageInfo_ holds the previewed file's values (with or without a picture).
    bool hasInfo_ = false;
};

// PrevFileDlg with the favourite-folder button.
class PrevFileMruDlg : public PrevFileDlg {
    Q_OBJECT
public:
    PrevFileMruDlg(bool open, std::string_view defaultExt, std::string_view filter,
                   QWidget *parent);
};

// Runs a PrevFileMruDlg to open one file: title, filter, filter index (1-based, in and out),
// folder (in and out). True with path after OK; false after Cancel with nothing changed.
bool openFileWithPreview(QWidget *parent, std::string_view title, std::string_view filter,
                         std::int32_t &filterIndex, std::string &folder, std::string &path);

// The 1-based index of the dialog's chosen name filter.
std::int32_t selectedFilterIndex(const QFileDialog &dlg);
void selectFilterIndex(QFileDialog &dlg, std::int32_t index);

} // namespace morvane
