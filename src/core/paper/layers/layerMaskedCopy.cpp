#include "core/paper/layers/layerMaskedCopy.h"

#include "core/base/blkImgChannel.h"
#include "core/base/blkPlanes.h"
#include "core/base/blockAdapters.h"
#include "core/base/blockWalk.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/masks/mask.h"
#include "core/paper/masks/maskCombine.h"
#include "core/paper/masks/maskList.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace morvane {
namespace {

// Row context of the coverage rules: the byte combined in every destination pixel.
struct CoverageRows {
    std::int32_t stride;
    std::int32_t offset;
    bool keepInside;
};

void combineCoverageRow(void *context, std::int32_t, std::int32_t, std::uint8_t *dst,
                        const std::uint8_t *mask, std::int32_t count) {
    const auto &rows = *static_cast<const CoverageRows *>(context);
    std::uint8_t *a = dst + rows.offset;
    for (std::int32_t i = 0; i < count; ++i, a += rows.stride) {
        *a = rows.keepInside ? keepInsideByte(*a, mask[i]) : removeInsideByte(*a, mask[i]);
    }
}

bool maskUsable(const Mask &mask) {
    return mask.hasImage() && mask.pixelSize() == 1 && mask.plane() != nullptr;
}

bool combineWithMask(BMPIF &dst, const Mask &mask, const Box &area, CoverageRows rows) {
    BlkImgBMPIF src(mask.plane());
    if (src.getBytesPerPixel() != 1)
        return false;
    return BMPIF::copyRowsClipped(dst, area.position(), src, area, combineCoverageRow, &rows);
}

// Clears the planes chosen by planeMask over every part of `outer` outside the mask rectangle.
template <class Image>
bool clearOutsideMask(Image &image, const Box &outer, const Mask &mask, std::uint32_t planeMask) {
    Rect pieces[4];
    const int n = subtractRect(outer.toRect(), mask.rect().toRect(), pieces);
    for (int i = 0; i < n; ++i) {
        const Rect &r = pieces[i];
        if (!image.fillBox(Box::fromRect(r), 0, planeMask))
            return false;
    }
    return true;
}

// Writes the mask's rectangle into the plane pixel for pixel, cut to the plane: a whole block
// onto a whole block stays a block copy, so uniform parts of the mask stay uniform.
bool copyMaskInto(BlkImgChannel &plane, const BlkImgChannel &mask) {
    Box overlap = mask.rect;
    if (!intersectBox(overlap, plane.rect))
        return true; // the mask lies wholly outside the layer: nothing to copy
    Point at = overlap.position();
    Box from = overlap;
    bool ok = true;
    const bool walked =
        transferBlocks(plane, mask.rect.toRect(), at, from, [&](BlockTransferCtx &ctx) {
            ok = ok && plane.copyRectFrom(ctx.piecePoint, ctx.pieceBox, mask);
            return ok;
        });
    return walked && ok;
}

bool loadMaskIntoPlane(BlkImgChannel &plane, const Mask &mask, std::int32_t mode) {
    BlkImgChannel &src = *mask.plane();
    PlainRowFn combine = nullptr;
    switch (mode) {
    case kMaskAdd:
        combine = maxRow;
        break;
    case kMaskSubtract:
        combine = subtractRow;
        break;
    case kMaskIntersect:
        combine = productRow;
        break;
    default:
        return plane.fill(0) && copyMaskInto(plane, src);
    }
    BlkImgBMPIF to(&plane);
    BlkImgBMPIF from(&src);
    if (to.getBytesPerPixel() != 1 || from.getBytesPerPixel() != 1)
        return false;
    Box overlap = src.rect;
    if (intersectBox(overlap, plane.rect) &&
        !BMPIF::copyRowsClipped(to, overlap.position(), from, overlap, forwardRowFn,
                                asRowContext(combine)))
        return false;
    // Outside its rectangle the mask selects nothing, so the intersection keeps nothing there.
    return mode != kMaskIntersect || clearOutsideMask(plane, plane.rect, mask, 1);
}

} // namespace

