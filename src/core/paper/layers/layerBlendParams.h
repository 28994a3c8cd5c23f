#pragma once

#include "core/base/blendParams.h"

namespace morvane {

class LayerBase;

// Takes opacity, mode, border plane (plane 1 of the layer's extra planes, or null) and border
// value from a layer; everything else stays.
void setFromLayer(BlendParams &params, const LayerBase &layer);

} // namespace morvane
