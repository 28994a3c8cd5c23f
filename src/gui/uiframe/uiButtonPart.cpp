/*
 * Checks the descriptor for button parameters with a handler, then passes presses to that handler
 * and paints the frame and caption. Creation must succeed before a press or a draw, as both
 * dereference the handler or the parameters without a test.
 */
#include "gui/uiframe/uiButtonPart.h"

#include "gui/base/dibDC32.h"
#include "gui/uiframe/uiDraw.h"
#include "gui/uiframe/uiPartList.h"

#include <QPainter>

namespace morvane {

bool UIButtonPart::createImpl() {
    params_ = dynamic_cast<UIButtonParams *>(desc_.params);
    if (!params_ || !params_->handler)
        return false;
    handler_ = params_->handler;
    if (desc_.text)
        text_ = desc_.text;
    handler_->sender = this;
    resolvePartFont(&params_->font);
    interactive_ = true;
    return true;
}

// A disabled button is not drawn, so it takes no click either.
bool UIButtonPart::onButtonDown(const UIMouse &mouse) {
    if (!mouse.leftOrRight() || !interactive_ || disabled_ || !contains(mouse.pos))
        return false;
    // Set again before the call, since one handler object may serve several parts and sender tells
    // it which one is speaking.
    handler_->sender = this;
    handler_->clicked(mouse);
    return true;
}

bool UIButtonPart::draw(DibDC32 &buffer, const Box &clip) {
    if (!meetsClip(clip) || buffer.surface().isNull())
        return false;
    QPainter painter(&buffer.surface());
    if (disabled_) {
        // Painting the background over the rectangle removes a button drawn there earlier.
        fillBox(painter, rect_, list_->bgColor());
        return true;
    }
    drawPushButton(painter, rect_, params_->frameState);
    const Box textBox{rect_.x + params_->textDx, rect_.y + params_->textDy, rect_.w, rect_.h};
    return drawPartText(painter, textBox, QString::fromStdString(text_), desc_.style, font_,
                        params_->textColor);
}

} // namespace morvane
