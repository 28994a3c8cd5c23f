/*
 * Counts how often each 8-bit level occurs in a four-plane image, row by row over the part shared
 * by the requested box, the source and the optional selection. The source planes run blue, green,
 * red, alpha while the histograms run red, green, blue, so the two orders cross in the loop.
 * Totals and extremes are filled in after counting, and the combined histogram comes last because
 * it is summed from the three finished ones.
 */
#include "core/filters/levelHistograms.h"

#include <cstring>

namespace morvane {

namespace {

Box cut(Box a, const Box &b) {
    intersectBox(a, b);
    return a;
}

// x and y are in the same coordinates as planes.rect, whose origin is subtracted here; the caller
// then indexes the result from 0.
const std::uint8_t *rowOf(const PlaneArrayN &planes, std::int32_t plane, std::int32_t x,
                          std::int32_t y) {
    return planes.entryAt(plane)->getPixelPtr(x - planes.rect.x, y - planes.rect.y);
}

} // namespace

std::uint32_t countLayerHistograms(const PlaneArrayN &source, const PlaneArrayN *selection,
                                   const Box &rect, bool singleColour,
                                   LevelHistogram histograms[4]) {
    for (int i = 0; i < 4; ++i)
        histograms[i] = LevelHistogram{};
    if (source.planeCount != 4 || !source.isValid())
        return 0;
    Box area = cut(rect, source.rect);
    if (selection != nullptr) {
        if (!selection->isValid() || selection->planeCount < 1)
            return 0;
        area = cut(area, selection->rect);
    }
    if (area.w <= 0 || area.h <= 0)
        return 0;
    LevelHistogram &red = histograms[0];
    LevelHistogram &green = histograms[1];
    LevelHistogram &blue = histograms[2];
    std::uint32_t counted = 0;
    for (std::int32_t y = area.y; y < area.y + area.h; ++y) {
        const std::uint8_t *b = rowOf(source, 0, area.x, y);
        const std::uint8_t *g = rowOf(source, 1, area.x, y);
        const std::uint8_t *r = rowOf(source, 2, area.x, y);
        const std::uint8_t *a = rowOf(source, 3, area.x, y);
        const std::uint8_t *s = selection ? rowOf(*selection, 0, area.x, y) : nullptr;
        for (std::int32_t x = 0; x < area.w; ++x) {
            if (s != nullptr && s[x] == 0)
                continue;
            // Alpha 0 is an ordinary level in this branch, so transparent pixels land in bin 0 and
            // raise the total.
            if (singleColour) {
                ++red.counts[a[x]];
            } else {
                if (a[x] == 0)
                    continue;
                ++blue.counts[b[x]];
                ++green.counts[g[x]];
                ++red.counts[r[x]];
            }
            // Skipped pixels do not get here, so the total matches the sum of the bins in each of
            // the three histograms.
            ++counted;
        }
    }
    if (singleColour) {
        // The alpha stands for all three colours.
        std::memcpy(green.counts, red.counts, sizeof red.counts);
        std::memcpy(blue.counts, red.counts, sizeof red.counts);
    }
    for (int i = 0; i < 3; ++i) {
        histograms[i].total = counted;
        findLevelExtremes(histograms[i]);
    }
    sumLevelHistograms(histograms);
    return counted;
}

} // namespace morvane
