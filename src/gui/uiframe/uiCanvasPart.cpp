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
    if (!image_.isValid() || image_.width != rect_.w || image_.height != rect_.h) {
        if (!image_.create(rect_.w, rect_.h, true))
            return false;
    }
    image_.fillAll(bgPixel_);
    interactive_ = true;
    return true;
}

bool UICanvasPart::buttonDown(Button button, const Point &point) {
    if (!interactive_ || disabled_ || !contains(point))
        return false;
    handler_->sender = this;
    bool take = false;
    const Point rel = relative(point);
    switch (button) {
    case Button::kLeft:
        handler_->leftDown(rel, &take);
        break;
    case Button::kRight:
        handler_->rightDown(rel, &take);
        break;
    case Button::kMiddle:
        handler_->middleDown(rel, &take);
        break;
    }
    if (take)
        capture(&point, false);
    return true;
}

bool UICanvasPart::doubleClick(Button button, const Point &point) {
    if (!interactive_ || disabled_ || !contains(point))
        return false;
    handler_->sender = this;
    const Point rel = relative(point);
    switch (button) {
    case Button::kLeft:
        handler_->leftDoubleClick(rel);
        break;
    case Button::kRight:
        handler_->rightDoubleClick(rel);
        break;
    case Button::kMiddle:
        handler_->middleDoubleClick(rel);
        break;
    }
    return true;
}

bool UICanvasPart::buttonUp(const Point &point) {
    if (!captured_)
        return false;
    release(&point, false, true);
    handler_->sender = this;
    handler_->buttonUp(relative(point));
    return true;
}

bool UICanvasPart::onLButtonDown(std::uint32_t, const Point &p) {
    return buttonDown(Button::kLeft, p);
}
bool UICanvasPart::onRButtonDown(std::uint32_t, const Point &p) {
    return buttonDown(Button::kRight, p);
}
bool UICanvasPart::onMButtonDown(std::uint32_t, const Point &p) {
    return buttonDown(Button::kMiddle, p);
}
bool UICanvasPart::onLButtonDblClk(std::uint32_t, const Point &p) {
    return doubleClick(Button::kLeft, p);
}
bool UICanvasPart::onRButtonDblClk(std::uint32_t, const Point &p) {
    return doubleClick(Button::kRight, p);
}
bool UICanvasPart::onMButtonDblClk(std::uint32_t, const Point &p) {
    return doubleClick(Button::kMiddle, p);
}
bool UICanvasPart::onLButtonUp(std::uint32_t, const Point &p) {
    return buttonUp(p);
}
bool UICanvasPart::onRButtonUp(std::uint32_t, const Point &p) {
    return buttonUp(p);
}
bool UICanvasPart::onMButtonUp(std::uint32_t, const Point &p) {
    return buttonUp(p);
}

bool UICanvasPart::onMouseMove(std::uint32_t, const Point &point) {
    if (!captured_)
        return false;
    handler_->sender = this;
    handler_->drag(relative(point));
    return true;
}

bool UICanvasPart::onKeyDown(int vk, int, std::uint32_t) {
    if (!captured_)
        return false;
    if (vk == uivk::kEscape) {
        release(nullptr, true, true);
        handler_->sender = this;
        handler_->dragCancelled();
    }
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
        const Box outer{rect_.x - pw, rect_.y - pw, rect_.w + 2 * pw, rect_.h + 2 * pw};
        fillBox(painter, {outer.x, outer.y, outer.w, pw}, params_->penColor);
        fillBox(painter, {outer.x, rect_.y + rect_.h, outer.w, pw}, params_->penColor);
        fillBox(painter, {outer.x, rect_.y, pw, rect_.h}, params_->penColor);
        fillBox(painter, {rect_.x + rect_.w, rect_.y, pw, rect_.h}, params_->penColor);
    } else if (desc_.style != 0) {
        drawSunkenEdge(painter, {rect_.x - 2, rect_.y - 2, rect_.w + 5, rect_.h + 5});
    }
    return true;
}

} // namespace morvane
