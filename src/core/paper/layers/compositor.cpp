#include "core/paper/layers/compositor.h"

#include "core/base/blkPlanes.h"
#include "core/base/planeArray.h"
#include "core/base/planeTransfers.h"
#include "core/base/xdib32.h"
#include "core/blend/blkPlanesBlend.h"
#include "core/blend/blkPlanesMerge.h"
#include "core/paper/layers/editTarget.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/layers/layerTextureAdapter.h"
#include "core/paper/masks/mask.h"
#include "platform/parallelFor.h"
#include "platform/workerPool.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace morvane {

// One draw of a layer image, or of a flat image shown in its place. The parameters hold the
// final opacity, the mode, the border, the move shift and the texture (read at the
// destination: textures stay on the paper while a layer moves).
struct LayerCompositor::Draw {
    const BlkPlanes *image = nullptr;
    const PlaneArray4 *flat = nullptr;
    BlendParams params;
};

// A row as it is drawn. Plain: its draws blended in order (one, two when a moved layer also
// shows at its old place, up to three for an edit preview). A clipping group: the draws that
// make the base (the first copied into the group, the others merged over it, each at full
// opacity), the base's texture on the group's alpha, the clipped layers' draws blended into
// the group's colours only, and the draw of the finished group by the base's mode and
// opacity.
struct LayerCompositor::Op {
    bool isGroup = false;
    std::vector<Draw> draws;
    std::vector<Draw> clipped;
    AlphaModifiers *baseTexture = nullptr;
    BlendParams group;
};

// The scratch of one thread composing tiles: the tile work planes and two fetches, the draw
// blending and the next one, looked up ahead (fetched, with its piece and tile, until it is
// drawn; the next one may be the first draw of the next tile).
struct LayerCompositor::TileState {
    TileWork work;
    TileFetch fetches[2];
    std::int32_t slot = 0;
    const Draw *fetched = nullptr;
    Box fetchedPiece;
    Box fetchedTile;
};

LayerCompositor::LayerCompositor(const LayerList &layers)
    : layers_(layers), textures_(layerTextureLookup()) {}

LayerCompositor::~LayerCompositor() = default;

bool ComposeOverrides::hasEditPreview() const {
    if (editTarget == nullptr || editTarget->layerIndex != targetLayer)
        return false;
    const EditTarget &t = *editTarget;
    const auto holds = [](const LayerBase *l) { return l != nullptr && l->hasImage(); };
    switch (t.kind) {
    case EditTarget::kLayer:
    case EditTarget::kLayerWithMargin:
        return holds(t.layerCopy.layer);
    case EditTarget::kMask:
        return holds(t.layerCopy.layer) &&
               ((t.maskCopy != nullptr && t.maskCopy->hasImage()) || holds(t.secondLayer.layer));
    default:
        return false;
    }
}

