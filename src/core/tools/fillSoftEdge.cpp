/*
 * Finishes a one-byte fill mask, either by forcing a rectangle to 0 or 255 or by giving the region
 * a soft border. Softening runs in two passes over shared mask rows: the first binarises and marks
 * the outside neighbours of the region with 128, and the second replaces the marks inside the
 * grown box with levels taken from the source pixels. Marks outside that box keep 128.
 */
#include "core/tools/fillSoftEdge.h"

#include "core/base/greyPixels.h"
#include "core/base/pixelMath.h"

#include <algorithm>
#include <vector>

namespace morvane {
namespace {

// Usable as a marker because binarised rows hold only 0 and 255.
constexpr std::uint8_t kMark = 128;

bool isByteMask(BMPIF &mask) {
    return mask.hasDirectRows() && mask.getBytesPerPixel() == 1;
}

void binariseRow(std::uint8_t *row, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        row[i] = row[i] ? 255 : 0;
}

// Marks the first and last pixel of every run of zeros that a region pixel borders.
void markRowEdges(std::uint8_t *row, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        // Marks are not 255, so they never spread further: 0 0 255 0 0 becomes 0 128 255 128 0.
        if (row[i] != 255)
            continue;
        if (i > 0 && row[i - 1] == 0)
            row[i - 1] = kMark;
        if (i + 1 < n && row[i + 1] == 0)
            row[i + 1] = kMark;
    }
}

} // namespace

bool thresholdMaskRect(BMPIF &mask, const Rect &rect) {
    if (!isByteMask(mask))
        return false;
    Rect r;
    if (!intersectRect(r, rect, mask.getRect().toRect()))
        return false;
    if (!mask.beginRows(1))
        return false;
    const std::int32_t n = r.right - r.left;
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
        binariseRow(mask.rowAt(r.left, y), n);
        mask.commitRow(r.left, y, n);
    }
    return true;
}

bool softenFillEdge(BMPIF &mask, BMPIF &source, std::uint32_t referenceColor, Box &box,
                    const Rect &limit) {
    if (!isByteMask(mask) || !source.hasDirectRows() || source.getBytesPerPixel() != 4)
        return false;
    const Box m = mask.getRect();
    // The row above is still written after the next row has been fetched, so the mask needs two
    // rows usable at once.
    if (m.isEmpty() || !mask.beginRows(2) || !source.beginRows(1))
        return false;
    const std::int32_t n = m.w;
    // One flag per column: the pixel above was in the region.
    std::vector<std::uint8_t> above(std::size_t(n), 0);
    std::uint8_t *prev = nullptr;
    for (std::int32_t y = m.y; y < m.y + m.h; ++y) {
        std::uint8_t *row = mask.rowAt(m.x, y);
        binariseRow(row, n);
        markRowEdges(row, n);
        if (prev) {
            for (std::int32_t i = 0; i < n; ++i) {
                // A region pixel above marks this one; a region pixel here marks the one above.
                if (above[i] && row[i] != 255)
                    row[i] = kMark;
                else if (!above[i] && row[i] == 255)
                    prev[i] = kMark;
            }
            // Row y - 1 is final only now, since row y could still mark it.
            mask.commitRow(m.x, y - 1, n);
        }
        for (std::int32_t i = 0; i < n; ++i)
            above[i] = row[i] == 255;
        prev = row;
    }
    if (prev)
        mask.commitRow(m.x, m.y + m.h - 1, n);

    Rect grown = box.toRect();
    grown = {grown.left - 2, grown.top - 2, grown.right + 2, grown.bottom + 2};
    Rect cut;
    // By now the mask is already binarised and marked, while box is still as the caller gave it.
    if (!intersectRect(cut, grown, limit) || !intersectRect(cut, cut, m.toRect()) ||
        !intersectRect(cut, cut, source.getRect().toRect()))
        return false;
    box = Box::fromRect(cut);

    const std::uint32_t maxChannel = std::max(
        {referenceColor & 0xFF, (referenceColor >> 8) & 0xFF, (referenceColor >> 16) & 0xFF});
    // The strongest channel decides, so a pure saturated blue counts as light.
    const bool light = maxChannel > 127;
    for (std::int32_t y = cut.top; y < cut.bottom; ++y) {
        std::uint8_t *row = mask.rowAt(cut.left, y);
        const auto *src = reinterpret_cast<const std::uint8_t *>(source.rowAt(cut.left, y));
        bool changed = false;
        for (std::int32_t i = 0; i < box.w; ++i) {
            if (row[i] != kMark)
                continue;
            std::uint32_t s;
            std::copy(src + 4 * i, src + 4 * i + 4, reinterpret_cast<std::uint8_t *>(&s));
            std::uint32_t over = light ? 0xFFFFFFu : 0u;
            mixPixelColor(over, s, s >> 24);
            const std::uint32_t g = greyOfPixel(over);
            // Transparent source pixels give 255 in both cases. An opaque black line under a light
            // colour gives 0, as does an opaque white one under a dark colour.
            row[i] = std::uint8_t(light ? g : 255 - g);
            changed = true;
        }
        if (changed)
            mask.commitRow(cut.left, y, box.w);
    }
    return true;
}

} // namespace morvane
