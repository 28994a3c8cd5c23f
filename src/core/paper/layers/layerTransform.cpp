// Scale, rotate and free transform of a layer's working copy.
#include "core/paper/layers/layerTransform.h"

#include "core/base/appException.h"
#include "core/base/blkImgChannel.h"
#include "core/base/blkPlanes.h"
#include "core/base/planeArray.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendRowSet.h"
#include "core/paper/layers/editTarget.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "core/tools/transformRender.h"
#include "platform/parallelFor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

namespace morvane {
namespace {

// Largest size of a scale or shear entry of the matrix; its reciprocal is the smallest determinant
// accepted.
constexpr double kMaxScale = 65536.0;
// Largest shift, either way, in matrix entries 2 and 5.
constexpr double kMaxShift = 32767.0;
// The side of the square pieces of a block unweighted at a time.
constexpr std::int32_t kPieceSide = 64;

// Draws by the four corners or, when the geometry has one, by its matrix. rect goes in as the area
// open to drawing and comes back as the rectangle drawn.
bool drawInto(BlkPlanes &dst, const PlaneArrayN &src, const LayerTransformGeometry &g, Box &rect) {
    Box srcRect = g.srcRect;
    if (!g.hasMatrix)
        return renderLayerByCorners(dst, src, srcRect, rect, g.corners, g.interpolation, nullptr);
    if (!isBlkPlaneKind(dst.kind()) || !isFlatPlaneKind(src.kind()))
        return false;
    // The six stored values are the upper two rows; the last row 0 0 1 makes the mapping affine.
    const Matrix3 m = {g.matrix[0], g.matrix[1], g.matrix[2], g.matrix[3], g.matrix[4],
                       g.matrix[5], 0.0,         0.0,         1.0};
    return renderLayerByMatrix(dst, src, srcRect, rect, m, g.interpolation, nullptr);
}

// A layer for which contentBounds stores nothing yields a default Rect.
Rect contentOrDefault(const LayerBase &layer) {
    Rect r;
    LayerList::contentBounds(layer, r);
    return r;
}

// Moves base to a canvas that also holds what was drawn into drawn, so that nothing drawn
// beyond base's canvas is lost when drawn joins it.
bool coverContent(LayerList &list, std::unique_ptr<LayerBase> &base, const LayerBase &drawn) {
    const Rect content = contentOrDefault(drawn);
    // A base from x = 0, 100 wide, with content starting at x = -20 moves to a canvas from -20
    // that is 120 wide. If the copy fails base is null and its old layer is gone, so callers must
    // give up on false.
    const Box canvas = unionOfBoxes(base->rect(), Box::fromRect(content));
    if (canvas != base->rect())
        base = list.relocatedCopy(*base, canvas);
    return base != nullptr;
}

// The target's extra-plane images as one source for the working layer's extra planes.
std::unique_ptr<PlaneArrayN> extraSourceOf(const EditTarget &target, const LayerBase &work) {
    // Without extra planes there is nothing to fill, and render skips that step when it gets null.
    if (!work.hasExtraPlanes())
        return nullptr;
    Channel *planes[2] = {nullptr, nullptr};
    return planeArrayFromImagePair(target, planes, work.extraPlanes()->planeCount);
}

// c * 255 / a rounded as the blend engine's unpremultiply rounds it, at [a * 256 + c]; the
// rows of alpha 0 and 255 give c back, as the colour of an empty or whole pixel stays.
const std::uint8_t *unweightTable() {
    // Built once, on the first call, and only read afterwards, so worker threads can share it. For
    // example alpha 51 and colour 20 give 20 * 255 / 51 = 100, found at 51 * 256 + 20.
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> t(256 * 256);
        std::uint8_t alpha[256];
        for (std::size_t a = 0; a < 256; ++a) {
            std::uint8_t *row = t.data() + a * 256;
            for (std::size_t c = 0; c < 256; ++c)
                row[c] = static_cast<std::uint8_t>(c);
            if (a == 0 || a == 255)
                continue;
            // The row already holds the colours 0 to 255 in order, so one call under a constant
            // alpha fills all 256 entries.
            std::fill(alpha, alpha + 256, static_cast<std::uint8_t>(a));
            rowUnpremultiplyRounded(row, alpha, nullptr, nullptr, 256);
        }
        return t;
    }();
    return table.data();
}

// Whether a row of alpha holds a value other than 0 and 255.
bool partlyCovered(const std::uint8_t *a, std::int32_t w) {
    std::uint8_t any = 0;
    // Subtracting 1 in eight bits turns 0 into 255 and 255 into 254, while 1 to 254 become 0 to
    // 253. One comparison with 254 thus picks out the partial values.
    for (std::int32_t x = 0; x < w; ++x)
        any |= static_cast<std::uint8_t>(a[x] - 1) < 254 ? 1 : 0;
    return any != 0;
}

// The colour planes of block bp divided by its alpha inside part (image coordinates, in the
// block, at most kPieceSide square). A uniform colour block is given pixels only when a pixel
// of it changes.
bool unweightPiece(BlkPlanes &planes, BlockPoint bp, const Box &part, const std::uint8_t *table) {
    const std::int32_t n = planes.planeCount;
    const BlkImgChannel &alpha = *planes.plane(n - 1);
    const Box square = planes.grid.blockRect(bp);
    // part is in image coordinates; x0 and y0 are its offset inside the block, used to address the
    // block's own pixels.
    const std::int32_t x0 = part.x - square.x, y0 = part.y - square.y;
    // The block's alpha rows (those with a partial coverage) and where they lie.
    std::uint8_t rows[kPieceSide * kPieceSide];
    bool partial[kPieceSide] = {};
    bool anyPartial = false;
    // The alpha is copied out before any colour is touched, and a short read fails the piece while
    // it is still unchanged.
    for (std::int32_t y = 0; y < part.h; ++y) {
        std::uint8_t *a = rows + y * kPieceSide;
        const auto w = static_cast<std::uint32_t>(part.w);
        if (alpha.readRow({part.x, part.y + y}, part.w, a, w) != w)
            return false;
        partial[y] = partlyCovered(a, part.w);
        anyPartial = anyPartial || partial[y];
    }
    // Alpha 0 and 255 give every colour back unchanged, so a wholly empty or solid piece ends here
    // without touching a colour block.
    if (!anyPartial)
        return true;
    for (std::int32_t i = 0; i + 1 < n; ++i) {
        BlkImgChannel &plane = *planes.plane(i);
        if (plane.getKind() != kBlkImgChannelKind)
            continue; // a constant plane takes no writes
        ImgBlock *block = plane.findBlock(bp);
        if (block == nullptr)
            return false;
        // A block without data stands for one value everywhere. Black stays 0 under every alpha,
        // so such a block remains uniform, while value 40 under alpha 204 becomes 50 and forces
        // real pixels to be allocated.
        if (!block->hasData) {
            const auto v = static_cast<std::uint8_t>(block->value);
            bool changes = false;
            for (std::int32_t y = 0; y < part.h && !changes; ++y)
                for (std::int32_t x = 0; partial[y] && x < part.w && !changes; ++x)
                    changes = table[rows[y * kPieceSide + x] * 256 + v] != v;
            if (!changes)
                continue;
            if (!plane.allocBlockData(*block))
                return false;
        }
        std::ptrdiff_t step = 0;
        auto *pixels = const_cast<std::uint8_t *>(plane.blockPixels(*block, step));
        for (std::int32_t y = 0; y < part.h; ++y) {
            if (!partial[y])
                continue;
            const std::uint8_t *a = rows + y * kPieceSide;
            std::uint8_t *c = pixels + (y0 + y) * step + x0;
            // Pixels of alpha 0 or 255 in a partial row go through the table too; its rows for
            // them return the colour, so no test per pixel is needed.
            for (std::int32_t x = 0; x < part.w; ++x)
                c[x] = table[a[x] * 256 + c[x]];
        }
    }
    return true;
}

// renderTransform; drawn receives the rectangle drawn, whose reduced image the caller
// rebuilds when the layer is to be shown in the list.
std::unique_ptr<LayerBase> render(LayerList &list, std::int32_t row,
                                  std::unique_ptr<LayerBase> work, const PlaneArrayN &source,
                                  const PlaneArrayN *extraSource,
                                  const LayerTransformGeometry &geometry, Box &dirty, Box &drawn) {
    const LayerBase *rowLayer = list.at(row);
    if (rowLayer == nullptr || work == nullptr || !work->hasImage() ||
        !transformGeometryValid(geometry))
        return nullptr;
    // Measured before work may be replaced by an empty layer below, since the area the old content
    // covered has to be redrawn as well.
    const Rect before = contentOrDefault(*work);
    // Read now because the layer that may replace work has no extra planes until they are created
    // for it.
    const bool hadExtra = work->hasExtraPlanes();
    const Box canvas = transformCanvas(geometry.corners, list.paperSize());
    // The canvas has to hold the transformed corners as well as the paper. Only attributes go over
    // to the new layer, not pixels: the picture is drawn from source.
    if (canvas != work->rect()) {
        std::unique_ptr<LayerBase> moved = list.createLayer(
            row, canvas, work->type(), work->attrs().blendMode, work->attrs().opacity);
        if (moved == nullptr)
            return nullptr;
        moved->copyAttributes(*rowLayer);
        if (hadExtra && !moved->createExtraPlanes())
            return nullptr;
        work = std::move(moved);
    }
    if (!work->initImage())
        return nullptr;
    Box rect = work->rect();
    // A weighted source has its colours already multiplied by alpha, so interpolation mixes them
    // in proportion to coverage. The division by alpha must come after drawing, over the rectangle
    // that was drawn.
    if (!drawInto(*work->image(), source, geometry, rect) ||
        (geometry.weightedSource && !removeAlphaWeight(*work->image(), rect)))
        return nullptr;
    drawn = rect;
    // The changed area joins three parts: the content before, the rectangle drawn and the content
    // now.
    Rect all = before;
    unionRectBox(all, rect);
    // Each block the image reaches is drawn whole from all the source holds, which may lie
    // beyond the source rectangle: what the layer holds now has changed too.
    unionRectBox(all, Box::fromRect(contentOrDefault(*work)));
    dirty = Box::fromRect(all);
    // With no source, or one with another number of planes, this step is passed over and the
    // picture alone is the result.
    if (work->hasExtraPlanes() && extraSource != nullptr &&
        extraSource->planeCount == work->extraPlanes()->planeCount) {
        // The border planes follow the picture; a layer whose border could not follow is no
        // result.
        Box extraRect = work->rect();
        if (!drawInto(*work->extraPlanes(), *extraSource, geometry, extraRect))
            return nullptr;
    }
    return work;
}

} // namespace

