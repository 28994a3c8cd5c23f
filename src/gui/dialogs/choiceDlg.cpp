/*
 * Puts two radio buttons in a titled group above OK and Cancel, and turns the checked one into 0
 * or 1 when OK is pressed.
 */
#include "gui/dialogs/choiceDlg.h"

#include "gui/dialogs/dialogButtons.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace morvane {

// The radio buttons start without a parent; adding them to the group's layout gives them one,
// which owns them and makes them exclude each other.
ChoiceDlg::ChoiceDlg(QWidget *parent, const std::string &caption, const std::string &question,
                     const std::string &first, const std::string &second)
    : QDialog(parent), first_(new QRadioButton(QString::fromStdString(first))),
      second_(new QRadioButton(QString::fromStdString(second))) {
    setObjectName(QStringLiteral("choiceDlg"));
    setWindowTitle(QString::fromStdString(caption));
    first_->setObjectName(QStringLiteral("first"));
    second_->setObjectName(QStringLiteral("second"));
    first_->setChecked(true);
    auto *group = new QGroupBox(QString::fromStdString(question), this);
    auto *inner = new QVBoxLayout(group);
    inner->addWidget(first_);
    inner->addWidget(second_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(makeOkCancel(*this));
}

void ChoiceDlg::accept() {
    // Cancel does not pass here, so selection then keeps its value.
    selection = second_->isChecked() ? 1 : 0;
    QDialog::accept();
}

} // namespace morvane
