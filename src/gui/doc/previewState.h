#pragma once

#include "core/paper/layers/compositor.h"

#include <cstdint>

namespace morvane {

class EditTarget;
class LayerBase;
class PlaneArray1;

// The document's temporary display state while a slider is dragged, a layer moved, text typed
// or a filter or transform edited: the compositor shows the layer stack as if the change were
// made, without any command. Tools clear it (reset) when their preview ends.
struct PreviewState {
    std::int32_t layerIndex = -1;
    std::uint8_t moveToolFlag = 0;
    std::int32_t moveToolValue = 0;
    std::uint8_t attrOn = 0;
    std::uint8_t moveOn = 0;
    std::uint8_t moveMode = 0;
    std::uint8_t strokeOn = 0;
    std::uint8_t textOn = 0;
    std::int32_t moveDx = 0;
    std::int32_t moveDy = 0;
    // Opacity 0..255 shown in place of the layer's own during the attribute preview.
    std::int32_t attrValue = 0;
    std::uint32_t textStrength = 0;
    std::uint32_t textColor = 0xFFFFFF;
    const LayerBase *strokeLayer = nullptr;
    // Coverage of the text being typed.
    const PlaneArray1 *textImage = nullptr;
    std::int32_t tempIndex = -1;
    const LayerBase *tempLayer = nullptr;
    const EditTarget *editTarget = nullptr;

    void reset() { *this = PreviewState{}; }
    // What the compositor reads of it.
    ComposeOverrides overrides() const {
        ComposeOverrides o;
        o.targetLayer = layerIndex;
        o.opacityPreview = attrOn;
        o.previewOpacity = attrValue;
        o.movePreview = moveOn;
        o.moveDx = moveDx;
        o.moveDy = moveDy;
        o.editTarget = editTarget;
        o.overlay = textOn && textImage != nullptr;
        o.overlayImage = textImage;
        o.overlayColor = textColor;
        o.overlayValue = textStrength;
        o.tempIndex = tempIndex;
        o.tempLayer = tempLayer;
        return o;
    }
};

} // namespace morvane
