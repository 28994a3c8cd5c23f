// Switching a prepared move or transform target between cutting and copying.
#include "core/paper/layers/editTarget.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerMovePrep.h"
#include "core/paper/paper.h"

namespace morvane {

bool Paper::bindEditTarget(EditTarget &target, bool cut) {
    if (target.kind == EditTarget::kLayer) {
        LayerBase *layer = layers_.at(target.layerIndex);
        if (layer == nullptr)
            return false;
        target.copyOption = cut ? 1 : 0;
        // A folder row draws nothing itself: its flattened copy stands for it.
        LayerBase *behind = layer->isFolder() ? target.layerCopy.layer : layer;
        target.backLayer = cut ? nullptr : behind;
        return true;
    }
    Mask *mask = masks_.at(target.maskIndex);
    if (mask != nullptr && !mask->hasImage())
        mask = nullptr;
    return setMaskedSource(layers_, target, mask, cut);
}

} // namespace morvane
