#pragma once

#include "core/base/box.h"
#include "core/base/planeArray.h"
#include "core/paper/layers/layerPtrList.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace morvane {

class LayerBase;
class LayerCacheCtx;
class LayerList;
class Mask;
class MaskList;

// A layer that is either owned or only borrowed.
struct LayerSlot {
    std::unique_ptr<LayerBase> owned;
    LayerBase *layer = nullptr;

    void own(std::unique_ptr<LayerBase> l);
    void borrow(LayerBase *l);
    bool owns() const { return owned != nullptr; }
    // Deletes an owned layer; true when one was deleted. The pointer is cleared either way.
    bool release();
};

// What the edit target reads of the paper: the layers, the masks and the command manager's
// layer cache, in which the working images are made.
struct EditTargetSource {
    LayerList *layers = nullptr;
    MaskList *masks = nullptr;
    LayerCacheCtx *cache = nullptr;
    Size paperSize;
};

// What a transform, filter or move edit works on while it is edited: a layer, a mask of the
// paper shown on a layer, or a layer with a margin, with private copies and the flat working
// images made from them. The compositor draws it in place of the target layer while the
// preview runs.
class EditTarget {
public:
    enum Kind : std::uint32_t { kNone = 0, kLayer = 1, kMask = 2, kLayerWithMargin = 3 };

    EditTarget() = default;
    ~EditTarget();
    EditTarget(const EditTarget &) = delete;
    EditTarget &operator=(const EditTarget &) = delete;

    // Back to no target: copies deleted when owned, pairs cleared, working images dropped;
    // margin and options kept. True when something was deleted.
    bool reset();
    // Deletes the layer copy when owned (true); the pointer is cleared either way.
    bool releaseLayerCopy();
    // Empties the mask copy's place (the second working layer or a mask copy), deleting what
    // is owned; true when something was deleted.
    bool releaseSecond();
    // Puts a layer in the mask copy's place as the second working layer, owned.
    void setSecondLayer(std::unique_ptr<LayerBase> layer);
    // Empties both working places; true when something was deleted.
    bool releaseWorkingLayers();
    // Still the same layer, mask, kind, margin 2 and rectangle.
    bool matches(const EditTargetSource &source, std::int32_t layer, std::int32_t mask) const;
    // Makes the working images in the layer cache: the object's image, slot 0 with the mask,
    // slots 1 and 2 with the extra planes.
    bool visitImage(const EditTargetSource &source, bool flattenBorder);

    std::int32_t layerIndex = -1;
    std::int32_t maskIndex = -1;
    std::uint32_t kind = kNone;
    Box rect;
    std::int32_t margin = 0;
    // First option byte: the moving part is cut out of the layer (the move tools' cut-out).
    std::uint8_t copyOption = 1;
    // Second option byte: the inside of the mask is what moves.
    std::uint8_t shiftOption = 0;
    // The layer copy stands for the whole target (a folder flattened); pairs are not used.
    bool wholeImage = false;
    // The first working layer: what moves or is transformed.
    LayerSlot layerCopy;
    // The mask copy's place holds either a copy of a mask (a mask being transformed) or the
    // second working layer: the part of the layer that stays while the first one moves. The
    // preview draws a layer found here above the layer copy.
    std::unique_ptr<Mask> ownedMask;
    Mask *maskCopy = nullptr;
    LayerSlot secondLayer;
    std::int32_t pairCount = -1;
    LayerPairArray pairs;
    LayerBase *backLayer = nullptr;
    PlaneArray4 *workImage = nullptr;
    PlaneArray1 *maskImage = nullptr;
    PlaneArray1 *extraImages[2] = {nullptr, nullptr};

private:
    bool computeRect(const EditTargetSource &source, Box &out) const;
};

// A two-plane flat array over the target's two extra-plane images (borrowed); planes receives
// their first planes. planeCount must be 2 (or 0 and below); none otherwise.
std::unique_ptr<PlaneArrayN> planeArrayFromImagePair(const EditTarget &target, Channel *planes[2],
                                                     std::int32_t planeCount);

} // namespace morvane
