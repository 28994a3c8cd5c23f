// Scale, rotate and free transform of a layer's working copy.
#include "core/paper/layerTransform.h"

#include "core/base/blkPlanes.h"
#include "core/base/planeArray.h"
#include "core/paper/blkPlanesBlend.h"
#include "core/paper/layerBase.h"
#include "core/paper/layerBlendParams.h"
#include "core/paper/layerList.h"
#include "core/paper/layerPtrList.h"
#include "core/paper/mask.h"
#include "core/tools/transformRender.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

namespace morvane {
namespace {

// Bounds the four linear matrix terms; its reciprocal is the smallest determinant accepted.
constexpr double kMaxScale = 65536.0;
constexpr double kMaxShift = 32767.0;

// Draws by corners or by matrix. rect goes in as the area open to drawing and is read back by
// renderTransform as the area drawn. Only the matrix path checks the plane kinds here.
bool drawInto(BlkPlanes &dst, const PlaneArrayN &src, const LayerTransformGeometry &g, Box &rect) {
    Box srcRect = g.srcRect;
    if (!g.hasMatrix)
        return renderLayerByCorners(dst, src, srcRect, rect, g.corners, g.interpolation, nullptr);
    if (dst.kind() < 8 || dst.kind() > 12 || src.kind() < 1 || src.kind() > 3)
        return false;
    // The bottom row 0, 0, 1 completes the six affine values to a 3 x 3 matrix without
    // perspective.
    const Matrix3 m = {g.matrix[0], g.matrix[1], g.matrix[2], g.matrix[3], g.matrix[4],
                       g.matrix[5], 0.0,         0.0,         1.0};
    return renderLayerByMatrix(dst, src, srcRect, rect, m, g.interpolation, nullptr);
}

// The result of contentBounds is not looked at: if it writes nothing, the default Rect is
// returned.
Rect contentOrDefault(const LayerBase &layer) {
    Rect r;
    LayerList::contentBounds(layer, r);
    return r;
}

} // namespace

bool transformGeometryValid(const LayerTransformGeometry &g) {
    if (g.srcRect.isEmpty())
        return false;
    if (!g.hasMatrix)
        return true;
    const double *m = g.matrix;
    // Must come before the limits: a NaN shift would pass them, because NaN > limit is false and
    // the shifts do not enter the determinant.
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(m[i]))
            return false;
    for (int i : {0, 1, 3, 4})
        if (std::fabs(m[i]) > kMaxScale)
            return false;
    if (std::fabs(m[2]) > kMaxShift || std::fabs(m[5]) > kMaxShift)
        return false;
    // The determinant is the factor by which areas change, so the floor applies to both directions
    // together: a uniform scale of 1/256 gives exactly 1/65536 and passes, while 1/300 gives
    // 1/90000 and is refused. A mirrored image has a negative determinant, hence the absolute
    // value.
    const double det = m[0] * m[4] - m[1] * m[3];
    return std::fabs(det) >= 1.0 / kMaxScale;
}

Box transformCanvas(const Point corners[4], Size paper) {
    std::int32_t minX = corners[0].x, maxX = corners[0].x;
    std::int32_t minY = corners[0].y, maxY = corners[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, corners[i].x);
        maxX = std::max(maxX, corners[i].x);
        minY = std::min(minY, corners[i].y);
        maxY = std::max(maxY, corners[i].y);
    }
    // The shift rounds towards minus infinity, so a corner at -1.5 (-98304) gives -2 and the
    // partly covered pixel stays inside. The origin is never right of or below 0, which keeps the
    // whole paper on the canvas.
    const std::int32_t x0 = minX < 0 ? minX >> 16 : 0;
    const std::int32_t y0 = minY < 0 ? minY >> 16 : 0;
    // Adding 0xFFFF rounds up: 65537, just over 1, gives 2. The sum is made in 64 bits because a
    // corner near the 32-bit limit would overflow. With paper width 100 and corners from -1.5 to
    // 120.25, x0 is -2, right is 121 and the width is 123.
    const std::int64_t right = (std::int64_t{maxX} + 0xFFFF) >> 16;
    const std::int64_t bottom = (std::int64_t{maxY} + 0xFFFF) >> 16;
    return {x0, y0, static_cast<std::int32_t>(std::max<std::int64_t>(paper.w, right) - x0),
            static_cast<std::int32_t>(std::max<std::int64_t>(paper.h, bottom) - y0)};
}

