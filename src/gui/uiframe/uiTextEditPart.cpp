/*
 * Couples a line edit with a handler. update pulls the handler's text into the field; the user's
 * edits and the loss of focus travel the other way, as codes that onCommand turns into textChanged
 * and editFinished.
 */
#include "gui/uiframe/uiTextEditPart_p.h"

#include <QLineEdit>

#include <functional>

namespace morvane {

namespace {
// The field of a text part: reports the user's edits and the loss of the focus.
class UITextField : public QLineEdit {
public:
    std::function<void()> onFinished;

protected:
    void focusOutEvent(QFocusEvent *event) override {
        QLineEdit::focusOutEvent(event);
        if (onFinished)
            onFinished();
    }
};
} // namespace

bool UITextEditPart::createImpl() {
    params_ = dynamic_cast<UITextEditParams *>(desc_.params);
    if (!params_ || !params_->handler)
        return false;
    handler_ = params_->handler;
    resolvePartFont(&params_->font);
    auto *field = new UITextField;
    if (!createChild(field, params_->baseId, params_->fixedId))
        return false;
    // textEdited, unlike textChanged, is not emitted by setText, so update does not echo the
    // handler's own text back to it.
    QObject::connect(field, &QLineEdit::textEdited, [this] { notify(uien::kUpdate); });
    field->onFinished = [this] { notify(uien::kKillFocus); };
    // Comes after createChild, since the text can only be set once the field exists.
    update();
    return true;
}

bool UITextEditPart::update() {
    handler_->sender = this;
    std::string text;
    if (handler_->getText(&text) && edit_)
        edit_->setText(QString::fromStdString(text));
    return true;
}

bool UITextEditPart::onCommand(int code, int id, QObject *control) {
    if (id != controlId_ || !edit_ || control != edit_)
        return false;
    handler_->sender = this;
    if (code == uien::kKillFocus)
        handler_->editFinished();
    else if (code == uien::kUpdate)
        handler_->textChanged(edit_->text().toStdString());
    return true;
}

bool UITextEditPart::draw(DibDC32 &, const Box &clip) {
    // The field is a widget and paints itself; nothing goes into the buffer.
    return meetsClip(clip);
}

} // namespace morvane
