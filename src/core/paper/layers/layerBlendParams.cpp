/*
 * Overwrites the layer-dependent fields of a caller's blend parameters in place.
 */
#include "core/paper/layers/layerBlendParams.h"

#include "core/base/blkPlanes.h"
#include "core/paper/layers/layerBase.h"

namespace morvane {

void setFromLayer(BlendParams &params, const LayerBase &layer) {
    const LayerAttrs &attrs = layer.attrs();
    params.opacity = attrs.opacity;
    params.mode = attrs.blendMode;
    // Null is assigned too, so reused params do not keep the previous layer's border plane.
    params.borderPlane = layer.hasExtraPlanes() ? layer.extraPlanes()->plane(1) : nullptr;
    params.borderValue = attrs.borderValue;
}

} // namespace morvane
