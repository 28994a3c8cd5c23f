/*
 * Holds three zeroed images over one rectangle, each paired with an adapter for code that takes
 * images through that interface. Tests write and read pixels in the rectangle's own coordinates,
 * which the accessors turn into rows and columns by subtracting its origin.
 */
#pragma once

#include "core/base/alignedImage.h"
#include "core/base/bmpifAdapters.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace morvane::filltest {

// A four-byte source, a one-byte destination and a one-byte limit over one rectangle.
struct FillImages {
    FillImages(Box rect) : rect(rect) {
        source.create(rect.size());
        destination.create8u(rect.size());
        limit.create8u(rect.size());
        for (AlignedImage *image : {&source, &destination, &limit}) {
            image->originX = rect.x;
            image->originY = rect.y;
            for (std::int32_t y = 0; y < rect.h; ++y)
                std::memset(image->row(y), 0, std::size_t(rect.w) * image->bytesPerPixel);
        }
    }
    // With rect at (10, 20), src(12, 21) is pixel 2 of row 1. The accessors check no bounds;
    // inside() tells whether a point may be used.
    std::uint32_t &src(std::int32_t x, std::int32_t y) {
        return reinterpret_cast<std::uint32_t *>(source.row(y - rect.y))[x - rect.x];
    }
    std::uint8_t &dst(std::int32_t x, std::int32_t y) {
        return destination.row(y - rect.y)[x - rect.x];
    }
    std::uint8_t &lim(std::int32_t x, std::int32_t y) { return limit.row(y - rect.y)[x - rect.x]; }
    bool inside(std::int32_t x, std::int32_t y) const {
        return x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
    }

    Box rect;
    AlignedImage source{4};
    AlignedImage destination{1};
    AlignedImage limit{1};
    // Declared after the images, so each adapter is constructed later and destroyed earlier than
    // the image it is given.
    AlignedImageBMPIF sourceIF{&source};
    AlignedImageBMPIF destinationIF{&destination};
    AlignedImageBMPIF limitIF{&limit};
};

} // namespace morvane::filltest
