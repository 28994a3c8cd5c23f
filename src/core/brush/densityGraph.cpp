/*
 * Draws the density table as a symmetric cross-section of vertical bars and builds a framed graph
 * picture from it. The graph path fills one shared static image, draws the profile into an inner
 * box, scales the result into the destination and lays guide lines and a frame on top. Each graph
 * overwrites the last one in the shared image.
 */
#include "core/brush/densityGraph.h"

#include "core/base/bmpifAdapters.h"
#include "core/base/drawPrim.h"
#include "core/base/scaleImageHQ.h"
#include "core/blend/blendPixelRoutines.h"
#include "core/brush/penTipEngine.h"

#include <algorithm>

namespace morvane {

namespace {

constexpr std::int32_t kGraphSide = 128;

void multiplyColourPixel(std::uint8_t *pixel, std::uint32_t colour, std::int32_t amount) {
    multiplyColor(reinterpret_cast<std::uint32_t *>(pixel), colour,
                  static_cast<std::uint32_t>(amount));
}

} // namespace

Dib32 &densityGraphImage() {
    static Dib32 image;
    if (!image.isValid() || image.width != kGraphSide || image.height != kGraphSide)
        image.create(kGraphSide, kGraphSide, true);
    return image;
}

bool renderDensityProfile(const PenTipEngine &engine, Dib32 &image, Box box, std::uint32_t colour) {
    if (!engine.densityValid() || !engine.densityTable())
        return false;
    if (!intersectBox(box, Box{0, 0, image.width, image.height}) || box.w <= 2 || box.h <= 0)
        return false;
    const std::int32_t h = box.h;
    const std::int32_t bottom = box.y + box.h;
    const std::int32_t last = engine.lastIndex();
    const std::int32_t half = box.w / 2;
    // Column j = 0 at the box's edge reads the table's last entry, and j = e beside the middle
    // reads entry 0. A box 3 wide gives e = 0, which must return before the division by e.
    const std::int32_t e = half - 1;
    if (e <= 0)
        return true;
    const std::int32_t *table = engine.densityTable();
    for (std::int32_t j = 0; j < half; ++j) {
        const std::int32_t k = e - j;
        const std::int64_t v = table[std::int64_t{k} * last / e];
        // Table values carry 16 fraction bits: 128 << 16 with h = 72 gives t = 36. The product is
        // 64-bit because (255 << 16) * 129 already overflows 32 signed bits.
        const auto t = static_cast<std::int32_t>((v * h / 255) >> 16);
        for (const std::int32_t x : {box.x + j, box.x + box.w - 1 - j})
            drawLine(image, Point{x, bottom - 1}, 255, Point{x, bottom - t - 1}, 255, colour,
                     mixColorPixel);
    }
    return true;
}

bool renderDensityGraph(const PenTipEngine &engine, Dib32 &dest) {
    Dib32 &graph = densityGraphImage();
    if (!engine.densityValid() || !graph.isValid() || !dest.isValid())
        return false;
    graph.fillAll(0xF8F8F8);
    if (!renderDensityProfile(engine, graph, Box{20, 36, graph.width - 40, graph.height - 56},
                              0x111111))
        return false;
    DibBMPIF from(&graph, graph.stride > 0);
    DibBMPIF to(&dest, dest.stride > 0);
    ScaleImageHQ32 scaler(&from, &to);
    if (!scaler.scale(Box{0, 0, graph.width, graph.height}, Box{0, 0, dest.width, dest.height}))
        return false;
    const std::int32_t w = dest.width;
    const std::int32_t h = dest.height;
    // The profile box ends at row 36 + 72 = 108 of 128, so a dest 256 high gets its base line at
    // 216.
    const std::int32_t base = h * 108 / 128;
    drawLine(dest, Point{w / 2, 0}, 255, Point{w / 2, h - 1}, 255, 0xD8D8D8, multiplyColourPixel);
    drawLine(dest, Point{0, base}, 255, Point{w - 1, base}, 255, 0xD8D8D8, multiplyColourPixel);
    drawRectOutline(dest, Box{0, 0, w, h}, 0xA0A0A0, 0xA0A0A0);
    return true;
}

} // namespace morvane
