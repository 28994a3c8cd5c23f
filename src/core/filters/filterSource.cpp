/*
 * Builds zeroed flat planes over the requested area and lays the extracted layer pixels on top at
 * their offset.
 */
#include "core/filters/filterSource.h"

#include <cstring>

namespace morvane {

std::unique_ptr<PlaneArrayN> flatPlanesOver(BlkPlanes &planes, const Box &area) {
    auto flat = std::make_unique<PlaneArrayN>(planes.planeCount);
    if (!flat->create(area, true))
        return nullptr;
    const auto width = static_cast<std::size_t>(area.w);
    for (std::int32_t i = 0; i < planes.planeCount; ++i)
        for (std::int32_t y = 0; y < area.h; ++y)
            std::memset(flat->entryAt(i)->getPixelPtr(0, y), 0, width);
    // The copy below takes inner as the box that part covers: with area.x = -10 and inner.x = 0,
    // rows land at column 10.
    Box inner = area;
    std::unique_ptr<PlaneArrayN> part;
    if (!planes.extractPlanes(inner, part))
        return nullptr;
    // Success without a part leaves the zeroed planes as the answer.
    if (!part)
        return flat;
    const auto n = static_cast<std::size_t>(inner.w);
    for (std::int32_t i = 0; i < planes.planeCount; ++i)
        for (std::int32_t y = 0; y < inner.h; ++y)
            std::memcpy(flat->entryAt(i)->getPixelPtr(inner.x - area.x, inner.y - area.y + y),
                        part->entryAt(i)->getPixelPtr(0, y), n);
    return flat;
}

} // namespace morvane
