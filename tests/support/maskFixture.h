#pragma once

#include "core/paper/masks/maskList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace morvane::test {

using PixelFn = std::function<std::uint8_t(std::int32_t x, std::int32_t y)>;

// Writes fn over the whole mask rectangle.
inline void paintMask(Mask &mask, const PixelFn &fn) {
    const Box r = mask.rect();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(r.w));
    for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
        for (std::int32_t x = 0; x < r.w; ++x)
            row[static_cast<std::size_t>(x)] = fn(r.x + x, y);
        mask.plane()->writeRow(Point{r.x, y}, r.w, row.data(), static_cast<std::uint32_t>(r.w));
    }
}

// A mask over rect with fn's pixels, named like the selection it usually replaces; the list
// gives the paper size.
inline std::unique_ptr<Mask> makeMask(MaskList &list, const Box &rect, const PixelFn &fn,
                                      const char *name = "選択範囲") {
    auto mask = list.createMask(0, 1, &rect);
    if (mask) {
        paintMask(*mask, fn);
        mask->setName(name);
    }
    return mask;
}

// The value at a paper point: 0 outside the mask or without image.
inline std::uint8_t maskAt(const Mask &mask, std::int32_t x, std::int32_t y) {
    std::uint32_t v = 0;
    if (!mask.getPixel(Point{x, y}, v))
        return 0;
    return static_cast<std::uint8_t>(v);
}

// A small pseudo-random byte source with a fixed seed.
struct Lcg {
    std::uint32_t state;
    explicit Lcg(std::uint32_t seed) : state(seed) {}
    std::uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    std::uint8_t byte() { return static_cast<std::uint8_t>(next()); }
};

} // namespace morvane::test
