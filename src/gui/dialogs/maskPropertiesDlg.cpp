/*
 * Builds the dialog that shows one mask's sizes, position, memory and preview and lets its name be
 * edited. The constructor first reads everything from the paper into public members and then
 * builds the widgets from them, so later changes of those members don't reach the screen. On OK,
 * accept() copies the field into nameText, and nameChanged() compares that text with the name the
 * paper holds at that moment. A null paper leaves the texts empty and the preview null.
 */
#include "gui/dialogs/maskPropertiesDlg.h"

#include "core/base/channel.h"
#include "core/cmd/paperIF.h"
#include "core/paper/masks/mask.h"
#include "gui/dialogs/propertyPreviewBox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace morvane {

namespace {

// Where the name field lies in the dialog, in dialog units.
constexpr int kNameLeftUnits = 61;
constexpr int kNameTopUnits = 73;

} // namespace

MaskPropDlg::MaskPropDlg(QWidget *parent, std::int32_t maskIndex, PaperIF *paper, bool nameEditable)
    : QDialog(parent), maskIndex_(maskIndex), paper_(paper), nameEditable_(nameEditable) {
    setWindowTitle(QString::fromUtf8("マスクのプロパティ"));
    loadMask();
    // The box depends on the dialog's font and must be known before makePreview() fits the
    // thumbnail to it.
    previewBox = propertyPreviewBox(font(), kNameLeftUnits, kNameTopUnits);
    makePreview(previewBox);
    auto *grid = new QGridLayout(this);
    previewLabel_ = new QLabel(this);
    // The etched edge lies two pixels outside the box.
    previewLabel_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    previewLabel_->setFixedSize(previewBox + QSize(4, 4));
    previewLabel_->setAlignment(Qt::AlignCenter);
    if (!preview.isNull())
        previewLabel_->setPixmap(QPixmap::fromImage(preview));
    grid->addWidget(previewLabel_, 0, 0, 4, 1);
    const struct {
        const char *label;
        const QString &value;
    } rows[] = {{"表示サイズ：", displaySize},
                {"保持サイズ：", heldSize},
                {"表示位置：", displayPosition},
                {"メモリ：", memoryText}};
    int r = 0;
    for (const auto &row : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(row.label), this), r, 1);
        grid->addWidget(new QLabel(row.value, this), r, 2);
        ++r;
    }
    auto *nameLabel = new QLabel(QString::fromUtf8("マスクの名前(&N)"), this);
    grid->addWidget(nameLabel, 4, 0);
    nameEdit = new QLineEdit(nameText, this);
    nameLabel->setBuddy(nameEdit);
    nameEdit->setEnabled(nameEditable_);
    grid->addWidget(nameEdit, 4, 1, 1, 2);
    auto *box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(QString::fromUtf8("キャンセル"), QDialogButtonBox::RejectRole);
    grid->addWidget(box, 5, 0, 1, 3);
    connect(box, &QDialogButtonBox::accepted, this, &MaskPropDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &MaskPropDlg::reject);
}

void MaskPropDlg::setTitle(const QString &title) {
    if (!title.isEmpty())
        setWindowTitle(title);
}

void MaskPropDlg::loadMask() {
    MaskInfo info;
    // Set before the lookup because memoryText needs info.memory; the other lookups here don't
    // read that field.
    info.requestFlags = MaskInfo::kWantMemory;
    if (paper_ == nullptr || !paper_->maskInfo(maskIndex_, info))
        return;
    heldSize = QStringLiteral("%1 x %2").arg(info.rect.w).arg(info.rect.h);
    const Size paper = paper_->paperSize();
    displaySize = QStringLiteral("%1 x %2").arg(paper.w).arg(paper.h);
    // The signs are turned round: a rect that starts at x = 20, y = -5 is shown as ( -20, 5 ).
    displayPosition = QStringLiteral("( %1, %2 )").arg(-info.rect.x).arg(-info.rect.y);
    // The shift divides by 1024 and drops the rest, so 3000 shows as 2KB.
    memoryText = QStringLiteral("%1KB").arg(info.memory >> 10);
    nameText = info.name != nullptr ? QString::fromStdString(*info.name) : QString();
}

void MaskPropDlg::makePreview(QSize box) {
    if (paper_ == nullptr || !paper_->maskHasPixels(maskIndex_, nullptr))
        return;
    Channel thumb;
    if (!paper_->maskPreview(maskIndex_, thumb, Size{box.width(), box.height()}) ||
        thumb.bits == nullptr)
        return;
    preview = QImage(thumb.width, thumb.height, QImage::Format_ARGB32);
    for (std::int32_t y = 0; y < thumb.height; ++y) {
        // Each row is found through its own offset, so rows need not lie one after another in
        // bits. The pixel's single byte goes into red, green and blue, and qRgb() sets alpha to
        // 255.
        const std::uint8_t *row = thumb.bits + thumb.rowOffsets[y];
        auto *out = reinterpret_cast<QRgb *>(preview.scanLine(y));
        for (std::int32_t x = 0; x < thumb.width; ++x)
            out[x] = qRgb(row[x], row[x], row[x]);
    }
    // The paper's place in the thumbnail, framed in red.
    MaskInfo info;
    if (paper_->maskInfo(maskIndex_, info))
        drawPaperFrame(preview, info.rect, paper_->paperSize());
}

void MaskPropDlg::accept() {
    nameText = nameEdit->text();
    QDialog::accept();
}

bool MaskPropDlg::nameChanged(std::string &newName) const {
    MaskInfo info;
    if (paper_ == nullptr || !paper_->maskInfo(maskIndex_, info))
        return false;
    // Filled even when the name turns out to be unchanged, so the return value alone tells whether
    // there is a new name.
    newName = nameText.toStdString();
    return info.name == nullptr || *info.name != newName;
}

} // namespace morvane
