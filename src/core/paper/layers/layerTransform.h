#pragma once

#include "core/base/box.h"

#include <cstdint>
#include <memory>

namespace morvane {

class BlkPlanes;
class EditTarget;
class LayerBase;
class LayerList;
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
    // The source's colours were weighted by their alpha (applyAlphaPlane) so that resampling
    // takes no colour from transparent pixels; the drawn colours are divided by it again.
    bool weightedSource = false;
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
// union of the working layer's former content and the drawn area. The working layer's reduced
// image is left as it is (a live preview shows none; transformLayer rebuilds it for a layer
// that goes into the list). Null (the working layer deleted) on failure.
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

// Multiplies every plane but the last by the last one (the alpha) inside rect (paper
// coordinates, cut to the array), so that colours carry their coverage before they are
// resampled. False when rect misses the array or the planes are not one-byte planes.
bool applyAlphaPlane(PlaneArrayN &planes, const Box &rect);
// The reverse for a layer's block planes inside rect: every colour plane divided by the last
// plane (rounded, at most 255). Pixels with alpha 0 or 255 keep their bytes, and rows that do
// not change are not written, so uniform blocks stay uniform. False when the planes cannot be
// read or written.
bool removeAlphaWeight(BlkPlanes &planes, const Box &rect);

// The working layer a transform or filter draws into, given up by the target: the second
// working layer for a mask target (kind 2), else the first. Null unless the row exists, the
// target's working layers hold images (both of them for kind 2) and the target owns the one
// taken.
std::unique_ptr<LayerBase> takeWorkingLayer(const LayerList &list, EditTarget &target);

// renderTransform from an edit target whose working images exist: its working layer drawn
// from its working image, the extra planes from its extra-plane images.
std::unique_ptr<LayerBase> renderTransform(LayerList &list, EditTarget &target,
                                           const LayerTransformGeometry &geometry, Box &dirty);
// transformLayer from an edit target; the target's first option byte says whether the
// working layer was cut out of the row.
bool transformLayer(LayerList &list, EditTarget &target, const LayerTransformGeometry &geometry,
                    Box &dirty, std::unique_ptr<LayerBase> *old);
// Renders the target's working layer and blends it (blendKind 1: as a normal layer at full
// opacity) into the rest of the row: the target's first working layer when it was cut out,
// else a copy of the row's layer; the canvas grows to hold the result. The result goes in the
// row, the replaced layer to old, and rect receives the new canvas. False leaves the list as
// it was.
bool transformLayerAndMask(LayerList &list, EditTarget &target, std::int32_t blendKind,
                           const LayerTransformGeometry &geometry, Box &rect,
                           std::unique_ptr<LayerBase> *old);

} // namespace morvane
