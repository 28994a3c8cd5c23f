/*
 * Bakes clipped layers into a copy of their base layer, and measures and counts runs of rows in
 * the layer list. The merge duplicates the base, burns the border into the copy's colours, then
 * blends the listed rows over it one after another. Both pixel steps cut their area at block edges
 * and hand the pieces to worker threads, and a false from a piece travels up until the merge
 * returns null and drops its copy. The range functions are separate from this and only read the
 * list, stepping over a folder together with its descendants and calling themselves for its
 * contents.
 */
#include "core/paper/layers/clipGroupMerge.h"

#include "core/base/appException.h"
#include "core/base/blkPlanes.h"
#include "core/base/layerTile.h"
#include "core/blend/blendPixel.h"
#include "core/paper/layers/compositor.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "platform/parallelFor.h"
#include "platform/workerPool.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace morvane {

namespace {

// Writes rectangle r (inside one block) of a plane from rows of step kTileSize.
bool writeTilePlane(BlkImgChannel &plane, const Box &r, const std::uint8_t *src) {
    const BlockPoint at = plane.blockOfPixel(r.x, r.y);
    ImgBlock *block = plane.inRange(at) ? plane.findBlock(at) : nullptr;
    // The block's data must exist before its image pointer is used below, so a block that cannot
    // be had is reported here with nothing written.
    if (block == nullptr || !plane.allocBlockData(*block))
        return false;
    const Point off = plane.offsetInBlock({r.x, r.y});
    for (std::int32_t y = 0; y < r.h; ++y)
        std::memcpy(block->image->getPixelPtr(off.x, off.y + y), src + y * kTileSize,
                    static_cast<std::size_t>(r.w));
    return true;
}

// Visits the pieces of area that lie in one 64 x 64 block of the paper grid.
template <typename Fn> void forEachTile(const Box &area, Fn fn) {
    // Division rounds down, also below zero, where plain integer division would round toward zero
    // and put -1 in block 0. With tiles of 64, -1 and -64 give block -1, and -65 gives -2.
    const auto blockOf = [](std::int32_t v) {
        return v >= 0 ? v / kTileSize : -((kTileSize - 1 - v) / kTileSize);
    };
    for (std::int32_t y = area.y; y < area.y + area.h;) {
        // The piece ends at the next block edge or at the end of the area, whichever comes first.
        // A span from -10 to 70 is cut into -10 to 0, 0 to 64 and 64 to 70.
        const std::int32_t y1 = std::min(area.y + area.h, (blockOf(y) + 1) * kTileSize);
        for (std::int32_t x = area.x; x < area.x + area.w;) {
            const std::int32_t x1 = std::min(area.x + area.w, (blockOf(x) + 1) * kTileSize);
            fn(Box{x, y, x1 - x, y1 - y});
            x = x1;
        }
        y = y1;
    }
}

// Tiles to a thread at least: a few tiles are done before a wake-up of the workers pays.
constexpr std::size_t kTilesPerThread = 4;

// Runs fn(work, tile) for the pieces of area in one block each, spread over the worker
// threads, each thread with tile work of its own: a piece writes only its own block, so the
// result does not depend on the order. False when a call fails (the pieces not yet started
// are then left) or when the tile work cannot be had.
template <typename Fn> bool forEachTileOnThreads(const Box &area, Fn fn) {
    std::vector<Box> tiles;
    forEachTile(area, [&](const Box &tile) { tiles.push_back(tile); });
    // The tile count and grain must be the same as in the parallelFor call below, since
    // threadSlot() indexes this vector.
    std::vector<TileWork> works(WorkerPool::instance().threadsFor(tiles.size(), kTilesPerThread));
    for (TileWork &work : works)
        if (!work.ensure())
            return false;
    std::atomic<bool> failed{false};
    parallelFor(tiles.size(), kTilesPerThread, [&](std::size_t i) {
        // The loop is not broken off after a failure: the remaining calls still come, but return
        // without work. Relaxed order is enough because the flag guards no other data.
        if (!failed.load(std::memory_order_relaxed) &&
            !fn(works[WorkerPool::threadSlot()], tiles[i]))
            failed.store(true, std::memory_order_relaxed);
    });
    return !failed.load();
}

// Blends the source's colours into the colour planes of dst over area; dst's alpha stays.
bool blendColours(BlkPlanes &dst, const BlkPlanes &src, Box area, const BlendParams &params) {
    // An area wholly outside dst is a success with nothing to do, not a failure that would end the
    // merge.
    if (!intersectBox(area, dst.box()))
        return true;
    return forEachTileOnThreads(area, [&](TileWork &work, const Box &tile) {
        std::uint8_t *const planes[4] = {
            work.plane(TileWork::kDest), work.plane(TileWork::kDest + 1),
            work.plane(TileWork::kDest + 2), work.plane(TileWork::kDest + 3)};
        TileFetch fetch;
        // A transparent tile leaves before writeTilePlane, so no block data is allocated in dst
        // for it.
        if (!fetchTile(src, tile, &work, fetch) || fetch.transparent)
            return true;
        // All four planes are loaded because the blend works on four, but the loop after it writes
        // back only the first three. That is what keeps the alpha of dst.
        for (std::int32_t i = 0; i < 4; ++i)
            readChannelRect(*dst.plane(i), tile, planes[i], kTileSize);
        blendLayerTile(work, planes, kTileSize, fetch.planes, tile.w, tile.h, params,
                       tile.position(), tile.position());
        for (std::int32_t c = 0; c < 3; ++c)
            if (!writeTilePlane(*dst.plane(c), tile, planes[c]))
                return false;
        return true;
    });
}

// Darkens the colours of a four-plane layer by its border plane and value, then clears the
// border plane: the border becomes part of the pixels.
bool flattenBorder(LayerBase &layer) {
    BlendParams params;
    setFromLayer(params, layer);
    if (params.borderPlane == nullptr)
        return true;
    BlkPlanes &image = *layer.image();
    // When the border would not darken anything the pixel pass is skipped, yet the border plane is
    // still cleared below.
    if (params.darkens() &&
        !forEachTileOnThreads(image.box(), [&](TileWork &work, const Box &tile) {
            TilePlanes pixels;
            for (std::int32_t c = 0; c < 3; ++c) {
                std::uint8_t *read = work.plane(TileWork::kFetch + c);
                readChannelRect(*image.plane(c), tile, read, kTileSize);
                pixels.row[c] = read;
                pixels.step[c] = kTileSize;
            }
            const TilePlanes darkened =
                borderedColours(work, pixels, tile.w, tile.h, params, tile.position());
            for (std::int32_t c = 0; c < 3; ++c)
                if (!writeTilePlane(*image.plane(c), tile, darkened.row[c]))
                    return false;
            return true;
        }))
        return false;
    // Clearing has to come last, because the darkening reads the border while the tiles are
    // processed.
    return layer.extraPlanes()->plane(1)->fill(0);
}

} // namespace

