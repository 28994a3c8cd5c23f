#pragma once

#include "core/base/box.h"

#include <cstdint>
#include <memory>

namespace morvane {

class BlkPlanes;
class BMPIF;
class LayerBase;
class LayerCacheCtx;
class LayerList;
class PlaneArrayN;
class ScaleImage;

// Sine and cosine in 16.16 of a turn by angle degrees (positive turns clockwise on screen).
// False for an angle that is not finite; any finite angle is taken modulo a whole turn.
bool rotationSinCos(float angle, std::int32_t &sine, std::int32_t &cosine);

// Fills the target rectangle of destination, 256 x 256 tiles at a time, with the source box
// turned about centre (16.16): each destination pixel is the area average of the unit square
// around its source position; pixels whose square misses the source keep their values.
bool runTiledRotation(ScaleImage &scaler, BMPIF &source, BMPIF &destination, const Box &sourceBox,
                      const Box &destinationBox, const Rect &target, Point centre,
                      std::int32_t sine, std::int32_t cosine);
// runTiledRotation with the 32-bit area-averaging scaler (its vector form from level 2 on).
bool rotateImageHQ32(std::int32_t level, BMPIF &source, BMPIF &destination, const Box &sourceBox,
                     const Box &destinationBox, const Rect &target, Point centre, std::int32_t sine,
                     std::int32_t cosine);
// The same plane by plane with the 8-bit scaler, from every plane of source into the plane of
// the same index of destination; the number of planes, 0 on failure.
std::int32_t rotatePlaneList(BlkPlanes &source, BlkPlanes &destination, const Box &sourceBox,
                             const Box &destinationBox, const Rect &target, Point centre,
                             std::int32_t sine, std::int32_t cosine);

// A normal layer turned by angle degrees about the middle of its canvas cut to the paper, on
// a canvas covering the paper and the turned content. cachePlanes, when given, is a flat copy
// of the layer's planes over its canvas (the current-layer cache's): the content and a pixel
// around it get the colour bleed there (transparent pixels take their visible neighbours'
// colour, so the averaging pulls in no hidden colour) and are read from it. Null for other
// layer types, a non-finite angle, geometry beyond the 16.16 range or any failure.
std::unique_ptr<LayerBase> makeRotatedLayer(LayerList &list, float angle, const LayerBase &layer,
                                            PlaneArrayN *cachePlanes = nullptr);
// Puts the turned copy of the row in its place; the old layer goes to old and changed
// receives the union of both layers' content. With a cache that can load the layer, the turn
// reads the cache's flat copy (which it marks stale). False (the list unchanged) for an angle
// of 0, a missing row or any failure.
bool rotateLayer(LayerList &list, std::int32_t index, float angle, Box &changed,
                 LayerCacheCtx *cache, std::unique_ptr<LayerBase> *old);

} // namespace morvane
