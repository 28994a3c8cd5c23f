/*
 * Converts a polygon's points to and from the packed records that travel beside a polygon command;
 * decoding trusts the stated count only when the length agrees with it.
 */
#include "core/cmd/polygonPointsExtra.h"

#include "core/cmd/bodyBytes_p.h"

namespace morvane {

std::vector<std::uint8_t> PolygonPointsExtra::encode() const {
    std::vector<std::uint8_t> out(points.size() * kPointSize);
    for (std::size_t i = 0; i < points.size(); ++i)
        putPoint(&out[kPointSize * i], points[i]);
    return out;
}

std::optional<PolygonPointsExtra> PolygonPointsExtra::decode(std::span<const std::uint8_t> extra,
                                                             std::int64_t count) {
    // The range test runs first, so the multiplication cannot wrap; a count of 3 needs exactly 24
    // bytes.
    if (count < kMinPoints || count > kMaxPoints ||
        extra.size() != static_cast<std::uint64_t>(count) * kPointSize)
        return std::nullopt;
    PolygonPointsExtra out;
    out.points.resize(static_cast<std::size_t>(count));
    const std::uint8_t *p = extra.data();
    for (std::size_t i = 0; i < out.points.size(); ++i)
        out.points[i] = getPoint(p + kPointSize * i);
    return out;
}

} // namespace morvane