// Without a matrix only the source rectangle is checked here; the corners are not looked at.
bool transformGeometryValid(const LayerTransformGeometry &g) {
    if (g.srcRect.isEmpty())
        return false;
    if (!g.hasMatrix)
        return true;
    const double *m = g.matrix;
    // This has to come first: a comparison with NaN is false, so NaN would slip through the limits
    // below.
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(m[i]))
            return false;
    for (int i : {0, 1, 3, 4})
        if (std::fabs(m[i]) > kMaxScale)
            return false;
    if (std::fabs(m[2]) > kMaxShift || std::fabs(m[5]) > kMaxShift)
        return false;
    // A determinant near 0 flattens the picture to a line and leaves no usable inverse. Scaling
    // both axes by 0.01 gives 0.0001 and passes the limit of about 0.000015; scaling both by 0.001
    // gives 0.000001 and fails.
    const double det = m[0] * m[4] - m[1] * m[3];
    return std::fabs(det) >= 1.0 / kMaxScale;
}

// The corners are fixed point with 16 fraction bits. The result is the smallest whole-pixel box
// that holds them and the whole paper.
Box transformCanvas(const Point corners[4], Size paper) {
    std::int32_t minX = corners[0].x, maxX = corners[0].x;
    std::int32_t minY = corners[0].y, maxY = corners[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, corners[i].x);
        maxX = std::max(maxX, corners[i].x);
        minY = std::min(minY, corners[i].y);
        maxY = std::max(maxY, corners[i].y);
    }
    // The shift rounds down, so a left edge at -1.5 (-98304) gives x0 = -2. Corners right of 0
    // leave the origin at 0.
    const std::int32_t x0 = minX < 0 ? minX >> 16 : 0;
    const std::int32_t y0 = minY < 0 ? minY >> 16 : 0;
    // Adding 0xFFFF before the shift rounds up: 100.5 (6586368) gives 101. With x0 = -2 and a
    // paper 80 wide the canvas is 103 wide. The sum is taken in 64 bits because it could overflow
    // 32 near the top of the range.
    const std::int64_t right = (std::int64_t{maxX} + 0xFFFF) >> 16;
    const std::int64_t bottom = (std::int64_t{maxY} + 0xFFFF) >> 16;
    return {x0, y0, static_cast<std::int32_t>(std::max<std::int64_t>(paper.w, right) - x0),
            static_cast<std::int32_t>(std::max<std::int64_t>(paper.h, bottom) - y0)};
}

