/*
 * Builds a modal form around two number fields and a check box, with public members as the way in
 * and out. The constructor limits the starting size and loads it into the fields, and both exec()
 * and open() run prepare() before the dialog appears. accept() copies the controls back into the
 * members once both fields pass their range check, so after a cancel the members still hold what
 * they held before.
 */
#include "gui/dialogs/paletteOptDlg.h"

#include "gui/dialogs/dialogButtons.h"
#include "gui/uiframe/numEdit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace morvane {

namespace {

constexpr std::int32_t kMin = 8;
constexpr std::int32_t kMax = 100;

} // namespace

PaletteOptDlg::PaletteOptDlg(QWidget *parent, std::int32_t w, std::int32_t h, bool alwaysOn,
                             const std::string &caption)
    : QDialog(parent), width(std::clamp(w, kMin, kMax)), height(std::clamp(h, kMin, kMax)),
      always(alwaysOn), width_(new NumEdit(this)), height_(new NumEdit(this)),
      always_(new QCheckBox(QString::fromUtf8("常にこのサイズで表示(&A)"), this)) {
    setObjectName(QStringLiteral("paletteOptDlg"));
    setWindowTitle(QString::fromUtf8(caption.empty() ? "パレットオプション" : caption.c_str()));
    width_->setObjectName(QStringLiteral("width"));
    height_->setObjectName(QStringLiteral("height"));
    for (NumEdit *f : {width_, height_}) {
        // Reads the clamped members, not the raw arguments, so the starting value is within the
        // field's own range: a w of 200 starts as 100.
        f->format.set(f == width_ ? width : height, kMin, kMax, 0);
        f->step = 1;
    }
    auto *wl = new QLabel(QString::fromUtf8("幅(&W)"), this);
    auto *hl = new QLabel(QString::fromUtf8("高さ(&H)"), this);
    wl->setBuddy(width_);
    hl->setBuddy(height_);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QString::fromUtf8("アイコンサイズ"), this), 0, 0, 1, 4);
    grid->addWidget(wl, 1, 0);
    grid->addWidget(width_, 1, 1);
    grid->addWidget(hl, 1, 2);
    grid->addWidget(height_, 1, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(always_);
    layout->addWidget(makeOkCancel(*this));
}

// Runs at show time because showAlways and always are public and can be set after construction.
void PaletteOptDlg::prepare() {
    always_->setChecked(always);
    always_->setVisible(showAlways);
    width_->showValue();
    height_->showValue();
    width_->focusAndSelect();
}

int PaletteOptDlg::exec() {
    prepare();
    return QDialog::exec();
}

void PaletteOptDlg::open() {
    prepare();
    QDialog::open();
}

void PaletteOptDlg::accept() {
    // The || stops at the first failing field, so height is not checked until width passes.
    // Returning here leaves the dialog open and the members untouched.
    if (!width_->checkRange("幅") || !height_->checkRange("高さ"))
        return;
    width = width_->format.value;
    height = height_->format.value;
    always = always_->isChecked();
    QDialog::accept();
}

} // namespace morvane