bool applyMaskToAlpha(LayerBase &layer, const Mask &mask, const Box &area, bool keepInside) {
    if (!layer.hasImage() || !maskUsable(mask))
        return false;
    BlkPlaneBMPIF dst(layer.image());
    return dst.getBytesPerPixel() == 4 && combineWithMask(dst, mask, area, {4, 3, keepInside});
}

bool applyMaskToPlane(BlockImgCore &plane, const Mask &mask, const Box &area, bool keepInside) {
    if (!maskUsable(mask))
        return false;
    BlkImgBMPIF dst(&plane);
    if (dst.getBytesPerPixel() != 1 || !combineWithMask(dst, mask, area, {1, 0, keepInside}))
        return false;
    return !keepInside || clearOutsideMask(plane, area, mask, 1);
}

std::unique_ptr<LayerBase> maskedCopy(LayerList &list, const LayerBase &layer, const Mask &mask,
                                      bool keepInside, bool grow) {
    if (!maskUsable(mask))
        return nullptr;
    if (layer.isFolder()) {
        // A folder holds no pixels to cut: both sides of the mask are the folder itself.
        return list.duplicateLayerObject(&layer, 0, true);
    }
    Box bounds;
    const bool hasBounds = mask.contentBounds(bounds);
    if (!keepInside && !hasBounds)
        return nullptr;
    const Box area = keepInside ? layer.rect() : bounds;

    std::unique_ptr<LayerBase> copy;
    if (grow) {
        Box canvas = layer.rect();
        if (hasBounds) {
            // Covers the paper and the selection, computed in 64 bits.
            canvas = unionOfBoxes(Box::fromSize(list.paperSize()), bounds);
        }
        copy = list.relocatedCopy(layer, canvas);
    } else {
        copy = list.duplicateLayerObject(&layer, 0, false);
    }
    if (copy == nullptr || !applyMaskToAlpha(*copy, mask, area, keepInside))
        return nullptr;
    if (keepInside &&
        !clearOutsideMask(*copy->image(), copy->rect(), mask, 1u << copy->alphaPlaneIndex()))
        return nullptr;
    if (BlkPlaneGA8 *extra = copy->extraPlanes()) {
        for (std::int32_t i = 0; i < extra->planeCount; ++i) {
            BlkImgChannel *plane = extra->plane(i);
            if (plane != nullptr && !applyMaskToPlane(*plane, mask, area, keepInside))
                return nullptr;
        }
    }
    copy->setName(layer.name());
    copy->updateThumbnail(copy->rect());
    return copy;
}

std::int32_t copyMaskedToNewLayer(LayerList &list, std::int32_t index, const Mask &mask,
                                  bool grow) {
    // A copy of a folder row above it would take the folder's children.
    const LayerBase *layer = list.at(index);
    if (layer == nullptr || layer->isFolder())
        return -1;
    std::unique_ptr<LayerBase> copy = maskedCopy(list, *layer, mask, true, grow);
    if (copy == nullptr)
        return -1;
    const std::int32_t at = list.insertAfter(index, std::move(copy));
    if (at < 0)
        return -1;
    list.renumber();
    return at;
}

std::int32_t cutMaskedToNewLayer(LayerList &list, std::int32_t index, const Mask &mask,
                                 std::unique_ptr<LayerBase> *old, bool grow) {
    const LayerBase *layer = list.at(index);
    if (layer == nullptr || layer->isFolder())
        return -1;
    std::unique_ptr<LayerBase> rest = maskedCopy(list, *layer, mask, false, false);
    std::unique_ptr<LayerBase> part = maskedCopy(list, *layer, mask, true, grow);
    if (rest == nullptr || part == nullptr)
        return -1;
    const std::int32_t at = list.insertAfter(index, std::move(part));
    if (at < 0)
        return -1;
    // The row below the new part is still the source layer.
    list.swapAt(index, rest);
    handOut(std::move(rest), old);
    list.renumber();
    return at;
}

