/*
 * Treats the flat row list as a tree: a folder's descendants occupy the rows directly after it,
 * and depth tells how far a row is nested. Downward queries cover index + 1 to index +
 * descendantCount(index), while upward ones step through parentAtDepth until depth 0 or a negative
 * index. visibleBounds and visibleBoundsOfRun call each other to enter nested folders. Only
 * expandParents changes rows.
 */
#include "core/paper/layers/layerList.h"

#include <algorithm>

namespace morvane {

namespace {

constexpr Rect kNoContent{0, 0, 8, 8};

} // namespace

// The placeholder can equal real bounds, so callers must go by the return value and not by the
// rectangle.
bool LayerList::contentBounds(const LayerBase &layer, Rect &out) {
    if (layer.contentBounds(out)) {
        return true;
    }
    out = kNoContent;
    return false;
}

std::int32_t LayerList::saveVisibility(std::vector<std::uint8_t> &out) const {
    const std::int32_t n = count();
    if (n <= 0) {
        return 0;
    }
    // The buffer is zero-padded to a multiple of four bytes while the result is the unpadded row
    // count: 5 rows give 8 bytes and return 5. An empty list leaves out untouched.
    out.assign(static_cast<std::size_t>((n + 3) & ~3), 0);
    for (std::int32_t i = 0; i < n; ++i) {
        out[static_cast<std::size_t>(i)] = at(i)->visible() ? 1 : 0;
    }
    return n;
}

// deepest is absolute, not relative to the folder: a folder at depth 1 with descendants at depths
// 2, 3 and 2 gives n = 3 and deepest = 3. On false neither output is written.
bool LayerList::folderExtent(std::int32_t index, std::int32_t &n, std::int32_t &deepest) const {
    const LayerBase *folder = at(index);
    if (folder == nullptr || !folder->isFolder()) {
        return false;
    }
    n = descendantCount(index);
    deepest = folder->depth();
    for (std::int32_t i = index + 1; i <= index + n; ++i) {
        deepest = std::max(deepest, at(i)->depth());
    }
    return true;
}

bool LayerList::findHiddenFolder(std::int32_t index, std::int32_t &out) const {
    const LayerBase *layer = at(index);
    if (layer == nullptr) {
        return false;
    }
    // A plain layer starts at its parent, so its own hidden state is not reported. Climbing
    // outward makes the innermost hidden folder the answer.
    std::int32_t s = layer->isFolder() ? index : parentAtDepth(index);
    while (s >= 0) {
        const LayerBase *row = at(s);
        if (!row->visible()) {
            out = s;
            return true;
        }
        if (row->depth() == 0) {
            return false;
        }
        s = parentAtDepth(s);
    }
    return false;
}

bool LayerList::isVisibleThrough(std::int32_t index, std::int32_t low, std::int32_t high) const {
    if (at(index) == nullptr) {
        return false;
    }
    std::int32_t s = index;
    for (;;) {
        const LayerBase *row = at(s);
        if (row == nullptr) {
            return true;
        }
        if (!row->visible()) {
            return false;
        }
        if (row->depth() == 0) {
            return true;
        }
        s = parentAtDepth(s);
        // An ancestor outside low to high ends the climb as visible: with low 5, a hidden parent
        // at row 3 is not examined.
        if (s < 0 || s > count() - 1 || s < low || s > high) {
            return true;
        }
    }
}

std::int32_t LayerList::visibleBounds(std::int32_t index, Rect &rect, std::int32_t &skip) const {
    rect = kNoContent;
    skip = 0;
    const LayerBase *layer = at(index);
    if (layer == nullptr) {
        return -1;
    }
    const bool shown = layer->visible() && layer->attrs().opacity != 0;
    if (layer->isFolder()) {
        std::int32_t n = 0;
        std::int32_t deepest = 0;
        if (!folderExtent(index, n, deepest)) {
            return -1;
        }
        // Set for a hidden folder too, so that the walk in visibleBoundsOfRun steps over its
        // descendants instead of measuring them.
        skip = n;
        return shown ? visibleBoundsOfRun(index + 1, n, rect) : 0;
    }
    if (!shown || !contentBounds(*layer, rect)) {
        rect = kNoContent;
        return 0;
    }
    skip = clippedCount(index);
    std::int32_t result = 1;
    for (std::int32_t i = index + 1; i <= index + skip; ++i) {
        const LayerBase *clip = at(i);
        Rect bounds;
        if (clip->visible() && clip->attrs().opacity != 0 && contentBounds(*clip, bounds)) {
            rect = unionOfRects(rect, bounds);
            ++result;
        }
    }
    return result;
}

std::int32_t LayerList::visibleBoundsOfRun(std::int32_t first, std::int32_t n, Rect &rect) const {
    rect = kNoContent;
    std::int32_t total = 0;
    for (std::int32_t k = 0; k < n;) {
        Rect local;
        std::int32_t skip = 0;
        const std::int32_t c = visibleBounds(first + k, local, skip);
        if (c < 0) {
            ++k;
            continue;
        }
        if (c > 0) {
            // The first contribution replaces the placeholder; uniting with {0, 0, 8, 8} would
            // stretch the result to the origin.
            if (total == 0) {
                rect = local;
            } else {
                rect = unionOfRects(rect, local);
            }
        }
        // A folder with 3 descendants at k = 2 continues at k = 6.
        k += skip + 1;
        total += c;
    }
    return total;
}

std::int32_t LayerList::visibleLayerCount(std::int32_t folder) const {
    const LayerBase *row = at(folder);
    if (row == nullptr || !row->isFolder()) {
        return -1;
    }
    if (!row->visible()) {
        return 0;
    }
    const std::int32_t end = folder + descendantCount(folder);
    std::int32_t n = 0;
    for (std::int32_t i = folder + 1; i <= end; ++i) {
        const LayerBase *layer = at(i);
        if (layer->isFolder()) {
            if (layer->visible()) {
                n += std::max(visibleLayerCount(i), 0);
            }
            // Together with the loop's ++i this lands just after the subfolder, whose layers the
            // recursion has counted or which is hidden and adds none.
            i += descendantCount(i);
        } else if (layer->visible()) {
            ++n;
        }
    }
    return n;
}

bool LayerList::expandParents(std::int32_t index) {
    const LayerBase *layer = at(index);
    if (index == 0 || layer == nullptr || layer->depth() == 0) {
        return true;
    }
    // The climb starts one level out, so a collapsed folder passed as index stays collapsed
    // itself.
    std::int32_t s =
        layer->isFolder() ? findAncestorAtDepth(index, layer->depth() - 1) : findFolder(index);
    while (s >= 0) {
        LayerBase *row = at(s);
        if (row->isFolder() && row->isCollapsed()) {
            row->setCollapsed(false);
        }
        if (row->depth() == 0) {
            break;
        }
        s = parentAtDepth(s);
    }
    return true;
}

std::int32_t LayerList::outermostCollapsedFolder(std::int32_t index) const {
    const LayerBase *layer = at(index);
    if (layer == nullptr) {
        return -1;
    }
    std::int32_t result = -1;
    std::int32_t s = layer->isFolder() ? index : parentAtDepth(index);
    while (s >= 0) {
        const LayerBase *row = at(s);
        if (row->isFolder() && row->isCollapsed()) {
            // Later hits overwrite earlier ones: with collapsed folders at depths 2 and 0, the one
            // at depth 0 is returned.
            result = s;
        }
        if (row->depth() == 0) {
            break;
        }
        s = parentAtDepth(s);
    }
    return result;
}

bool LayerList::isCompositeBoundary(std::int32_t index) const {
    if (index < 0 || index > count() - 1) {
        return true;
    }
    if (clipBaseOf(index) >= 0) {
        return false;
    }
    const LayerBase *layer = at(index);
    if (layer->isFolder() || layer->depth() == 0) {
        return true;
    }
    // Only an unclipped plain layer with a nonzero depth gets here; a shallower row anywhere
    // before it means no boundary.
    for (std::int32_t i = index - 1; i >= 0; --i) {
        if (at(i)->depth() < layer->depth()) {
            return false;
        }
    }
    return true;
}

} // namespace morvane
