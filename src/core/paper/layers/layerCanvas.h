#pragma once

#include "core/base/box.h"

#include <memory>

namespace morvane {

class LayerBase;
class LayerCacheCtx;
class LayerList;
class PlaneArrayN;
class LayerPtrList;
class ProgressSink;

// Replacement layers for a new paper, one per layer of the list and in its order; the list
// itself is not touched until exchangeAll. Every canvas covers the new paper. Null when there
// is nothing to do (no layers, or the same size with no offset) or on any failure.

// Each layer keeps its pixels one to one, moved by offset.
std::unique_ptr<LayerPtrList> resizeLayers(LayerList &list, Size newSize, Point offset,
                                           ProgressSink *progress);
// Each layer's canvas is resampled by the ratio of the new paper size to the old one. With a
// cache, each layer that it can load is read from its flat copy (see scaleLayerFrom).
std::unique_ptr<LayerPtrList> rescaleLayers(LayerList &list, Size newSize, ProgressSink *progress,
                                            LayerCacheCtx *cache = nullptr);
// Fills dstBox of dst (a created layer of the source's type) from srcBox of src: copied when
// the sizes match, else resampled by area averaging; extra planes follow. cachePlanes, when
// given, is a flat copy of src over its canvas: srcBox and a pixel around it get the colour
// bleed there and the resampling reads it.
bool scaleLayerFrom(LayerBase &dst, const Box &dstBox, const LayerBase &src, const Box &srcBox,
                    PlaneArrayN *cachePlanes = nullptr);
// Swaps every layer of the list with the one at the same position of other and renumbers;
// false, with both unchanged, when the counts differ.
bool exchangeAll(LayerList &list, LayerPtrList &other);

} // namespace morvane
