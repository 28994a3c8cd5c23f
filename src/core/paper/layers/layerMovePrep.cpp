/*
 * Fills an EditTarget with working copies of its row, split by a mask where one is given. A plain
 * layer is copied or cut directly; a folder is either flattened into one layer first or cut row by
 * row into pairs by prepareFolderParts. New copies sit in local owners until those needed together
 * exist, and are then handed to the target. During folder work pairCount stays -1 until the result
 * is complete.
 */
#include "core/paper/layers/layerMovePrep.h"

#include "core/paper/layers/editTarget.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/layers/layerMaskedCopy.h"

#include <memory>

namespace morvane {

namespace {

// The first working layer takes this side and the second its negation, which keeps the two
// complementary.
bool keepsInside(const EditTarget &target) {
    return target.shiftOption != 0;
}

// The folder row flattened into one layer, with the pairs and working layers of an earlier
// preparation dropped first; count receives the descendant count.
std::unique_ptr<LayerBase> flattenTargetFolder(LayerList &list, EditTarget &target,
                                               std::int32_t &count) {
    target.pairCount = -1;
    target.pairs.clear();
    Rect shown;
    std::unique_ptr<LayerBase> merged = list.flattenFolder(target.layerIndex, &count, &shown);
    // Earlier working layers go only once the flattened one exists; a failed flatten leaves them
    // in the target, though its pairs are already gone.
    if (merged != nullptr)
        target.releaseWorkingLayers();
    return merged;
}

// Both sides of the mask as cut copies of a layer, the side that moves first; false (nothing
// kept) when either cannot be made.
bool cutBothSides(LayerList &list, const LayerBase &layer, const Mask &mask, bool inside,
                  std::unique_ptr<LayerBase> &moving, std::unique_ptr<LayerBase> &staying) {
    // One of the two calls always asks for the outside, which maskedCopy refuses for a mask
    // without content, so an empty selection fails here for a plain layer. A folder yields two
    // whole copies instead.
    moving = maskedCopy(list, layer, mask, inside, false);
    staying = maskedCopy(list, layer, mask, !inside, false);
    return moving != nullptr && staying != nullptr;
}

} // namespace

bool prepareMove(LayerList &list, EditTarget &target) {
    const LayerBase *layer = list.at(target.layerIndex);
    if (layer == nullptr)
        return false;
    if (layer->isFolder())
        return prepareFolderMergedNoMask(list, target);
    std::unique_ptr<LayerBase> copy;
    Rect content;
    // Content from (10, 20) to (50, 60) with margin 5 gives a box at (5, 15) sized 50 by 50; the
    // union with the layer's own rectangle keeps the canvas from shrinking. A layer without
    // content is duplicated whatever the margin.
    if (target.margin > 0 && layer->contentBounds(content)) {
        const std::int32_t m = target.margin;
        const Box grown{content.left - m, content.top - m, content.right - content.left + 2 * m,
                        content.bottom - content.top + 2 * m};
        copy = list.relocatedCopy(*layer, unionOfBoxes(layer->rect(), grown));
    } else {
        copy = list.duplicateLayerObject(layer, 0, true);
    }
    if (copy == nullptr)
        return false;
    target.rect = layer->rect();
    target.layerCopy.own(std::move(copy));
    target.releaseSecond();
    target.backLayer = target.copyOption != 0 ? nullptr : list.at(target.layerIndex);
    return true;
}

bool prepareMaskedMove(LayerList &list, EditTarget &target, const Mask &mask) {
    const LayerBase *layer = list.at(target.layerIndex);
    if (layer == nullptr)
        return false;
    if (layer->isFolder() && target.wholeImage)
        return prepareFolderMerged(list, target, mask);
    std::unique_ptr<LayerBase> first;
    std::unique_ptr<LayerBase> second;
    if (!cutBothSides(list, *layer, mask, keepsInside(target), first, second))
        return false;
    target.rect = first->rect();
    target.layerCopy.own(std::move(first));
    target.setSecondLayer(std::move(second));
    // A plain layer yields 0 here, which counts as success; only -1 fails.
    return prepareFolderParts(list, target, mask, true) >= 0;
}

bool prepareMaskedMoveKeep(LayerList &list, EditTarget &target, const Mask &mask) {
    LayerBase *layer = list.at(target.layerIndex);
    if (layer == nullptr)
        return false;
    if (layer->isFolder() && target.wholeImage)
        return prepareFolderMerged(list, target, mask);
    std::unique_ptr<LayerBase> second = maskedCopy(list, *layer, mask, !keepsInside(target), false);
    if (second == nullptr)
        return false;
    target.rect = layer->rect();
    target.layerCopy.borrow(layer);
    target.setSecondLayer(std::move(second));
    return prepareFolderParts(list, target, mask, false) >= 0;
}

std::int32_t prepareFolderParts(LayerList &list, EditTarget &target, const Mask &mask,
                                bool copyFirst) {
    const LayerBase *folder = list.at(target.layerIndex);
    if (folder == nullptr)
        return -1;
    target.pairCount = -1;
    target.pairs.clear();
    const std::int32_t n = folder->isFolder() ? list.descendantCount(target.layerIndex) : 0;
    if (n <= 0)
        return 0;
    // No pairs are built in this case; pairCount alone records the number of descendants.
    if (target.wholeImage) {
        target.pairCount = n;
        return 0;
    }
    if (!target.pairs.setSize(n))
        return -1;
    const bool inside = keepsInside(target);
    // Pair i belongs to row layerIndex + 1 + i: a folder at row 4 with 3 descendants maps rows 5,
    // 6 and 7 to pairs 0, 1 and 2. Nested folders get whole copies, so the numbering has no gaps.
    for (std::int32_t i = 0; i < n; ++i) {
        LayerBase *row = list.at(target.layerIndex + 1 + i);
        std::unique_ptr<LayerBase> first;
        std::unique_ptr<LayerBase> second = maskedCopy(list, *row, mask, !inside, false);
        if (copyFirst)
            first = maskedCopy(list, *row, mask, inside, false);
        if (second == nullptr || (copyFirst && first == nullptr)) {
            target.pairs.clear(); // the copies made so far go with the pairs
            return -1;
        }
        LayerPair &pair = target.pairs[i];
        // Ownership passes only after the needed copies exist. ownsFirst 0 marks a row that still
        // belongs to the list and must not be deleted with the pair.
        pair.ownsFirst = copyFirst ? 1 : 0;
        pair.first = copyFirst ? first.release() : row;
        pair.ownsSecond = 1;
        pair.second = second.release();
    }
    target.pairCount = n;
    return n;
}

bool prepareFolderMerged(LayerList &list, EditTarget &target, const Mask &mask) {
    if (!target.wholeImage)
        return true;
    std::int32_t count = 0;
    std::unique_ptr<LayerBase> merged = flattenTargetFolder(list, target, count);
    if (merged == nullptr)
        return false;
    std::unique_ptr<LayerBase> first;
    std::unique_ptr<LayerBase> second;
    if (target.copyOption != 0) {
        if (!cutBothSides(list, *merged, mask, keepsInside(target), first, second))
            return false;
    } else {
        // The other side has to be cut while merged still holds the flattened layer, since the
        // move below empties it.
        second = maskedCopy(list, *merged, mask, !keepsInside(target), false);
        if (second == nullptr)
            return false;
        first = std::move(merged);
    }
    target.rect = first->rect();
    target.layerCopy.own(std::move(first));
    target.setSecondLayer(std::move(second));
    target.pairCount = count;
    return true;
}

bool prepareFolderMergedNoMask(LayerList &list, EditTarget &target) {
    std::int32_t count = 0;
    std::unique_ptr<LayerBase> merged = flattenTargetFolder(list, target, count);
    if (merged == nullptr)
        return false;
    target.rect = merged->rect();
    target.layerCopy.own(std::move(merged));
    target.pairCount = count;
    // The layer left behind is the flattened one, not the folder row, so layerCopy must be filled
    // first.
    target.backLayer = target.copyOption != 0 ? nullptr : target.layerCopy.layer;
    return true;
}

bool setMaskedSource(LayerList &list, EditTarget &target, const Mask *mask, bool cutOut) {
    LayerBase *layer = list.at(target.layerIndex);
    if (target.kind != EditTarget::kMask || mask == nullptr || layer == nullptr)
        return false;
    // Already in the requested state, so the present first layer is kept and nothing is cut again.
    if ((target.copyOption != 0) == cutOut)
        return true;
    if (cutOut) {
        std::unique_ptr<LayerBase> part =
            maskedCopy(list, *layer, *mask, keepsInside(target), false);
        if (part == nullptr)
            return false;
        target.layerCopy.own(std::move(part));
    } else {
        target.layerCopy.borrow(layer);
    }
    // Changed last, so a failed cut leaves both the first layer and the option as they were.
    target.copyOption = cutOut ? 1 : 0;
    return true;
}

} // namespace morvane