// The result is only returned: the list keeps its row, and the reduced image is not rebuilt. dirty
// may have been written even when null comes back, so use it only on success.
std::unique_ptr<LayerBase> renderTransform(LayerList &list, std::int32_t row,
                                           std::unique_ptr<LayerBase> work,
                                           const PlaneArrayN &source,
                                           const PlaneArrayN *extraSource,
                                           const LayerTransformGeometry &geometry, Box &dirty) {
    Box drawn;
    return render(list, row, std::move(work), source, extraSource, geometry, dirty, drawn);
}

bool transformLayer(LayerList &list, std::int32_t row, std::unique_ptr<LayerBase> work,
                    const PlaneArrayN &source, const PlaneArrayN *extraSource,
                    const LayerTransformGeometry &geometry, bool cutOut, Box &dirty,
                    std::unique_ptr<LayerBase> *old) {
    // Kept in locals so that the caller's dirty is written only once the row has been replaced.
    Box changed, drawn;
    std::unique_ptr<LayerBase> result =
        render(list, row, std::move(work), source, extraSource, geometry, changed, drawn);
    if (result == nullptr)
        return false;
    // With cutOut the drawn layer becomes the row as it is; otherwise it is merged onto a
    // duplicate of the row's present layer.
    if (cutOut) {
        result->updateThumbnail(drawn);
    } else {
        // The row can be dereferenced without a test because render returns null when it does not
        // exist.
        const LayerBase &rowLayer = *list.at(row);
        std::unique_ptr<LayerBase> base = list.duplicateLayerObject(&rowLayer, 0, true);
        if (base == nullptr)
            return false;
        // The base is widened first, since the result may reach beyond its canvas; then the
        // picture is merged, and last the planes.
        if (!coverContent(list, base, *result) || !base->mergeFrom(*result) ||
            !LayerList::mergePlanes(*base, *result))
            return false;
        base->updateThumbnail(base->rect());
        result = std::move(base);
    }
    if (!list.replaceAt(row, std::move(result), old))
        return false;
    dirty = changed;
    return true;
}

