/*
 * Supplies the images for the filter tests: repeatable noise, a target with its unfiltered copy, a
 * selection, and the blend a selection is expected to give. Coordinates passed to these helpers
 * are layer coordinates, which may be negative; the flat planes are indexed from their own corner,
 * so the helpers subtract it.
 */
#pragma once

#include "core/base/blkPlanes.h"
#include "core/base/planeArray.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace morvane::test {

// Deterministic noise for test pixels.
inline std::uint8_t noiseAt(std::uint32_t seed, std::int32_t plane, std::int32_t x,
                            std::int32_t y) {
    // Unsigned arithmetic wraps by definition, so negative coordinates are allowed. The shifts
    // bring high bits down into the low byte, the part that is returned.
    std::uint32_t v = seed * 2654435761u ^ static_cast<std::uint32_t>(plane) * 40503u ^
                      static_cast<std::uint32_t>(x) * 73856093u ^
                      static_cast<std::uint32_t>(y) * 19349663u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    return static_cast<std::uint8_t>(v);
}

// A filter target: the layer's block planes (dst) and the flat unfiltered copy (src), grown by
// margin around the layer, both holding the same pixels inside the layer.
struct FilterImages {
    Box layer;
    Box source;
    PlaneArray4 src;
    std::unique_ptr<BlkPlanes> dst;

    FilterImages(Box layerBox, std::int32_t margin,
                 const std::function<std::uint8_t(std::int32_t, std::int32_t, std::int32_t)> &px,
                 std::unique_ptr<BlkPlanes> target = std::make_unique<BlkPlaneBGRA8>())
        : layer(layerBox), dst(std::move(target)) {
        // A layer at (-10, 5) of 150 by 90 with margin 2 gives a source at (-12, 3) of 154 by 94.
        source = {layer.x - margin, layer.y - margin, layer.w + 2 * margin, layer.h + 2 * margin};
        src.create(source, true);
        for (std::int32_t i = 0; i < 4; ++i)
            for (std::int32_t y = 0; y < source.h; ++y)
                for (std::int32_t x = 0; x < source.w; ++x)
                    *src.entryAt(i)->getPixelPtr(x, y) = px(i, source.x + x, source.y + y);
        dst->create(layer, true);
        Point p{layer.x, layer.y};
        Box b = layer;
        // Copies just the layer's part; the margin exists in src alone.
        dst->copyFromPlanes(src, p, b);
    }
    std::uint8_t srcAt(std::int32_t plane, std::int32_t x, std::int32_t y) const {
        // The position must lie inside source, margin included.
        return *src.entryAt(plane)->getPixelPtr(x - source.x, y - source.y);
    }
    std::uint8_t dstAt(std::int32_t plane, std::int32_t x, std::int32_t y) const {
        std::uint8_t v = 0;
        dst->plane(plane)->readRow({x, y}, 1, &v, 1);
        return v;
    }
};

// A one-plane selection over box with weight(x, y).
inline std::unique_ptr<PlaneArray1>
makeMask(Box box, const std::function<std::uint8_t(std::int32_t, std::int32_t)> &weight) {
    // The weight function sees layer coordinates, and the caller owns the result.
    auto mask = std::make_unique<PlaneArray1>();
    mask->create(box, true);
    for (std::int32_t y = 0; y < box.h; ++y)
        for (std::int32_t x = 0; x < box.w; ++x)
            *mask->entryAt(0)->getPixelPtr(x, y) = weight(box.x + x, box.y + y);
    return mask;
}

inline std::uint8_t maskMix(std::uint8_t u, std::uint8_t f, std::uint8_t m) {
    // The weights add up to 255, so the result fits a byte; 0 gives u, 255 gives f, and the
    // division drops the remainder.
    return static_cast<std::uint8_t>((u * (255 - m) + f * m) / 255);
}

} // namespace morvane::test
