// The colour bleed: fully transparent pixels take the colour of their visible neighbours, so
// that a resampled image does not pull in the colour that transparency hides.
#include "core/base/planeArray.h"

#include <algorithm>

namespace morvane {

bool bleedChannelColour(Channel &plane, const Channel &alpha, const Box &box) {
    if (alpha.width != plane.width || alpha.height != plane.height)
        return false;
    Box b = box;
    if (!clipBoxToSize(b, Size{plane.width, plane.height}))
        return false;
    const std::int32_t w = plane.width, h = plane.height;
    for (std::int32_t y = b.y; y < b.y + b.h; ++y) {
        const std::uint8_t *a = alpha.getPixelPtr(0, y);
        std::uint8_t *p = plane.getPixelPtr(0, y);
        const std::int32_t y0 = std::max(y - 1, 0), y1 = std::min(y + 1, h - 1);
        for (std::int32_t x = b.x; x < b.x + b.w; ++x) {
            if (a[x] != 0)
                continue;
            const std::int32_t x0 = std::max(x - 1, 0), x1 = std::min(x + 1, w - 1);
            std::uint32_t sum = 0, count = 0;
            for (std::int32_t ny = y0; ny <= y1; ++ny) {
                const std::uint8_t *na = alpha.getPixelPtr(0, ny);
                const std::uint8_t *np = plane.getPixelPtr(0, ny);
                for (std::int32_t nx = x0; nx <= x1; ++nx)
                    if (na[nx] != 0) {
                        sum += np[nx];
                        ++count;
                    }
            }
            // Opaque pixels are never changed, so the order of the rows does not matter.
            if (count)
                p[x] = static_cast<std::uint8_t>(sum / count);
        }
    }
    return true;
}

bool PlaneArray::bleedColour(const Box &box) {
    if (alphaCount() != 1 || alphaIndex() < 1 || planeCount != alphaIndex() + 1 ||
        bytesPerSample() != 1)
        return false;
    Channel *alpha = flatPlane(alphaIndex());
    if (!alpha)
        return false;
    for (std::int32_t i = 0; i < alphaIndex(); ++i) {
        Channel *plane = flatPlane(i);
        if (!plane)
            break;
        bleedChannelColour(*plane, *alpha, box);
    }
    return true;
}

} // namespace morvane
