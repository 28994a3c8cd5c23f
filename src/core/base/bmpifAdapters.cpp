/*
 * Rebuilds the images behind the two BMPIF adapters and finds pixel addresses in an aligned image.
 * Both create functions compare the depth first, so a refused depth leaves the current buffer
 * untouched.
 */
#include "core/base/bmpifAdapters.h"

namespace morvane {

bool DibBMPIF::create(std::int32_t width, std::int32_t height, std::int32_t bpp) {
    if (bpp != getBpp())
        return false;
    return ensureImageSize(*image_, {width, height}, topDown_);
}

bool AlignedImageBMPIF::create(std::int32_t width, std::int32_t height, std::int32_t bpp) {
    if (bpp != getBpp())
        return false;
    image_->release();
    const Size size{width, height};
    // The image keeps its own pixel size; the ensure forms allocate because it was released.
    switch (image_->bytesPerPixel) {
    case 1:
        return image_->create8u(size);
    case 2:
        return image_->ensure16u(size);
    case 4:
        return image_->create(size);
    case 8:
        return image_->ensure8(size);
    default:
        return false;
    }
}

std::uint8_t *AlignedImageBMPIF::rowAt(std::int32_t x, std::int32_t y) {
    if (!image_->data)
        return nullptr;
    // The origin comes off before scaling: with origin (10, 5), a rowStep of 64 and four bytes per
    // pixel, (12, 6) lies 64 + 8 = 72 bytes into the data.
    return image_->data + std::int64_t{y - image_->originY} * image_->rowStep +
           std::int64_t{x - image_->originX} * image_->bytesPerPixel;
}

} // namespace morvane
