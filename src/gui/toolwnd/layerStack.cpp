/*
 * Turns a paper's layers into the rows of the layer list and works out what a row drag means,
 * without changing the paper. fromPaper copies the needed fields of each layer, and the
 * constructor derives rows_ from them in rising layer order, which the binary search in rowOf
 * depends on. planLayerDrag maps list rows back to layers, then uses levelRange and levelInPlace
 * for a drag over its own row and dropLevel for a move between rows. A folder sits directly below
 * its members in index order, so folder f with m members covers layers f to f + m.
 */
#include "gui/toolwnd/layerStack.h"

#include "core/cmd/paperIF.h"
#include "core/paper/layers/layerInfo.h"

#include <algorithm>

namespace morvane {

namespace {

// One level per full 15 pixels of horizontal movement.
constexpr std::int32_t kLevelWidth = 15;

} // namespace

LayerStack::LayerStack(std::vector<StackLayer> layers) : layers_(std::move(layers)) {
    // A collapsed folder's row stands for its members too.
    for (std::int32_t i = 0; i < layerCount(); ++i) {
        // With a plain layer 0, a collapsed folder 1 holding layers 2 and 3, and a plain layer 4,
        // the rows become 0, 1, 4.
        rows_.push_back(i);
        const StackLayer &l = layers_[i];
        if (l.isFolder && l.collapsed)
            i += std::max(l.members, 0);
    }
}

LayerStack LayerStack::fromPaper(PaperIF &paper) {
    if (!paper.isValid())
        return {};
    std::vector<StackLayer> layers;
    const std::int32_t n = paper.layerCount();
    // A negative count would turn into a huge size in the cast, so it counts as zero.
    layers.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (std::int32_t i = 0; i < n; ++i) {
        LayerInfo info;
        resetLayerInfo(info, LayerInfo::kFolder);
        StackLayer l;
        if (paper.layerInfo(i, info)) {
            l.depth = info.attrs.depth;
            l.isFolder = info.isFolder != 0;
            l.collapsed = info.collapsed != 0;
            l.clipped = info.attrs.clipping != 0;
            // The member count must stay inside the stack, whatever the list answers.
            l.members = l.isFolder ? std::clamp(info.folderChildCount, 0, n - 1 - i) : 0;
        }
        // A layer that could not be read still gets a default entry; skipping it would shift the
        // index of each layer above it.
        layers.push_back(l);
    }
    return LayerStack(std::move(layers));
}

std::int32_t LayerStack::rowLayer(std::int32_t row) const {
    return row >= 0 && row < rowCount() ? rows_[row] : -1;
}

std::int32_t LayerStack::rowOf(std::int32_t layer) const {
    if (layer < 0 || rows_.empty())
        return -1;
    if (layer >= layerCount())
        return rowCount() - 1;
    // The last row starting at or below the layer holds it.
    const auto it = std::upper_bound(rows_.begin(), rows_.end(), layer);
    // For rows 0, 1, 4 and layer 3 the search stops at the entry 4, and one step back gives row 1,
    // the collapsed folder that hides layer 3.
    return static_cast<std::int32_t>(it - rows_.begin()) - 1;
}

std::int32_t LayerStack::listRowOf(std::int32_t layer) const {
    const std::int32_t row = rowOf(layer);
    return row < 0 ? -1 : rowCount() - 1 - row;
}

std::int32_t LayerStack::indentLevels(std::int32_t layer) const {
    if (!validLayer(layer))
        return 0;
    return layers_[layer].depth + (layers_[layer].clipped ? 1 : 0);
}

std::optional<LevelRange> levelRange(const LayerStack &stack, std::int32_t layer) {
    if (!stack.validLayer(layer))
        return std::nullopt;
    const StackLayer &dragged = stack.layer(layer);
    const std::int32_t d = dragged.depth;
    // b is the first layer above the dragged block, members included; a is the layer of the
    // visible row just below it. These two neighbours limit the levels.
    const std::int32_t b = layer + dragged.members + 1;
    const bool hasB = stack.validLayer(b);
    const std::int32_t bDepth = hasB ? stack.layer(b).depth : 0;
    const std::int32_t a = layer > 0 ? stack.rowLayer(stack.rowOf(layer) - 1) : -1;
    // Only shallower levels above: the layer may move out to B's level.
    const auto outward = [&]() -> std::optional<LevelRange> {
        if (bDepth < d)
            return LevelRange{bDepth, d};
        return std::nullopt;
    };
    if (a < 0)
        return hasB ? outward() : std::nullopt;
    const StackLayer &below = stack.layer(a);
    const bool openFolder = below.isFolder && !below.collapsed;
    // With nothing above, no layer can be cut off from its folder, so the way out to level 0 is
    // free; an open folder below adds one level, its inside.
    if (!hasB)
        return LevelRange{0, std::max(d, below.depth + (openFolder ? 1 : 0))};
    // Going shallower than the layer above would separate that layer from the folder that holds
    // it.
    const std::int32_t lowest = std::min(bDepth, d);
    if (below.isFolder) {
        if (below.depth == d)
            return LevelRange{lowest, openFolder ? d + 1 : d};
        if (below.depth > d)
            return LevelRange{lowest, below.depth + 1};
        return outward();
    }
    if (below.depth > d)
        return LevelRange{lowest, below.depth};
    return outward();
}

std::int32_t levelInPlace(const LayerStack &stack, std::int32_t layer, std::int32_t dx) {
    const std::int32_t d = stack.validLayer(layer) ? stack.layer(layer).depth : 0;
    const std::optional<LevelRange> range = levelRange(stack, layer);
    if (!range || range->deepest <= range->lowest)
        return d;
    // The division drops the fraction towards zero in both directions: from depth 1, a dx of 32
    // asks for level 3, while -14 still asks for level 1.
    return std::clamp(d + dx / kLevelWidth, range->lowest, range->deepest);
}

std::int32_t dropLevel(const LayerStack &stack, std::int32_t g, std::int32_t dx) {
    if (g < 0 || !stack.validLayer(g))
        return 0;
    const std::int32_t b = stack.layer(g).depth;
    const std::int32_t above = stack.rowLayer(stack.rowOf(g) + 1);
    const std::int32_t a = above >= 0 ? stack.layer(above).depth : 0;
    if (a >= b)
        return a;
    // A move to the left steps out of the folders that end at this gap, but not past the level of
    // the row above. With b = 2 and a = 0, a dx of -20 gives level 1 and -50 gives level 0; a move
    // to the right stays at 2.
    const std::int32_t k = -dx / kLevelWidth;
    return b - std::min(std::max(k, 0), b - a);
}

LayerDragCommand planLayerDrag(const LayerStack &stack, std::int32_t from, std::int32_t to,
                               bool onto, std::int32_t dx) {
    using C = LayerDragCommand;
    const std::int32_t lf = stack.layerAtListRow(from);
    const std::int32_t lt = stack.layerAtListRow(to);
    if (lf < 0 || lt < 0)
        return {};
    const StackLayer &moved = stack.layer(lf);
    const std::int32_t d = moved.depth;
    const std::int32_t members = moved.isFolder ? moved.members : 0;
    const auto move = [&](std::int32_t position, std::int32_t depth) -> C {
        if (!moved.isFolder)
            return {C::kMoveLayer, lf, 0, position, depth, 0};
        // A folder cannot go inside its own block.
        if (position >= lf && position <= lf + members)
            return {C::kRefused, lf, members, position, depth, 0};
        return {C::kMoveFolder, lf, members, position, depth, 0};
    };

    if (from == to && !onto) {
        const std::optional<LevelRange> range = levelRange(stack, lf);
        const std::int32_t level = levelInPlace(stack, lf, dx);
        if (!range || level == d || level < 0)
            return {};
        if (moved.isFolder)
            return {C::kShiftFolderLevel, lf, members, -1, level, 0};
        // For a layer the command carries the difference and the old depth, while the folder
        // command above carries the new level itself.
        return {C::kShiftLevel, lf, 0, -1, d, level - d};
    }
    if (onto) {
        const StackLayer &folder = stack.layer(lt);
        if (!folder.isFolder || lt == lf)
            return {};
        const std::int32_t inside = folder.depth + 1;
        if (lt < lf && lf == lt + 1) {
            // Already the folder's lowest row: only its level can change.
            const std::int32_t above = stack.rowLayer(stack.rowOf(lt) + 1);
            const std::int32_t aboveDepth = above >= 0 ? stack.layer(above).depth : 0;
            if (aboveDepth == inside)
                return {};
            return {C::kShiftLevel, lf, 0, -1, d, inside - aboveDepth};
        }
        // Both cases aim directly above the folder row. A layer from above lands at lt + 1; one
        // from below leaves a gap that moves the folder down to lt - 1, so lt is the place above
        // it.
        const std::int32_t c = lt < lf ? lt + 1 : lt;
        if (c == lf)
            return {};
        return move(c, inside);
    }
    std::int32_t target = lt;
    std::int32_t g = -1;
    if (lt < lf) {
        g = lt > 0 ? stack.rowLayer(stack.rowOf(lt) - 1) : -1;
    } else {
        const std::int32_t row = stack.rowOf(lt);
        if (stack.rowLayer(row) != lt)
            return {};
        g = lt;
        // The hidden members must be passed as well: dropped above a collapsed folder 3 with two
        // members, a layer from below goes to position 5.
        const StackLayer &over = stack.layer(lt);
        if (over.isFolder && over.collapsed)
            target = lt + over.members;
    }
    return move(target, dropLevel(stack, g, dx));
}

} // namespace morvane
