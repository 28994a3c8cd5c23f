/*
 * Adapts the mask list's two render calls, one by matrix and one by corners, to the layer
 * transform functions, so that masks and layers go through the same code.
 */
#include "core/paper/blockTransformRenderer_p.h"

#include "core/tools/transformRender.h"

#include <algorithm>

namespace morvane {

bool BlockTransformRenderer::renderByMatrix(BlkPlanes &dst, PlaneArrayN &src, const Box &srcRect,
                                            Box &out, const double matrix[9], std::int32_t mode) {
    Matrix3 m;
    std::copy(matrix, matrix + 9, m);
    // A copy is passed on, so the caller's rectangle keeps its value.
    Box from = srcRect;
    return renderLayerByMatrix(dst, src, from, out, m, mode, nullptr);
}

bool BlockTransformRenderer::renderByCorners(BlkPlanes &dst, PlaneArrayN &src, const Box &srcRect,
                                             Box &out, const Point corners[4], std::int32_t mode) {
    Box from = srcRect;
    return renderLayerByCorners(dst, src, from, out, corners, mode, nullptr);
}

} // namespace morvane
