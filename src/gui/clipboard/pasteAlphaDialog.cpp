/*
 * Asks the user whether a 32-bit picture is to be pasted as opaque or with its transparency.
 * askPasteAlpha() runs the dialog modally and reads the choice only after OK.
 */
#include "gui/clipboard/pasteAlphaDialog_p.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace morvane {

PasteAlphaDialog::PasteAlphaDialog(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("貼り付け"));
    auto *group = new QGroupBox(QStringLiteral("32bit 画像の扱い"), this);
    opaque_ = new QRadioButton(QStringLiteral("画像を通常の「不透明な画像」と見なす(&1)"), group);
    transparent_ = new QRadioButton(QStringLiteral("画像を「透明度付き画像」と見なす(&2)"), group);
    // Radio buttons with the same parent exclude each other, so with this one preset there is
    // always an answer, and plain OK means opaque.
    opaque_->setChecked(true);
    auto *choices = new QVBoxLayout(group);
    choices->addWidget(opaque_);
    choices->addWidget(transparent_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

bool PasteAlphaDialog::transparent() const {
    return transparent_->isChecked();
}

bool askPasteAlpha(QWidget *parent, bool &transparent) {
    PasteAlphaDialog dialog(parent);
    // Cancelling or closing the dialog leaves the caller's transparent as it was.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    transparent = dialog.transparent();
    return true;
}

} // namespace morvane
