/*
 * Fills a rectangle of one 32-bit image with scaled, unsmoothed pixels of another, row by row.
 * Target coordinates become source indices by an exact floor division and are clamped, so target
 * pixels beyond the source repeat its edge pixels. A row takes one of three paths: copied from the
 * target row above when both show the same source row, copied as a run at 100 %, or gathered
 * through a table of source columns built once per call.
 */
#include "core/view/nearestStretch.h"

#include "core/base/dibCore.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace morvane {

namespace {

// floor(d / scale) for a window distance d, exactly, in 64 bits.
std::int32_t sourceOffset(std::int32_t d, std::int32_t scale) {
    const std::int64_t n = std::int64_t{d} << 16;
    std::int64_t q = n / scale;
    // Integer division truncates towards zero, so a negative distance with a remainder goes one
    // lower. At scale 0x20000, d = -1 gives n = -65536 and a quotient of 0, corrected to -1; left
    // at 0, the distances -1, 0 and 1 would all show one source pixel, three wide instead of two.
    if (n % scale != 0 && n < 0)
        --q;
    return static_cast<std::int32_t>(q);
}

} // namespace

bool stretchNearest32(DibCore &target, const Rect &area, const DibCore &source, Point at,
                      Point origin, std::int32_t scale) {
    // A positive scale keeps the division in sourceOffset defined, and a source of at least one
    // pixel keeps the clamp bounds in order.
    if (target.bytesPerPixel != 4 || source.bytesPerPixel != 4 || scale <= 0 || source.width <= 0 ||
        source.height <= 0 || area.isEmpty())
        return false;
    const std::int32_t w = area.right - area.left;
    auto column = [&](std::int32_t x) {
        return std::clamp(origin.x + sourceOffset(x - at.x, scale), 0, source.width - 1);
    };
    auto row = [&](std::int32_t y) {
        return std::clamp(origin.y + sourceOffset(y - at.y, scale), 0, source.height - 1);
    };
    const bool unscaled = scale == 0x10000;
    thread_local std::vector<std::int32_t> columns;
    if (!unscaled) {
        columns.resize(static_cast<std::size_t>(w));
        for (std::int32_t i = 0; i < w; ++i)
            columns[static_cast<std::size_t>(i)] = column(area.left + i);
    }
    // No clamped row is -1, so the first row is drawn from the source before lastOut is read.
    std::int32_t lastRow = -1;
    const std::uint8_t *lastOut = nullptr;
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
        const std::int32_t sy = row(y);
        auto *out = target.getPixelPtr(area.left, y);
        if (sy == lastRow) {
            std::memcpy(out, lastOut, static_cast<std::size_t>(w) * 4);
        } else if (unscaled) {
            // At 100 % the columns are consecutive; only the ends can be clamped.
            const auto *in = reinterpret_cast<const std::uint32_t *>(source.getPixelPtr(0, sy));
            auto *dst = reinterpret_cast<std::uint32_t *>(out);
            const std::int32_t sx0 = origin.x + area.left - at.x;
            // With a source 100 wide, sx0 = -3 and w = 110, lead is 3, mid is 100 and the last 7
            // pixels repeat column 99.
            const std::int32_t lead = std::clamp(-sx0, 0, w);
            const std::int32_t mid = std::clamp(source.width - std::max(sx0, 0), 0, w - lead);
            std::fill(dst, dst + lead, in[0]);
            std::memcpy(dst + lead, in + sx0 + lead, static_cast<std::size_t>(mid) * 4);
            std::fill(dst + lead + mid, dst + w, in[source.width - 1]);
        } else {
            const auto *in = reinterpret_cast<const std::uint32_t *>(source.getPixelPtr(0, sy));
            auto *dst = reinterpret_cast<std::uint32_t *>(out);
            const std::int32_t *map = columns.data();
            // The next source row is fetched while this one is copied: a reduced view skips
            // rows, which the processor's own prefetching does not foresee.
            if (y + 1 < area.bottom) {
                const std::int32_t next = row(y + 1);
                // A repeated row is copied from the target, so its source row need not be fetched.
                if (next != sy) {
                    const auto *ahead = source.getPixelPtr(0, next);
                    const std::int32_t first = std::min(map[0], map[w - 1]) * 4;
                    const std::int32_t last = std::max(map[0], map[w - 1]) * 4;
                    for (std::int32_t b = first; b <= last; b += 64)
                        __builtin_prefetch(ahead + b);
                }
            }
            for (std::int32_t i = 0; i < w; ++i)
                dst[i] = in[map[i]];
        }
        lastRow = sy;
        lastOut = out;
    }
    return true;
}

} // namespace morvane
