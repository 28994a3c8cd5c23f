/*
 * Holds what the option pages share: building controls on a grid, filling them on first showing,
 * watching for changes and storing on apply. The control builders connect user edits to
 * noteChange, which asks the derived page whether it now differs and then emits modified. activate
 * must run before anything else counts, because until then the controls hold no settings and both
 * noteChange and onOK do nothing.
 */
#include "gui/dialogs/options/optionPage.h"

#include "gui/uiframe/numEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cctype>

namespace morvane {

// pageGrid_ copies grid_, which works because grid_ is declared earlier in the class and is
// therefore set first.
OptionPage::OptionPage(AppProfile &profile, ExtProfile &ext, QWidget *parent)
    : QWidget(parent), profile_(profile), ext_(ext), grid_(new QGridLayout(this)),
      pageGrid_(grid_) {
    grid_->setColumnStretch(1, 1);
}

void OptionPage::activate() {
    if (visited_)
        return;
    // Set before the loading so that a second call cannot fill the controls again and overwrite
    // the user's edits.
    visited_ = true;
    // Filling the controls is no change of the user's.
    loading_ = true;
    loadSettings();
    afterLoad();
    loading_ = false;
}

bool OptionPage::onApply() {
    onOK();
    return true;
}

void OptionPage::onOK() {
    // The visited test comes first: the controls of a page never opened would differ from the
    // settings and overwrite them with blanks.
    if (!visited_ || !differsFromSettings())
        return;
    storeSettings();
    applied_ = true;
}

void OptionPage::noteChange() {
    if (visited_ && !loading_ && differsFromSettings())
        emit modified();
}

namespace {

QString utf8(const char *text) {
    return QString::fromUtf8(text);
}

QString idName(int id) {
    return QString::number(id);
}

} // namespace

QCheckBox *OptionPage::addCheck(int id, const char *text, int row, int column, int span) {
    auto *box = new QCheckBox(utf8(text), this);
    box->setObjectName(idName(id));
    grid_->addWidget(box, row, column, 1, span);
    // clicked comes from the user and not from setChecked, so filling the box does not report a
    // change.
    connect(box, &QCheckBox::clicked, this, [this] { noteChange(); });
    return box;
}

QComboBox *OptionPage::addCombo(int id, const char *label,
                                std::initializer_list<const char *> items, int row, int column) {
    auto *combo = new QComboBox(this);
    combo->setObjectName(idName(id));
    for (const char *item : items)
        combo->addItem(utf8(item));
    if (label != nullptr) {
        auto *caption = new QLabel(utf8(label), this);
        caption->setBuddy(combo);
        grid_->addWidget(caption, row, column);
    }
    grid_->addWidget(combo, row, column + 1);
    // activated, unlike a change of the current index, is sent only for the user's choice.
    connect(combo, &QComboBox::activated, this, [this] { noteChange(); });
    return combo;
}

NumEdit *OptionPage::addNumber(int id, const char *label, int row, int column) {
    auto *edit = new NumEdit(this);
    edit->setObjectName(idName(id));
    edit->setMaximumWidth(80);
    auto *caption = new QLabel(utf8(label), this);
    caption->setBuddy(edit);
    grid_->addWidget(caption, row, column);
    grid_->addWidget(edit, row, column + 1, Qt::AlignLeft);
    connect(edit, &NumEdit::editUpdate, this, [this, edit] {
        // noteChange runs only when readValue accepts the text, so the comparison in the page sees
        // the number just typed.
        if (edit->readValue(false))
            noteChange();
    });
    // The value is kept clamped while the user types; once the field is left the text says
    // so too, so the field never shows a number that is not the one the page will store.
    connect(edit, &QLineEdit::editingFinished, edit, [edit] { edit->showValue(); });
    return edit;
}

QLineEdit *OptionPage::addPath(int id, const char *label, int buttonId, const char *buttonText,
                               int row, QPushButton **button) {
    auto *edit = new QLineEdit(this);
    edit->setObjectName(idName(id));
    if (label != nullptr) {
        auto *caption = new QLabel(utf8(label), this);
        caption->setBuddy(edit);
        grid_->addWidget(caption, row, 0);
    }
    grid_->addWidget(edit, row, 1);
    QPushButton *pick = addButton(buttonId, buttonText, row, 2);
    if (button != nullptr)
        *button = pick;
    // textChanged is also sent when the program sets the text. That lets a picked file count as a
    // change, and it is why activate raises loading_ while it fills the fields.
    connect(edit, &QLineEdit::textChanged, this, [this] { noteChange(); });
    return edit;
}

QPushButton *OptionPage::addButton(int id, const char *text, int row, int column, int span) {
    auto *button = new QPushButton(utf8(text), this);
    button->setObjectName(idName(id));
    // Push buttons in a dialog are auto-default otherwise, and Enter could press this one instead
    // of the sheet's default button.
    button->setAutoDefault(false);
    grid_->addWidget(button, row, column, 1, span);
    return button;
}

void OptionPage::openGroup(const char *title, int row) {
    auto *group = new QGroupBox(utf8(title), this);
    // The box goes on the page's own grid even if a group is still open, so groups do not nest.
    pageGrid_->addWidget(group, row, 0, 1, 3);
    grid_ = new QGridLayout(group);
    grid_->setColumnStretch(1, 1);
}

void OptionPage::closeGroup() {
    grid_ = pageGrid_;
}

void OptionPage::setupNumber(NumEdit &edit, std::int32_t value, std::int32_t min, std::int32_t max,
                             std::int32_t step, const char *format) {
    // The value is limited before it is set: 900 in a range of 0 to 768 becomes 768.
    edit.format.set(std::clamp(value, min, max), min, max, 0);
    edit.format.format = format;
    edit.step = step;
    edit.showValue();
}

// Texts of different length are unequal, as both ends are given to std::equal. The cast is needed
// because tolower is undefined for negative char values, which UTF-8 bytes can be.
bool samePathText(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

std::string editText(const QLineEdit &edit) {
    return edit.text().toStdString();
}

int checkValue(const QCheckBox &box) {
    return box.isChecked() ? 1 : 0;
}

} // namespace morvane
