#pragma once

#include "core/brush/penShapeObj.h"

#include <cstdint>
#include <utility>

namespace morvane {

// The pen tip of a preview (the brush ghost, the pen-tip window): its zoom and size ranges are
// the owner's, not the application's, and a new zoom is first brought into that zoom range.
class PreviewPenShape : public PenShapeObj {
public:
    std::pair<std::int32_t, std::int32_t> zoomRange() const override { return zoomLimits; }
    std::pair<std::int32_t, std::int32_t> sizeRange() const override { return sizeLimits; }
    bool setZoom(std::int32_t zoom) override;

    std::pair<std::int32_t, std::int32_t> zoomLimits{1, 500};
    std::pair<std::int32_t, std::int32_t> sizeLimits{2, 512};
};

} // namespace morvane
