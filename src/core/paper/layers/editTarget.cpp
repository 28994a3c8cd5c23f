/*
 * Keeps the working state of an edit in progress: which layer or mask is edited, the working
 * copies that stand in for it, and the flat images made from them. A slot either owns its layer or
 * only points at one, so every release clears the pointer but deletes owned objects alone. The
 * working copies must be in place before visitImage runs, because it picks one of them and has the
 * layer cache make the flat images. matches then tells whether that state still fits the layer
 * stack, by working out the target rectangle afresh.
 */
#include "core/paper/layers/editTarget.h"

#include "core/base/appException.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/masks/maskList.h"

#include <algorithm>
#include <new>

namespace morvane {

void LayerSlot::own(std::unique_ptr<LayerBase> l) {
    // The plain pointer is taken first, since l is empty once it has been moved into owned.
    layer = l.get();
    owned = std::move(l);
}

void LayerSlot::borrow(LayerBase *l) {
    owned.reset();
    layer = l;
}

bool LayerSlot::release() {
    const bool deleted = owned != nullptr;
    owned.reset();
    layer = nullptr;
    return deleted;
}

EditTarget::~EditTarget() {
    reset();
}

bool EditTarget::reset() {
    layerIndex = maskIndex = -1;
    kind = kNone;
    rect = Box{};
    wholeImage = false;
    pairCount = -1;
    pairs.clear();
    workImage = nullptr;
    maskImage = nullptr;
    extraImages[0] = extraImages[1] = nullptr;
    // Cleared before the working layers are released, so the comparison in releaseWorkingLayers
    // has nothing left to do here.
    backLayer = nullptr;
    return releaseWorkingLayers();
}

bool EditTarget::releaseLayerCopy() {
    return layerCopy.release();
}

bool EditTarget::releaseSecond() {
    bool deleted = secondLayer.release();
    if (ownedMask) {
        ownedMask.reset();
        deleted = true;
    }
    maskCopy = nullptr;
    return deleted;
}

void EditTarget::setSecondLayer(std::unique_ptr<LayerBase> layer) {
    releaseSecond();
    secondLayer.own(std::move(layer));
}

bool EditTarget::releaseWorkingLayers() {
    // The layer left behind may be one of the working layers (a flattened folder).
    if (backLayer != nullptr && (backLayer == layerCopy.layer || backLayer == secondLayer.layer))
        backLayer = nullptr;
    const bool first = releaseLayerCopy();
    // releaseSecond stands on the left so that it runs in any case; with first on the left, a
    // deleted layer copy would short-circuit the call and leave the second place filled.
    return releaseSecond() || first;
}

bool EditTarget::computeRect(const EditTargetSource &source, Box &out) const {
    if (!source.layers)
        return false;
    // Without pairs the rectangle is the layer's own. With pairs it is the visible bounds of the
    // pairCount rows from layerIndex + 1, widened to take in the paper: bounds of left -20, top
    // 10, right 500, bottom 700 on an 800 x 600 paper become -20, 0, 800, 700.
    if (pairCount < 1) {
        const LayerBase *layer = source.layers->at(layerIndex);
        if (!layer)
            return false;
        out = layer->rect();
        return true;
    }
    Rect r;
    if (source.layers->visibleBoundsOfRun(layerIndex + 1, pairCount, r) < 1)
        return false;
    r.left = std::min(r.left, 0);
    r.top = std::min(r.top, 0);
    r.right = std::max(r.right, source.paperSize.w);
    r.bottom = std::max(r.bottom, source.paperSize.h);
    out = Box::fromRect(r);
    return true;
}

bool EditTarget::matches(const EditTargetSource &source, std::int32_t layer,
                         std::int32_t mask) const {
    if (layerIndex != layer || maskIndex != mask || margin != 2)
        return false;
    if (kind != (mask < 0 ? kLayer : kMask))
        return false;
    if (!layerCopy.layer || !layerCopy.layer->hasImage())
        return false;
    // A mask target is satisfied by an image in either form of the second place, the mask copy or
    // the second layer.
    if (kind == kMask && !(maskCopy && maskCopy->hasImage()) &&
        !(secondLayer.layer && secondLayer.layer->hasImage()))
        return false;
    Box now;
    return computeRect(source, now) && now == rect;
}

bool EditTarget::visitImage(const EditTargetSource &source, bool flattenBorder) {
    if (!source.cache)
        return false;
    BlkPlanes *image = nullptr;
    BlkPlanes *extra = nullptr;
    if (kind == kMask && maskCopy) {
        image = maskCopy->image();
    } else {
        LayerBase *object = kind == kMask ? secondLayer.layer : layerCopy.layer;
        if (!object)
            return false;
        // Flattening comes before the image and extra planes are picked up, as it can drop the
        // extra planes; extra then stays null and no border images are fetched.
        if (flattenBorder && object->hasExtraPlanes() && !object->flattenBorderPlane())
            return false;
        image = object->image();
        if (object->hasExtraPlanes())
            extra = object->extraPlanes();
    }
    if (!image || !image->isValid())
        return false;
    Box area = image->box();
    // The margin is added on all four sides: with margin 2, a box at 10, 10 of 100 x 50 becomes
    // one at 8, 8 of 104 x 54.
    if (kind == kLayerWithMargin && margin > 0)
        area = Box{area.x - margin, area.y - margin, area.w + 2 * margin, area.h + 2 * margin};
    PlaneArray4 *flat = nullptr;
    if (!source.cache->cachePlanes(image, &flat, &area, kind == kLayerWithMargin) || !flat ||
        !isFlatPlaneKind(flat->kind()))
        return false;
    workImage = flat;
    if (maskIndex >= 0 && source.masks) {
        if (Mask *mask = source.masks->at(maskIndex); mask && mask->hasImage()) {
            PlaneArray1 *out[1] = {nullptr};
            if (!source.cache->fetchSlots(mask->image(), 0, out, 1, &rect))
                return false;
            maskImage = out[0];
        }
    }
    if (extra) {
        PlaneArray1 *out[2] = {nullptr, nullptr};
        if (!source.cache->fetchSlots(extra, 1, out, 2, nullptr))
            return false;
        extraImages[0] = out[0];
        extraImages[1] = out[1];
    }
    return true;
}

std::unique_ptr<PlaneArrayN> planeArrayFromImagePair(const EditTarget &target, Channel *planes[2],
                                                     std::int32_t planeCount) {
    if (planeCount > 0 && planeCount != 2)
        return nullptr;
    PlaneArray1 *a = target.extraImages[0];
    PlaneArray1 *b = target.extraImages[1];
    if (!a || !b || a->kind() != kPlaneArray1Kind || b->kind() != kPlaneArray1Kind)
        return nullptr;
    // The entries stay owned by the target's images, so the returned array must not outlive them.
    // Both planes are placed by the first image's rectangle.
    planes[0] = a->entryAt(0);
    planes[1] = b->entryAt(0);
    try {
        auto pair = std::make_unique<BorrowedPlaneArray>(2);
        if (!pair->replacePlanes(a->rect, planes, 2))
            return nullptr;
        return pair;
    } catch (const std::exception &e) {
        // Only a lack of memory turns into a null result; other exceptions go on to the caller.
        if (!isMemoryFailure(e))
            throw;
        return nullptr;
    }
}

} // namespace morvane
