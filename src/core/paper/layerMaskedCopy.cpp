/*
 * Makes copies of a layer whose coverage is combined with a selection mask, and puts them into the
 * layer list. Both list operations rest on maskedCopy, which duplicates the layer, changes the
 * alpha of the duplicate and then its extra planes, and gives back null if a step fails, so the
 * source layer is never written to. Copying and cutting touch the list only once the masked layers
 * they need exist.
 */
#include "core/paper/layerMaskedCopy.h"

#include "core/base/blkImgChannel.h"
#include "core/base/blkPlanes.h"
#include "core/base/blockAdapters.h"
#include "core/paper/layerBase.h"
#include "core/paper/layerList.h"
#include "core/paper/mask.h"

#include <algorithm>

namespace morvane {
namespace {

// Row context of the coverage rules: the byte combined in every destination pixel.
struct CoverageRows {
    std::int32_t stride;
    std::int32_t offset;
    bool keepInside;
};

// Steps through the destination by stride while the mask advances one byte per pixel: with stride
// 4 and offset 3, pixel 2 is byte 11, and the other three bytes of each pixel are left alone.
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

// Mask and destination are addressed in the same coordinates, so the corner of area serves both.
// Pixels outside the mask are not reached here, which is why the keepInside callers also run
// clearOutsideMask.
bool combineWithMask(BMPIF &dst, const Mask &mask, const Box &area, CoverageRows rows) {
    BlkImgBMPIF src(mask.plane());
    if (src.getBytesPerPixel() != 1)
        return false;
    return BMPIF::copyRowsClipped(dst, area.position(), src, area, combineCoverageRow, &rows);
}

// Clears the planes chosen by planeMask over every part of `outer` outside the mask rectangle.
template <class Image>
bool clearOutsideMask(Image &image, const Box &outer, const Mask &mask, std::uint32_t planeMask) {
    // Cutting one rectangle out of another leaves at most four pieces: a mask spanning 20..70 both
    // ways inside a 0..100 square has some left on each side. A mask that covers outer leaves
    // none, and the result is then true.
    Rect pieces[4];
    const int n = subtractRect(outer.toRect(), mask.rect().toRect(), pieces);
    for (int i = 0; i < n; ++i) {
        const Rect &r = pieces[i];
        if (!image.fillBox({r.left, r.top, r.right - r.left, r.bottom - r.top}, 0, planeMask))
            return false;
    }
    return true;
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
    // Removing leaves the coverage beyond the mask as it is, but keeping has to zero it there.
    return !keepInside || clearOutsideMask(plane, area, mask, 1);
}

std::unique_ptr<LayerBase> maskedCopy(LayerList &list, const LayerBase &layer, const Mask &mask,
                                      bool keepInside, bool grow) {
    if (!maskUsable(mask) || layer.isFolder())
        return nullptr;
    Box bounds;
    const bool hasBounds = mask.contentBounds(bounds);
    // Removing an empty selection would change nothing, so it is refused. Keeping goes on without
    // bounds, over the whole layer.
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
    // The shift picks the alpha plane alone: index 3 would give 8. The rectangle is the copy's
    // own, since a grown copy can reach beyond area.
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
    const LayerBase *layer = list.at(index);
    if (layer == nullptr)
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
    if (layer == nullptr)
        return -1;
    // Both halves are made before the list changes, so a failure of either leaves it alone. Only
    // the cut-out part may grow.
    std::unique_ptr<LayerBase> rest = maskedCopy(list, *layer, mask, false, false);
    std::unique_ptr<LayerBase> part = maskedCopy(list, *layer, mask, true, grow);
    if (rest == nullptr || part == nullptr)
        return -1;
    const std::int32_t at = list.insertAfter(index, std::move(part));
    if (at < 0)
        return -1;
    // The row below the new part is still the source layer.
    list.swapAt(index, rest);
    // The swap left the source layer in rest, and its ownership goes on to the caller through old.
    handOut(std::move(rest), old);
    list.renumber();
    return at;
}

} // namespace morvane
