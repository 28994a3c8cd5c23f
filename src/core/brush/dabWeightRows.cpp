#include "core/brush/dabWeightRows_p.h"

#include "core/base/pixelMath.h"
#include "platform/cpuLevel.h"

#include <algorithm>
#include <cstring>

// The baseline build of the row kernels the blend engine's rows are made of.
#define MORVANE_LANE_REGISTER_BYTES 16
#include "core/blend/blendRowKernels.h"

namespace morvane {

std::uint32_t paintOverWeight(std::uint32_t c, std::uint32_t a) {
    if (a == 0)
        return 0;
    return a == 255 ? c : std::min<std::uint32_t>(255, c * 255 / a);
}

namespace {

// The paint-over row one pixel at a time.
void paintOverMixPixels(std::uint8_t *const *planes, const std::uint8_t *const *colours,
                        const std::uint8_t *c, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t a = planes[3][i];
        const std::uint32_t alpha = a + c[i] - div255(a * c[i]);
        planes[3][i] = static_cast<std::uint8_t>(alpha);
        const std::uint32_t w = paintOverWeight(c[i], alpha);
        for (int k = 0; k < 3; ++k)
            planes[k][i] = static_cast<std::uint8_t>(mixToward255(planes[k][i], colours[k][i], w));
    }
}

} // namespace

PaintOverMixRowFn paintOverMixRowBaseline() {
    return vpaintOverMixRow<8>;
}

PaintOverMixRowFn paintOverMixRowFor(std::int32_t n) {
    // The kernels' shortest step is four pixels; a small dab's few shortest rows go one pixel
    // at a time.
    if (n < 4)
        return paintOverMixPixels;
    static const PaintOverMixRowFn best =
        cpuHasAvx2() ? paintOverMixRowAvx2() : paintOverMixRowBaseline();
    return best;
}

// Both rows select per lane, which the kernels keep to one register of 16-bit lanes.
void paintOverWeightRow(std::uint8_t *w, const std::uint8_t *c, const std::uint8_t *a,
                        std::int32_t n) {
    eachStep<8>(
        n,
        [&]<int W>(std::uint8_t *ww, const std::uint8_t *cw, const std::uint8_t *aw) {
            store16<W>(ww, vpaintOverWeight<W>(loadWide<W>(cw), loadWide<W>(aw)));
        },
        w, c, a);
}

void inkedCoverageRow(std::uint8_t *w, const std::uint8_t *c, const std::uint8_t *a,
                      std::int32_t n) {
    eachStep<8>(
        n,
        [&]<int W>(std::uint8_t *ww, const std::uint8_t *cw, const std::uint8_t *aw) {
            using U = typename Lanes<W>::u16;
            store16<W>(ww, loadWide<W>(aw) == 0 ? U{} : loadWide<W>(cw));
        },
        w, c, a);
}

} // namespace morvane
