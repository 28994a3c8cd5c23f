/*
 * Manages the pixel block of an image: the create calls allocate anew each time, while the ensure
 * calls first try to keep a block of the same size and depth.
 */
#include "core/base/alignedImage.h"

#include "platform/imageMemory.h"

namespace morvane {

void AlignedImage::init4() {
    release();
    bytesPerPixel = 4;
    width = height = rowStep = originX = originY = 0;
}

void AlignedImage::init2() {
    init4();
    // Must follow init4(), which sets four bytes per pixel.
    bytesPerPixel = 2;
}

void AlignedImage::release() {
    if (data) {
        freeImage(data);
        data = nullptr;
    }
}

bool AlignedImage::allocate(Size size, std::int32_t bpp) {
    release();
    bytesPerPixel = bpp;
    // The size is stored before the allocation, so after a failure only the null data shows that
    // there are no pixels; the ensure calls therefore test data first.
    width = size.w;
    height = size.h;
    data = allocImage(size.w, size.h, bpp, rowStep);
    return data != nullptr;
}

bool AlignedImage::create(Size size) {
    return allocate(size, 4);
}

bool AlignedImage::create8u(Size size) {
    return allocate(size, 1);
}

bool AlignedImage::ensure16u(Size size) {
    if (data && bytesPerPixel == 2 && width == size.w && height == size.h)
        return true;
    return allocate(size, 2);
}

bool AlignedImage::ensure8(Size size) {
    if (data && bytesPerPixel == 8 && width == size.w && height == size.h)
        return true;
    return allocate(size, 8);
}

} // namespace morvane
