/*
 * Finds the pixels that match a seed and writes them into a one-byte mask, in two independent
 * ways. seedFillImage hands the connected search to a SeedFillEngine and hardens the result when
 * soft edges are off. buildColorRangeMask compares each pixel of a rectangle with the seed's
 * colour by itself. Both hand back the box of what they found.
 */
#include "core/paper/shapes/seedFill.h"

#include "core/base/greyPixels.h"
#include "core/base/messageSink.h"
#include "core/base/pixelMath.h"
#include "core/tools/fillSoftEdge.h"
#include "core/tools/scanlineFill.h"
#include "core/tools/seedFillEngine.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace morvane {

std::int32_t seedFillImage(BMPIF &source, BMPIF &mask, BMPIF *limit, Point seedFixed,
                           const SeedFillSettings &settings, Box &filled) {
    SeedFillEngine engine(source, mask, limit);
    engine.setSoftEdge(settings.antialias);
    // The shift rounds down, so a seed half a pixel left of zero, -32768, becomes -1 and does not
    // slip into column 0.
    const Point seed{seedFixed.x >> 16, seedFixed.y >> 16};
    // Capped so that a huge unsigned tolerance does not turn negative.
    const auto tolerance = std::int32_t(
        std::min<std::uint32_t>(settings.tolerance, std::numeric_limits<std::int32_t>::max()));
    const std::int32_t r = engine.fill(seed, tolerance);
    filled = engine.box();
    if (r == 1) {
        if (!settings.antialias)
            thresholdMaskRect(mask, filled.toRect());
        return 1;
    }
    if (r < 0 && engine.overflowed())
        logInfo("SeedFill: stack overflow.\n");
    return r;
}

bool buildColorRangeMask(BMPIF &mask, BMPIF &source, Rect &r, std::uint32_t &seedColour, Point seed,
                         const SeedFillSettings &settings) {
    const Rect sourceRect = source.getRect().toRect();
    if (!clipRect(r, mask.getRect().toRect()) || !clipRect(r, sourceRect))
        return false;
    if (seed.x < sourceRect.left || seed.x >= sourceRect.right || seed.y < sourceRect.top ||
        seed.y >= sourceRect.bottom)
        return false;
    if (!mask.hasDirectRows() || mask.getBytesPerPixel() != 1 || !source.hasDirectRows() ||
        source.getBytesPerPixel() != 4 || !mask.beginRows(1) || !source.beginRows(1))
        return false;
    const std::uint8_t *seedAddress = source.rowAt(seed.x, seed.y);
    if (!seedAddress)
        return false;
    std::uint32_t k;
    std::memcpy(&k, seedAddress, 4);
    const std::uint32_t kAlpha = k >> 24;
    // The seed is mixed by its alpha over a backdrop, black for a bright seed and white for a dark
    // one, so that the two stay apart. pixelDistance is given the same backdrop for the other
    // pixels.
    const std::uint32_t contrast = greyOfPixel(k) > 128 ? 0u : 0xFFFFFFu;
    std::uint32_t reference = contrast;
    mixPixelColor(reference, k, kAlpha);
    seedColour = reference;
    const std::uint64_t limit = std::uint64_t(settings.tolerance) * settings.tolerance;

    // Starts inside out, so the first match sets all sides and no match leaves it empty.
    Rect found{r.right, r.bottom, r.left, r.top};
    const std::int32_t n = r.right - r.left;
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
        std::uint8_t *out = mask.rowAt(r.left, y);
        const std::uint8_t *in = source.rowAt(r.left, y);
        if (!out || !in)
            return false;
        for (std::int32_t i = 0; i < n; ++i) {
            std::uint32_t p;
            std::memcpy(&p, in + 4 * i, 4);
            const std::uint32_t pa = p >> 24;
            // A squared measure, like limit. For a fully transparent seed only alpha counts:
            // tolerance 10 makes the limit 100, so alpha 7 (98) matches and 8 (128) does not.
            const std::uint64_t d =
                kAlpha == 0 ? 2 * std::uint64_t(pa) * pa : pixelDistance(p, reference, contrast);
            out[i] = d <= limit ? 0xFF : 0x00;
            if (out[i]) {
                found.left = std::min(found.left, r.left + i);
                found.right = std::max(found.right, r.left + i + 1);
                found.top = std::min(found.top, y);
                found.bottom = y + 1;
            }
        }
        mask.commitRow(r.left, y, n);
    }
    if (found.isEmpty())
        return false;
    r = found;
    return true;
}

} // namespace morvane
