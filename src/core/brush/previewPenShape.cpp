/*
 * Brings a preview's zoom into its own limits before the base class applies it.
 */
#include "core/brush/previewPenShape.h"

#include <algorithm>

namespace morvane {

bool PreviewPenShape::setZoom(std::int32_t zoom) {
    // std::clamp needs ordered limits; a reversed pair leaves the zoom as given.
    if (zoomLimits.first <= zoomLimits.second)
        zoom = std::clamp(zoom, zoomLimits.first, zoomLimits.second);
    return PenShapeObj::setZoom(zoom);
}

} // namespace morvane
