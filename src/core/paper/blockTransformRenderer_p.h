#pragma once

#include "core/paper/masks/maskList.h"

namespace morvane {

// The mask list's renderer: the transform's source rectangle of the flat source through the
// block warps of the transform rendering (mode is the interpolation code), so that a mask
// moves exactly as the layer it is transformed with.
class BlockTransformRenderer final : public MaskRenderer {
public:
    bool renderByMatrix(BlkPlanes &dst, PlaneArrayN &src, const Box &srcRect, Box &out,
                        const double matrix[9], std::int32_t mode) override;
    bool renderByCorners(BlkPlanes &dst, PlaneArrayN &src, const Box &srcRect, Box &out,
                         const Point corners[4], std::int32_t mode) override;
};

} // namespace morvane
