/*
 * Shows the facts of one layer and edits a private copy of its attributes. The constructor loads
 * the layer through the paper, fetches a thumbnail at the size of the preview box, and builds the
 * widgets from what was loaded. From then on the sliders, number fields and mode menu write
 * straight into info, while the name stays in its edit until accept() copies it to nameText.
 * editedInfo() joins the two for the caller, who should use it only after OK, because cancelling
 * does not undo changes in info. If loading fails, the dialog still opens, with empty facts and no
 * preview.
 */
#include "gui/dialogs/layerPropDlg.h"

#include "core/base/dib32.h"
#include "core/base/messageSink.h"
#include "core/blend/blendModeTable.h"
#include "core/cmd/paperIF.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerDesc.h"
#include "gui/base/blendModeMenu.h"
#include "gui/base/opacityPercent.h"
#include "gui/dialogs/propertyPreviewBox.h"
#include "gui/uiframe/numEdit.h"
#include "platform/cp932.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <string>

namespace morvane {

namespace {

// Where the name field lies in the dialog, in dialog units.
constexpr int kNameLeftUnits = 53;
constexpr int kNameTopUnits = 73;
// The name's limit in bytes of the file's encoding, as the edit counts it.
constexpr std::size_t kMaxName = 512;

// The limit counts encoded bytes, not characters: a full-width kana takes two bytes in CP932, so
// 512 bytes hold 256 of them.
std::size_t nameBytes(const QString &text) {
    return utf8ToCp932(text.toStdString()).size();
}

QSlider *percentSlider(QWidget *parent) {
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, 100);
    slider->setSingleStep(1);
    return slider;
}

NumEdit *percentField(QWidget *parent, std::int32_t percent) {
    auto *field = new NumEdit(parent);
    field->format.set(percent, 0, 100, 0);
    field->step = 10;
    field->showValue();
    return field;
}

} // namespace

