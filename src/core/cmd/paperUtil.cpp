/*
 * Answers questions about a paper's layers by walking the flat layer list, and puts tone or image
 * records into its active texture. A folder's descendants sit in the rows directly after it, so a
 * walk can enter a folder or jump over it by its descendant count. Index results use -1 for no
 * such row.
 */
#include "core/cmd/paperUtil_p.h"

#include "core/base/blkPlanes.h"
#include "core/blend/blendPixel.h"
#include "core/materials/materialParamRecord.h"
#include "core/materials/textureMaterial.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/paper.h"

#include <algorithm>

namespace morvane {

bool layerImageRect(const LayerBase &layer, Box &out) {
    // Written before the test, so a caller that ignores the result still gets an 8 by 8 box at the
    // origin.
    out = Box{0, 0, 8, 8};
    Rect bounds;
    if (!layer.contentBounds(bounds) || bounds.isEmpty())
        return false;
    out = Box::fromRect(bounds);
    return true;
}

bool layerImageRectAt(const Paper &paper, std::int32_t index, Box &out) {
    const LayerBase *layer = paper.layers().at(index);
    if (!layer) {
        out = Box{0, 0, 8, 8};
        return false;
    }
    return layerImageRect(*layer, out);
}

bool setToneRecord(ActiveTexture &texture, const ToneParams &tone, const MaterialRec &rec) {
    ToneItem *item = texture.toneAt(1);
    // The short circuit keeps the order: slot 1 is selected only once its item exists and has
    // accepted the record.
    return item && item->setToneRecord(tone, rec) && texture.select(1);
}

bool setTextureRecord(ActiveTexture &texture, const Channel *image, const MaterialRec &rec) {
    TextureItem *item = texture.textureAt(0);
    return item && item->setImage(image, rec) && texture.select(0);
}

bool applyMaterialRecord(Paper &paper, const ToneParams &tone, const MaterialRec &rec) {
    const bool ok = setToneRecord(paper.texture(), tone, rec) && paper.texture().rebuild();
    // Runs on failure too, since the record may already be stored and selected when the rebuild
    // fails.
    paper.maskRows().rebind();
    return ok;
}

bool applyTextureImage(Paper &paper, const Channel *image, const MaterialRec &rec) {
    const bool ok = setTextureRecord(paper.texture(), image, rec) && paper.texture().rebuild();
    paper.maskRows().rebind();
    return ok;
}

std::int32_t countLayersOutside(const Paper &paper) {
    const Size size = paper.size();
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < paper.layers().count(); ++i) {
        const Box &r = paper.layers().at(i)->rect();
        // Widened to 64 bits so the sum can't overflow. Touching the edge is inside: on a paper
        // 100 wide, x 90 with w 10 ends at 100 and isn't counted, w 11 is.
        if (r.x < 0 || r.y < 0 || std::int64_t{r.x} + r.w > size.w ||
            std::int64_t{r.y} + r.h > size.h)
            ++n;
    }
    return n;
}

std::int32_t folderAtDepth(const Paper &paper, std::int32_t n, std::int32_t d) {
    const LayerList &layers = paper.layers();
    const LayerBase *layer = layers.at(n);
    if (!layer || layer->depth() < d)
        return -1;
    // The nearest row at depth d, going down from n, decides. With depths 0, 1, 2, 2 and n = 3, d
    // = 1, rows 3 and 2 are passed and row 1 is the answer if it is a folder. Row n itself can
    // match.
    for (std::int32_t i = n; i >= 0; --i) {
        const LayerBase *l = layers.at(i);
        if (l->depth() == d)
            return l->isFolder() ? i : -1;
    }
    return -1;
}

std::int32_t layerAtPoint(const Paper &paper, Point point) {
    const LayerList &layers = paper.layers();
    for (std::int32_t i = layers.count() - 1; i >= 0; --i) {
        const LayerBase *l = layers.at(i);
        std::uint32_t pixel = 0;
        // The top byte is alpha, so a fully transparent pixel lets the search go on to the layer
        // below.
        if (l->visible() && l->getPixel(point, pixel) && (pixel >> 24) != 0)
            return i;
    }
    return -1;
}

std::int32_t countVisible(const Paper &paper, std::int32_t first, std::int32_t count,
                          std::int32_t &firstIndex) {
    const LayerList &layers = paper.layers();
    firstIndex = -1;
    std::int32_t n = 0;
    // The end comes from the unclamped start: first -2 with count 5 covers rows 0 to 2, not five
    // rows.
    const std::int32_t end = std::min(first + std::max(count, 0), layers.count());
    for (std::int32_t i = std::max(first, 0); i < end; ++i) {
        const LayerBase *row = layers.at(i);
        const std::int32_t members = row->isFolder() ? layers.descendantCount(i) : 0;
        if (row->visible()) {
            std::int32_t inner = -1;
            // A folder adds its visible members and not itself, so one with none adds 0 and can't
            // become firstIndex. The inner index is dropped because the caller wants the folder's
            // own row.
            const std::int32_t c = row->isFolder() ? countVisible(paper, i + 1, members, inner) : 1;
            if (c > 0 && firstIndex < 0)
                firstIndex = i;
            n += c;
        }
        // Skips the members even of a hidden folder, so they are never counted on their own: a
        // folder at row 2 with 3 members moves on to row 6.
        i += members;
    }
    return n;
}

std::int32_t countVisibleInFolder(const Paper &paper, std::int32_t folder,
                                  std::int32_t &firstIndex) {
    firstIndex = -1;
    const LayerList &layers = paper.layers();
    const LayerBase *row = layers.at(folder);
    if (!row || !row->isFolder())
        return -1;
    const std::int32_t members = layers.descendantCount(folder);
    // Fewer than two descendants gives 0 even if one is visible, with firstIndex left at -1.
    if (members < 2)
        return 0;
    const std::int32_t n = countVisible(paper, folder + 1, members, firstIndex);
    if (firstIndex < 0)
        return 0;
    const LayerBase *head = layers.at(firstIndex);
    // When the lowest visible row is neither a folder nor in normal blend mode the count becomes
    // 0, yet firstIndex still names that row.
    return head->isFolder() || head->attrs().blendMode == kBlendNormal ? n : 0;
}

std::int32_t displayRows(Paper &paper, bool rebuild) {
    LayerList &layers = paper.layers();
    // Only a differing count is noticed here, so after a change that keeps the number of layers,
    // such as a reorder, the caller has to pass rebuild.
    if (rebuild || layers.rowsBuilt() != layers.count()) {
        if (layers.buildRows() < 0)
            return -1;
    }
    return static_cast<std::int32_t>(layers.rows().size());
}

} // namespace morvane