// The counterpart of removeAlphaWeight for a flat array of 8-bit samples: each colour plane is
// multiplied by the last plane, which stays as it is. Unlike there, a rectangle that misses the
// planes is a failure.
bool applyAlphaPlane(PlaneArrayN &planes, const Box &rect) {
    const std::int32_t n = planes.planeCount;
    if (n < 1 || planes.bytesPerSample() != 1)
        return false;
    Box area = rect;
    if (!intersectBox(area, planes.rect))
        return false;
    const Channel *alpha = planes.entryAt(n - 1);
    if (alpha == nullptr)
        return false;
    for (std::int32_t i = 0; i + 1 < n; ++i) {
        Channel *plane = planes.entryAt(i);
        if (plane == nullptr)
            return false;
        for (std::int32_t y = area.y; y < area.y + area.h; ++y) {
            // Pixels are addressed from the array's own corner: with planes.rect.x = -10, image
            // column 5 is column 15 of the plane.
            const Point at{area.x - planes.rect.x, y - planes.rect.y};
            BlendDispatch::rowMultiply(plane->getPixelPtr(at.x, at.y),
                                       alpha->getPixelPtr(at.x, at.y), area.w);
        }
    }
    return true;
}

bool removeAlphaWeight(BlkPlanes &planes, const Box &rect) {
    const std::int32_t n = planes.planeCount;
    Box area = rect;
    // Without a colour plane beside the alpha, or without any overlap, there is nothing to divide,
    // and that counts as success.
    if (n < 2 || !intersectBox(area, planes.box()))
        return true;
    BlkImgChannel *alpha = planes.plane(n - 1);
    if (alpha == nullptr)
        return false;
    // Every plane is checked before the first pixel changes, so a missing one fails with the image
    // untouched.
    for (std::int32_t i = 0; i + 1 < n; ++i)
        if (planes.plane(i) == nullptr)
            return false;
    const BlockBase &g = planes.grid;
    // The last pixel is x + w - 1; without the -1 an area ending on a block edge would take in the
    // next block too.
    const std::int32_t bx0 = g.blockOf(area.x), bx1 = g.blockOf(area.x + area.w - 1);
    const std::int32_t by0 = g.blockOf(area.y), by1 = g.blockOf(area.y + area.h - 1);
    const std::uint8_t *table = unweightTable();
    return failOnMemoryFailure(false, [&] {
        // Each block is unweighted from its own pixels alone, so rows of blocks go to the
        // worker threads.
        std::atomic<bool> ok{true};
        parallelFor(static_cast<std::size_t>(by1 - by0 + 1), 1, [&](std::size_t row) {
            const std::int32_t by = by0 + static_cast<std::int32_t>(row);
            // The flag is read here only to stop early, so relaxed order is enough. Pieces already
            // divided stay divided after a failure; render then discards the whole layer.
            for (std::int32_t bx = bx0; bx <= bx1 && ok.load(std::memory_order_relaxed); ++bx) {
                Box block = g.blockRect({bx, by});
                if (!intersectBox(block, area))
                    continue;
                // The alpha buffer of unweightPiece holds one kPieceSide square, so larger areas
                // are split: a width of 100 gives pieces of 64 and 36.
                for (std::int32_t y = 0; y < block.h; y += kPieceSide)
                    for (std::int32_t x = 0; x < block.w; x += kPieceSide) {
                        const Box piece{block.x + x, block.y + y, std::min(kPieceSide, block.w - x),
                                        std::min(kPieceSide, block.h - y)};
                        if (!unweightPiece(planes, {bx, by}, piece, table))
                            ok = false;
                    }
            }
        });
        return ok.load();
    });
}

