/*
 * Keeps the layers in one flat vector, bottom row first, and works out folders and clipping groups
 * from each layer's depth and flags. No parent links are stored: a folder's contents are the run
 * of deeper rows directly after it. Changes go through insertAt, detachAt and swapAt, which do not
 * touch the display rows, so renumber has to follow before those rows match again. The queries
 * scan the vector on each call and count on the nesting that depthsNested checks.
 */
#include "core/paper/layers/layerList.h"

#include "platform/memoryShortage.h"

#include <cstdio>
#include <new>

namespace morvane {

LayerList::LayerList(const PaperLimits *limits) : limits_(limits) {}

LayerList::~LayerList() = default;

std::int32_t LayerList::addHead(std::unique_ptr<LayerBase> layer) {
    return insertAt(0, std::move(layer));
}

std::int32_t LayerList::addTail(std::unique_ptr<LayerBase> layer) {
    return insertAt(count(), std::move(layer));
}

std::int32_t LayerList::insertAt(std::int32_t index, std::unique_ptr<LayerBase> layer) {
    // Room is reserved before the owner is set, so a shortage leaves the list unchanged and the
    // insert below needs no reallocation. The layer was passed by value, so a refused one is
    // destroyed. An index equal to count() appends.
    if (layer == nullptr || index < 0 || index > count() || !reserveRows(count() + 1)) {
        return -1;
    }
    layer->setOwner(this);
    layers_.insert(layers_.begin() + index, std::move(layer));
    return index;
}

// Makes room in both vectors, so that buildRows can later assign one row per layer without
// allocating. A shortage is noted and reported as false instead of being thrown.
bool LayerList::reserveRows(std::int32_t n) noexcept {
    try {
        layers_.reserve(static_cast<std::size_t>(n));
        rows_.reserve(static_cast<std::size_t>(n));
        return true;
    } catch (const std::bad_alloc &) {
        noteMemoryShortage();
        return false;
    }
}

std::int32_t LayerList::insertAfter(std::int32_t index, std::unique_ptr<LayerBase> layer) {
    // In an empty list there is no row to follow, so index is ignored.
    if (layers_.empty()) {
        return addTail(std::move(layer));
    }
    if (index < 0 || index >= count()) {
        return -1;
    }
    return insertAt(index + 1, std::move(layer));
}

// Takes the row out and closes the gap, so higher rows move down by one. out may be null, as
// removeAt passes it.
bool LayerList::detachAt(std::int32_t index, std::unique_ptr<LayerBase> *out) {
    if (index < 0 || index >= count()) {
        return false;
    }
    std::unique_ptr<LayerBase> layer = std::move(layers_[static_cast<std::size_t>(index)]);
    layers_.erase(layers_.begin() + index);
    if (layers_.empty()) {
        layers_.shrink_to_fit();
    }
    handOut(std::move(layer), out);
    return true;
}

bool LayerList::removeAt(std::int32_t index) {
    return detachAt(index, nullptr);
}

// to is the position after the removal: moving row 0 of A, B, C, D to 2 first leaves B, C, D and
// then gives B, C, A, D. Only this one row moves; a folder's contents stay where they are. The
// checks imply at least two layers, so detachAt does not reach its shrink and the vector keeps its
// room for the insert.
std::int32_t LayerList::moveLayer(std::int32_t from, std::int32_t to) {
    if (from == to || from < 0 || to < 0 || from >= count() || to >= count()) {
        return -1;
    }
    std::unique_ptr<LayerBase> layer;
    detachAt(from, &layer);
    return insertAt(to, std::move(layer));
}

// index is not checked and must be valid. Afterwards layer holds the former row, whose owner is
// not changed here. A null layer leaves an empty slot, which must be filled before a scan such as
// buildRows dereferences it.
void LayerList::swapAt(std::int32_t index, std::unique_ptr<LayerBase> &layer) {
    if (layer != nullptr) {
        layer->setOwner(this);
    }
    layers_[static_cast<std::size_t>(index)].swap(layer);
}

std::int32_t LayerList::renumber() {
    NamedLayerList::renumber();
    // The result is the number of display rows, which is smaller than count() when a collapsed
    // folder hides layers.
    return buildRows();
}

std::int32_t LayerList::descendantCount(std::int32_t index) const {
    const LayerBase *folder = at(index);
    if (folder == nullptr) {
        return 0;
    }
    std::int32_t n = 0;
    // Counts every level, not just direct children: a folder at depth 0 followed by depths 1, 2, 0
    // gives 2.
    for (std::int32_t i = index + 1; i < count() && at(i)->depth() > folder->depth(); ++i) {
        ++n;
    }
    return n;
}

bool LayerList::depthsNested() const {
    for (std::int32_t i = 0; i < count(); ++i) {
        const LayerBase *below = i > 0 ? at(i - 1) : nullptr;
        // A row may be one level deeper than the row below only if that row is a folder, and may
        // drop back by any number of levels. The bottom row must have depth 0.
        const std::int32_t room = below ? below->depth() + (below->isFolder() ? 1 : 0) : 0;
        if (at(i)->depth() > room)
            return false;
    }
    return true;
}

std::int32_t LayerList::buildRows() {
    // Stays -1 until the rows are complete, so an interrupted build is not mistaken for a finished
    // one.
    rowsBuilt_ = -1;
    rows_.assign(layers_.size(), LayerRow{});
    std::int32_t r = 0;
    for (std::int32_t i = 0; i < count(); ++i, ++r) {
        const LayerBase &layer = *at(i);
        LayerRow &row = rows_[static_cast<std::size_t>(r)];
        row = {r, i, layer.depth(), 0, 0, 0};
        if (layer.isFolder()) {
            const std::int32_t n = descendantCount(i);
            row.childCount = n;
            row.isFolder = 1;
            row.collapsed = layer.isCollapsed() ? 1 : 0;
            if (layer.isCollapsed()) {
                // Skips the hidden contents: a collapsed folder at 1 with 3 descendants sets i to
                // 4, and the loop goes on with layer 5.
                i += n;
            }
        }
    }
    rows_.resize(static_cast<std::size_t>(r));
    rowsBuilt_ = count();
    return r;
}

std::string LayerList::nextLayerName() {
    // Counts calls, not layers, and existing names are not looked at; a name that ends up unused
    // still takes its number.
    ++nameCounter_;
    char text[32];
    std::snprintf(text, sizeof text, " %d", nameCounter_);
    return baseName_ + text;
}

std::string LayerList::nextFolderName() {
    ++folderCounter_;
    char text[32];
    std::snprintf(text, sizeof text, "フォルダ %d", folderCounter_);
    return text;
}

bool LayerList::getLayerInfo(std::int32_t index, LayerInfo &info) const {
    const LayerBase *layer = at(index);
    if (layer == nullptr || !layer->getInfo(info)) {
        return false;
    }
    // request is an input here: the group results are computed only for the bits the caller has
    // set.
    if ((info.request & LayerInfo::kClipGroup) != 0) {
        info.clippedCount = clippedCount(index);
        info.clipBaseIndex = clipBaseOf(index);
        if (const LayerBase *base = at(info.clipBaseIndex)) {
            info.clipBaseVisible = base->visible() ? 1 : 0;
        }
    }
    if ((info.request & LayerInfo::kFolder) != 0) {
        // findFolder writes the count only when it finds a folder, so -1 remains when there is
        // none.
        info.folderChildCount = -1;
        info.folderIndex = findFolder(index, &info.folderChildCount);
        if (const LayerBase *folder = at(info.folderIndex)) {
            info.folderVisible = folder->visible() ? 1 : 0;
        }
    }
    if ((info.request & LayerInfo::kExtraPlanes) != 0) {
        info.hasExtraPlanes = layer->hasExtraPlanes() ? 1 : 0;
    }
    return true;
}

std::int32_t LayerList::findFolder(std::int32_t index, std::int32_t *count) const {
    const LayerBase *layer = at(index);
    if (layer == nullptr) {
        return -1;
    }
    if (layer->isFolder()) {
        if (count != nullptr) {
            *count = descendantCount(index);
        }
        return index;
    }
    if (layer->depth() == 0) {
        return -1;
    }
    for (std::int32_t i = index - 1; i >= 0; --i) {
        const LayerBase *row = at(i);
        // In a nested list the nearest shallower row below is the enclosing folder; rows of equal
        // or greater depth are siblings or their contents.
        if (row->depth() < layer->depth()) {
            if (count != nullptr) {
                if (!row->isFolder()) {
                    return -1;
                }
                *count = descendantCount(i);
            }
            return i;
        }
    }
    return -1;
}

std::int32_t LayerList::clippedCount(std::int32_t index) const {
    const LayerBase *base = at(index);
    if (base == nullptr || base->clipped()) {
        return 0;
    }
    std::int32_t n = 0;
    // The run ends at the first folder, unclipped row or change of depth. With an unclipped base
    // at 2, clipped layers at 3 and 4 and an unclipped one at 5, the result is 2.
    for (std::int32_t i = index + 1; i < count(); ++i) {
        const LayerBase *row = at(i);
        if (row->isFolder() || row->depth() != base->depth() || !row->clipped()) {
            break;
        }
        ++n;
    }
    return n;
}

std::int32_t LayerList::clipBaseOf(std::int32_t index) const {
    const LayerBase *layer = at(index);
    if (layer == nullptr || !layer->clipped()) {
        return -1;
    }
    for (std::int32_t i = index - 1; i >= 0; --i) {
        const LayerBase *row = at(i);
        // A change of depth ends the search, so a clipped layer directly above a folder's contents
        // has no base.
        if (row->depth() != layer->depth()) {
            return -1;
        }
        if (!row->clipped()) {
            return i;
        }
    }
    return -1;
}

std::int32_t LayerList::findAncestorAtDepth(std::int32_t index, std::int32_t depth) const {
    const LayerBase *layer = at(index);
    if (layer == nullptr || layer->depth() < depth) {
        return -1;
    }
    std::int32_t i = index;
    // The search starts at the row itself, so a folder already at the wanted depth is its own
    // answer; a plain layer at that depth gives -1.
    while (i >= 0 && at(i)->depth() != depth) {
        --i;
    }
    return i >= 0 && at(i)->isFolder() ? i : -1;
}

// Unlike findFolder, this gives a folder's enclosing folder and not the folder itself.
std::int32_t LayerList::parentAtDepth(std::int32_t index) const {
    const LayerBase *layer = at(index);
    if (layer == nullptr || layer->depth() == 0) {
        return -1;
    }
    const std::int32_t want = layer->depth() - 1;
    for (std::int32_t i = index - 1; i >= 0; --i) {
        if (at(i)->depth() == want) {
            return at(i)->isFolder() ? i : -1;
        }
    }
    return -1;
}

} // namespace morvane
