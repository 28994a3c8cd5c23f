/*
 * Keeps a copy of a value that its handler decides: a left click sends the current value to the
 * handler and stores the answer, and a draw asks for it again before painting box and text. The
 * box is a square at the left end of the part and the text takes the remaining width.
 */
#include "gui/uiframe/uiCheckPart.h"

#include "gui/base/dibDC32.h"
#include "gui/uiframe/uiDraw.h"
#include "gui/uiframe/uiPartList.h"

#include <QPainter>

namespace morvane {

bool UICheckPart::createImpl() {
    params_ = dynamic_cast<UICheckParams *>(desc_.params);
    if (!params_ || !params_->handler)
        return false;
    handler_ = params_->handler;
    if (params_->initialValue >= 0)
        value_ = params_->initialValue;
    resolvePartFont(&params_->font);
    return true;
}

bool UICheckPart::onButtonDown(const UIMouse &mouse) {
    if (!mouse.leftOrRight() || !contains(mouse.pos) || disabled_)
        return false;
    handler_->sender = this;
    const std::int32_t old = value_;
    if (mouse.button == Qt::LeftButton) {
        value_ = handler_->toggled(old);
        if (value_ != old)
            invalidate();
    } else if (handler_->rightClicked(mouse, &value_) && value_ != old) {
        invalidate();
    }
    return true;
}

Box UICheckPart::boxRect() const {
    // With a height of 16 the side is 14, drawn from y + 2 down to the part's lower edge.
    const int side = rect_.h - 2;
    return {rect_.x, rect_.y + 2, side, side};
}

Box UICheckPart::textRect() const {
    // For x 10, height 16 and textDx 3 the box ends at 24 and the text starts at 28, the gap being
    // textDx + 1.
    const int left = rect_.x + rect_.h - 2 + params_->textDx + 1;
    return {left, rect_.y + params_->textDy, rect_.x + rect_.w - left,
            rect_.y + rect_.h - (rect_.y + params_->textDy)};
}

bool UICheckPart::draw(DibDC32 &buffer, const Box &clip) {
    if (!meetsClip(clip) || buffer.surface().isNull())
        return false;
    handler_->sender = this;
    value_ = handler_->currentValue(value_);
    QPainter painter(&buffer.surface());
    fillBox(painter, rect_, list_->bgColor());
    drawCheckBox(painter, boxRect(), value_ > 0, disabled_);
    const QString text = desc_.text ? QString::fromUtf8(desc_.text) : QString();
    drawPartText(painter, textRect(), text, desc_.style, font_,
                 disabled_ ? kGrayTextColor : params_->textColor);
    return true;
}

} // namespace morvane
