#pragma once

#include "core/base/box.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace morvane {

// The extra data of the polygon commands (fill, erase or select a polygon): the points in
// order, x and y as i32 16.16 paper coordinates, 8 bytes a point. The body states the count.
struct PolygonPointsExtra {
    static constexpr std::size_t kPointSize = 8;
    static constexpr std::int64_t kMinPoints = 3;
    static constexpr std::int64_t kMaxPoints = std::int64_t{1} << 20;
    std::vector<Point> points;

    std::vector<std::uint8_t> encode() const;
    // None for a count under 3 or over a million, or extra data not exactly count points.
    static std::optional<PolygonPointsExtra> decode(std::span<const std::uint8_t> extra,
                                                    std::int64_t count);
    bool operator==(const PolygonPointsExtra &) const = default;
};

} // namespace morvane
