/*
 * Fills, combines and maps the four-byte pixels of an image and saves it as a bitmap file.
 * Masking, combining and mapping share one template that walks a box row by row, while plain fills
 * write whole runs. The box operations find rows through the row table, so the same code serves
 * both row orders, but the box must already be clipped; fillAll treats the pixels as one block
 * instead.
 */
#include "core/base/dib32.h"

#include "core/base/bmpWriter.h"
#include "core/base/bmpifAdapters.h"

#include <algorithm>

namespace morvane {

template <typename Fn> void Dib32::forEachPixel(const Box &box, Fn fn) {
    for (std::int32_t i = 0; i < box.h; ++i) {
        std::uint32_t *p = pixel32(box.x, box.y + i);
        for (std::int32_t x = 0; x < box.w; ++x)
            p[x] = fn(p[x]);
    }
}

void Dib32::fillAll(std::uint32_t value) {
    if (!bits)
        return;
    auto *p = reinterpret_cast<std::uint32_t *>(bits);
    std::fill(p, p + std::uint64_t(std::uint32_t(width)) * std::uint32_t(height), value);
}

// Channel bit c selects byte c of the pixel: channels 9 gives the mask 0xFF0000FF, so value
// 0x11223344 turns 0xAABBCCDD into 0x11BBCC44.
void Dib32::fillChannels(const Box &box, std::uint32_t value, std::uint32_t channels) {
    std::uint32_t mask = 0;
    for (int c = 0; c < 4; ++c)
        if (channels & (1u << c))
            mask |= 0xFFu << (8 * c);
    const std::uint32_t set = value & mask;
    forEachPixel(box, [=](std::uint32_t p) { return set | (p & ~mask); });
}

void Dib32::fillBox(const Box &box, std::uint32_t value) {
    for (std::int32_t i = 0; i < box.h; ++i) {
        std::uint32_t *p = pixel32(box.x, box.y + i);
        std::fill(p, p + box.w, value);
    }
}

void Dib32::andBox(const Box &box, std::uint32_t value) {
    forEachPixel(box, [=](std::uint32_t p) { return p & value; });
}

void Dib32::orBox(const Box &box, std::uint32_t value) {
    forEachPixel(box, [=](std::uint32_t p) { return p | value; });
}

void Dib32::xorBox(const Box &box, std::uint32_t value) {
    forEachPixel(box, [=](std::uint32_t p) { return p ^ value; });
}

void Dib32::mapPixels(const Box &box, void *arg, PixelMapFn fn) {
    forEachPixel(box, [=](std::uint32_t p) { return fn(p, arg); });
}

bool Dib32::saveAsBmp(const std::string &path, std::int32_t dpi) {
    if (!isValid())
        return false;
    DibBMPIF image(this, isTopDown());
    return saveBmpFile(path, image, dpi);
}

} // namespace morvane
