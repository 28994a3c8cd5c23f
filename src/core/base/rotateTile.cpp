/*
 * Walks the destination pixels shared by the tile and box, turns each pixel centre into a source
 * position and has the scaler sample a one-pixel square around it.
 */
#include "core/base/rotateTile.h"

#include "core/base/bmpif.h"
#include "core/base/scaleImage.h"

#include <algorithm>
#include <limits>

namespace morvane {

bool rotateTile(ScaleImage &scaler, BMPIF &destination, Point t, const Box &box, Point centre,
                std::int32_t sine, std::int32_t cosine) {
    using i64 = std::int64_t;
    const i64 left = std::max<i64>(t.x, box.x), top = std::max<i64>(t.y, box.y);
    const i64 right = std::min<i64>(i64{t.x} + 256, i64{box.x} + box.w);
    const i64 bottom = std::min<i64>(i64{t.y} + 256, i64{box.y} + box.h);
    if (left >= right || top >= bottom)
        return false;
    const std::int32_t step = destination.getBytesPerPixel();
    const auto to32 = [](i64 v) {
        return static_cast<std::int32_t>(std::clamp<i64>(
            v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    };
    for (i64 y = top; y < bottom; ++y) {
        std::uint8_t *p = destination.rowAt(std::int32_t(left), std::int32_t(y));
        if (!p) {
            // True here means only that the tile meets the box; the caller learns of the failure
            // from rowsFailed.
            scaler.rowsFailed = true;
            return true;
        }
        const i64 dy = y * 65536 + 0x8000 - centre.y;
        for (i64 x = left; x < right; ++x, p += step) {
            const i64 dx = x * 65536 + 0x8000 - centre.x;
            // With sine 0, cosine 65536 and centre.x 0, column 10 gives dx = sx = 688128, and the
            // square runs from 655360 to 720896, exactly source column 10.
            const i64 sx = centre.x + ((dy * -i64{sine}) >> 16) + ((dx * cosine) >> 16);
            const i64 sy = centre.y + ((dx * sine) >> 16) + ((dy * cosine) >> 16);
            scaler.sampleClipped(p, {to32(sx - 0x8000), to32(sy - 0x8000)},
                                 {to32(sx + 0x8000), to32(sy + 0x8000)});
        }
        // Checked before the commit, so a row with a failed read is not committed.
        if (scaler.rowsFailed)
            return true;
        destination.commitRow(std::int32_t(left), std::int32_t(y), std::int32_t(right - left));
    }
    return true;
}

} // namespace morvane
