/*
 * Copies a layer's opacity, blend mode and border settings into the parameter record for a draw,
 * and frees that record's scratch memory.
 */
#include "core/paper/layerBlendParams.h"

#include "core/base/blkPlanes.h"
#include "core/paper/layerBase.h"

namespace morvane {

void LayerBlendParams::fromLayer(LayerBlendParams &params, const LayerBase &layer) {
    const LayerAttrs &attrs = layer.attrs();
    params.opacity = attrs.opacity;
    params.mode = attrs.blendMode;
    const BlkPlaneGA8 *extra = layer.extraPlanes();
    // The pointer is borrowed: it is valid only while the layer keeps its extra planes.
    params.borderPlane = layer.hasExtraPlanes() ? extra->plane(1) : nullptr;
    params.borderValue = attrs.borderValue;
}

void LayerBlendParams::release(LayerBlendParams &params) {
    params.blockScratch.release();
    params.rowScratch.release();
}

} // namespace morvane