bool flattenLayerBorder(LayerBase &layer) {
    if (!layer.hasImage() || layer.image()->planeCount != 4)
        return false;
    try {
        return flattenBorder(layer);
    } catch (const std::exception &e) {
        // Only a memory failure becomes a false result; other exceptions go on to the caller.
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
}

std::unique_ptr<LayerBase> mergeClipGroup(LayerList &layers, std::int32_t base,
                                          const std::int32_t *rows, std::int32_t n, Box &out,
                                          const LayerTextureLookup &textures) {
    const LayerBase *baseLayer = layers.at(base);
    if (rows == nullptr || n <= 0 || baseLayer == nullptr || baseLayer->isFolder() ||
        !baseLayer->visible())
        return nullptr;
    std::unique_ptr<LayerBase> merged = layers.duplicateLayerObject(baseLayer, 0, true);
    if (merged == nullptr || !merged->hasImage() || merged->image()->kind() != kBlkPlaneBGRA8Kind)
        return nullptr;
    try {
        // The border goes in before the clipped rows. Flattened afterwards, it would darken their
        // colours as well as those of the base.
        if (!flattenBorder(*merged))
            return nullptr;
        bool any = false;
        // Rows are blended in the order of the array, so the caller decides which lies on top, and
        // a row listed twice is blended twice.
        for (std::int32_t i = 0; i < n; ++i) {
            const LayerBase *layer = layers.at(rows[i]);
            if (layer == nullptr || layer->isFolder() || !layer->clipped() || !layer->visible() ||
                !layer->hasImage())
                continue;
            Rect used;
            // A row without content is passed over before it can widen out or count as a
            // contribution.
            if (!LayerList::contentBounds(*layer, used))
                continue;
            const Box bounds = Box::fromRect(used);
            // The first contributing row replaces whatever the caller had in out; a union here
            // would let that old value into the result. Since out is filled as the rows go by, it
            // may have changed even when null is returned.
            if (!any)
                out = bounds;
            else
                out = unionOfBoxes(out, bounds);
            any = true;
            BlendParams params;
            setFromLayer(params, *layer);
            // params keeps a pointer to this list, so the list must live until blendColours
            // returns. A fresh one for each row keeps one layer's texture from reaching the next.
            AlphaModList mods;
            if (mods.addForLayer(layers, rows[i], nullptr, textures) == 1)
                params.mods = &mods;
            // A colour layer left out would leave a merged layer that looks whole.
            if (!blendColours(*merged->image(), *layer->image(), bounds, params))
                return nullptr;
        }
        if (!any)
            out = {0, 0, 8, 8};
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return nullptr;
    }
    merged->setName(baseLayer->name());
    merged->updateThumbnail(out);
    return merged;
}

std::int32_t rangeBounds(const LayerList &layers, std::int32_t first, std::int32_t n, Box &out,
                         bool visibleOnly) {
    // The result is never smaller than the paper. On a 100 x 80 paper, a layer at x -20 that
    // otherwise lies inside gives {-20, 0, 120, 80}.
    out = {0, 0, layers.paperWidth(), layers.paperHeight()};
    std::int32_t counted = 0;
    // The end comes from first before it is raised to 0, so rows before the list use up part of n:
    // first -2 with n 5 covers rows 0 to 2.
    const std::int32_t end = std::min(first + n, layers.count());
    for (std::int32_t row = std::max(first, 0); row < end;) {
        const LayerBase &layer = *layers.at(row);
        if (layer.isFolder()) {
            const std::int32_t children = layers.descendantCount(row);
            if (!visibleOnly || layer.visible()) {
                Box inner;
                // The folder's whole contents are measured even if the range ends inside it, and
                // the folder itself adds nothing to the count.
                counted += rangeBounds(layers, row + 1, children, inner, visibleOnly);
                out = unionOfBoxes(out, inner);
            }
            row += 1 + children;
            continue;
        }
        if (!visibleOnly || layer.visible()) {
            out = unionOfBoxes(out, layer.rect());
            ++counted;
        }
        row += 1 + layers.clippedCount(row);
    }
    return counted;
}

std::int32_t countVisibleInRange(const LayerList &layers, std::int32_t first, std::int32_t n,
                                 std::int32_t &firstIndex) {
    std::int32_t counted = 0;
    const std::int32_t end = std::min(first + n, layers.count());
    for (std::int32_t row = std::max(first, 0); row < end;) {
        const LayerBase &layer = *layers.at(row);
        if (layer.isFolder()) {
            const std::int32_t children = layers.descendantCount(row);
            if (layer.visible()) {
                // The nested call gets an index of its own, so a child's row cannot end up in
                // firstIndex. For a folder at row 4 whose first visible child is row 6, the caller
                // receives 4.
                std::int32_t inner = -1;
                const std::int32_t c = countVisibleInRange(layers, row + 1, children, inner);
                if (c > 0 && firstIndex < 0)
                    firstIndex = row;
                counted += c;
            }
            row += 1 + children;
            continue;
        }
        if (layer.visible()) {
            if (firstIndex < 0)
                firstIndex = row;
            ++counted;
        }
        // One row at a time: unlike in rangeBounds, clipped layers are counted as rows of their
        // own, by their own visibility.
        ++row;
    }
    return counted;
}

std::int32_t folderVisibleCount(const LayerList &layers, std::int32_t row,
                                std::int32_t &firstIndex) {
    const LayerBase *folder = layers.at(row);
    if (folder == nullptr || !folder->isFolder())
        return -1;
    const std::int32_t children = layers.descendantCount(row);
    if (children <= 1)
        return 0;
    // countVisibleInRange fills the index only while it is negative, so a value left by the caller
    // would block it. The earlier returns leave firstIndex untouched.
    firstIndex = -1;
    const std::int32_t count = countVisibleInRange(layers, row + 1, children, firstIndex);
    const LayerBase *first = layers.at(firstIndex);
    // The first counted row decides alone: if it is a plain layer in another mode, the answer is 0
    // even with three visible children.
    if (first != nullptr && (first->isFolder() || first->attrs().blendMode == kBlendNormal))
        return count;
    return 0;
}

} // namespace morvane
