/*
 * Forwards block transforms to the layer renderers, by matrix or by four corners, with the
 * source's whole box as the source rectangle and the clip passed by address.
 */
#include "core/tools/blockTransformRenderer.h"

#include "core/tools/transformRender.h"

#include <algorithm>

namespace morvane {

bool BlockTransformRenderer::renderByMatrix(BlkPlanes &dst, PlaneArrayN &src, const Box &clip,
                                            Box &out, const double matrix[9], std::int32_t mode) {
    Matrix3 m;
    // Copies the nine values in the caller's order.
    std::copy(matrix, matrix + 9, m);
    Box rect = src.box();
    return renderLayerByMatrix(dst, src, rect, out, m, mode, &clip);
}

bool BlockTransformRenderer::renderByCorners(BlkPlanes &dst, PlaneArrayN &src, const Box &clip,
                                             Box &out, const Point corners[4], std::int32_t mode) {
    Box rect = src.box();
    return renderLayerByCorners(dst, src, rect, out, corners, mode, &clip);
}

} // namespace morvane
