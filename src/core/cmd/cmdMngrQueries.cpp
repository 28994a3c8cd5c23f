/*
 * Answers questions about the paper by asking its layer list, mask list, stroke engine and helper
 * functions, and changes nothing while doing so. Results that come back through out parameters or
 * null pointers are turned into optionals or small structs, so a number without a layer or mask
 * mostly gives an empty answer instead of an error. The few writes near the end act on the layers
 * directly and build no packet here, so they add nothing to the command history from this code.
 */
#include "core/blend/blendPixel.h"
#include "core/brush/strokeContext.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/paperUtil_p.h"
#include "core/cmd/strokeCommands.h"
#include "core/paper/layers/editTarget.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/masks/mask.h"

#include <algorithm>

namespace morvane {

// The questions the document, the views and the tool windows ask of the paper, and the few
// view-state writes of the layer cache and the layer window.

std::uint32_t CmdMngr::paperColour() const {
    return paper_->paperColor();
}

std::optional<std::int32_t> CmdMngr::bleedLayer() const {
    std::int32_t layer = -1;
    if (!strokes_->bleedPossible(layer))
        return std::nullopt;
    return layer;
}

std::uint32_t CmdMngr::penTextureValue() const {
    return penTexture_.randomSeed();
}

std::uint32_t CmdMngr::spanValue() const {
    return strokes_->engine().span().randomState();
}

bool CmdMngr::copyMaskedArea(std::int32_t layer, std::int32_t mask, Dib32 &target,
                             const Box *limit) {
    return paper_->extractMaskedImage(layer, mask, target, limit);
}

// An empty optional means there is no such layer, which callers can tell apart from a layer whose
// rectangle is empty.
std::optional<Box> CmdMngr::layerRect(std::int32_t layer) const {
    const LayerBase *found = paper_->layers().at(layer);
    if (!found)
        return std::nullopt;
    return found->rect();
}

std::optional<Box> CmdMngr::maskRect(std::int32_t mask) const {
    const Mask *found = paper_->masks().at(mask);
    if (!found)
        return std::nullopt;
    return found->rect();
}

std::optional<Box> CmdMngr::layerContentRect(std::int32_t layer) const {
    Box rect;
    if (!layerImageRectAt(*paper_, layer, rect))
        return std::nullopt;
    return rect;
}

// Stricter than maskRect(): a mask that exists but has no image gives nothing here, while
// maskRect() still returns its rectangle.
std::optional<Box> CmdMngr::maskImageRect(std::int32_t mask) const {
    const Mask *found = paper_->masks().at(mask);
    if (!found || !found->image())
        return std::nullopt;
    return found->rect();
}

// Null stands both for a missing mask and for a mask without an image. Otherwise the caller gets
// the mask's own image, not a copy.
BlkPlaneA8 *CmdMngr::maskImage(std::int32_t mask) {
    Mask *found = paper_->masks().at(mask);
    return found ? found->image() : nullptr;
}

std::int32_t CmdMngr::layerAtPoint(Point point) const {
    return morvane::layerAtPoint(*paper_, point);
}

VisibleCount CmdMngr::visibleLayers(bool plainBottomOnly) const {
    const LayerList &layers = paper_->layers();
    std::int32_t first = -1;
    std::int32_t n = countVisible(*paper_, 0, layers.count(), first);
    const LayerBase *lowest = layers.at(first);
    // A lowest visible layer that is no folder and does not blend normally turns the count into 0.
    // The index found is still returned.
    if (plainBottomOnly && lowest && !lowest->isFolder() &&
        lowest->attrs().blendMode != kBlendNormal)
        n = 0;
    // The index is raised to at least 0, so 0 can also mean that nothing was found; look at the
    // count first.
    return {n, std::max(first, 0)};
}

VisibleCount CmdMngr::visibleLayersInFolder(std::int32_t folder) const {
    std::int32_t first = -1;
    const std::int32_t n = countVisibleInFolder(*paper_, folder, first);
    return {n, std::max(first, 0)};
}

std::int32_t CmdMngr::saveVisibility(std::vector<std::uint8_t> &out) const {
    return paper_->layers().saveVisibility(out);
}

std::optional<ClipState> CmdMngr::clipState(std::int32_t layer) const {
    const LayerList &layers = paper_->layers();
    const LayerBase *found = layers.at(layer);
    if (!found)
        return std::nullopt;
    ClipState state;
    state.clipped = found->clipped();
    // Folders, the bottom layer and layers already clipped need no search and keep the default of
    // canClip.
    if (found->isFolder() || layer == 0 || found->clipped())
        return state;
    // Below it, past clipped layers of its depth, a plain layer of the same depth.
    for (std::int32_t i = layer - 1; i >= 0; --i) {
        const LayerBase *below = layers.at(i);
        // With a plain layer 1, a clipped layer 2 and layer 3 asking, all of one depth, 2 is
        // passed over and 1 gives true. A folder or another depth ends the search with false.
        if (below->depth() == found->depth() && below->clipped() && !below->isFolder())
            continue;
        state.canClip = below->depth() == found->depth() && !below->isFolder() && !below->clipped();
        break;
    }
    return state;
}

std::optional<std::int32_t> CmdMngr::hiddenFolder(std::int32_t layer) const {
    std::int32_t folder = -1;
    if (!paper_->layers().findHiddenFolder(layer, folder))
        return std::nullopt;
    return folder;
}

std::int32_t CmdMngr::folderAtDepth(std::int32_t layer, std::int32_t depth) const {
    return morvane::folderAtDepth(*paper_, layer, depth);
}

VisibleBounds CmdMngr::visibleBounds(std::int32_t layer) const {
    const LayerList &layers = paper_->layers();
    if (!layers.at(layer))
        return {-1, {}};
    Rect r;
    std::int32_t skip = 0;
    const std::int32_t n = layers.visibleBounds(layer, r, skip);
    // The box is filled only for a positive count; a missing layer has already returned -1 above.
    return {n, n > 0 ? Box::fromRect(r) : Box{}};
}

std::int32_t CmdMngr::outermostCollapsedFolder(std::int32_t layer) const {
    return paper_->layers().outermostCollapsedFolder(layer);
}

// Although the method is const, the pointer leads to the layer's own texture settings, so writing
// through it changes the layer.
PatternParams *CmdMngr::layerTexture(std::int32_t layer) const {
    const LayerBase *found = paper_->layers().at(layer);
    return found ? found->texture() : nullptr;
}

std::int32_t CmdMngr::layersOutsidePaper() const {
    return countLayersOutside(*paper_);
}

bool CmdMngr::prepareEditTarget(EditTarget &target) {
    return paper_->prepareEditTarget(target);
}

bool CmdMngr::bindEditTarget(EditTarget &target, bool cut) {
    return paper_->bindEditTarget(target, cut);
}

bool CmdMngr::setFolderCollapsed(std::int32_t layer, bool collapsed) {
    LayerBase *found = paper_->layers().at(layer);
    if (!found || !found->isFolder())
        return false;
    found->setCollapsed(collapsed);
    return true;
}

bool CmdMngr::expandToLayer(std::int32_t layer) {
    LayerList &layers = paper_->layers();
    // Layer 0 and missing layers count as success, as there is nothing to expand for them.
    if (layer == 0 || !layers.at(layer))
        return true;
    return layers.expandParents(layer);
}

} // namespace morvane
