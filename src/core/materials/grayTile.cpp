/*
 * Build maps each grey pixel of the source through a lookup table into the tile, which keeps the
 * source's size and row order. It puts the brightness and contrast in the shared curves first,
 * because the pixel loop reads only their table.
 */
#include "core/materials/grayTile.h"

#include "core/base/brightContrastCurves.h"

#include <algorithm>

namespace morvane {

namespace {

// All texture items share one table, rebuilt only when the corrections change.
BrightContrastCurves &sharedCurves() {
    static BrightContrastCurves curves = [] {
        BrightContrastCurves c;
        c.reset();
        return c;
    }();
    return curves;
}

} // namespace

bool GrayTile::build(const Channel &source) {
    if (isPlain() || !source.isValid())
        return false;
    const bool topDown = source.stride > 0;
    // An existing tile of the same size and row order is overwritten in place.
    if (!tile.isValid() || tile.width != source.width || tile.height != source.height ||
        (tile.stride > 0) != topDown) {
        if (!tile.create(source.width, source.height, topDown))
            return false;
    }
    BrightContrastCurves &curves = sharedCurves();
    // Both setters run before the test; joined by || a changed brightness would skip the contrast.
    const bool changedB = curves.setBrightness(std::clamp(brightness, -100, 100));
    const bool changedC = curves.setContrast(std::clamp(contrast, -100, 100));
    if (changedB || changedC)
        curves.buildTable();
    const std::uint8_t *table = curves.table;
    for (std::int32_t y = 0; y < source.height; ++y) {
        const std::uint8_t *in = source.getPixelPtr(0, y);
        std::uint8_t *out = tile.getPixelPtr(0, y);
        for (std::int32_t x = 0; x < source.width; ++x)
            out[x] = table[in[x]];
    }
    return true;
}

} // namespace morvane