namespace {

// Tiles to a thread at least: a few tiles are composed before a wake-up of the workers pays.
constexpr std::size_t kTilesPerThread = 4;
// Tiles a thread takes at once, in a row: while it blends the last draw of one, the first draw
// of the next is fetched toward the cache.
constexpr std::size_t kTilesPerItem = 4;

// The tiles given to each thread: a tile's work is its pixels times the stack's layers.
std::size_t tilesPerThread(std::int32_t layers) {
    const std::size_t tileWork =
        std::size_t{kTileSize} * kTileSize * static_cast<std::size_t>(std::max(layers, 1));
    return WorkerPool::instance().grainForWork(tileWork, kTilesPerThread);
}

std::uint32_t scaleOpacity(std::uint32_t parent, std::uint32_t opacity) {
    return parent * opacity / 255;
}

bool targets(const ComposeOverrides *ov, std::int32_t row) {
    return ov != nullptr && ov->targetLayer == row;
}

std::uint32_t previewOpacity(const ComposeOverrides *ov) {
    return static_cast<std::uint32_t>(std::clamp(ov->previewOpacity, 0, 255));
}

// The layer has an image of a kind from first to last.
bool ofKind(const LayerBase *layer, std::int32_t first, std::int32_t last) {
    if (layer == nullptr || !layer->hasImage())
        return false;
    const std::int32_t kind = layer->image()->kind();
    return kind >= first && kind <= last;
}

// Walks rows first .. end - 1: a folder row goes to onFolder(row, descendant count) and is
// passed over with its descendants; any other row to onLayer(row), which answers how many
// following rows it took in (its clipped layers).
template <class FolderFn, class LayerFn>
void walkRows(const LayerList &layers, std::int32_t first, std::int32_t end, FolderFn onFolder,
              LayerFn onLayer) {
    for (std::int32_t row = std::max(first, 0); row < std::min(end, layers.count());) {
        if (layers.at(row)->isFolder()) {
            const std::int32_t n = layers.descendantCount(row);
            onFolder(row, n);
            row += 1 + n;
        } else {
            row += 1 + onLayer(row);
        }
    }
}

bool contains(const Box &outer, const Box &inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

void fillPlanes(std::uint8_t *const planes[4], Size size, std::uint32_t value) {
    for (std::int32_t i = 0; i < 4; ++i) {
        const auto byte = static_cast<std::uint8_t>(value >> (8 * i));
        if (size.w == kTileSize) {
            std::memset(planes[i], byte, static_cast<std::size_t>(kTileSize * size.h));
            continue;
        }
        for (std::int32_t y = 0; y < size.h; ++y)
            std::memset(planes[i] + y * kTileSize, byte, static_cast<std::size_t>(size.w));
    }
}

// The four planes of a tile's work area from plane index first on.
struct TileSet {
    std::uint8_t *plane[4];
    TileSet(TileWork &work, std::int32_t first) {
        for (std::int32_t i = 0; i < 4; ++i)
            plane[i] = work.plane(first + i);
    }
    // The planes from the tile's pixel (x, y) on.
    std::array<std::uint8_t *, 4> at(std::int32_t x, std::int32_t y) const {
        const std::ptrdiff_t offset = std::ptrdiff_t(y) * kTileSize + x;
        return {plane[0] + offset, plane[1] + offset, plane[2] + offset, plane[3] + offset};
    }
};

} // namespace

std::int32_t LayerCompositor::resumeFromCache(const Box &rect, const ComposeOverrides *ov) const {
    if (ov == nullptr || ov->cachedTopRow < 0 || ov->cachedComposite == nullptr)
        return 0;
    const PlaneArray4 &cache = *ov->cachedComposite;
    if (!cache.isValid() || cache.kind() != kPlaneArray4Kind || !contains(cache.box(), rect))
        return 0;
    const std::int32_t a = ov->cachedTopRow + 1;
    if (a < layers_.count() && !layers_.isCompositeBoundary(a))
        return 0;
    return a;
}

AlphaModifiers *LayerCompositor::textureOf(std::int32_t row) {
    if (!textures_)
        return nullptr;
    auto list = std::make_unique<AlphaModList>();
    if (list->addForLayer(layers_, row, nullptr, textures_) != 1)
        return nullptr;
    textureLists_.push_back(std::move(list));
    return textureLists_.back().get();
}

LayerCompositor::Draw LayerCompositor::layerDraw(const LayerBase &shown, std::int32_t row,
                                                 std::uint32_t parent, const ComposeOverrides *ov,
                                                 AlphaModifiers *texture, bool moved) const {
    Draw d;
    d.image = shown.image();
    setFromLayer(d.params, shown);
    d.params.opacity = targets(ov, row) && ov->opacityPreview != 0
                           ? previewOpacity(ov)
                           : scaleOpacity(parent, d.params.opacity);
    d.params.mods = texture;
    if (moved)
        d.params.shift = {ov->moveDx, ov->moveDy};
    return d;
}

bool LayerCompositor::editDraws(std::vector<Draw> &out, std::int32_t row, std::uint32_t parent,
                                const ComposeOverrides *ov, AlphaModifiers *texture) const {
    if (ov == nullptr || !ov->hasEditPreview())
        return false;
    const EditTarget &t = *ov->editTarget;
    const LayerBase *front = nullptr;
    const LayerBase *second = nullptr;
    bool maskInPlace = false;
    if (row == t.layerIndex) {
        front = t.layerCopy.layer;
        second = t.secondLayer.layer;
        maskInPlace = t.maskCopy != nullptr;
    } else if (t.layerIndex >= 0 && t.pairCount >= 1 && !t.wholeImage) {
        // A row inside the target folder, shown by its pair.
        const std::int64_t i = std::int64_t{row} - t.layerIndex - 1;
        if (i < 0 || i >= t.pairCount || t.pairs.size() < t.pairCount)
            return false;
        front = t.pairs[i].first;
        second = t.pairs[i].second;
    } else {
        return false;
    }
    // Built aside: a preview that cannot be drawn whole leaves the row to be drawn as it is.
    std::vector<Draw> draws;
    if (row == t.layerIndex && t.backLayer != nullptr) {
        if (!ofKind(t.backLayer, kBlkPlaneBGRA8Kind, kBlkPlaneBGRA8Kind))
            return false;
        draws.push_back(layerDraw(*t.backLayer, row, parent, ov, texture, false));
    }
    if (!ofKind(front, kBlkPlaneBGRA8Kind, kBlkPlaneDummyBGRA8Kind))
        return false;
    draws.push_back(layerDraw(*front, row, parent, ov, texture, false));
    if (second != nullptr) {
        if (!ofKind(second, kBlkPlaneBGRA8Kind, kBlkPlaneDummyBGRA8Kind))
            return false;
        draws.push_back(layerDraw(*second, row, parent, ov, texture, ov->movePreview != 0));
    } else if (maskInPlace || t.kind == EditTarget::kMask) {
        // A mask copy is no layer to show: its edit is previewed elsewhere.
        return false;
    }
    for (Draw &d : draws)
        out.push_back(std::move(d));
    return true;
}

void LayerCompositor::rowDraws(std::vector<Draw> &out, std::int32_t row, std::uint32_t parent,
                               const ComposeOverrides *ov, AlphaModifiers *texture) const {
    const LayerBase *layer = layers_.at(row);
    if (!ofKind(layer, kBlkPlaneBGRA8Kind, kBlkPlaneXXXA8Kind))
        return;
    const bool target = targets(ov, row);
    if (target && ov->replacement != 0 && ov->replacementImage != nullptr &&
        ov->replacementImage->isValid()) {
        // The replacement alone stands for the row.
        if (ov->replacementImage->kind() != kPlaneArray4Kind)
            return;
        Draw d = layerDraw(*layer, row, parent, ov, texture, ov->movePreview != 0);
        d.image = nullptr;
        d.flat = ov->replacementImage;
        out.push_back(std::move(d));
        return;
    }
    if (editDraws(out, row, parent, ov, texture))
        return;
    const bool moved =
        ov != nullptr &&
        ((ov->movePreview != 0 && target) ||
         (ov->rangeMove != 0 && row >= ov->targetLayer && row <= ov->targetLayer + ov->rangeCount));
    if (moved && ov->keepOldPlace != 0)
        out.push_back(layerDraw(*layer, row, parent, ov, texture, false));
    out.push_back(layerDraw(*layer, row, parent, ov, texture, moved));
}

std::int32_t LayerCompositor::planLayer(std::int32_t row, std::uint32_t parent,
                                        const ComposeOverrides *ov) {
    const LayerBase *layer = layers_.at(row);
    if (layer == nullptr || !layer->hasImage())
        return 0;
    const std::int32_t k = layers_.clippedCount(row);
    if (!layer->visible())
        return k; // an invisible base hides its clipped layers
    Op op;
    if (k == 0) {
        rowDraws(op.draws, row, parent, ov, textureOf(row));
    } else {
        op.isGroup = true;
        op.group.mode = layer->attrs().blendMode;
        op.group.opacity = targets(ov, row) && ov->opacityPreview != 0
                               ? previewOpacity(ov)
                               : scaleOpacity(parent, layer->attrs().opacity);
        if (op.group.opacity == 0)
            return k;
        // The base's parts at full strength: the group carries its opacity, and its texture
        // goes on the group's alpha.
        rowDraws(op.draws, row, 255, ov, nullptr);
        for (Draw &d : op.draws)
            d.params.opacity = 255;
        op.baseTexture = textureOf(row);
        for (std::int32_t c = row + 1; c <= row + k; ++c) {
            const LayerBase *clip = layers_.at(c);
            if (clip != nullptr && !clip->isFolder() && clip->clipped() && clip->visible())
                rowDraws(op.clipped, c, 255, ov, textureOf(c));
        }
    }
    // A draw at opacity 0 changes nothing; kept, it would still make every tile it covers
    // fetch its pixels and lose its uniform fill.
    const auto dropInvisible = [](std::vector<Draw> &draws) {
        std::vector<Draw> shown;
        for (Draw &d : draws)
            if (d.params.opacity != 0)
                shown.push_back(std::move(d));
        draws.swap(shown);
    };
    dropInvisible(op.draws);
    dropInvisible(op.clipped);
    if (!op.draws.empty())
        ops_.push_back(std::move(op));
    return k;
}

void LayerCompositor::planFolder(std::int32_t row, std::int32_t n, std::uint32_t parent,
                                 const ComposeOverrides *ov) {
    const LayerBase *folder = layers_.at(row);
    if (folder == nullptr || !folder->isFolder() || !folder->visible())
        return;
    std::uint32_t opacity = folder->attrs().opacity;
    if (targets(ov, row) && ov->opacityPreview != 0)
        opacity = previewOpacity(ov);
    const std::uint32_t effective = scaleOpacity(parent, opacity);
    if (effective == 0)
        return;
    if (targets(ov, row) && ov->hasEditPreview() && ov->editTarget->wholeImage) {
        // The edit target's copy stands for the whole folder.
        Op op;
        editDraws(op.draws, row, parent, ov, textureOf(row));
        if (!op.draws.empty())
            ops_.push_back(std::move(op));
        return;
    }
    walkRows(
        layers_, row + 1, row + 1 + n,
        [&](std::int32_t c, std::int32_t count) {
            planFolder(c, count, effective, ov);
            planTempLayer(c, effective, ov);
        },
        [&](std::int32_t c) {
            const std::int32_t taken = planLayer(c, effective, ov);
            planTempLayer(c, effective, ov);
            return taken;
        });
}

void LayerCompositor::planStack(std::int32_t start, const ComposeOverrides *ov) {
    walkRows(
        layers_, start, layers_.count(),
        [&](std::int32_t row, std::int32_t n) {
            planFolder(row, n, 255, ov);
            planTempLayer(row, 255, ov);
        },
        [&](std::int32_t row) {
            const std::int32_t taken = planLayer(row, 255, ov);
            planTempLayer(row, 255, ov);
            return taken;
        });
}

void LayerCompositor::planTempLayer(std::int32_t row, std::uint32_t parent,
                                    const ComposeOverrides *ov) {
    if (ov == nullptr || ov->tempIndex != row ||
        !ofKind(ov->tempLayer, kBlkPlaneBGRA8Kind, kBlkPlaneXXXA8Kind) || !ov->tempLayer->visible())
        return;
    Draw d;
    d.image = ov->tempLayer->image();
    setFromLayer(d.params, *ov->tempLayer);
    d.params.opacity = scaleOpacity(parent, d.params.opacity);
    if (d.params.opacity == 0)
        return;
    Op op;
    op.draws.push_back(std::move(d));
    ops_.push_back(std::move(op));
}

bool LayerCompositor::fetchDraw(TileState &s, const Draw &d, const Box &tile, Box &piece,
                                TileFetch &fetch, bool acrossBlocks) const {
    const Point shift = d.params.shift;
    piece = d.flat != nullptr ? d.flat->box() : d.image->box();
    piece.x += shift.x;
    piece.y += shift.y;
    if (!intersectBox(piece, tile))
        return false;
    const Point src{piece.x - shift.x, piece.y - shift.y};
    if (d.flat != nullptr) {
        std::uint8_t *rows[4];
        std::int32_t steps[4];
        if (!d.flat->getPixelPtrs(src, rows, 4, steps))
            return false;
        for (std::int32_t i = 0; i < 4; ++i) {
            fetch.planes.row[i] = rows[i];
            fetch.planes.step[i] = steps[i];
        }
        fetch.uniform = fetch.transparent = false;
        return true;
    }
    return fetchTile(*d.image, {src.x, src.y, piece.w, piece.h}, acrossBlocks ? &s.work : nullptr,
                     fetch) &&
           !fetch.transparent;
}

void LayerCompositor::drawTile(TileState &s, const Draw &d, const Box &tile,
                               std::uint8_t *const planes[4], bool &uniform, std::uint32_t &value,
                               const Draw *next, const Box *nextTile) const {
    Box piece;
    TileFetch *fetchAt = &s.fetches[s.slot];
    if (s.fetched == &d && s.fetchedTile == tile) {
        // Looked up while the draw before it blended.
        piece = s.fetchedPiece;
    } else if (!fetchDraw(s, d, tile, piece, *fetchAt)) {
        s.fetched = nullptr;
        return;
    }
    s.fetched = nullptr;
    const TileFetch &fetch = *fetchAt;
    const BlendParams &params = d.params;
    // Textures are read where the pixels land.
    const Point at = piece.position();
    if (uniform) {
        if (fetch.uniform && piece == tile && !params.darkens() && !params.hasActiveMods()) {
            // Uniform onto uniform stays uniform: blend one pixel.
            std::uint8_t px[4];
            std::memcpy(px, &value, 4);
            std::uint8_t *const one[4] = {px, px + 1, px + 2, px + 3};
            blendLayerTile(s.work, one, 1, fetch.planes, 1, 1, params, at, at);
            std::memcpy(&value, px, 4);
            return;
        }
        fillPlanes(planes, tile.size(), value);
        uniform = false;
    }
    // The next draw's pixels are looked up now and fetched into the cache while this one
    // blends: each layer's planes are separate blocks, which the processor does not fetch
    // ahead on its own soon enough.
    const TilePlanes *ahead = nullptr;
    if (next != nullptr && next->flat == nullptr) {
        TileFetch &nextFetch = s.fetches[s.slot ^ 1];
        const Box &at = nextTile != nullptr ? *nextTile : tile;
        Box nextPiece;
        if (fetchDraw(s, *next, at, nextPiece, nextFetch, false)) {
            s.fetched = next;
            s.fetchedPiece = nextPiece;
            s.fetchedTile = at;
            s.slot ^= 1;
            // The prefetch follows this draw's rows: only a piece of the same shape.
            if (!nextFetch.uniform && nextPiece.size() == piece.size())
                ahead = &nextFetch.planes;
        }
    }
    const std::ptrdiff_t offset = (piece.y - tile.y) * kTileSize + (piece.x - tile.x);
    std::uint8_t *const dst[4] = {planes[0] + offset, planes[1] + offset, planes[2] + offset,
                                  planes[3] + offset};
    blendLayerTile(s.work, dst, kTileSize, fetch.planes, piece.w, piece.h, params, at, at, ahead);
}

void LayerCompositor::groupTile(TileState &s, const Op &op, const Box &tile,
                                std::uint8_t *const planes[4], bool &uniform,
                                std::uint32_t value) const {
    const TileSet group(s.work, TileWork::kGroup);
    // The base: its first part copied, the others merged over it.
    bool any = false;
    for (const Draw &d : op.draws) {
        Box piece;
        TileFetch fetch;
        if (!fetchDraw(s, d, tile, piece, fetch))
            continue;
        if (!any && piece != tile)
            fillPlanes(group.plane, tile.size(), 0);
        const auto at = group.at(piece.x - tile.x, piece.y - tile.y);
        if (any)
            mergeLayerTile(s.work, at.data(), kTileSize, fetch.planes, piece.w, piece.h, d.params,
                           piece.position());
        else
            copyLayerTile(s.work, at.data(), kTileSize, fetch.planes, piece.w, piece.h, d.params,
                          piece.position());
        any = true;
    }
    if (!any)
        return;
    if (op.baseTexture != nullptr && op.baseTexture->hasActive())
        op.baseTexture->apply({tile.x / kTileSize, tile.y / kTileSize},
                              {tile.x % kTileSize, tile.y % kTileSize, tile.w, tile.h},
                              group.plane[3], kTileSize);
    bool groupUniform = false;
    std::uint32_t unused = 0;
    for (const Draw &d : op.clipped)
        drawTile(s, d, tile, group.plane, groupUniform, unused);
    if (uniform) {
        fillPlanes(planes, tile.size(), value);
        uniform = false;
    }
    TilePlanes g;
    for (std::int32_t i = 0; i < 4; ++i) {
        g.row[i] = group.plane[i];
        g.step[i] = kTileSize;
    }
    blendLayerTile(s.work, planes, kTileSize, g, tile.w, tile.h, op.group, tile.position(),
                   tile.position());
}

void LayerCompositor::composeTile(TileState &s, XDib32 &dst, const Box &tile, bool fromCache,
                                  const ComposeOverrides *ov, const Box *nextTile) const {
    const TileSet dest(s.work, TileWork::kDest);
    bool uniform = true;
    std::uint32_t value = layers_.paperColor() | 0xFF000000u;
    if (fromCache) {
        std::uint8_t *rows[4];
        std::int32_t steps[4];
        if (ov->cachedComposite->getPixelPtrs(tile.position(), rows, 4, steps)) {
            for (std::int32_t i = 0; i < 4; ++i)
                copyRows(dest.plane[i], kTileSize, rows[i], steps[i], tile.w, tile.h);
            uniform = false;
        }
    }
    for (std::size_t i = 0; i < ops_.size(); ++i) {
        const Op &op = ops_[i];
        if (op.isGroup) {
            groupTile(s, op, tile, dest.plane, uniform, value);
            continue;
        }
        // The draw after each one, when it is another plain draw: after the last, the first of
        // the next tile.
        const bool last = i + 1 == ops_.size();
        const std::size_t after = last ? 0 : i + 1;
        const Draw *following = (!last || nextTile != nullptr) && !ops_[after].isGroup
                                    ? &ops_[after].draws.front()
                                    : nullptr;
        for (std::size_t k = 0; k < op.draws.size(); ++k) {
            const bool lastDraw = k + 1 == op.draws.size();
            drawTile(s, op.draws[k], tile, dest.plane, uniform, value,
                     lastDraw ? following : &op.draws[k + 1],
                     lastDraw && last ? nextTile : nullptr);
        }
    }
    if (uniform)
        dst.fillBox(tile, value);
    else
        joinPixels(dst, tile, dest.plane, kTileSize);
}

std::size_t LayerCompositor::tileStates(std::size_t items, std::size_t grain) {
    const std::size_t wanted = WorkerPool::instance().threadsFor(items, grain);
    try {
        while (states_.size() < wanted) {
            auto state = std::make_unique<TileState>();
            if (!state->work.ensure())
                break;
            states_.push_back(std::move(state));
        }
    } catch (const std::bad_alloc &) {
        // The states made so far serve.
    }
    if (states_.empty())
        return 0;
    // A call with fewer states than threads runs on one.
    return states_.size() >= wanted ? wanted : 1;
}

bool LayerCompositor::composeRect(XDib32 &dst, Box &rect, const ComposeOverrides *ov) {
    if (layers_.count() == 0)
        return false;
    const std::int64_t left = std::max<std::int64_t>(rect.x, 0);
    const std::int64_t top = std::max<std::int64_t>(rect.y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{rect.x} + rect.w, dst.width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{rect.y} + rect.h, dst.height);
    rect = Box{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
               static_cast<std::int32_t>(std::max<std::int64_t>(0, right - left)),
               static_cast<std::int32_t>(std::max<std::int64_t>(0, bottom - top))};
    if (rect.isEmpty() || !dst.isValid())
        return false;
    // Tiles are independent: each is built from the layers alone and written to its own part
    // of the image, so they are spread over the worker threads, a few to an item.
    const std::int32_t firstCol = rect.x / kTileSize, firstRow = rect.y / kTileSize;
    const std::int32_t cols = (rect.x + rect.w - 1) / kTileSize - firstCol + 1;
    const std::int32_t rows = (rect.y + rect.h - 1) / kTileSize - firstRow + 1;
    const auto tiles = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
    // One grain for the states and the loop, so every thread slot has its state.
    const std::size_t items = (tiles + kTilesPerItem - 1) / kTilesPerItem;
    const std::size_t grain = (tilesPerThread(layers_.count()) + kTilesPerItem - 1) / kTilesPerItem;
    const std::size_t threads = tileStates(items, grain);
    if (threads == 0)
        return false;
    const std::int32_t start = resumeFromCache(rect, ov);
    ops_.clear();
    textureLists_.clear();
    planStack(start, ov);
    const auto tileAt = [&](std::size_t i) {
        Box tile{(firstCol + static_cast<std::int32_t>(i % cols)) * kTileSize,
                 (firstRow + static_cast<std::int32_t>(i / cols)) * kTileSize, kTileSize,
                 kTileSize};
        intersectBox(tile, rect);
        return tile;
    };
    // Tiles first .. end - 1 in a row, each fetching the next one's first draw; nothing
    // fetched before (by another call, whose draws are gone) is taken.
    const auto run = [&](TileState &s, std::size_t first, std::size_t end) {
        s.fetched = nullptr;
        Box tile = tileAt(first);
        for (std::size_t i = first; i < end; ++i) {
            const Box next = i + 1 < end ? tileAt(i + 1) : Box{};
            composeTile(s, dst, tile, start > 0, ov, i + 1 < end ? &next : nullptr);
            tile = next;
        }
    };
    // Layer textures were prepared for reading when they were bound, so they are read from
    // every thread alike.
    if (threads == 1) {
        run(*states_.front(), 0, tiles);
    } else {
        parallelFor(items, grain, [&](std::size_t k) {
            run(*states_[WorkerPool::threadSlot()], k * kTilesPerItem,
                std::min(tiles, (k + 1) * kTilesPerItem));
        });
    }
    ops_.clear();
    textureLists_.clear();
    if (ov != nullptr && ov->overlay != 0 && ov->overlayImage != nullptr &&
        ov->overlayImage->isValid() && ov->overlayImage->kind() == kPlaneArray1Kind) {
        Point point = rect.position();
        Box box = rect;
        tintByPlane(dst, *ov->overlayImage, point, box, ov->overlayColor, ov->overlayValue);
    }
    return true;
}

void LayerCompositor::planesParams(BlendParams &params, AlphaModList &mods, std::int32_t row,
                                   std::uint32_t parent) {
    setFromLayer(params, *layers_.at(row));
    params.opacity = scaleOpacity(parent, params.opacity);
    mods.clear();
    params.mods =
        textures_ && mods.addForLayer(layers_, row, nullptr, textures_) == 1 ? &mods : nullptr;
    // With the row scratch the block blends take the row routines and the border; without it
    // they would blend otherwise, so the walk fails instead.
    if (!params.reserveRow())
        planesFailed_ = true;
}

bool LayerCompositor::drawPlanes(BlkPlanes &dst, const BlkPlanes &src, BlendParams &params,
                                 bool transparent) {
    if (params.opacity == 0)
        return true;
    const Box r = src.box();
    BlendParams accumulator;
    const bool ok = transparent ? mergeRectFrom(dst, src, r.position(), r, accumulator, params)
                                : blendRectFrom(dst, src, r.position(), r, params);
    planesFailed_ = planesFailed_ || !ok;
    return ok;
}

std::int32_t LayerCompositor::planesLayer(BlkPlanes &dst, std::int32_t row, std::uint32_t parent,
                                          bool transparent) {
    const LayerBase *layer = layers_.at(row);
    if (layer == nullptr || !layer->hasImage())
        return 0;
    const std::int32_t k = layers_.clippedCount(row);
    if (!layer->visible() || !ofKind(layer, kBlkPlaneBGRA8Kind, kBlkPlaneXXXA8Kind))
        return k;
    AlphaModList mods;
    BlendParams params;
    planesParams(params, mods, row, parent);
    if (k == 0 || params.opacity == 0) {
        drawPlanes(dst, *layer->image(), params, transparent);
        return k;
    }
    // The clipping group in planes over the base's rectangle: the base copied with its border
    // and texture, the clipped layers blended into its colours.
    const Box r = layer->rect();
    if (groupPlanes_ == nullptr)
        groupPlanes_ = std::make_unique<BlkPlaneBGRA8>();
    if (!groupPlanes_->isValid() || groupPlanes_->box() != r) {
        if (!groupPlanes_->create(r, true)) {
            groupPlanes_.reset();
            planesFailed_ = true;
            return k;
        }
    }
    // The base's own settings and texture, at full strength: the group carries its opacity.
    BlendParams base(params);
    base.opacity = 255;
    if (!base.reserveRow())
        planesFailed_ = true;
    if (!copyWithBorderFrom(*groupPlanes_, *layer->image(), r.position(), r, base) ||
        (base.hasActiveMods() && !applyTextures(*groupPlanes_, r, base))) {
        planesFailed_ = true;
        return k;
    }
    for (std::int32_t c = row + 1; c <= row + k; ++c) {
        const LayerBase *clip = layers_.at(c);
        if (clip == nullptr || clip->isFolder() || !clip->clipped() || !clip->visible() ||
            !ofKind(clip, kBlkPlaneBGRA8Kind, kBlkPlaneXXXA8Kind))
            continue;
        BlendParams cp;
        planesParams(cp, mods, c, 255);
        const Box cr = clip->rect();
        if (cp.opacity != 0 && !blendRectFrom(*groupPlanes_, *clip->image(), cr.position(), cr, cp))
            planesFailed_ = true;
    }
    params.borderPlane = nullptr;
    params.mods = nullptr;
    drawPlanes(dst, *groupPlanes_, params, transparent);
    return k;
}

void LayerCompositor::planesFolder(BlkPlanes &dst, std::int32_t row, std::int32_t n,
                                   std::uint32_t parent, bool transparent) {
    const LayerBase *folder = layers_.at(row);
    if (folder == nullptr || !folder->isFolder() || !folder->visible())
        return;
    const std::uint32_t effective = scaleOpacity(parent, folder->attrs().opacity);
    if (effective == 0)
        return;
    walkRows(
        layers_, row + 1, row + 1 + n,
        [&](std::int32_t c, std::int32_t count) {
            planesFolder(dst, c, count, effective, transparent);
        },
        [&](std::int32_t c) { return planesLayer(dst, c, effective, transparent); });
}

bool LayerCompositor::composeRangeToPlanes(BlkPlanes &planes, std::int32_t first, std::int32_t last,
                                           bool transparent) {
    if (planes.planeCount != 4 ||
        !planes.fill(transparent ? 0x00FFFFFFu : layers_.paperColor() | 0xFF000000u))
        return false;
    planesFailed_ = false;
    walkRows(
        layers_, first, std::min(last, layers_.count() - 1) + 1,
        [&](std::int32_t row, std::int32_t n) { planesFolder(planes, row, n, 255, transparent); },
        [&](std::int32_t row) { return planesLayer(planes, row, 255, transparent); });
    return !planesFailed_;
}

} // namespace morvane
