/*
 * Fills a pen buffer from a layer's block planes: acceptsSource checks the plane kind, and
 * loadFromSource copies the overlap of buffer and layer row by row.
 */
#include "core/brush/penBufPlaneBGRA8Blk_p.h"

#include "core/base/blkPlanes.h"
#include "core/base/planeKinds.h"

namespace morvane {

bool PenBufPlaneBGRA8Blk::acceptsSource() const {
    if (!source_)
        return false;
    return isBlkPlaneBGRA8Kind(source_->kind());
}

bool PenBufPlaneBGRA8Blk::loadFromSource() {
    // The cast relies on the kind check in acceptsSource, which load makes before calling this.
    const auto &from = static_cast<const BlkPlanes &>(*source_);
    Box inside = rect;
    // No overlap at all counts as failure, and the planes keep their earlier content.
    if (from.planeCount < 4 || !intersectBox(inside, from.box()))
        return false;
    // Where the buffer reaches beyond the layer it reads as transparent black.
    if (!(inside == rect) && !fillPlanes(0, 0xF))
        return false;
    std::uint8_t *at[4];
    std::int32_t steps[4];
    if (!addressesAt(inside.x, inside.y, at, steps))
        return false;
    const auto w = static_cast<std::uint32_t>(inside.w);
    // A failure part way leaves the planes before it already loaded.
    for (std::int32_t i = 0; i < 4; ++i) {
        const BlkImgChannel *plane = from.plane(i);
        if (!plane)
            return false;
        // Uniform blocks read as their value without being allocated.
        for (std::int32_t k = 0; k < inside.h; ++k)
            if (plane->readRow(Point{inside.x, inside.y + k}, inside.w,
                               at[i] + std::int64_t{k} * steps[i], w) != w)
                return false;
    }
    return true;
}

} // namespace morvane
