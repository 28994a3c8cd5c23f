/*
 * Asks for one line of text and limits the size of its CP932 form. exec puts caption and text into
 * the window, limitTyped shortens the field after each user edit, and accept measures it once more
 * before it stores the answer in text.
 */
#include "gui/dialogs/textInputDlg.h"

#include "core/base/messageSink.h"
#include "gui/dialogs/dialogButtons.h"
#include "platform/cp932.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace morvane {

TextInputDlg::TextInputDlg(QWidget *parent, const std::string &label, const std::string &initial)
    : QDialog(parent), text(initial), label_(new QLabel(QString::fromStdString(label), this)),
      edit_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("textInputDlg"));
    setWindowTitle(QStringLiteral("文字入力"));
    edit_->setObjectName(QStringLiteral("text"));
    label_->setBuddy(edit_);
    connect(edit_, &QLineEdit::textEdited, this, [this] { limitTyped(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(edit_);
    layout->addWidget(makeOkCancel(*this));
}

void TextInputDlg::limitTyped() {
    const std::string typed = edit_->text().toStdString();
    // The limit counts bytes, not characters: 64 two-byte kanji already fill the 128.
    if (utf8ToCp932(typed).size() <= kMaxBytes)
        return;
    const int caret = edit_->cursorPosition();
    // setText does not send textEdited, so the cut does not call this method again. It moves the
    // caret to the end, hence the saved position, limited to the shorter text.
    edit_->setText(QString::fromStdString(cp932ToUtf8(utf8ToCp932Limited(typed, kMaxBytes))));
    edit_->setCursorPosition(std::min(caret, static_cast<int>(edit_->text().size())));
}

int TextInputDlg::exec() {
    if (!caption.empty())
        setWindowTitle(QString::fromStdString(caption));
    edit_->setText(QString::fromStdString(text));
    edit_->selectAll();
    return QDialog::exec();
}

void TextInputDlg::accept() {
    const std::string typed = edit_->text().toStdString();
    // A text given longer than the field allows is not taken as it stands.
    if (utf8ToCp932(typed).size() > kMaxBytes) {
        threadSink().warning("128 文字以内で入力してください。", this);
        edit_->setFocus();
        return;
    }
    text = typed;
    QDialog::accept();
}

} // namespace morvane