bool loadMaskIntoLayer(LayerList &list, std::int32_t index, const Mask &mask, std::int32_t mode,
                       Box &outRect, std::unique_ptr<BlkImgChannel> *oldPlane) {
    LayerBase *layer = list.at(index);
    if (layer == nullptr || !maskUsable(mask) || !layer->hasImage())
        return false;
    const std::int32_t alpha = layer->alphaPlaneIndex();
    const BlkImgChannel *current = layer->image()->plane(alpha);
    if (current == nullptr || std::strcmp(current->className(), mask.plane()->className()) != 0)
        return false;
    Rect before;
    const bool hadContent = layer->contentBounds(before);
    // The new coverage is built in a copy of the plane and swapped in only when complete, so a
    // failure leaves the layer untouched; the plane swapped out is the former coverage.
    std::unique_ptr<BlkImgChannel> work;
    if (!layer->extractPlane(alpha, work))
        return false;
    try {
        if (!loadMaskIntoPlane(*work, mask, mode))
            return false;
    } catch (...) { // a block that cannot be given memory
        return false;
    }
    if (!layer->image()->replacePlane(alpha, work, oldPlane))
        return false;
    Rect after;
    const bool hasContent = layer->contentBounds(after);
    Rect changed = after;
    if (hadContent)
        changed = hasContent ? unionOfRects(before, after) : before;
    outRect = Box::fromRect(changed);
    layer->updateThumbnail(outRect);
    return true;
}

std::unique_ptr<LayerBase> moveMaskedContent(LayerList &list, std::int32_t index, Point offset,
                                             const Mask &mask, bool outside, bool cut,
                                             std::int32_t blendKind, Box &outRect) {
    const LayerBase *layer = list.at(index);
    if (layer == nullptr || layer->isFolder())
        return nullptr;
    std::unique_ptr<LayerBase> part = maskedCopy(list, *layer, mask, !outside, false);
    if (part == nullptr)
        return nullptr;
    Box dirty;
    std::unique_ptr<LayerBase> moved = list.shiftedCopy(offset, *part, dirty, true);
    part.reset();
    if (moved == nullptr)
        return nullptr;
    // What stays behind: the other side of the mask when the part is cut out, else all of it.
    std::unique_ptr<LayerBase> base = cut ? maskedCopy(list, *layer, mask, outside, false)
                                          : list.duplicateLayerObject(layer, 0, true);
    if (base == nullptr || !list.blendLayerInto(*base, *moved, blendKind))
        return nullptr;
    outRect = base->rect();
    return base;
}

std::int32_t moveMaskedFolderContents(LayerList &list, std::int32_t index, Point offset,
                                      const Mask &mask, bool outside, bool cut,
                                      std::int32_t blendKind, Box &outRect, LayerPtrList *out) {
    const LayerBase *folder = list.at(index);
    if (folder == nullptr || !folder->isFolder())
        return -1;
    const std::int32_t n = list.descendantCount(index);
    if (n <= 0) {
        outRect = {0, 0, 8, 8};
        return 0;
    }
    // Every row is made before any row changes, so a failure leaves the stack untouched.
    std::vector<std::unique_ptr<LayerBase>> copies;
    Box changed = Box::fromSize(list.paperSize());
    for (std::int32_t i = index + 1; i <= index + n; ++i) {
        const LayerBase &row = *list.at(i);
        std::unique_ptr<LayerBase> copy;
        if (row.isFolder()) {
            copy = list.duplicateLayerObject(&row, 0, true);
        } else {
            Box rect;
            copy = moveMaskedContent(list, i, offset, mask, outside, cut, blendKind, rect);
            if (copy != nullptr)
                changed = unionOfBoxes(changed, rect);
        }
        if (copy == nullptr)
            return -1;
        copies.push_back(std::move(copy));
    }
    for (std::int32_t k = 0; k < n; ++k) {
        std::unique_ptr<LayerBase> &copy = copies[static_cast<std::size_t>(k)];
        list.swapAt(index + 1 + k, copy);
        if (out != nullptr)
            out->append(std::move(copy));
    }
    list.renumber();
    outRect = changed;
    return n;
}

} // namespace morvane
