#include "core/brush/dabRowCoverage.h"

#include "core/blend/blendDispatch.h"

#include <algorithm>
#include <cstring>

namespace morvane {

const std::uint8_t *dabCoverageRow(const DabRowCoverage &how, const std::uint8_t *stamp,
                                   std::int32_t step, std::int32_t count, std::uint8_t *out) {
    // Each step reads the row where the last one left it and writes out.
    const std::uint8_t *row = stamp;
    if (step != 1) {
        for (std::int32_t i = 0; i < count; ++i)
            out[i] = stamp[std::int64_t{i} * step];
        row = out;
    }
    if (how.threshold != 0) {
        const std::int32_t t = how.threshold;
        for (std::int32_t i = 0; i < count; ++i)
            out[i] = row[i] >= t ? 255 : 0;
        row = out;
    }
    const std::uint32_t k = how.weight;
    if (k < 255) {
        // Below full pressure the product c·k / 255 never exceeds 255.
        if (row != out)
            std::memcpy(out, row, static_cast<std::size_t>(std::max(count, 0)));
        BlendDispatch::rowMultiplyConst(out, k, count);
        return out;
    }
    if (k != 255) {
        // Pressures above full (from a hostile recording) saturate.
        for (std::int32_t i = 0; i < count; ++i)
            out[i] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, row[i] * k / 255));
        return out;
    }
    return row;
}

} // namespace morvane
