/*
 * Edits the layer stack in runs of neighbouring rows. A folder's contents follow it directly at
 * higher indexes, so a folder and its descendants can be handled as one run. Rows are owned
 * through unique_ptr and travel between the stack and a LayerPtrList; a row that leaves the stack
 * without a receiver is destroyed. Several methods end with renumber, but setFolderDepth,
 * insertLayers, removeLayers and duplicateFolder make no such call themselves.
 */
#include "core/paper/layers/layerList.h"

#include <algorithm>

namespace morvane {

// Moves row from and the children rows after it, without changing their order. A target inside the
// moved block is refused with -1. On success to is returned: the block's first row after a move
// down, its last row after a move up.
std::int32_t LayerList::moveLayers(std::int32_t from, std::int32_t to, std::int32_t depth,
                                   std::int32_t children) {
    if (from < 0 || from >= count() || children < 0 || children > count() - 1 - from || to < 0 ||
        to >= count() || to == from || (to >= from && from + children >= to)) {
        return -1;
    }
    // Taken before the rotation, because at(from) is a different row afterwards. Adding one shift
    // to the whole block keeps the nesting inside it.
    const std::int32_t shift = depth - at(from)->depth();
    const auto first = layers_.begin() + from;
    const auto last = first + children + 1;
    std::int32_t start = 0;
    if (to < from) {
        std::rotate(layers_.begin() + to, first, last);
        start = to;
    } else {
        // Here to is where the block's last row ends up. With from 1, children 1 and to 4, rows A
        // B C D E F become A D E B C F, so the block starts at 4 - 1 = 3.
        std::rotate(first, last, layers_.begin() + to + 1);
        start = to - children;
    }
    for (std::int32_t i = start; i <= start + children; ++i) {
        at(i)->setDepth(at(i)->depth() + shift);
    }
    renumber();
    return to;
}

// The caller passes the number of descendants it believes the folder has; a different actual count
// means its picture of the stack is out of date, and nothing is changed.
bool LayerList::setFolderDepth(std::int32_t index, std::int32_t depth, std::int32_t expected) {
    const LayerBase *folder = at(index);
    if (folder == nullptr || !folder->isFolder() || descendantCount(index) != expected) {
        return false;
    }
    const std::int32_t shift = depth - folder->depth();
    for (std::int32_t i = index; i <= index + expected; ++i) {
        at(i)->setDepth(at(i)->depth() + shift);
    }
    return true;
}

// Removes only the folder row and lifts its contents one level. Returns the number of descendants,
// or -1 if the row is no folder or is the only row.
std::int32_t LayerList::releaseFolder(std::int32_t index, std::unique_ptr<LayerBase> *outFolder,
                                      std::uint8_t *outFirstClipped) {
    LayerInfo info;
    resetLayerInfo(info, LayerInfo::kFolder);
    if (!getLayerInfo(index, info) || info.isFolder == 0 || count() < 2) {
        return -1;
    }
    if (outFirstClipped != nullptr) {
        *outFirstClipped = 0;
    }
    const std::int32_t children = std::max(info.folderChildCount, 0);
    detachAt(index, outFolder);
    renumber();
    // With the folder gone, its first descendant has moved down to index, so the run starts there
    // and not at index + 1.
    for (std::int32_t i = index; i < index + children; ++i) {
        LayerBase *layer = at(i);
        layer->setDepth(layer->depth() - 1);
        if (i == index && outFirstClipped != nullptr && layer->clipped() && !layer->isFolder()) {
            *outFirstClipped = 1;
        }
    }
    renumber();
    return children;
}

// Takes out the folder with all its descendants and returns the descendant count, without the
// folder itself. outAny tells whether at least one removed row was a real layer and not a folder.
std::int32_t LayerList::deleteFolder(std::int32_t index, LayerPtrList *out, std::uint8_t *outAny) {
    LayerInfo info;
    resetLayerInfo(info, LayerInfo::kFolder);
    if (!getLayerInfo(index, info) || info.isFolder == 0) {
        return -1;
    }
    const std::int32_t children = std::max(info.folderChildCount, 0);
    LayerPtrList removed;
    std::int32_t layersInside = 0;
    // The index stays fixed because each detach brings the next row down to it. The loop runs
    // children + 1 times to include the folder.
    for (std::int32_t i = 0; i <= children; ++i) {
        std::unique_ptr<LayerBase> layer;
        detachAt(index, &layer);
        layersInside += layer->isFolder() ? 0 : 1;
        removed.append(std::move(layer));
    }
    if (outAny != nullptr) {
        *outAny = layersInside > 0 ? 1 : 0;
    }
    if (out != nullptr) {
        while (!removed.empty()) {
            out->append(removed.takeHead());
        }
    }
    renumber();
    return children;
}

// Takes layers from the head of the list, so they keep their order in the stack. When it returns
// false partway, the rows already inserted stay in.
bool LayerList::insertLayers(std::int32_t index, std::int32_t n, LayerPtrList &list) {
    for (std::int32_t k = 0; k < n; ++k, ++index) {
        if (index < 0 || index > count() || list.empty()) {
            return false;
        }
        if (insertAt(index, list.takeHead()) != index) {
            return false;
        }
    }
    return true;
}

bool LayerList::removeLayers(std::int32_t index, std::int32_t n, LayerPtrList &list) {
    // An index beyond the end makes count() - index negative and is refused here too. Reserving
    // the room first means the appends below need no new memory.
    if (index < 0 || n < 0 || n > count() - index || !list.reserveMore(n)) {
        return false;
    }
    for (std::int32_t k = 0; k < n; ++k) {
        std::unique_ptr<LayerBase> layer;
        detachAt(index, &layer);
        list.append(std::move(layer));
    }
    return true;
}

// Exchanges each stored layer with the row at the index that layer carries. Entries that are null
// or point outside the stack are skipped, yet still count in the result.
std::int32_t LayerList::swapStoredLayers(LayerPtrList &list) {
    for (std::int32_t k = 0; k < list.count(); ++k) {
        LayerBase *stored = list.at(k);
        if (stored == nullptr) {
            continue;
        }
        const std::int32_t a = stored->index();
        if (a < 0 || a >= count()) {
            continue;
        }
        std::unique_ptr<LayerBase> held;
        list.swapAt(k, held);
        swapAt(a, held);
        // The row coming out records where it was, so a second call with the same list can swap it
        // back.
        held->setIndex(a);
        list.swapAt(k, held);
    }
    renumber();
    return list.count();
}

std::int32_t LayerList::swapLayerRun(std::int32_t index, LayerPtrList &list) {
    if (index < 0) {
        return 0;
    }
    // The run is cut to what both sides have: 5 stored layers at index 4 of a 6-row stack swap
    // only 2. An index past the end gives 0.
    const std::int32_t k = std::max(std::min(list.count(), count() - index), 0);
    for (std::int32_t j = 0; j < k; ++j) {
        std::unique_ptr<LayerBase> held;
        list.swapAt(j, held);
        swapAt(index + j, held);
        list.swapAt(j, held);
    }
    renumber();
    return k;
}

bool LayerList::replaceRun(std::int32_t index, std::unique_ptr<LayerBase> layer, std::int32_t n,
                           LayerPtrList &list) {
    // The room for every row handed over is made first: once the first row moves, nothing
    // may fail, or rows would leave the stack without reaching the list.
    if (layer == nullptr || index < 0 || n < 0 || n > count() - 1 - index ||
        !list.reserveMore(n + 1)) {
        return false;
    }
    // After this swap, layer holds the old row, which therefore goes into the list first, followed
    // by the n rows above it in stack order.
    swapAt(index, layer);
    list.append(std::move(layer));
    for (std::int32_t k = 0; k < n; ++k) {
        std::unique_ptr<LayerBase> removed;
        detachAt(index + 1, &removed);
        list.append(std::move(removed));
    }
    renumber();
    return true;
}

bool LayerList::replaceAt(std::int32_t index, std::unique_ptr<LayerBase> layer,
                          std::unique_ptr<LayerBase> *old) {
    if (at(index) == nullptr || layer == nullptr) {
        return false;
    }
    swapAt(index, layer);
    handOut(std::move(layer), old);
    renumber();
    return true;
}

} // namespace morvane

