#pragma once

#include "core/base/box.h"

#include <cstdint>
#include <memory>

namespace morvane {

class LayerBase;
class LayerPtrList;
class MaskList;
class Paper;
class ProgressSink;
struct OwnedMaskList;

// A new paper size (raised to at least 8 x 8) with every layer and mask moved by offset onto
// a canvas covering the new paper. The replaced layers and masks go to oldLayers and oldMasks
// (deleted when not wanted). False when there is nothing to do or on failure; a failure
// before the exchange leaves the paper as it was.
bool resizeCanvas(Paper &paper, MaskList *masks, Size size, Point offset,
                  std::unique_ptr<LayerPtrList> *oldLayers,
                  std::unique_ptr<OwnedMaskList> *oldMasks, ProgressSink *progress);
// The same, every layer and mask resampled to the new pixel dimensions.
bool changeResolution(Paper &paper, MaskList *masks, Size size,
                      std::unique_ptr<LayerPtrList> *oldLayers,
                      std::unique_ptr<OwnedMaskList> *oldMasks, ProgressSink *progress);

// Splits the row by the mask: what lies outside stays in the row, what lies inside goes to a
// new row directly above, which becomes current. The split layer goes to old. The new row
// or -1 (the paper unchanged).
std::int32_t splitLayerByMask(Paper &paper, const MaskList &masks, std::int32_t layerIndex,
                              std::int32_t maskIndex, std::unique_ptr<LayerBase> *old, bool extend);
// A copy of what lies inside the mask, directly above the row, made current; the row or -1.
std::int32_t newLayerFromMask(Paper &paper, const MaskList &masks, std::int32_t layerIndex,
                              std::int32_t maskIndex, bool extend);

} // namespace morvane
