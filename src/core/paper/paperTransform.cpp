// Transforms of a layer, of the part of a layer under a mask, and of the layers of a folder.
#include "core/base/appException.h"
#include "core/base/paperLimits.h"
#include "core/paper/blockTransformRenderer_p.h"
#include "core/paper/layers/editTarget.h"
#include "core/paper/layers/layerMovePrep.h"
#include "core/paper/layers/layerPtrList.h"
#include "core/paper/layers/layerTransform.h"
#include "core/paper/paper.h"
#include "core/paper/transformParams.h"

#include <algorithm>
#include <new>
#include <vector>

namespace morvane {
namespace {

// Whether a 16.16 coordinate lies within reach pixels beyond 0..side.
bool withinReach(std::int32_t fixed, std::int32_t side, std::int32_t reach) {
    // Widened to 64 bits before shifting. A side of 30000 with a reach of 30000 gives 60000 << 16
    // = 3932160000, which no longer fits in 32 bits. Both ends are inclusive: side 1000 and reach
    // 500 allow -500 to 1500 pixels.
    const std::int64_t v = fixed;
    return v >= -(std::int64_t{reach} << 16) && v <= (std::int64_t{side} + reach) << 16;
}

} // namespace

// A mask with an image decides first, and copyOption then selects between the two kinds of masked
// move. Without such a mask only a whole-layer target can be prepared, so a mask target whose mask
// is empty fails.
bool Paper::prepareEditTarget(EditTarget &target) {
    if (const Mask *mask = masks_.at(target.maskIndex); mask && mask->hasImage())
        return target.copyOption != 0 ? prepareMaskedMove(layers_, target, *mask)
                                      : prepareMaskedMoveKeep(layers_, target, *mask);
    return target.kind == EditTarget::kLayer && prepareMove(layers_, target);
}

// Hands out pointers to the paper's own lists and to the cache, so the result must not outlive
// either of them.
EditTargetSource Paper::editTargetSource(LayerCacheCtx &cache) {
    return {&layers_, &masks_, &cache, size()};
}

// Checks the request and turns it into a geometry. The four corners are needed in every case, the
// six matrix values only in matrix form.
bool Paper::transformGeometry(const TransformParams &params, const Point corners[4],
                              const double *matrix, LayerTransformGeometry &out) const {
    if (corners == nullptr || (params.matrixForm && matrix == nullptr))
        return false;
    // Built in a local and copied out at the end, so a refused request leaves out unchanged.
    LayerTransformGeometry g;
    g.srcRect = params.srcRect;
    g.interpolation = static_cast<std::int32_t>(params.interpolation);
    std::copy(corners, corners + 4, g.corners);
    g.hasMatrix = params.matrixForm;
    if (g.hasMatrix)
        std::copy(matrix, matrix + 6, g.matrix);
    if (!transformGeometryValid(g))
        return false;
    // A transformed layer may reach beyond the paper as far as a layer canvas may.
    const std::int32_t reachX = limits_ ? limits_->maxWidth : PaperLimits::kDefaultMaxSide;
    const std::int32_t reachY = limits_ ? limits_->maxHeight : PaperLimits::kDefaultMaxSide;
    // One corner out of reach is enough to refuse the whole transform.
    for (int i = 0; i < 4; ++i)
        if (!withinReach(g.corners[i].x, width_, reachX) ||
            !withinReach(g.corners[i].y, height_, reachY))
            return false;
    out = g;
    return true;
}

// Fills the target and fetches its work image. It must run after transformGeometry, which assigns
// the whole geometry and would wipe the weightedSource flag set here. After a failed preparation
// the target is reset.
bool Paper::prepareTransform(EditTarget &target, LayerCacheCtx &cache, std::int32_t row,
                             std::int32_t maskIndex, const TransformParams &params,
                             LayerTransformGeometry &geometry) {
    target.reset();
    target.layerIndex = row;
    target.maskIndex = maskIndex;
    // A negative mask index means that the whole layer moves; otherwise only the part under that
    // mask does.
    target.kind = maskIndex < 0 ? EditTarget::kLayer : EditTarget::kMask;
    target.margin = params.margin;
    // Replacing the whole layer means the part that moves is cut out of it.
    target.copyOption = params.keepRest == 0 ? 1 : 0;
    target.shiftOption = 0;
    target.wholeImage = true;
    if (!prepareEditTarget(target) || !target.visitImage(editTargetSource(cache), false)) {
        target.reset();
        return false;
    }
    PlaneArray4 *work = target.workImage;
    if (params.matrixForm && isFlatPlaneKind(work->kind())) {
        const Box &r = params.srcRect;
        // The weighted area is one pixel larger on each side, so the neighbours of edge pixels are
        // included: {10, 20, 100, 50} becomes {9, 19, 102, 52}.
        geometry.weightedSource = applyAlphaPlane(*work, {r.x - 1, r.y - 1, r.w + 2, r.h + 2});
    }
    return true;
}

// Geometry and target live only for this call. Any memory failure inside is turned into false by
// the wrapper.
bool Paper::transformLayer(LayerCacheCtx &cache, std::int32_t row, std::int32_t maskIndex,
                           const TransformParams &params, const Point corners[4],
                           const double *matrix, Box &rect, std::unique_ptr<LayerBase> *old) {
    return failOnMemoryFailure(false, [&] {
        LayerTransformGeometry geometry;
        EditTarget target;
        if (!transformGeometry(params, corners, matrix, geometry) ||
            !prepareTransform(target, cache, row, maskIndex, params, geometry))
            return false;
        return morvane::transformLayer(layers_, target, geometry, rect, old);
    });
}

// Transforms the layer part under the mask and, when oldMask is given, the mask along with it. A
// null oldMask means that the mask stays where it is, not merely that the caller has no use for
// the old one; transformRange depends on this.
bool Paper::transformLayerWithMask(LayerCacheCtx &cache, std::int32_t row, std::int32_t maskIndex,
                                   const TransformParams &params, const Point corners[4],
                                   const double *matrix, Box &rect, std::unique_ptr<LayerBase> *old,
                                   std::unique_ptr<Mask> *oldMask) {
    return failOnMemoryFailure(false, [&] {
        LayerTransformGeometry geometry;
        EditTarget target;
        if (!transformGeometry(params, corners, matrix, geometry) ||
            !prepareTransform(target, cache, row, maskIndex, params, geometry))
            return false;
        // The new mask is made before the layer changes, so that a failure changes nothing.
        std::unique_ptr<Mask> moved;
        if (oldMask) {
            BlockTransformRenderer renderer;
            Box written;
            // A whole-layer target makes no new mask, so asking for oldMask without a mask index
            // ends in failure just below.
            if (target.kind == EditTarget::kMask)
                moved =
                    masks_.transformMask(target.maskIndex, target.maskImage, renderer,
                                         geometry.interpolation, params.srcRect, geometry.corners,
                                         geometry.hasMatrix ? geometry.matrix : nullptr, written);
            if (!moved)
                return false;
        }
        std::unique_ptr<LayerBase> former;
        Box changed;
        if (!transformLayerAndMask(layers_, target, params.blendKind, geometry, changed, &former))
            return false;
        // If the new mask cannot be put in place, the former layer is put back, so layer and mask
        // change together or not at all.
        if (moved && !masks_.replaceAt(maskIndex, std::move(moved), oldMask)) {
            layers_.replaceAt(row, std::move(former), nullptr);
            return false;
        }
        // Written only after both replacements have succeeded.
        rect = changed;
        handOut(std::move(former), old);
        return true;
    });
}

// Transforms the visible, non-folder rows of a range as one step: either all of them change or
// none. Returns how many were transformed, or -1. A range without such rows gives 0, with rect
// equal to the source rectangle and the mask unmoved.
std::int32_t Paper::transformRange(LayerCacheCtx &cache, std::int32_t first, std::int32_t count,
                                   std::int32_t maskIndex, const TransformParams &params,
                                   const Point corners[4], const double *matrix, Box &rect,
                                   std::unique_ptr<LayerPtrList> *out,
                                   std::unique_ptr<Mask> *oldMask) {
    layers_.renumber();
    // Computed in 64 bits so that a huge count cannot wrap: first 5 with count 2147483647 gives
    // 2147483651, which the range check then refuses.
    const std::int64_t last = std::int64_t{first} + count - 1;
    if (first < 0 || count < 1 || last >= layers_.count())
        return -1;
    std::vector<std::int32_t> rows;
    std::unique_ptr<LayerPtrList> replaced;
    try {
        // Position k in rows and position k in replaced belong together, which is how the rollback
        // finds the place of each layer.
        for (auto i = first; i <= last; ++i)
            if (!layers_.at(i)->isFolder() &&
                layers_.isVisibleThrough(i, first, static_cast<std::int32_t>(last)))
                rows.push_back(i);
        // Every place in the list is made first, so that no replaced layer can be lost.
        replaced = std::make_unique<LayerPtrList>();
        for (std::size_t k = 0; k < rows.size(); ++k)
            replaced->append(nullptr);
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return -1;
    }
    std::unique_ptr<Mask> maskHolder;
    Box all = params.srcRect;
    std::int32_t done = 0;
    for (; done < replaced->count(); ++done) {
        const std::int32_t row = rows[static_cast<std::size_t>(done)];
        const bool withMask = maskIndex >= 0;
        const bool lastRow = done + 1 == replaced->count();
        std::unique_ptr<LayerBase> former;
        Box changed;
        // All rows must be cut by the same unmoved mask, so it moves only with the last one. With
        // rows 3, 4 and 6, the calls for 3 and 4 pass null and the call for 6 passes a pointer.
        // maskHolder steps in when the caller wants no old mask, because null would leave the mask
        // behind.
        const bool ok =
            withMask ? transformLayerWithMask(cache, row, maskIndex, params, corners, matrix,
                                              changed, &former,
                                              lastRow ? (oldMask ? oldMask : &maskHolder) : nullptr)
                     : transformLayer(cache, row, -1, params, corners, matrix, changed, &former);
        if (!ok || former == nullptr)
            break;
        // The replaced layer keeps its row number for whoever puts it back. The swap then moves it
        // into the place reserved above.
        former->setIndex(row);
        replaced->swapAt(done, former);
        all = unionOfBoxes(all, changed);
    }
    // Undoes the rows in reverse order. If the third row failed, done is 2, and positions 1 and 0
    // are restored. The mask needs no undoing, since it moves only in the last row's call, which
    // restores its own layer when the mask cannot be replaced.
    if (done < replaced->count()) {
        // Every row transformed so far gets its layer back.
        while (done-- > 0) {
            std::unique_ptr<LayerBase> former;
            replaced->swapAt(done, former);
            layers_.replaceAt(rows[static_cast<std::size_t>(done)], std::move(former), nullptr);
        }
        return -1;
    }
    rect = all;
    // Read before the list is moved to the caller, after which replaced is null.
    const std::int32_t n = replaced->count();
    if (out)
        *out = std::move(replaced);
    return n;
}

// Passes -1 as the mask index, so whole layers move even if params names a mask.
std::int32_t Paper::transformFolder(LayerCacheCtx &cache, std::int32_t first, std::int32_t count,
                                    const TransformParams &params, const Point corners[4],
                                    const double *matrix, Box &rect,
                                    std::unique_ptr<LayerPtrList> *out) {
    return transformRange(cache, first, count, -1, params, corners, matrix, rect, out, nullptr);
}

std::int32_t Paper::transformFolderWithMask(LayerCacheCtx &cache, std::int32_t first,
                                            std::int32_t count, const TransformParams &params,
                                            const Point corners[4], const double *matrix, Box &rect,
                                            std::unique_ptr<LayerPtrList> *out,
                                            std::unique_ptr<Mask> *oldMask) {
    // A negative index would make transformRange move whole layers, so it is refused here.
    if (params.maskIndex < 0)
        return -1;
    return transformRange(cache, first, count, params.maskIndex, params, corners, matrix, rect, out,
                          oldMask);
}

} // namespace morvane