namespace morvane {

// Returns the index of the new folder, -1 if the row is no folder, or 0 if a copy failed. A new
// folder can't be at 0, since it lies above the original. outCount and outRect are already filled
// when a copy fails.
std::int32_t LayerList::duplicateFolder(std::int32_t index, std::int32_t *outCount, Rect *outRect) {
    const LayerBase *folder = at(index);
    if (folder == nullptr || !folder->isFolder()) {
        return -1;
    }
    const std::int32_t n = descendantCount(index);
    if (outCount != nullptr) {
        *outCount = n;
    }
    if (outRect != nullptr) {
        std::int32_t skip = 0;
        visibleBounds(index, *outRect, skip);
    }
    // A folder at 2 with 3 descendants gets its copies at 6 to 9. They all go in above the
    // originals, so index + j still finds the right source row.
    const std::int32_t first = index + n + 1;
    for (std::int32_t j = 0; j <= n; ++j) {
        if (duplicateLayerTo(index + j, first + j) < 0) {
            // Take the copies made so far out again: the stack stays as it was.
            for (std::int32_t k = j - 1; k >= 0; --k) {
                removeAt(first + k);
            }
            return 0;
        }
    }
    at(first)->setCollapsed(folder->isCollapsed());
    return first;
}

// Replaces the folder and its descendants with copies, the layers shifted by offset and the
// folders unshifted. The returned row count includes the folder, unlike that of deleteFolder.
std::int32_t LayerList::moveFolderContents(std::int32_t index, Point offset, Box &outRect,
                                           LayerPtrList *out) {
    LayerInfo info;
    resetLayerInfo(info, LayerInfo::kFolder);
    if (!getLayerInfo(index, info) || info.isFolder == 0) {
        return -1;
    }
    const std::int32_t rows = std::max(info.folderChildCount, 0) + 1;
    // Every copy is made before any row changes, so a failure leaves the stack untouched.
    std::vector<std::unique_ptr<LayerBase>> copies;
    Rect changed{0, 0, 0, 0};
    bool anyLayer = false;
    for (std::int32_t i = index; i < index + rows; ++i) {
        const LayerBase &layer = *at(i);
        std::unique_ptr<LayerBase> copy;
        if (layer.isFolder()) {
            copy = duplicateLayerObject(&layer, layer.type(), true);
        } else {
            Box dirty;
            copy = shiftedCopy(offset, layer, dirty, true);
            if (copy != nullptr) {
                // The first dirty box replaces the zero rectangle instead of being joined to it,
                // which could stretch the area to the origin.
                changed = anyLayer ? unionRectBox(changed, dirty) : dirty.toRect();
                anyLayer = true;
            }
        }
        if (copy == nullptr) {
            return -1;
        }
        copies.push_back(std::move(copy));
    }
    for (std::int32_t k = 0; k < rows; ++k) {
        // The swap leaves the old row in copies; without an out list it is destroyed when the
        // method returns.
        swapAt(index + k, copies[static_cast<std::size_t>(k)]);
        if (out != nullptr) {
            out->append(std::move(copies[static_cast<std::size_t>(k)]));
        }
    }
    outRect = anyLayer ? Box{changed.left, changed.top, changed.right - changed.left,
                             changed.bottom - changed.top}
                       : Box{0, 0, 8, 8};
    renumber();
    return rows;
}

} // namespace morvane
