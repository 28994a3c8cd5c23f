/*
 * Gives a handler an image the size of the part to paint on and feeds it mouse positions relative
 * to the part's corner. A press goes to the handler first, which may ask for capture; moves,
 * releases and keys are taken only while that capture lasts. Layout must have made the image
 * before a draw, and each draw starts again from the background, lets the handler paint, copies
 * the image out and adds the frame.
 */
#include "gui/uiframe/uiCanvasPart.h"

#include "gui/uiframe/uiDraw.h"
#include "gui/uiframe/uiPartList.h"

#include <QPainter>

namespace morvane {

bool UICanvasPart::createImpl() {
    params_ = dynamic_cast<UICanvasParams *>(desc_.params);
    if (!params_ || !params_->handler)
        return false;
    handler_ = params_->handler;
    handler_->sender = this;
    resolvePartFont(&params_->font);
    bgPixel_ = pixelOfColor(params_->background, 0xFF);
    return afterLayout();
}

bool UICanvasPart::afterLayout() {
    // The image is remade only when it is missing or its size no longer matches; otherwise the old
    // one is refilled.
    if (!image_.isValid() || image_.width != rect_.w || image_.height != rect_.h) {
        if (!image_.create(rect_.w, rect_.h, true))
            return false;
    }
    image_.fillAll(bgPixel_);
    interactive_ = true;
    return true;
}

bool UICanvasPart::takesButton(const UIMouse &mouse) const {
    const bool known = mouse.button == Qt::LeftButton || mouse.button == Qt::RightButton ||
                       mouse.button == Qt::MiddleButton;
    return known && interactive_ && !disabled_ && contains(mouse.pos);
}

bool UICanvasPart::onButtonDown(const UIMouse &mouse) {
    if (!takesButton(mouse))
        return false;
    handler_->sender = this;
    bool take = false;
    const Point rel = relative(mouse.pos);
    if (mouse.button == Qt::LeftButton)
        handler_->leftDown(rel, &take);
    else if (mouse.button == Qt::RightButton)
        handler_->rightDown(rel, &take);
    else
        handler_->middleDown(rel, &take);
    if (take)
        capture(&mouse.pos, false);
    // The press counts as taken even when the handler wants no capture.
    return true;
}

bool UICanvasPart::onButtonDblClk(const UIMouse &mouse) {
    if (!takesButton(mouse))
        return false;
    handler_->sender = this;
    const Point rel = relative(mouse.pos);
    if (mouse.button == Qt::LeftButton)
        handler_->leftDoubleClick(rel);
    else if (mouse.button == Qt::RightButton)
        handler_->rightDoubleClick(rel);
    else
        handler_->middleDoubleClick(rel);
    return true;
}

// Any of the three buttons ends the drag.
bool UICanvasPart::onButtonUp(const UIMouse &mouse) {
    if (!captured_)
        return false;
    release(&mouse.pos, false, true);
    handler_->sender = this;
    handler_->buttonUp(relative(mouse.pos));
    return true;
}

bool UICanvasPart::onMouseMove(const UIMouse &mouse) {
    if (!captured_)
        return false;
    handler_->sender = this;
    handler_->drag(relative(mouse.pos));
    return true;
}

bool UICanvasPart::onKeyDown(const UIKey &key) {
    if (!captured_)
        return false;
    if (key.key == Qt::Key_Escape) {
        release(nullptr, true, true);
        handler_->sender = this;
        handler_->dragCancelled();
    }
    // Keys other than Esc are swallowed too while the drag lasts, without reaching the handler.
    return true;
}

bool UICanvasPart::draw(DibDC32 &buffer, const Box &clip) {
    if (!meetsClip(clip) || !buffer.isValid() || !image_.isValid())
        return false;
    image_.fillAll(bgPixel_);
    handler_->sender = this;
    handler_->paint(image_);
    QPainter painter(&buffer.surface());
    image_.draw(painter, rect_.x, rect_.y);
    if (params_->penWidth > 0) {
        const int pw = params_->penWidth;
        // The pen lies outside the part: rect {10, 20, 100, 50} with pen 2 gives outer {8, 18,
        // 104, 54}, with bars at y 18 and 70 and at x 8 and 110. The side bars cover just the
        // part's height, since the other two already fill the corners.
        const Box outer{rect_.x - pw, rect_.y - pw, rect_.w + 2 * pw, rect_.h + 2 * pw};
        fillBox(painter, {outer.x, outer.y, outer.w, pw}, params_->penColor);
        fillBox(painter, {outer.x, rect_.y + rect_.h, outer.w, pw}, params_->penColor);
        fillBox(painter, {outer.x, rect_.y, pw, rect_.h}, params_->penColor);
        fillBox(painter, {rect_.x + rect_.w, rect_.y, pw, rect_.h}, params_->penColor);
    } else if (desc_.style != 0) {
        // The edge starts 2 pixels before the part and ends 3 past it: for x 10 and width 100 it
        // runs from 8 up to 113.
        drawSunkenEdge(painter, {rect_.x - 2, rect_.y - 2, rect_.w + 5, rect_.h + 5});
    }
    return true;
}

} // namespace morvane
