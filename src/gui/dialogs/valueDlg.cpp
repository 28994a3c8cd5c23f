/*
 * Runs two modal dialogs that each ask for one number. In both, exec copies the public members
 * into the controls just before the dialog opens, so the caller can change them after
 * construction. Both accept methods go through the same field check and copy the number out only
 * when it passes; after Cancel the result member is unchanged.
 */
#include "gui/dialogs/valueDlg.h"

#include "gui/dialogs/dialogButtons.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace morvane {

namespace {

QString qs(const std::string &s) {
    return QString::fromStdString(s);
}

} // namespace

bool acceptNumericField(NumEdit &edit) {
    if (edit.readTrimmedText(false))
        return true;
    edit.focusAndSelect();
    QApplication::beep();
    return false;
}

ValueDlg::ValueDlg(QWidget *parent, std::int32_t initial, std::int32_t min, std::int32_t max,
                   std::int32_t decimals)
    : QDialog(parent), result(initial), min_(min), max_(max), decimals_(decimals),
      labelCtl_(new QLabel(this)), edit_(new NumEdit(this)) {
    setObjectName(QStringLiteral("valueDlg"));
    setWindowTitle(QStringLiteral("値の指定"));
    labelCtl_->setAlignment(Qt::AlignCenter);
    labelCtl_->setBuddy(edit_);
    edit_->setObjectName(QStringLiteral("value"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(labelCtl_);
    layout->addWidget(edit_);
    layout->addWidget(makeOkCancel(*this));
}

int ValueDlg::exec() {
    labelCtl_->setText(qs(label));
    if (!caption.empty())
        setWindowTitle(qs(caption));
    // A step the caller has set to zero or more is kept. The range is widened to 64 bits before
    // subtracting: from -2147483648 to 2147483647 it is 4294967295, which overflows 32 bits.
    if (edit_->step < 0)
        edit_->step = stepForRange(std::int64_t{max_} - min_);
    // Starts from result, so running the dialog again after OK offers the number accepted last.
    edit_->format.set(result, min_, max_, decimals_);
    edit_->showValue();
    edit_->focusAndSelect();
    return QDialog::exec();
}

void ValueDlg::accept() {
    // The check must come first: it reads the typed text into the field, and format.value is taken
    // from there afterwards.
    if (!acceptNumericField(*edit_))
        return;
    result = edit_->format.value;
    QDialog::accept();
}

ChangeValueDlg::ChangeValueDlg(QWidget *parent, std::int32_t current)
    : QDialog(parent), newValue(current), current_(current), currentLabelCtl_(new QLabel(this)),
      currentTextCtl_(new QLabel(this)), newLabelCtl_(new QLabel(this)), edit_(new NumEdit(this)) {
    setObjectName(QStringLiteral("changeValueDlg"));
    edit_->setObjectName(QStringLiteral("value"));
    newLabelCtl_->setBuddy(edit_);
    auto *grid = new QGridLayout;
    grid->addWidget(currentLabelCtl_, 0, 0);
    grid->addWidget(currentTextCtl_, 0, 1);
    grid->addWidget(newLabelCtl_, 1, 0);
    grid->addWidget(edit_, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(makeOkCancel(*this));
}

int ChangeValueDlg::exec() {
    currentLabelCtl_->setText(qs(currentLabel));
    newLabelCtl_->setText(qs(newLabel));
    currentTextCtl_->setText(qs(currentText));
    setWindowTitle(qs(caption));
    // Computed on each run from the public min and max, so a step the caller has set on the field
    // is overwritten here.
    edit_->step = stepForRange(std::int64_t{max} - min);
    // Starts from current_, which accept does not change: a second run offers the original number
    // again, not newValue.
    edit_->format.set(current_, min, max, decimals);
    edit_->showValue();
    edit_->focusAndSelect();
    return QDialog::exec();
}

void ChangeValueDlg::accept() {
    if (!acceptNumericField(*edit_))
        return;
    newValue = edit_->format.value;
    QDialog::accept();
}

} // namespace morvane
