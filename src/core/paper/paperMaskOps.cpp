// The selection commands and the exchanges between masks and single-colour layers.
#include "core/paper/paper.h"

namespace morvane {
namespace {

// An 8 by 8 rectangle at the origin rather than an empty one. layerMaskRect writes it first, so
// its output is defined on the failing paths as well.
constexpr Rect kNoBounds{0, 0, 8, 8};

} // namespace

// Works in two steps: maskFromLayerOpacity builds and installs the mask, and only when that
// succeeds is the layer taken out of the list. A failed conversion therefore leaves the layer in
// place. The last remaining layer is refused, since the layer has to be removed afterwards. The
// return value is the mask's index, or -1.
std::int32_t Paper::maskFromSingleColorLayer(std::int32_t index, std::int32_t maskIndex,
                                             std::int32_t mode, Box &rect,
                                             std::unique_ptr<LayerBase> *oldLayer,
                                             std::unique_ptr<Mask> *oldMask) {
    LayerBase *layer = layers_.at(index);
    if (!layer || layer->type() != kLayerTypeSingleColor || layers_.count() < 2)
        return -1;
    Rect painted;
    LayerList::contentBounds(*layer, painted);
    // The painted bounds must be read while the layer is still in the list. The box that the
    // conversion reports is the layer's full rectangle, so it goes to a separate variable and does
    // not overwrite this one.
    rect = Box::fromRect(painted);
    std::unique_ptr<Mask> replaced;
    Box area;
    const std::int32_t result = maskFromLayerOpacity(maskIndex, mode, *layer, &replaced, area);
    if (result < 0)
        return -1;
    detachLayer(index, oldLayer);
    if (oldMask)
        *oldMask = std::move(replaced);
    return result;
}

// clearMask swaps an empty mask into the list and hands the full one to held, which owns it while
// the new layer is built from it. A mask without an image skips that step, so held, and with it
// oldMask, ends up null.
std::int32_t Paper::moveMaskToLayer(std::int32_t index, std::int32_t blendMode,
                                    std::uint8_t opacity, std::uint32_t color,
                                    std::int32_t maskIndex, std::unique_ptr<Mask> *oldMask) {
    std::unique_ptr<Mask> held;
    const Mask *source = masks_.at(maskIndex);
    if (source && source->hasImage()) {
        Box cleared;
        if (!clearMask(maskIndex, &held, cleared))
            return -1;
        // The mask at the index is now the empty replacement, so the source has to point at the
        // one that was taken out.
        source = held.get();
    }
    const std::int32_t row =
        layers_.addSingleColorLayerFromMask(index, blendMode, opacity, color, source);
    if (row < 0) {
        if (held) // the mask goes back to its place, the emptied one is deleted
            masks_.replaceAt(maskIndex, std::move(held), nullptr);
        return -1;
    }
    setCurrentLayer(row, true);
    if (oldMask)
        *oldMask = std::move(held);
    return row;
}

std::int32_t Paper::copyMaskToLayer(std::int32_t index, std::int32_t maskIndex,
                                    std::int32_t blendMode, std::uint8_t opacity,
                                    std::uint32_t color) {
    const Mask *mask = masks_.at(maskIndex);
    if (!mask || !mask->hasImage())
        return -1;
    const std::int32_t row =
        layers_.addSingleColorLayerFromMask(index, blendMode, opacity, color, mask);
    if (row >= 0)
        setCurrentLayer(row, true);
    return row;
}

// Returns true in two cases: with the overlap of paint and selection in out, or with the
// placeholder rectangle in out when the selection is empty. The selection is checked before the
// paint, so an empty selection gives true even for a layer without paint.
bool Paper::layerMaskRect(std::int32_t layerIndex, std::int32_t maskIndex, Rect &out) {
    out = kNoBounds;
    LayerBase *layer = layers_.at(layerIndex);
    if (!layer)
        return false;
    layer->compact();
    Rect painted;
    const bool hasPaint = layer->contentBounds(painted);
    Mask *mask = masks_.at(maskIndex);
    if (!mask || !mask->hasImage())
        return false;
    mask->compact();
    Box selected;
    if (!mask->contentBounds(selected))
        return true; // an empty selection: the caller takes the layer as it is
    if (!hasPaint || !intersectRectBox(painted, selected))
        return false;
    out = painted;
    return true;
}

bool Paper::selectLayerArea(std::int32_t layerIndex, std::int32_t maskIndex,
                            std::unique_ptr<Mask> *old, Box &rect) {
    const LayerBase *layer = layers_.at(layerIndex);
    if (!layer)
        return false;
    rect = layer->rect();
    const Mask *mask = masks_.at(maskIndex);
    if (!mask || mask->kind() != 1)
        return false;
    std::unique_ptr<Mask> all = masks_.newMask(maskIndex, &rect);
    if (!all || !all->fill(255))
        return false;
    // The name is copied before replaceAt, because mask points at the very object that is about to
    // be replaced.
    all->setName(*mask);
    return masks_.replaceAt(maskIndex, std::move(all), old);
}

bool Paper::clearMask(std::int32_t maskIndex, std::unique_ptr<Mask> *old, Box &rect) {
    const Mask *mask = masks_.at(maskIndex);
    if (!mask || !mask->hasImage())
        return false;
    rect = mask->rect();
    if (mask->kind() != 1)
        return false;
    std::unique_ptr<Mask> empty = masks_.newMask(maskIndex, nullptr);
    if (!empty)
        return false;
    empty->setName(*mask);
    return masks_.replaceAt(maskIndex, std::move(empty), old);
}

bool Paper::deleteMask(std::int32_t maskIndex, std::unique_ptr<Mask> *out) {
    if (masks_.count() < 2 || !masks_.detachAt(maskIndex, out))
        return false;
    clampMaskIndices();
    return true;
}

// Exclusive-or with 255 turns each value v into 255 - v: 0 becomes 255 and 200 becomes 55. Running
// the command twice restores the mask, and no former mask is handed out.
bool Paper::invertMask(std::int32_t maskIndex, Box &rect) {
    Mask *mask = masks_.at(maskIndex);
    if (!mask || !mask->hasImage())
        return false;
    // The rectangle is the image's own, so every block is inverted whole and in place.
    if (!mask->xorRect(mask->rect(), 255))
        return false;
    mask->updateThumbnail(mask->rect());
    rect = mask->rect();
    return true;
}

} // namespace morvane
