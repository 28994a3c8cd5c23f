#pragma once

#include "core/base/box.h"

#include <cstdint>
#include <memory>

namespace morvane {

class LayerBase;
class LayerList;
class LayerPtrList;
class PlaneArrayN;

// Where a transform puts the source rectangle: four destination corners in 16.16 (top-left,
// top-right, bottom-right, bottom-left) and, when hasMatrix, the affine map a, b, c, d, e, f
// (x' = a x + b y + c, y' = d x + e y + f) that draws the pixels; the corners then only size
// the canvas.
struct LayerTransformGeometry {
    Box srcRect;
    Point corners[4];
    bool hasMatrix = false;
    double matrix[6] = {1, 0, 0, 0, 1, 0};
    std::int32_t interpolation = 2;
};

// Whether the geometry can be drawn: a non-empty source rectangle and, with a matrix, finite
// values of a sane size (scales within 1/65536..65536, translations within the 16.16 range)
// with a non-zero determinant. Recorded geometry is refused, never clamped.
bool transformGeometryValid(const LayerTransformGeometry &geometry);

// The canvas of a transformed layer: the corners' integer cover joined with the paper.
Box transformCanvas(const Point corners[4], Size paper);

// Draws source (flat planes of the pixels being transformed, over the source's paper area)
// into the working layer, which is moved to the transformed canvas when it differs; the
// working layer's extra planes are drawn from extraSource when given. dirty receives the
// union of the working layer's former content and the drawn area. Null (the working layer
// deleted) on failure.
std::unique_ptr<LayerBase> renderTransform(LayerList &list, std::int32_t row,
                                           std::unique_ptr<LayerBase> work,
                                           const PlaneArrayN &source,
                                           const PlaneArrayN *extraSource,
                                           const LayerTransformGeometry &geometry, Box &dirty);
// Renders the working layer and puts the result in the row: alone when cutOut (the working
// layer was cut out of the row), else merged over a copy of the row's layer. The replaced
// layer goes to old. False leaves the list as it was.
bool transformLayer(LayerList &list, std::int32_t row, std::unique_ptr<LayerBase> work,
                    const PlaneArrayN &source, const PlaneArrayN *extraSource,
                    const LayerTransformGeometry &geometry, bool cutOut, Box &dirty,
                    std::unique_ptr<LayerBase> *old);

// Transforms every layer of rows first .. first + count - 1 that is shown within that range
// (folders themselves hold no pixels) with the same geometry, each from its own pixels and in
// its own place. Every result is made before any row changes, so a failure leaves every row
// as it was. rect grows from the geometry's source rectangle by each changed area; out
// receives the replaced layers. The number of layers transformed, or -1.
std::int32_t transformFolder(LayerList &list, std::int32_t first, std::int32_t count,
                             const LayerTransformGeometry &geometry, Box &rect, LayerPtrList *out);

} // namespace morvane