LayerPropDlg::LayerPropDlg(QWidget *parent, std::int32_t layerIndex, PaperIF *paper)
    : QDialog(parent), layerIndex_(layerIndex), paper_(paper) {
    // Must come first: the caption, the thumbnail request and the starting values of the widgets
    // all read info and loaded.
    loadLayer();
    // When no layer could be loaded, the caption falls back to the name of type 1.
    setWindowTitle(QString::fromUtf8("%1のプロパティ")
                       .arg(QString::fromUtf8(layerTypeName(loaded ? info.type : 1))));
    // Needed before the thumbnail is requested and before the label gets its fixed size, as both
    // depend on it.
    previewBox = propertyPreviewBox(font(), kNameLeftUnits, kNameTopUnits);
    // The layer drawn at the box's own size, not the layer window's small thumbnail enlarged.
    if (loaded && !paper_->layerThumbnail(
                      layerIndex_, Size{previewBox.width(), previewBox.height()}, thumbnail_))
        thumbnail_.clear();
    auto *grid = new QGridLayout(this);
    previewLabel_ = new QLabel(this);
    // The etched edge lies two pixels outside the box; the thumbnail is centred in it.
    previewLabel_->setFixedSize(previewBox + QSize(4, 4));
    previewLabel_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    previewLabel_->setAlignment(Qt::AlignCenter);
    grid->addWidget(previewLabel_, 0, 0, 4, 1);
    const struct {
        const char *label;
        const QString &value;
    } facts[] = {{"表示サイズ：", displaySize},
                 {"保持サイズ：", heldSize},
                 {"表示位置：", displayPosition},
                 {"メモリ：", memoryText}};
    int r = 0;
    for (const auto &fact : facts) {
        grid->addWidget(new QLabel(QString::fromUtf8(fact.label), this), r, 1);
        grid->addWidget(new QLabel(fact.value, this), r, 2);
        ++r;
    }
    auto *nameLabel = new QLabel(QString::fromUtf8("名前(&N)"), this);
    grid->addWidget(nameLabel, 4, 0);
    nameEdit = new QLineEdit(nameText, this);
    nameLabel->setBuddy(nameEdit);
    // Typing stops at the limit; a longer name the layer already has is shown whole and
    // refused at OK, so that opening the dialog never shortens it unasked.
    connect(nameEdit, &QLineEdit::textEdited, this, [this](const QString &typed) {
        if (nameBytes(typed) <= kMaxName)
            return;
        // setText moves the caret to the end, so it is saved here and put back, no further than
        // the end of the shortened text. setText does not raise textEdited, so this handler is not
        // entered again.
        const int caret = nameEdit->cursorPosition();
        nameEdit->setText(
            QString::fromStdString(cp932ToUtf8(utf8ToCp932Limited(typed.toStdString(), kMaxName))));
        nameEdit->setCursorPosition(std::min(caret, static_cast<int>(nameEdit->text().size())));
    });
    grid->addWidget(nameEdit, 4, 1, 1, 3);

    grid->addWidget(new QLabel(QString::fromUtf8("演算モード"), this), 5, 0);
    modeButton =
        new QPushButton(QString::fromUtf8(BlendModeTable::modeName(info.attrs.blendMode)), this);
    modeMenu_ = makeBlendModeMenu(this, kFirstModeId);
    connect(modeButton, &QPushButton::clicked, this, &LayerPropDlg::openModeMenu);
    grid->addWidget(modeButton, 5, 1, 1, 2);
    // A folder has no blend mode of its own.
    modeButton->setVisible(!info.isFolder);

    auto *opacityLabel = new QLabel(QString::fromUtf8("不透明度(&O)"), this);
    grid->addWidget(opacityLabel, 6, 0);
    // Held to at most 100, the top of the ranges of the slider and the field.
    const std::int32_t opacity = std::min(byteToPercent(info.attrs.opacity), 100);
    const std::int32_t border = std::min(byteToPercent(info.attrs.borderValue), 100);
    opacitySlider = percentSlider(this);
    opacityField = percentField(this, opacity);
    opacityLabel->setBuddy(opacityField);
    grid->addWidget(opacitySlider, 6, 1, 1, 2);
    grid->addWidget(opacityField, 6, 3);
    auto *borderLabel = new QLabel(QString::fromUtf8("水彩境界(&E)"), this);
    grid->addWidget(borderLabel, 7, 0);
    borderSlider = percentSlider(this);
    borderField = percentField(this, border);
    borderLabel->setBuddy(borderField);
    grid->addWidget(borderSlider, 7, 1, 1, 2);
    grid->addWidget(borderField, 7, 3);
    // Set before the sliders are connected. Otherwise opening the dialog could replace the loaded
    // byte with one rebuilt from its percent, and 256 byte values do not fit into 101 percents
    // without loss.
    opacitySlider->setValue(opacity);
    borderSlider->setValue(border);
    // Without watercolour planes there is no border to set.
    const bool planes = loaded && info.hasExtraPlanes != 0;
    borderSlider->setVisible(planes);
    borderField->setEnabled(planes);

    connect(opacitySlider, &QSlider::valueChanged, this, &LayerPropDlg::setOpacityPercent);
    connect(borderSlider, &QSlider::valueChanged, this, &LayerPropDlg::setBorderPercent);
    // A typed percent is kept within 0..100 and moves its slider; the text stays as typed
    // until OK checks it.
    const auto follow = [this](NumEdit *field, QSlider *slider, std::uint8_t &byte) {
        // The byte is captured by reference and lies in info, which lives as long as the dialog
        // that receives the signal.
        connect(field, &NumEdit::editUpdate, this, [field, slider, &byte] {
            // During a drag the slider's own handler sets the byte and the field, so the field
            // must not drive the slider back.
            if (slider->isSliderDown())
                return;
            field->readValue(false);
            byte = percentToByte(field->format.value);
            // Without the blocker, moving the slider would call the percent setter, which writes
            // the field again and would replace the text while the user is typing.
            const QSignalBlocker quiet(slider);
            slider->setValue(field->format.value);
        });
    };
    follow(opacityField, opacitySlider, info.attrs.opacity);
    follow(borderField, borderSlider, info.attrs.borderValue);

    auto *box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(QString::fromUtf8("キャンセル"), QDialogButtonBox::RejectRole);
    grid->addWidget(box, 8, 0, 1, 4);
    connect(box, &QDialogButtonBox::accepted, this, &LayerPropDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &LayerPropDlg::reject);
    redrawPreview();
}

void LayerPropDlg::loadLayer() {
    resetLayerInfo(info, LayerInfo::kExtraPlanes | LayerInfo::kMemory);
    // On failure loaded stays false and the fact texts stay empty; the constructor and preview()
    // test the flag before they use layer data.
    if (paper_ == nullptr || !paper_->layerInfo(layerIndex_, info))
        return;
    loaded = true;
    const Size paper = paper_->paperSize();
    displaySize = QStringLiteral("%1 x %2").arg(paper.w).arg(paper.h);
    heldSize = QStringLiteral("%1 x %2").arg(info.rect.w).arg(info.rect.h);
    // rect gives the paper's place over the held image, so the layer's position on the paper is
    // its negative: an x of 30 is shown as -30.
    displayPosition = QStringLiteral("( %1, %2 )").arg(-info.rect.x).arg(-info.rect.y);
    // Whole kilobytes, rounded down: 1536 bytes show as 1KB, and less than 1024 as 0KB.
    memoryText = QStringLiteral("%1KB").arg(info.memory >> 10);
    nameText = QString::fromStdString(info.name);
}

LayerInfo LayerPropDlg::editedInfo() const {
    LayerInfo edited = info;
    // info.name still holds the loaded name; an edited one is in nameText only once accept() has
    // passed.
    edited.name = nameText.toStdString();
    return edited;
}

