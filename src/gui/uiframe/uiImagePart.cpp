/*
 * Shows an image supplied by a handler and passes the part's mouse input to that handler.
 * createImpl must have succeeded first, because the other methods use handler_ without a check.
 * They set the handler's sender before calling it, so a handler shared by several parts sees which
 * one is asking. draw lays down the background, fetches the image and blends it either by key
 * colour or by each pixel's own alpha.
 */
#include "gui/uiframe/uiImagePart.h"

#include "core/base/flatConvert.h"
#include "core/base/pixelMath.h"
#include "gui/base/dibDC32.h"
#include "gui/uiframe/uiPartList.h"

#include <algorithm>

namespace morvane {

bool UIImagePart::createImpl() {
    // A missing block or one of another type casts to null, and creation then fails.
    params_ = dynamic_cast<UIImageParams *>(desc_.params);
    if (!params_ || !params_->handler)
        return false;
    handler_ = params_->handler;
    handler_->sender = this;
    opacity_ = params_->initialOpacity;
    resolvePartFont(&params_->font);
    interactive_ = true;
    return true;
}

bool UIImagePart::onButtonDown(const UIMouse &mouse) {
    if (!mouse.leftOrRight() || !interactive_ || disabled_ || !contains(mouse.pos))
        return false;
    handler_->sender = this;
    handler_->mouseDown(mouse);
    return true;
}

bool UIImagePart::onButtonUp(const UIMouse &mouse) {
    // Neither the position nor disabled_ is tested, so a press begun on the part still gets its
    // release when the mouse has left it.
    if (!mouse.leftOrRight() || !interactive_)
        return false;
    handler_->sender = this;
    handler_->mouseUp(mouse);
    return true;
}

bool UIImagePart::onButtonDblClk(const UIMouse &mouse) {
    if (mouse.button != Qt::LeftButton || !interactive_ || disabled_ || !contains(mouse.pos))
        return false;
    handler_->sender = this;
    handler_->doubleClick(mouse);
    return true;
}

bool UIImagePart::onMouseMove(const UIMouse &mouse) {
    if (!contains(mouse.pos))
        return false;
    handler_->sender = this;
    return handler_->mouseMove(mouse);
}

bool UIImagePart::draw(DibDC32 &buffer, const Box &clipIn) {
    if (!meetsClip(clipIn) || !shown_ || !buffer.isValid())
        return false;
    handler_->sender = this;
    Box clip = clipIn;
    if ((desc_.flags & uiflag::kClippedDraw) && drawClipped(*handler_, buffer, clip))
        return true;
    // The background is refilled before each blend; otherwise a translucent image would build up
    // over its previous paint. A copy is clipped so that rect_ stays whole.
    Box bg = rect_;
    if (clipBoxToSize(bg, {buffer.width, buffer.height}))
        buffer.fillBox(bg, list_->bgPixel());
    if (disabled_)
        return true;
    Box box{0, 0, rect_.w, rect_.h};
    Point origin{rect_.x, rect_.y};
    const Dib32 *image = handler_->getImage(desc_.id, &box, &origin);
    if (!image) {
        Point offset;
        image = handler_->getImageAt(desc_.id, &offset);
        // The offset is subtracted: a part at 50, 40 with offset 3, 2 puts the image at 47, 38.
        origin = {rect_.x - offset.x, rect_.y - offset.y};
        if (image)
            box = {0, 0, image->width, image->height};
    }
    if (!image || !image->isValid())
        return false;
    opacity_ = std::clamp(handler_->getOpacity(desc_.id), 0, 255);
    const auto amount = static_cast<std::uint32_t>(opacity_);
    if (params_->keyColor >> 24) {
        blendKeyed(buffer, origin, *image, box, pixelOfColor(params_->keyColor & 0xFFFFFF), amount);
        return true;
    }
    // Source box and destination clipped together.
    Box src = box;
    if (!clipBoxToSize(src, {image->width, image->height}))
        return true;
    // What the clip cut from the source's left and top moves the destination too: box x -4 clipped
    // to 0 with origin x 10 starts at 14.
    Point dst{origin.x + (src.x - box.x), origin.y + (src.y - box.y)};
    Box dstBox{dst.x, dst.y, src.w, src.h};
    if (!clipBoxToSize(dstBox, {buffer.width, buffer.height}) || amount == 0)
        return true;
    // The same in reverse: a destination at x -5 is clipped to 0, so reading starts 5 source
    // pixels further right.
    src.x += dstBox.x - dst.x;
    src.y += dstBox.y - dst.y;
    for (int y = 0; y < dstBox.h; ++y) {
        const std::uint32_t *s = image->pixel32(src.x, src.y + y);
        std::uint32_t *d = buffer.pixel32(dstBox.x, dstBox.y + y);
        for (int x = 0; x < dstBox.w; ++x) {
            const std::uint32_t a = s[x] >> 24;
            // The weight combines part opacity and pixel alpha, both 0 to 255: 128 and 128 give
            // 16384 / 255 = 64.
            mixPixelColor(d[x], s[x], amount * a / 255);
        }
    }
    return true;
}

} // namespace morvane
