/*
 * Lets a pen draw straight into a 32-bit image. Positioning a row sets four byte pointers to one
 * pixel and records its coordinates; stepping then moves both along the row until the image's
 * right edge. A null or invalid image leaves an empty target rectangle, so positioning returns
 * null.
 */
#include "core/brush/imagePenTarget.h"

#include "core/base/dib32.h"
#include "core/base/pixelMath.h"
#include "core/brush/penEngineLink.h"

#include <algorithm>
#include <cstring>

namespace morvane {

void ImagePenTarget::setImage(Dib32 *image, Point origin) {
    image_ = image && image->isValid() ? image : nullptr;
    targetRect = image_ ? Box{origin.x, origin.y, image_->width, image_->height} : Box{};
}

std::uint8_t **ImagePenTarget::at(std::int32_t x, std::int32_t y) {
    // A point outside the target returns null and leaves the cursor and the recorded position as
    // they were.
    if (!image_ || x < targetRect.x || y < targetRect.y || x >= targetRect.x + targetRect.w ||
        y >= targetRect.y + targetRect.h)
        return nullptr;
    x_ = x;
    y_ = y;
    std::uint8_t *p = image_->getPixelPtr(x - targetRect.x, y - targetRect.y);
    for (int i = 0; i < 4; ++i)
        cursor_[i] = p + i;
    return cursor_;
}

std::uint8_t **ImagePenTarget::beginRow() {
    return at(rowRequest.x, rowRequest.y);
}

std::uint8_t **ImagePenTarget::beginRowClamped(std::int32_t x, std::int32_t y) {
    // An empty rectangle would give std::clamp an upper bound below its lower one, which is
    // undefined.
    if (targetRect.isEmpty())
        return nullptr;
    return at(std::clamp(x, targetRect.x, targetRect.x + targetRect.w - 1),
              std::clamp(y, targetRect.y, targetRect.y + targetRect.h - 1));
}

const std::uint8_t *ImagePenTarget::pixel() {
    static const std::uint8_t kNone[4] = {0xFF, 0xFF, 0xFF, 0};
    return image_ && cursor_[0] ? cursor_[0] : kNone;
}

bool ImagePenTarget::prepareRowBuffers(std::uint32_t *channels, std::int32_t count,
                                       std::uint32_t color) {
    std::fill_n(channels, count, color);
    return true;
}

std::uint8_t **ImagePenTarget::nextPixel(std::uint8_t **cursor) {
    // The bound is checked against x_, so the cursor passed in must be the one last positioned.
    // With targetRect.x = 10 and a width of 4, the step from x_ = 13 returns null.
    if (!cursor || x_ + 1 >= targetRect.x + targetRect.w)
        return nullptr;
    ++x_;
    for (int i = 0; i < 4; ++i)
        cursor[i] += 4;
    return cursor;
}

std::uint8_t **ImagePenTarget::blendPixel(std::uint8_t **cursor, std::int32_t, std::int32_t,
                                          std::uint32_t color, std::uint32_t coverage) {
    if (!cursor)
        return cursor;
    std::uint32_t pixel;
    // The whole pixel is read and written through cursor[0], relying on the four pointers being
    // adjacent bytes; memcpy avoids alignment and aliasing trouble.
    std::memcpy(&pixel, cursor[0], 4);
    mixPixelColor(pixel, color, coverage);
    std::memcpy(cursor[0], &pixel, 4);
    return cursor;
}

std::int32_t ImagePenTarget::channelValue(std::int32_t index) const {
    return index >= 0 && index < 4 ? values_[index] : 0;
}

void ImagePenTarget::setChannelValue(std::int32_t value, std::int32_t index) {
    if (index >= 0 && index < 4)
        values_[index] = value;
}

bool ImagePenTarget::drawDab() {
    PenEngineLink *link = engine();
    if (!link)
        return false;
    // The colour jitter comes first so that it precedes whichever routine draws; the generic dab
    // runs only when the kind's own returns false.
    link->jitterDabColor();
    return link->drawKindDab(*this) || link->drawGenericDab(*this);
}

} // namespace morvane