// Moves the layer to be transformed out of the target. It can be taken once: the emptied slot
// makes a second call return null.
std::unique_ptr<LayerBase> takeWorkingLayer(const LayerList &list, EditTarget &target) {
    if (list.at(target.layerIndex) == nullptr)
        return nullptr;
    const auto holdsImage = [](const LayerSlot &slot) {
        return slot.layer != nullptr && slot.layer->hasImage();
    };
    LayerSlot *slot = nullptr;
    if (target.kind == EditTarget::kLayer || target.kind == EditTarget::kLayerWithMargin) {
        if (holdsImage(target.layerCopy))
            slot = &target.layerCopy;
    } else if (target.kind == EditTarget::kMask) {
        // For a mask target the second layer is the part that moves. The first must hold an image
        // too, but it stays in the target, where transformLayerAndMask picks it up as the base.
        if (holdsImage(target.layerCopy) && holdsImage(target.secondLayer))
            slot = &target.secondLayer;
    }
    // A layer the slot merely points at belongs to someone else and cannot be handed over.
    if (slot == nullptr || !slot->owns())
        return nullptr;
    // The plain pointer is cleared together with the ownership, so the slot does not go on
    // pointing at a layer that the caller may replace or destroy.
    slot->layer = nullptr;
    return std::move(slot->owned);
}

