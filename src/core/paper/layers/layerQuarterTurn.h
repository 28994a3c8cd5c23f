#pragma once

#include "core/base/blkPlanes.h"
#include "core/base/box.h"
#include "core/base/planeArray.h"

#include <cstdint>
#include <memory>

namespace morvane {

class LayerBase;
class LayerCacheCtx;
class LayerList;

// Copies the target rectangle of dst row by row from the flat planes of src, starting at the
// source point start and moving by columnStep along a row and by rowStep between rows: the
// pointer-step blit of quarter turns. Steps must be axis-aligned unit steps; target and source
// rectangles must lie in their images; the first row's ends must lie in sourceRect. A row whose
// ends leave sourceRect keeps what dst holds.
bool blitStepped(BlkPlanes &dst, const PlaneArrayN &src, const Rect &targetRect,
                 const Rect &sourceRect, Point start, Point columnStep, Point rowStep);

// The point a layer turns about, as edges: its canvas cut to the paper, except that a canvas
// wholly right of (or below) the paper keeps its own edges and one wholly left of it turns
// between x = 0 and its right edge.
Rect turnCentreEdges(const Box &canvas, Size paper);

// Whether a turn of the layer has anything to carry: pixels with alpha, or extra planes.
bool hasSomethingToTurn(const LayerBase &layer);
// The turn of a layer with nothing to carry: a blank layer of the type over the paper with the
// layer's attributes. Its canvas, however far it reached, held nothing; turned, it would only
// spread over the turned bounds for every later command to walk (a turned empty layer of a
// 12000 x 8 paper covers 12000 x 12000). Null on failure.
std::unique_ptr<LayerBase> blankTurnedLayer(LayerList &list, const LayerBase &layer,
                                            std::int32_t type);

// A copy of the layer at index turned by (turns & 3) counter-clockwise quarter turns, on a
// canvas covering the paper and the turned content (a blank one when the layer has nothing
// to turn); every pixel moved, none resampled. The
// pixels are read from the current-layer cache's flat copy of the layer (and then of its
// extra planes), which is left stale. Null for turns & 3 == 0, a missing layer, no cache or
// one that cannot load the layer, extra planes of another kind than two-plane ones, or any
// failure.
std::unique_ptr<LayerBase> makeQuarterTurnedLayer(LayerList &list, std::int32_t index,
                                                  std::int32_t turns, LayerCacheCtx *cache);

// Puts the turned copy in the layer's place; the old layer goes to old and changed receives
// the union of both layers' content. False leaves the list as it was.
bool quarterTurnLayer(LayerList &list, std::int32_t index, std::int32_t turns, LayerCacheCtx *cache,
                      Box &changed, std::unique_ptr<LayerBase> *old);

} // namespace morvane
