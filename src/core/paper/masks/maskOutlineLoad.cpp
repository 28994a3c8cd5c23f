// Tracing the border of a mask for the marching ants.
#include "core/base/blockAdapters.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/masks/maskList.h"

namespace morvane {

bool MaskList::loadDrawMask(std::int32_t index, LayerCacheCtx &ctx, const Box *limit) {
    // The old outline is dropped first, and the index is set again only after both traces succeed,
    // so a failure leaves -1 and no points.
    outlineIndex_ = -1;
    outline_.clear();
    Mask *mask = at(index);
    if (!mask || !mask->hasImage())
        return false;
    mask->compact();
    Box work = mask->rect();
    if (limit && !intersectBox(work, *limit))
        return false;
    if (!ctx.prepareMaskChannel(work))
        return false;
    PlaneArray1 *scratch = ctx.slot(0);
    Channel *plane = scratch->entryAt(0);
    const BlkImgChannel *source = mask->plane();
    if (!plane || !source)
        return false;
    // The tracers need direct rows, so the mask is copied into the flat scratch plane, shifted
    // from paper to plane coordinates. A short read gives up.
    for (std::int32_t y = work.y; y < work.y + work.h; ++y)
        if (source->readRow(Point{work.x, y}, work.w,
                            plane->getPixelPtr(work.x - scratch->rect.x, y - scratch->rect.y),
                            static_cast<std::uint32_t>(work.w)) !=
            static_cast<std::uint32_t>(work.w))
            return false;
    // The tracers do not clip, so the content rectangle is cut to the scratch image first.
    Box content;
    if (!mask->contentBounds(content) || !intersectBox(content, scratch->rect))
        return false;
    outline_.beginTrace();
    BMPIFProxy image(scratch);
    const Rect area{content.x, content.y, content.x + content.w, content.y + content.h};
    OutlinePoints &points = outline_.points();
    // A trace failing halfway has already added points, which must not be drawn.
    if (!points.traceRowEdges(image, &area) || !points.traceColumnEdges(image, &area)) {
        outline_.clear();
        return false;
    }
    outlineIndex_ = index;
    return true;
}

} // namespace morvane
