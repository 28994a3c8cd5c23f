/*
 * Runs a numeric edit field on behalf of a handler that owns the number. update pulls value,
 * range, decimals and step from the handler into the field, while onCommand and setValue report
 * changes back. The field's signals leave through notify as uien codes, the same codes onCommand
 * acts on. Qt's modified flag decides whether update may replace the text, so showKept clears it
 * first.
 */
#include "gui/uiframe/uiNumEditPart.h"

#include <QFocusEvent>

#include <algorithm>
#include <climits>
#include <functional>

namespace morvane {

namespace {

// The part's field: a numeric edit that also says when it loses the focus.
class PartNumEdit : public NumEdit {
public:
    std::function<void()> onFinished;

protected:
    void focusOutEvent(QFocusEvent *event) override {
        // The base runs first, so the field has done its own focus handling when onFinished is
        // called.
        NumEdit::focusOutEvent(event);
        if (onFinished)
            onFinished();
    }
};

} // namespace

// The limits are inclusive: a range of 50 steps by 2, 51 by 5 and 100 by 10.
std::int32_t UINumEditPart::autoStep(std::int32_t range) {
    if (range <= 30)
        return 1;
    if (range <= 50)
        return 2;
    if (range <= 99)
        return 5;
    return 10;
}

bool UINumEditPart::createImpl() {
    params_ = dynamic_cast<UINumEditParams *>(desc_.params);
    if (!params_ || !params_->handler)
        return false;
    handler_ = params_->handler;
    resolvePartFont(&params_->font);
    auto *numField = new PartNumEdit;
    if (!createChild(numField, params_->baseId, params_->fixedId))
        return false;
    numField->format.set(params_->value, params_->min, params_->max, params_->decimals);
    numField->showValue();
    QObject::connect(numField, &NumEdit::editUpdate, numField, [this] { notify(uien::kUpdate); });
    numField->onFinished = [this] { notify(uien::kKillFocus); };
    QObject::connect(numField, &QLineEdit::returnPressed, numField, [this] { showKept(); });
    return update();
}

bool UINumEditPart::update() {
    NumEdit *f = field();
    if (!f)
        return false;
    handler_->sender = this;
    std::int32_t value = params_->value, min = params_->min, max = params_->max,
                 decimals = params_->decimals;
    // On false all four are set back, as the handler may already have written some of them.
    if (!handler_->getNumber(&value, &min, &max, &decimals)) {
        value = params_->value;
        min = params_->min;
        max = params_->max;
        decimals = params_->decimals;
    }
    // The difference is taken in 64 bits: -2000000000 to 2000000000 would overflow 32 bits and is
    // capped to INT32_MAX, giving step 10.
    std::int32_t step = autoStep(static_cast<std::int32_t>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(max) - min, INT32_MIN, INT32_MAX)));
    f->format.set(value, min, max, decimals);
    // The handler sees the automatic step as the starting value, and its own counts only when it
    // returns true.
    std::int32_t own = step;
    if (handler_->getStep(&own))
        step = own;
    f->step = step;
    // Text the user is typing stays as typed: the value kept for "0" on the way to "0.5" may be
    // the range's 0.05, and written back it would spoil the number.
    if (!f->isModified())
        f->showValue();
    return true;
}

void UINumEditPart::showKept() {
    if (NumEdit *f = field()) {
        // Without this update would leave the typed text standing.
        f->setModified(false);
        update();
    }
}

bool UINumEditPart::onCommand(int code, int id, QObject *control) {
    if (id != controlId_ || !edit_ || control != edit_)
        return false;
    handler_->sender = this;
    if (code == uien::kKillFocus) {
        // A field left holding a number beyond its range shows the value its owner kept.
        showKept();
        handler_->editFinished();
    } else if (code == uien::kUpdate && field()->readValue(false)) {
        handler_->valueChanged(field()->format.value);
    }
    return true;
}

bool UINumEditPart::setValue(std::int32_t v) {
    NumEdit *f = field();
    if (!f)
        return false;
    // The handler hears of the change only if the field accepts it, and gets the value the field
    // then holds.
    if (!f->setValue(v, true))
        return false;
    handler_->sender = this;
    handler_->valueChanged(f->format.value);
    return true;
}

bool UINumEditPart::onMouseWheel(const UIMouse &mouse) {
    const Point &point = mouse.pos;
    NumEdit *f = field();
    if (!f || !f->isVisible())
        return false;
    const QRect r = f->geometry();
    if (!r.contains(point.x, point.y))
        return false;
    // A wheel notch is 120. Multiplying before dividing keeps part notches: step 5 with delta 60
    // gives 2.
    return f->stepValue(
        mouse.modifiers & (Qt::ControlModifier | Qt::ShiftModifier),
        mouse.buttons & (Qt::LeftButton | Qt::RightButton),
        static_cast<std::int32_t>(static_cast<std::int64_t>(f->step) * mouse.delta / 120));
}

bool UINumEditPart::draw(DibDC32 &, const Box &clip) {
    if (!meetsClip(clip))
        return false;
    // Paints nothing itself, the child widget does that; a repaint is the occasion to fetch the
    // handler's number again.
    update();
    return true;
}

} // namespace morvane