std::unique_ptr<LayerBase> renderTransform(LayerList &list, EditTarget &target,
                                           const LayerTransformGeometry &geometry, Box &dirty) {
    // From here the target no longer has its working layer, even if a later step fails.
    std::unique_ptr<LayerBase> work = takeWorkingLayer(list, target);
    if (work == nullptr || target.workImage == nullptr)
        return nullptr;
    // Built while work is still here to be read, because the call below moves it away, and held in
    // a local so that it outlives the drawing.
    const std::unique_ptr<PlaneArrayN> extra = extraSourceOf(target, *work);
    return renderTransform(list, target.layerIndex, std::move(work), *target.workImage, extra.get(),
                           geometry, dirty);
}

bool transformLayer(LayerList &list, EditTarget &target, const LayerTransformGeometry &geometry,
                    Box &dirty, std::unique_ptr<LayerBase> *old) {
    std::unique_ptr<LayerBase> work = takeWorkingLayer(list, target);
    if (work == nullptr || target.workImage == nullptr)
        return false;
    const std::unique_ptr<PlaneArrayN> extra = extraSourceOf(target, *work);
    // A nonzero copyOption makes the drawn layer replace the row; zero merges it onto a duplicate.
    return transformLayer(list, target.layerIndex, std::move(work), *target.workImage, extra.get(),
                          geometry, target.copyOption != 0, dirty, old);
}

bool transformLayerAndMask(LayerList &list, EditTarget &target, std::int32_t blendKind,
                           const LayerTransformGeometry &geometry, Box &rect,
                           std::unique_ptr<LayerBase> *old) {
    const std::int32_t row = target.layerIndex;
    Box changed;
    // changed is not passed on: the caller's rect gets the whole canvas of the new layer instead.
    std::unique_ptr<LayerBase> result = renderTransform(list, target, geometry, changed);
    if (result == nullptr)
        return false;
    std::unique_ptr<LayerBase> base;
    // For a layer target the call above has already emptied this slot, so a duplicate of the row
    // serves as base. For a mask target the slot may still own the part that stays.
    if (target.layerCopy.owns()) {
        // The part that stays was cut out of the layer beside the part that moved.
        if (target.kind != EditTarget::kMask)
            return false;
        target.layerCopy.layer = nullptr;
        base = std::move(target.layerCopy.owned);
    } else {
        const LayerBase &rowLayer = *list.at(row);
        base = list.duplicateLayerObject(&rowLayer, 0, true);
        if (base == nullptr)
            return false;
    }
    // The canvas must hold the moved part before blending, or whatever lies outside the base would
    // be lost.
    if (!coverContent(list, base, *result))
        return false;
    if (!list.blendLayerInto(*base, *result, blendKind))
        return false;
    // Read before base is moved into the list, and handed to the caller only after the replacement
    // has succeeded.
    const Box placed = base->rect();
    if (!list.replaceAt(row, std::move(base), old))
        return false;
    rect = placed;
    return true;
}

} // namespace morvane
