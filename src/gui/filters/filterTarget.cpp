/*
 * Builds and drops the pixels a filter preview works on: a duplicate of the layer to write to and
 * flat planes of the unfiltered layer to read from, with the selection's planes beside them when a
 * mask limits the filter. prepare empties the target first and fills edit last, after every copy
 * has been made, so ready() does not accept a target whose preparation stopped halfway.
 */
#include "gui/filters/filterTarget_p.h"

#include "core/filters/filterSource.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/masks/mask.h"
#include "core/paper/paper.h"
#include "gui/doc/transformSource.h"
#include "gui/doc/zarelDoc.h"

#include <QApplication>

#include <climits>

namespace morvane {

bool FilterTarget::prepare(CZarelDoc &doc, std::int32_t index, std::int32_t margin) {
    reset();
    PaperIF &manager = doc.paperIF();
    if (doc.paper() == nullptr)
        return false;
    Paper &paper = *doc.paper();
    LayerList &layers = paper.layers();
    const LayerBase *layer = layers.at(index);
    if (layer == nullptr || layer->image() == nullptr)
        return false;
    layerArea = layer->rect();
    // A layer with an empty rectangle is treated as covering the whole paper.
    if (layerArea.w <= 0 || layerArea.h <= 0)
        layerArea = Box::fromSize(paper.size());
    filterRect = layerArea;
    // The selection narrows the rectangle only on the active layer. One that misses the layer
    // beeps, and the whole layer stays the target.
    if (index == manager.activeLayer()) {
        const TransformSource part = transformSourceRect(manager, doc.selectionEnabled);
        if (part.selectionMissed)
            QApplication::beep();
        else if (part.selectedPart)
            filterRect = part.rect;
    }
    // Summed in 64 bits, because a width of 2147483640 with a margin of 10 would pass the 32-bit
    // limit of 2147483647; such a size is refused below.
    const std::int64_t grownW = std::int64_t{layerArea.w} + 2 * std::int64_t{margin};
    const std::int64_t grownH = std::int64_t{layerArea.h} + 2 * std::int64_t{margin};
    if (margin < 0 || grownW > INT32_MAX || grownH > INT32_MAX)
        return false;
    // A 100 x 50 layer at (0, 0) with margin 8 gives a 116 x 66 box at (-8, -8).
    const Box grown{layerArea.x - margin, layerArea.y - margin, static_cast<std::int32_t>(grownW),
                    static_cast<std::int32_t>(grownH)};
    source = flatPlanesOver(*layer->image(), grown);
    if (!source)
        return false;
    // The selection limits the preview exactly as it will limit the command.
    if (manager.maskRowMode()) {
        // Without a mask image the selection stays null and the preview is unweighted; a mask that
        // cannot be read fails the whole preparation instead.
        const Mask *mask = paper.masks().at(manager.currentMask());
        if (mask != nullptr && mask->hasImage()) {
            Box area = mask->rect();
            if (!mask->image()->extractPlanes(area, selection) || !selection) {
                reset();
                return false;
            }
        }
    }
    std::unique_ptr<LayerBase> copy = layers.duplicateLayerObject(layer, 0, false);
    if (!copy || copy->image() == nullptr) {
        reset();
        return false;
    }
    singleColour_ = layer->type() == kLayerTypeSingleColor;
    writableChannels_ = static_cast<std::uint32_t>(layer->writableChannels());
    edit.layerCopy.own(std::move(copy));
    edit.layerIndex = index;
    edit.kind = EditTarget::kLayerWithMargin;
    edit.margin = margin;
    edit.rect = layerArea;
    return true;
}

void FilterTarget::reset() {
    edit.reset();
    edit.margin = 0;
    source.reset();
    selection.reset();
    filterRect = {};
    layerArea = {};
    singleColour_ = false;
    writableChannels_ = 0;
}

bool FilterTarget::ready() const {
    return edit.kind == EditTarget::kLayerWithMargin && edit.layerCopy.layer != nullptr && source;
}

BlkPlanes *FilterTarget::planes() const {
    return edit.layerCopy.layer != nullptr ? edit.layerCopy.layer->image() : nullptr;
}

} // namespace morvane