void LayerPropDlg::openModeMenu() {
    // The current mode is handed over before each opening, since an earlier choice may have
    // changed it.
    checkBlendModeMenu(*modeMenu_, kFirstModeId, info.attrs.blendMode);
    QAction *chosen = modeMenu_->exec(modeButton->mapToGlobal(QPoint(0, modeButton->height())));
    // exec() returns null when the menu is dismissed, and the mode then stays as it was.
    if (chosen != nullptr)
        onModeCommand(chosen->data().toInt());
}

bool LayerPropDlg::onModeCommand(std::int32_t id) {
    // Both ends are valid ids: kFirstModeId stands for mode 0, so 1003 selects mode 3.
    if (id < kFirstModeId || id > kFirstModeId + kLastLayerBlendMode)
        return false;
    info.attrs.blendMode = id - kFirstModeId;
    modeButton->setText(QString::fromUtf8(BlendModeTable::modeName(info.attrs.blendMode)));
    return true;
}

// Nothing is written when the byte, the field and the slider already agree on the percent. Several
// bytes share one percent, so this keeps the loaded byte exact as long as the percent does not
// change.
void LayerPropDlg::setOpacityPercent(std::int32_t percent) {
    percent = std::clamp(percent, 0, 100);
    // The slider and the field follow each other; the byte keeps the table's value.
    if (byteToPercent(info.attrs.opacity) != percent || opacityField->format.value != percent ||
        opacitySlider->value() != percent) {
        info.attrs.opacity = percentToByte(percent);
        // Both widgets are set here because the call may come from either the slider or other
        // code; the blockers keep their signals from leading back into this method.
        const QSignalBlocker a(opacitySlider), b(opacityField);
        opacitySlider->setValue(percent);
        opacityField->setValue(percent, true);
        redrawPreview();
    }
}

// Unlike the opacity, the border is not read by preview(), so no redraw is needed.
void LayerPropDlg::setBorderPercent(std::int32_t percent) {
    percent = std::clamp(percent, 0, 100);
    info.attrs.borderValue = percentToByte(percent);
    const QSignalBlocker a(borderSlider), b(borderField);
    borderSlider->setValue(percent);
    borderField->setValue(percent, true);
}

QImage LayerPropDlg::preview() const {
    if (!loaded)
        return {};
    // A folder shows the layer window's icon for it; without one it is drawn as a layer.
    const QIcon &icon = folderIcons_.icon(info.collapsed != 0);
    if (info.isFolder && !icon.isNull()) {
        QImage image(previewBox, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        constexpr int size = LayerFolderIcons::kSize;
        icon.paint(&painter, (previewBox.width() - size) / 2, (previewBox.height() - size) / 2,
                   size, size);
        return image;
    }
    if (!thumbnail_.isValid())
        return {};
    const Dib32 &thumb = thumbnail_;
    // The height may carry a sign, so its absolute value is taken as the number of rows.
    const int tw = thumb.width, th = std::abs(thumb.height);
    QImage image(tw, th, QImage::Format_ARGB32);
    const std::uint32_t opacity = info.attrs.opacity;
    for (int y = 0; y < th; ++y) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < tw; ++x) {
            // 8-pixel cells, the top-left one 0xC8C8C8.
            const int back = ((x >> 3) + (y >> 3)) % 2 == 0 ? 0xC8 : 0xE0;
            const std::uint32_t src = *thumb.pixel32(x, y);
            // The pixel's own alpha is scaled by the layer's opacity: 128 and 128 give 64, rounded
            // down.
            const std::uint32_t a = (src >> 24) * opacity / 255;
            const auto mix = [&](int shift) {
                const int s = static_cast<int>((src >> shift) & 0xFF);
                // Moves from the background towards the layer's colour by a/255, so 0 leaves the
                // background and 255 gives the colour itself. Black over 0xC8 (200) at 64 gives
                // 200 - 50 = 150. The cast to int matters: s - back can be negative and would wrap
                // in unsigned arithmetic.
                return back + (s - back) * static_cast<int>(a) / 255;
            };
            // qRgb sets full alpha, so the finished preview is opaque with the checkerboard
            // already mixed in.
            out[x] = qRgb(mix(16), mix(8), mix(0));
        }
    }
    // The paper's place over the held image.
    if (paper_ != nullptr)
        drawPaperFrame(image, info.rect, paper_->paperSize());
    return image;
}

void LayerPropDlg::redrawPreview() {
    const QImage image = preview();
    if (image.isNull())
        previewLabel_->clear();
    else
        previewLabel_->setPixmap(QPixmap::fromImage(image));
}

void LayerPropDlg::accept() {
    // The border is taken as it stands; the opacity must be a number within 0..100.
    if (!opacityField->checkRange("不透明度"))
        return;
    // Checked again because the typing handler never sees a name the user has not edited, and such
    // a name may already be over the limit.
    if (nameBytes(nameEdit->text()) > kMaxName) {
        threadSink().warning(std::to_string(kMaxName) + " 文字以内で入力してください。", this);
        nameEdit->setFocus();
        return;
    }
    // Reached only after both checks, so a refused OK leaves nameText at its earlier value.
    nameText = nameEdit->text();
    QDialog::accept();
}

} // namespace morvane
