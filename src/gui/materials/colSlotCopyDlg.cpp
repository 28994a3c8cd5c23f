/*
 * Asks where a stop's colour is to be copied and which parts of it, and gives the answers through
 * destination(), copyColor() and copyOpacity(). One record shared by all dialogs presets the
 * controls: the constructor reads it, accept() stores the choices and done() stores the window's
 * place. Since QDialog::accept() itself ends in done(), OK keeps both, while cancelling keeps only
 * the place.
 */
#include "gui/materials/colSlotCopyDlg_p.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace morvane {

namespace {

// The choices and the place of the last dialog, for the next one.
struct Remembered {
    std::int32_t destination = ColSlotCopyDlg::kRight;
    bool color = true;
    bool opacity = true;
    QPoint place;
} gRemembered;

} // namespace

ColSlotCopyDlg::ColSlotCopyDlg(QWidget *parent, const std::array<bool, 3> &enabled)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("選択色のコピー"));
    setObjectName(QStringLiteral("ColSlotCopyDlg"));
    auto *where = new QGroupBox(QStringLiteral("コピー先"), this);
    auto *whereLayout = new QVBoxLayout(where);
    // Listed in Destination order, because destination() returns the index of the checked button
    // as the enum value.
    const char *const names[3] = {"右側全て(&R)", "左側全て(&L)", "全て(&A)"};
    for (std::size_t i = 0; i < destinations_.size(); ++i) {
        destinations_[i] = new QRadioButton(QString::fromUtf8(names[i]), where);
        destinations_[i]->setEnabled(enabled[i]);
        whereLayout->addWidget(destinations_[i]);
    }
    // The remembered choice is checked even when its button is disabled this time;
    // GradEditDlg::copySelected() tests again whether the destination is possible.
    destinations_[static_cast<std::size_t>(std::clamp(gRemembered.destination, 0, 2))]->setChecked(
        true);
    auto *what = new QGroupBox(QStringLiteral("コピーする成分"), this);
    auto *whatLayout = new QVBoxLayout(what);
    color_ = new QCheckBox(QStringLiteral("色(&C)"), what);
    opacity_ = new QCheckBox(QStringLiteral("不透明度(&O)"), what);
    color_->setChecked(gRemembered.color);
    opacity_->setChecked(gRemembered.opacity);
    whatLayout->addWidget(color_);
    whatLayout->addWidget(opacity_);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *groups = new QHBoxLayout;
    groups->addWidget(where);
    groups->addWidget(what);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(buttons);
    // A null point means that no place has been stored yet, and the window is then left where Qt
    // puts it.
    if (!gRemembered.place.isNull())
        move(gRemembered.place);
}

std::int32_t ColSlotCopyDlg::destination() const {
    for (std::size_t i = 0; i < destinations_.size(); ++i)
        if (destinations_[i]->isChecked())
            return static_cast<std::int32_t>(i);
    return kRight;
}

bool ColSlotCopyDlg::copyColor() const {
    return color_->isChecked();
}

bool ColSlotCopyDlg::copyOpacity() const {
    return opacity_->isChecked();
}

void ColSlotCopyDlg::accept() {
    gRemembered.destination = destination();
    gRemembered.color = copyColor();
    gRemembered.opacity = copyOpacity();
    QDialog::accept();
}

void ColSlotCopyDlg::done(int result) {
    // Read before the base call hides the window, so that it is the place the user last saw.
    gRemembered.place = pos();
    QDialog::done(result);
}

} // namespace morvane