std::unique_ptr<LayerBase> renderTransform(LayerList &list, std::int32_t row,
                                           std::unique_ptr<LayerBase> work,
                                           const PlaneArrayN &source,
                                           const PlaneArrayN *extraSource,
                                           const LayerTransformGeometry &geometry, Box &dirty) {
    const LayerBase *rowLayer = list.at(row);
    if (rowLayer == nullptr || work == nullptr || !work->hasImage() ||
        !transformGeometryValid(geometry))
        return nullptr;
    // The former content and the presence of extra planes are noted first, since work may be
    // replaced by an empty layer of another size below.
    const Rect before = contentOrDefault(*work);
    const bool hadExtra = work->hasExtraPlanes();
    const Box canvas = transformCanvas(geometry.corners, list.paperSize());
    if (canvas != work->rect()) {
        std::unique_ptr<LayerBase> moved = list.createLayer(
            row, canvas, work->type(), work->attrs().blendMode, work->attrs().opacity);
        if (moved == nullptr)
            return nullptr;
        // Attributes come from the layer in the row, while type, blend mode and opacity were
        // passed on from the working layer.
        moved->copyAttributes(*rowLayer);
        if (hadExtra && !moved->createExtraPlanes())
            return nullptr;
        work = std::move(moved);
    }
    if (!work->initImage())
        return nullptr;
    // Starts as the whole canvas; after drawing it is the area used for the thumbnail and for
    // dirty.
    Box rect = work->rect();
    if (!drawInto(*work->image(), source, geometry, rect))
        return nullptr;
    work->updateThumbnail(rect);
    // The old content counts as changed too, because the picture may have moved away from it.
    Rect all = before;
    unionRectBox(all, rect);
    dirty = {all.left, all.top, all.right - all.left, all.bottom - all.top};
    if (work->hasExtraPlanes() && extraSource != nullptr &&
        extraSource->planeCount == work->extraPlanes()->planeCount) {
        // The border planes follow the picture; a plane that cannot be drawn stays clear.
        Box extraRect = work->rect();
        drawInto(*work->extraPlanes(), *extraSource, geometry, extraRect);
    }
    return work;
}

bool transformLayer(LayerList &list, std::int32_t row, std::unique_ptr<LayerBase> work,
                    const PlaneArrayN &source, const PlaneArrayN *extraSource,
                    const LayerTransformGeometry &geometry, bool cutOut, Box &dirty,
                    std::unique_ptr<LayerBase> *old) {
    // Collected locally, so the caller's dirty is written only when the row has really been
    // replaced.
    Box changed;
    std::unique_ptr<LayerBase> result =
        renderTransform(list, row, std::move(work), source, extraSource, geometry, changed);
    if (result == nullptr)
        return false;
    if (!cutOut) {
        // The row can be dereferenced without a test because renderTransform has already returned
        // null for a missing one.
        const LayerBase &rowLayer = *list.at(row);
        // Merging goes into a duplicate, so a failed merge leaves the layer in the row as it was.
        // Each side of the merge brings its own opacity and blend mode.
        std::unique_ptr<LayerBase> base = list.duplicateLayerObject(&rowLayer, 0, false);
        if (base == nullptr)
            return false;
        base->copyAttributes(rowLayer);
        BlendParams into, from;
        into.opacity = base->attrs().opacity;
        into.mode = base->attrs().blendMode;
        from.opacity = result->attrs().opacity;
        from.mode = result->attrs().blendMode;
        if (!mergeFrom(*base->image(), *result->image(), into, from))
            return false;
        if (result->hasExtraPlanes() && base->hasExtraPlanes() &&
            !mergePlaneLists(*base->extraPlanes(), *result->extraPlanes()))
            return false;
        base->updateThumbnail(base->rect());
        result = std::move(base);
    }
    if (!list.replaceAt(row, std::move(result), old))
        return false;
    dirty = changed;
    return true;
}

std::int32_t transformFolder(LayerList &list, std::int32_t first, std::int32_t count,
                             const LayerTransformGeometry &geometry, Box &rect, LayerPtrList *out) {
    // Computed in 64 bits so that the range test cannot be fooled by overflow: first 2147483647
    // with count 2 gives 2147483648, not a negative number.
    const std::int64_t last = std::int64_t{first} + count - 1;
    if (first < 0 || count < 1 || last >= list.count())
        return -1;
    try {
        // Each result keeps its row number, because skipped rows break the link between position
        // and row: with row 3 a folder in 2..4, the entries are for rows 2 and 4.
        std::vector<std::pair<std::int32_t, std::unique_ptr<LayerBase>>> made;
        Box all = geometry.srcRect;
        for (std::int32_t i = first; i <= last; ++i) {
            const LayerBase &layer = *list.at(i);
            if (layer.isFolder() ||
                !list.isVisibleThrough(i, first, static_cast<std::int32_t>(last)))
                continue;
            Box canvas = layer.rect();
            std::unique_ptr<PlaneArrayN> source;
            std::unique_ptr<PlaneArrayN> extra;
            // A visible layer without an image fails the whole operation, unlike a folder or
            // hidden layer, which is passed over.
            if (!layer.hasImage() || !layer.image()->extractPlanes(canvas, source) ||
                source == nullptr)
                return -1;
            Box extraBox = layer.rect();
            if (layer.hasExtraPlanes() && !layer.extraPlanes()->extractPlanes(extraBox, extra))
                return -1;
            Box changed;
            // A failed duplicate needs no test here, since renderTransform returns null for a null
            // working layer.
            std::unique_ptr<LayerBase> result =
                renderTransform(list, i, list.duplicateLayerObject(&layer, 0, true), *source,
                                extra.get(), geometry, changed);
            if (result == nullptr)
                return -1;
            all = unionOfBoxes(all, changed);
            made.emplace_back(i, std::move(result));
        }
        // Runs only after every result has been made. Without out, the former layers are destroyed
        // here.
        for (auto &[row, layer] : made) {
            std::unique_ptr<LayerBase> former;
            list.replaceAt(row, std::move(layer), &former);
            if (out != nullptr)
                out->append(std::move(former));
        }
        rect = all;
        // Can be 0 when the range holds nothing but folders and hidden layers.
        return static_cast<std::int32_t>(made.size());
    } catch (const std::bad_alloc &) {
        return -1;
    }
}

} // namespace morvane
