#pragma once

#include "core/base/box.h"

#include <cstdint>

namespace morvane {

// Row function of forEachRowInBox: called with the address of a row piece, its pixel count
// and the caller's argument.
using FillRowFn = void (*)(std::uint8_t *row, std::int32_t count, void *arg);
// Pixel function of applyBox: the new value of pixel p.
using FillPixelFn = std::uint32_t (*)(std::uint32_t p, std::uint32_t arg);

// The fill interface carried as a second base by block images, block plane sets and plane
// arrays. Every operation answers false unless the image implements it.
class ImageFillIF {
public:
    virtual ~ImageFillIF() = default;

    virtual bool getPixel(Point, std::uint32_t &) const { return false; }
    virtual bool fill(std::uint32_t) { return false; }
    // The pixels of box become value, for the channels whose bit is set.
    virtual bool fillBox(const Box &, std::uint32_t, std::uint32_t) { return false; }
    virtual bool forEachRowInBox(const Box &, FillRowFn, void *) { return false; }
    // Every pixel p of box becomes fn(p, arg).
    virtual bool applyBox(const Box &, std::uint32_t, FillPixelFn) { return false; }
    virtual bool xorBox(const Box &, std::uint32_t) { return false; }
};

// The pixel function of the XOR operations.
inline std::uint32_t xorValue(std::uint32_t a, std::uint32_t b) {
    return a ^ b;
}

} // namespace morvane
