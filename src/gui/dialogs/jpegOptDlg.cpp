/*
 * Moves the JPEG choices between three places: the widgets, the dialog's public fields and one
 * options record shared by the whole program. exec() and open() both run prepare(), which fills
 * the fields and widgets from the record, so the dialog has to be started through one of them.
 * accept() goes the other way, from the widgets to the fields and the record, while cancelling
 * leaves the record as it was. options() reads only the fields, so it reflects the user's choices
 * once accept() has succeeded.
 */
#include "gui/dialogs/jpegOptDlg.h"

#include "core/base/messageSink.h"
#include "gui/dialogs/dialogButtons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace morvane {

// The record is created on the first call and handed out by reference, so accept() changes the
// same object that the next prepare() reads.
JpegSaveOptions &jpegSaveOptions() {
    static JpegSaveOptions options;
    return options;
}

JpegOptDlg::JpegOptDlg(QWidget *parent)
    : QDialog(parent), group_(new QButtonGroup(this)),
      free_(new QCheckBox(QString::fromUtf8("画質を自由に設定する(&F)"), this)),
      qualityEdit_(new QLineEdit(this)),
      smooth_(new QCheckBox(QString::fromUtf8("スムースを使用する(&M)"), this)),
      smoothingEdit_(new QLineEdit(this)),
      greyBox_(new QCheckBox(QString::fromUtf8("モノクロにする(&G)"), this)),
      progressiveBox_(new QCheckBox(QString::fromUtf8("プログレッシブ形式にする(&P)"), this)) {
    setObjectName(QStringLiteral("jpegOptDlg"));
    setWindowTitle(QStringLiteral("JPEG オプション"));
    auto *box = new QGroupBox(QString::fromUtf8("画像品質"), this);
    auto *grid = new QGridLayout(box);
    const char *names[] = {"最高画質(&0)", "高画質(&1)", "通常画質(&2)", "低画質(&3)"};
    // The loop index is also the group id and the index into jpegPresetQuality, so the names must
    // stay in that table's order.
    for (int i = 0; i < 4; ++i) {
        presets_[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromUtf8(names[i]), box);
        group_->addButton(presets_[static_cast<std::size_t>(i)], i);
        grid->addWidget(presets_[static_cast<std::size_t>(i)], i / 2, i % 2);
    }
    qualityEdit_->setObjectName(QStringLiteral("quality"));
    smoothingEdit_->setObjectName(QStringLiteral("smoothing"));
    auto *ql = new QLabel(QString::fromUtf8("Quality(&Q)"), box);
    auto *sl = new QLabel(QString::fromUtf8("Smooth(&S)"), box);
    ql->setBuddy(qualityEdit_);
    sl->setBuddy(smoothingEdit_);
    grid->addWidget(free_, 2, 0, 1, 2);
    grid->addWidget(ql, 3, 0);
    grid->addWidget(qualityEdit_, 3, 1);
    grid->addWidget(new QLabel(QString::fromUtf8("10(低画質)～100(高画質)"), box), 4, 1);
    grid->addWidget(smooth_, 5, 0, 1, 2);
    grid->addWidget(sl, 6, 0);
    grid->addWidget(smoothingEdit_, 6, 1);
    grid->addWidget(new QLabel(QString::fromUtf8("0(なし)～100(最大)"), box), 7, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(greyBox_);
    layout->addWidget(progressiveBox_);
    layout->addWidget(makeOkCancel(*this));
    // A click on a preset also replaces a number typed as free quality: the third button, id 2,
    // writes 75. setChecked does not raise this signal, so prepare() fills the edit on its own.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        preset = id;
        qualityEdit_->setText(QString::number(jpegPresetQuality[static_cast<std::size_t>(id)]));
    });
    for (QCheckBox *c : {free_, smooth_})
        connect(c, &QCheckBox::clicked, this, [this] { enableEdits(); });
}

void JpegOptDlg::prepare() {
    const JpegSaveOptions &r = jpegSaveOptions();
    freeQuality = r.freeQuality;
    // The clamp keeps the index inside the four-entry table used on the next line.
    preset = std::clamp(r.preset, 0, 3);
    // Without free quality the preset decides, so preset 1 shows 90 whatever quality was stored.
    quality = freeQuality ? r.quality : jpegPresetQuality[static_cast<std::size_t>(preset)];
    smoothing = r.smoothing;
    smoothingOn = r.smoothingOn;
    // These two are not part of the remembered record and start off every time the dialog opens.
    grey = progressive = false;
    presets_[static_cast<std::size_t>(preset)]->setChecked(true);
    free_->setChecked(freeQuality);
    qualityEdit_->setText(QString::number(quality));
    smooth_->setChecked(smoothingOn);
    smoothingEdit_->setText(QString::number(smoothing));
    greyBox_->setChecked(false);
    progressiveBox_->setChecked(false);
    enableEdits();
}

void JpegOptDlg::enableEdits() {
    qualityEdit_->setEnabled(free_->isChecked());
    smoothingEdit_->setEnabled(smooth_->isChecked());
}

int JpegOptDlg::exec() {
    prepare();
    return QDialog::exec();
}

void JpegOptDlg::open() {
    prepare();
    QDialog::open();
}

bool JpegOptDlg::readField(QLineEdit *edit, std::int32_t &value) {
    bool ok = false;
    // Parsing as 64 bits lets 3000000000 get the range message. Empty text or 12.5 fails to parse
    // and gets the other one.
    const qlonglong v = edit->text().trimmed().toLongLong(&ok);
    const char *prompt = nullptr;
    if (!ok)
        prompt = "正の整数を入力してください。";
    else if (v < 0 || v > 100)
        prompt = "0 から 100 までの整数を入力してください。";
    if (prompt != nullptr) {
        threadSink().warning(prompt);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    value = static_cast<std::int32_t>(v);
    return true;
}

void JpegOptDlg::accept() {
    // Both edits are read into locals first, so a refused second one leaves the fields untouched.
    // Text in a disabled edit has to pass as well.
    std::int32_t q = quality, s = smoothing;
    if (!readField(qualityEdit_, q) || !readField(smoothingEdit_, s))
        return;
    // checkedId() is -1 when no button is checked; that becomes preset 0.
    preset = std::max(group_->checkedId(), 0);
    freeQuality = free_->isChecked();
    smoothingOn = smooth_->isChecked();
    grey = greyBox_->isChecked();
    progressive = progressiveBox_->isChecked();
    // readField() lets 0 to 9 through, and here they are raised to the lowest quality, so a typed
    // 5 is stored as 10.
    quality = std::clamp(q, 10, 100);
    smoothing = std::clamp(s, 0, 100);
    // The values are matched by position and must follow the declaration order of JpegSaveOptions.
    jpegSaveOptions() = {preset, freeQuality, quality, smoothing, smoothingOn};
    QDialog::accept();
}

JpegOptions JpegOptDlg::options() const {
    JpegOptions o;
    // The preset indexes the table without a check; prepare() and accept() keep it within 0..3.
    o.quality = freeQuality ? quality : jpegPresetQuality[static_cast<std::size_t>(preset)];
    o.smoothing = smoothingOn ? smoothing : 0;
    o.smoothingOn = smoothingOn ? 1 : 0;
    o.progressive = progressive ? 1 : 0;
    o.grey = grey ? 1 : 0;
    return o;
}

} // namespace morvane
