/*
 * Flattens a layer stack into one image, by two routes. composeRect first plans: it walks the rows
 * from the lowest up, folds folder opacity into the draws and leaves draws and clipping groups in
 * ops_; it then runs that plan for each tile in the shared planes of work_ and writes the tile to
 * the destination. composeRangeToPlanes has no plan and no overrides and blends whole layers
 * straight into block planes. Both walks rely on the row handlers returning how many clipped rows
 * they took in, or those rows would be drawn again on their own.
 */
#include "core/paper/compositor.h"

#include "core/base/blkPlanes.h"
#include "core/base/planeArray.h"
#include "core/base/planeTransfers.h"
#include "core/base/xdib32.h"
#include "core/paper/blendDispatch.h"
#include "core/paper/blendModeTable.h"
#include "core/paper/blkPlanesBlend.h"
#include "core/paper/layerBase.h"
#include "core/paper/layerList.h"
#include "core/paper/layerTextureAdapter.h"

#include <algorithm>
#include <cstring>

namespace morvane {

// One draw of a layer image (or of the image shown in its place).
struct LayerCompositor::Draw {
    // A planned draw has either image or flat set, not both: flat takes over when a replacement
    // image is shown.
    const BlkPlanes *image = nullptr;
    const PlaneArray4 *flat = nullptr;
    BlendParams params;
    // Owns the list that params.mods points to. Moving a Draw leaves the list at its address, so
    // that pointer stays valid.
    std::unique_ptr<AlphaModList> mods;
};

// A plain draw (one, or two when a moved layer also shows at its old place), or a clipping
// group: draws[0] is its base, the others its clipped layers, and group the draw of the
// finished group.
struct LayerCompositor::Op {
    bool isGroup = false;
    std::vector<Draw> draws;
    // planLayer sets only mode and opacity here, because border and texture are applied to the
    // base before the group is blended.
    BlendParams group;
};

LayerCompositor::LayerCompositor(const LayerList &layers)
    : layers_(layers), textures_(layerTextureLookup()) {}

// Defined here because destroying the plan needs the complete types Op and Draw.
LayerCompositor::~LayerCompositor() = default;

namespace {

// Product of two opacities from 0 to 255, rounded down: 128 inside 128 gives 16384 / 255 = 64,
// while a parent of 255 leaves the value unchanged.
std::uint32_t scaleOpacity(std::uint32_t parent, std::uint32_t opacity) {
    return parent * opacity / 255;
}

bool targets(const ComposeOverrides *ov, std::int32_t row) {
    return ov != nullptr && ov->targetLayer == row;
}

// Reads ov without a null check, so callers test targets() first. The clamp turns a preview of 300
// into 255.
std::uint32_t previewOpacity(const ComposeOverrides *ov) {
    return static_cast<std::uint32_t>(std::clamp(ov->previewOpacity, 0, 255));
}

// Walks rows first .. end - 1: a folder row goes to onFolder(row, descendant count) and is
// passed over with its descendants; any other row to onLayer(row), which answers how many
// following rows it took in (its clipped layers).
template <class FolderFn, class LayerFn>
void walkRows(const LayerList &layers, std::int32_t first, std::int32_t end, FolderFn onFolder,
              LayerFn onLayer) {
    // Both bounds are clamped to the list, so a negative first row or an end past the last row is
    // allowed.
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

// Byte i of value goes to plane i, so an opaque colour puts 255 in plane 3. Rows lie kTileSize
// bytes apart however narrow the tile is.
void fillPlanes(std::uint8_t *const planes[4], Size size, std::uint32_t value) {
    for (std::int32_t i = 0; i < 4; ++i)
        for (std::int32_t y = 0; y < size.h; ++y)
            std::memset(planes[i] + y * kTileSize, static_cast<std::uint8_t>(value >> (8 * i)),
                        static_cast<std::size_t>(size.w));
}

} // namespace

// Returns the first row still to be drawn over the cached composite, or 0 when the cache cannot be
// used. With rows 0 to 4 cached, cachedTopRow is 4 and the result 5; a usable cache gives at least
// 1, which is how composeRect tells the two cases apart.
std::int32_t LayerCompositor::resumeFromCache(const Box &rect, const ComposeOverrides *ov) const {
    if (ov == nullptr || ov->cachedTopRow < 0 || ov->cachedComposite == nullptr)
        return 0;
    const PlaneArray4 &cache = *ov->cachedComposite;
    if (!cache.isValid() || cache.kind() != 3 || !contains(cache.box(), rect))
        return 0;
    // Resuming inside a folder or a clipping group would plan its rows without the folder's
    // opacity or the group's base. If the cache reaches the top row, nothing is left to plan and
    // it is shown as it is.
    const std::int32_t a = ov->cachedTopRow + 1;
    if (a < layers_.count() && !layers_.isCompositeBoundary(a))
        return 0;
    return a;
}

// Returns false, and the caller drops the draw, when the row has no image or its kind is neither 9
// nor 10.
bool LayerCompositor::makeDraw(Draw &d, std::int32_t row, const ComposeOverrides *ov) {
    const LayerBase *layer = layers_.at(row);
    if (layer == nullptr || !layer->hasImage())
        return false;
    const std::int32_t kind = layer->image()->kind();
    if (kind != 9 && kind != 10)
        return false;
    d.image = layer->image();
    setFromLayer(d.params, *layer);
    if (textures_) {
        d.mods = std::make_unique<AlphaModList>();
        // The list is kept only if addForLayer answers 1; otherwise it is freed and params.mods is
        // not pointed at it.
        if (d.mods->addForLayer(layers_, row, ov, textures_) == 1)
            d.params.mods = d.mods.get();
        else
            d.mods.reset();
    }
    return true;
}

// Plans one layer together with its clipped rows and returns how many of those the walk must pass
// over, even if nothing was planned. A row without an image returns 0, so the rows after it are
// walked on their own. parent is the combined opacity of the enclosing folders.
std::int32_t LayerCompositor::planLayer(std::int32_t row, std::uint32_t parent,
                                        const ComposeOverrides *ov) {
    const LayerBase *layer = layers_.at(row);
    if (layer == nullptr || !layer->hasImage())
        return 0;
    const std::int32_t k = layers_.clippedCount(row);
    if (!layer->visible())
        return k; // an invisible base hides its clipped layers
    if (k > 0) {
        Op op;
        op.isGroup = true;
        Draw base;
        if (makeDraw(base, row, ov)) {
            std::uint32_t opacity = layer->attrs().opacity;
            if (targets(ov, row) && ov->opacityPreview != 0)
                opacity = previewOpacity(ov);
            // Mode and opacity of the base belong to the group as a whole and take effect once,
            // when the finished group is blended. The clipped draws below are therefore not scaled
            // by parent, which would count the folders twice.
            op.group.mode = layer->attrs().blendMode;
            op.group.opacity = scaleOpacity(parent, opacity);
            op.draws.push_back(std::move(base));
            for (std::int32_t c = row + 1; c <= row + k; ++c) {
                const LayerBase *clip = layers_.at(c);
                if (clip == nullptr || clip->isFolder() || !clip->clipped() || !clip->visible())
                    continue;
                Draw d;
                if (!makeDraw(d, c, ov))
                    continue;
                if (targets(ov, c) && ov->opacityPreview != 0)
                    d.params.opacity = previewOpacity(ov);
                op.draws.push_back(std::move(d));
            }
            if (op.group.opacity != 0)
                ops_.push_back(std::move(op));
        }
        return k;
    }
    const bool target = targets(ov, row);
    Op op;
    const auto addDraw = [&](bool moved) {
        Draw d;
        if (!makeDraw(d, row, ov))
            return;
        d.params.opacity = scaleOpacity(parent, d.params.opacity);
        if (target && ov->opacityPreview != 0)
            d.params.opacity = previewOpacity(ov);
        if (moved)
            d.params.shift = {ov->moveDx, ov->moveDy};
        // The replacement takes the place of the layer's image but keeps its blend parameters. One
        // of a kind other than 3 drops the draw instead of falling back to the layer.
        if (target && ov->replacement != 0 && ov->replacementImage != nullptr &&
            ov->replacementImage->isValid()) {
            if (ov->replacementImage->kind() != 3)
                return;
            d.flat = ov->replacementImage;
            d.image = nullptr;
        }
        if (d.params.opacity != 0)
            op.draws.push_back(std::move(d));
    };
    // A range move covers the target and the rangeCount rows after it: target 3 with a count of 2
    // moves rows 3, 4 and 5.
    const bool moved =
        ov != nullptr &&
        ((ov->movePreview != 0 && target) ||
         (ov->rangeMove != 0 && row >= ov->targetLayer && row <= ov->targetLayer + ov->rangeCount));
    // The old place is drawn first so that the moved image lies over it. A target with a
    // replacement is drawn just once.
    if (moved && ov->keepOldPlace != 0 && !(target && ov->replacement != 0))
        addDraw(false);
    addDraw(moved);
    if (!op.draws.empty())
        ops_.push_back(std::move(op));
    return k;
}

// A folder is not drawn itself; its opacity, scaled by its parents', is handed down to its rows.
// Returning early for a hidden or fully transparent folder drops the whole subtree, since walkRows
// passes over the descendants in either case.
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
    walkRows(
        layers_, row + 1, row + 1 + n,
        [&](std::int32_t c, std::int32_t count) { planFolder(c, count, effective, ov); },
        [&](std::int32_t c) { return planLayer(c, effective, ov); });
}

void LayerCompositor::planStack(std::int32_t start, const ComposeOverrides *ov) {
    walkRows(
        layers_, start, layers_.count(),
        [&](std::int32_t row, std::int32_t n) { planFolder(row, n, 255, ov); },
        [&](std::int32_t row) { return planLayer(row, 255, ov); });
}

// Blends the part of one draw that falls inside the tile. While uniform is true, the tile is a
// single colour held in value and planes has no valid pixels; the first draw that breaks this
// fills planes and clears the flag.
void LayerCompositor::drawTile(Draw &d, const Box &tile, std::uint8_t *const planes[4],
                               bool &uniform, std::uint32_t &value) {
    const Point shift = d.params.shift;
    Box piece = d.flat != nullptr ? d.flat->box() : d.image->box();
    piece.x += shift.x;
    piece.y += shift.y;
    if (!intersectBox(piece, tile))
        return;
    // Back to the image's own coordinates: an image at x 0 shifted by 10 meets a tile starting at
    // 64 in its column 54.
    const Point src{piece.x - shift.x, piece.y - shift.y};
    TileFetch fetch;
    BlendParams &params = d.params;
    if (d.flat != nullptr) {
        std::uint8_t *rows[4];
        std::int32_t steps[4];
        if (!d.flat->getPixelPtrs(src, rows, 4, steps))
            return;
        for (std::int32_t i = 0; i < 4; ++i) {
            fetch.planes.row[i] = rows[i];
            fetch.planes.step[i] = steps[i];
        }
    } else if (!fetchTile(*d.image, {src.x, src.y, piece.w, piece.h}, &work_, fetch) ||
               fetch.transparent) {
        return;
    }
    if (uniform) {
        // One pixel can stand for the tile only if the piece covers all of it and neither border
        // nor texture varies the result from pixel to pixel.
        if (fetch.uniform && piece == tile && !params.darkens() && !params.hasActiveMods()) {
            // Uniform onto uniform stays uniform: blend one pixel.
            std::uint8_t px[4];
            std::memcpy(px, &value, 4);
            std::uint8_t *const one[4] = {px, px + 1, px + 2, px + 3};
            blendLayerTile(work_, one, 1, fetch.planes, 1, 1, params, piece.position(), src);
            std::memcpy(&value, px, 4);
            return;
        }
        fillPlanes(planes, tile.size(), value);
        uniform = false;
    }
    // The planes begin at the tile's corner: with a tile size of 64, a piece at (70, 67) in the
    // tile at (64, 64) starts at 3 * 64 + 6 = 198.
    const std::ptrdiff_t offset = (piece.y - tile.y) * kTileSize + (piece.x - tile.x);
    std::uint8_t *const at[4] = {planes[0] + offset, planes[1] + offset, planes[2] + offset,
                                 planes[3] + offset};
    blendLayerTile(work_, at, kTileSize, fetch.planes, piece.w, piece.h, params, piece.position(),
                   src);
}

// Runs the whole plan for one tile in the kDest planes. Groups are assembled aside in the kGroup
// planes, which are reused from group to group and tile to tile.
void LayerCompositor::composeTile(XDib32 &dst, const Box &tile, bool fromCache,
                                  const ComposeOverrides *ov) {
    std::uint8_t *const planes[4] = {work_.plane(TileWork::kDest), work_.plane(TileWork::kDest + 1),
                                     work_.plane(TileWork::kDest + 2),
                                     work_.plane(TileWork::kDest + 3)};
    bool uniform = true;
    // The paper counts as opaque, whatever the top byte of its colour holds.
    std::uint32_t value = layers_.paperColor() | 0xFF000000u;
    // resumeFromCache has already checked that the cache contains the whole rectangle. Its pixels
    // are copied, so later draws do not alter the cache.
    if (fromCache) {
        std::uint8_t *rows[4];
        std::int32_t steps[4];
        if (ov->cachedComposite->getPixelPtrs(tile.position(), rows, 4, steps)) {
            for (std::int32_t i = 0; i < 4; ++i)
                for (std::int32_t y = 0; y < tile.h; ++y)
                    std::memcpy(planes[i] + y * kTileSize, rows[i] + y * steps[i],
                                static_cast<std::size_t>(tile.w));
            uniform = false;
        }
    }
    std::uint8_t *const group[4] = {
        work_.plane(TileWork::kGroup), work_.plane(TileWork::kGroup + 1),
        work_.plane(TileWork::kGroup + 2), work_.plane(TileWork::kGroup + 3)};
    for (Op &op : ops_) {
        if (!op.isGroup) {
            for (Draw &d : op.draws)
                drawTile(d, tile, planes, uniform, value);
            continue;
        }
        // The group: the base copied with its border and texture, the clipped layers blended
        // into its colours only, so they show where the base has coverage.
        Draw &base = op.draws.front();
        Box piece = base.image->box();
        // Where the base has nothing, its clipped layers have nothing to show in, so the group is
        // passed over for this tile.
        if (!intersectBox(piece, tile))
            continue;
        TileFetch fetch;
        if (!fetchTile(*base.image, piece, &work_, fetch) || fetch.transparent)
            continue;
        // A base that covers the tile overwrites the planes completely. Otherwise the remainder
        // must be cleared, or pixels of an earlier group would show through.
        if (piece != tile)
            fillPlanes(group, tile.size(), 0);
        const std::ptrdiff_t offset = (piece.y - tile.y) * kTileSize + (piece.x - tile.x);
        for (std::int32_t i = 0; i < 4; ++i)
            for (std::int32_t y = 0; y < piece.h; ++y)
                std::memcpy(group[i] + offset + y * kTileSize,
                            fetch.planes.row[i] + y * fetch.planes.step[i],
                            static_cast<std::size_t>(piece.w));
        const BlendParams &bp = base.params;
        // The border darkens the colour planes 0 to 2 and leaves the coverage in plane 3 alone.
        // The base's opacity is not applied here, because op.group carries it.
        if (bp.darkens()) {
            std::uint8_t *amounts = work_.plane(TileWork::kBorder);
            readChannelRect(*bp.borderPlane, piece, amounts, kTileSize);
            if (bp.borderValue < 255)
                for (std::int32_t y = 0; y < piece.h; ++y)
                    BlendDispatch::rowMultiplyConst(amounts + y * kTileSize, bp.borderValue,
                                                    piece.w);
            for (std::int32_t c = 0; c < 3; ++c)
                edgeDarkenRows(group[c] + offset, kTileSize, amounts, kTileSize, piece.size(),
                               BlendDispatch::rowMultiplyMix);
        }
        if (bp.hasActiveMods()) {
            // The texture's blocks are those of the base's grid, which pieces never cross.
            const BlockPoint block{piece.x >> 6, piece.y >> 6};
            // The shift by 6 above and the multiplication here agree only for a tile size of 64: x
            // = 70 lies in block 1 at offset 6.
            const Box inBlock{piece.x - block.col * kTileSize, piece.y - block.row * kTileSize,
                              piece.w, piece.h};
            bp.mods->apply(block, inBlock, group[3] + offset, kTileSize);
        }
        // The group planes already hold the base, so the flag starts as false; otherwise drawTile
        // would fill over it with a plain colour.
        bool groupUniform = false;
        std::uint32_t unused = 0;
        for (std::size_t i = 1; i < op.draws.size(); ++i)
            drawTile(op.draws[i], tile, group, groupUniform, unused);
        // The group is blended into the planes over the full tile, so a colour held only in value
        // has to be written out first.
        if (uniform) {
            fillPlanes(planes, tile.size(), value);
            uniform = false;
        }
        TilePlanes g;
        for (std::int32_t i = 0; i < 4; ++i) {
            g.row[i] = group[i];
            g.step[i] = kTileSize;
        }
        blendLayerTile(work_, planes, kTileSize, g, tile.w, tile.h, op.group, tile.position(),
                       tile.position());
    }
    // Still uniform means that planes was not filled, so the tile has to come from value.
    if (uniform)
        dst.fillBox(tile, value);
    else
        joinPixels(dst, tile, planes, kTileSize);
}

// Narrows rect in place to the part inside dst, which tells the caller what was drawn. Returns
// false for an empty layer list, nothing left after clipping, an invalid destination or work
// planes that could not be had.
bool LayerCompositor::composeRect(XDib32 &dst, Box &rect, const ComposeOverrides *ov) {
    if (layers_.count() == 0)
        return false;
    // Sums in 64 bits keep rect.x + rect.w from overflowing near the 32-bit limit.
    const std::int64_t left = std::max<std::int64_t>(rect.x, 0);
    const std::int64_t top = std::max<std::int64_t>(rect.y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{rect.x} + rect.w, dst.width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{rect.y} + rect.h, dst.height);
    rect = Box{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
               static_cast<std::int32_t>(std::max<std::int64_t>(0, right - left)),
               static_cast<std::int32_t>(std::max<std::int64_t>(0, bottom - top))};
    if (rect.isEmpty() || !dst.isValid() || !work_.ensure())
        return false;
    const std::int32_t start = resumeFromCache(rect, ov);
    ops_.clear();
    planStack(start, ov);
    for (std::int32_t y = rect.y; y < rect.y + rect.h;) {
        // Tiles end on multiples of kTileSize in the destination, not counted from rect: with 64,
        // the span 100 to 200 splits into 100 to 128, 128 to 192 and 192 to 200. The division
        // needs the non-negative start that clipping ensured.
        const std::int32_t y1 = std::min(rect.y + rect.h, (y / kTileSize + 1) * kTileSize);
        for (std::int32_t x = rect.x; x < rect.x + rect.w;) {
            const std::int32_t x1 = std::min(rect.x + rect.w, (x / kTileSize + 1) * kTileSize);
            composeTile(dst, {x, y, x1 - x, y1 - y}, start > 0, ov);
            x = x1;
        }
        y = y1;
    }
    // The plan points at layer images and override images, so it is not kept beyond this call.
    ops_.clear();
    if (ov != nullptr && ov->overlay != 0 && ov->overlayImage != nullptr &&
        ov->overlayImage->isValid() && ov->overlayImage->kind() == 2) {
        Point point = rect.position();
        Box box = rect;
        tintByPlane(dst, *ov->overlayImage, point, box, ov->overlayColor, ov->overlayValue);
    }
    return true;
}

namespace {

BlendParams planeParams(const LayerBase &layer, std::uint32_t parent) {
    BlendParams out;
    setFromLayer(out, layer);
    out.opacity = scaleOpacity(parent, out.opacity);
    return out;
}

// Accepts the same kinds as makeDraw; if the two differ, the two routes show different layers.
bool drawableKind(const LayerBase *layer) {
    if (layer == nullptr || !layer->hasImage())
        return false;
    const std::int32_t kind = layer->image()->kind();
    return kind == 9 || kind == 10;
}

} // namespace

// Merges into planes that began transparent and blends into planes that began as opaque paper.
// Zero opacity counts as success, since there is nothing to draw.
bool LayerCompositor::drawPlanes(BlkPlanes &dst, const BlkPlanes &src, BlendParams &params,
                                 bool transparent) {
    if (params.opacity == 0)
        return true;
    const Box r = src.box();
    if (transparent) {
        BlendParams accumulator;
        return mergeRectFrom(dst, src, r.position(), r, accumulator, params);
    }
    return blendRectFrom(dst, src, r.position(), r, params);
}

// The counterpart of planLayer that draws at once, with the same return value: the clipped rows to
// pass over, also when the base is hidden or drawing fails.
std::int32_t LayerCompositor::planesLayer(BlkPlanes &dst, std::int32_t row, std::uint32_t parent,
                                          bool transparent) {
    const LayerBase *layer = layers_.at(row);
    if (layer == nullptr || !layer->hasImage())
        return 0;
    const std::int32_t k = layers_.clippedCount(row);
    if (!layer->visible() || !drawableKind(layer))
        return k;
    BlendParams params = planeParams(*layer, parent);
    if (k == 0) {
        drawPlanes(dst, *layer->image(), params, transparent);
        return k;
    }
    // The clipping group in planes over the base's rectangle: the base copied with its
    // border, the clipped layers blended into its colours.
    const Box r = layer->rect();
    if (groupPlanes_ == nullptr)
        groupPlanes_ = std::make_unique<BlkPlaneBGRA8>();
    // The group planes are kept between calls and made anew only when the base's rectangle differs
    // from the last one.
    if (!groupPlanes_->isValid() || groupPlanes_->box() != r) {
        // Without planes for the group, the base is drawn alone and its clipped layers are left
        // out.
        if (!groupPlanes_->create(r, true)) {
            groupPlanes_.reset();
            drawPlanes(dst, *layer->image(), params, transparent);
            return k;
        }
    }
    BlendParams copy = planeParams(*layer, 255);
    if (!copyWithBorderFrom(*groupPlanes_, *layer->image(), r.position(), r, copy)) {
        drawPlanes(dst, *layer->image(), params, transparent);
        return k;
    }
    for (std::int32_t c = row + 1; c <= row + k; ++c) {
        const LayerBase *clip = layers_.at(c);
        if (clip == nullptr || clip->isFolder() || !clip->clipped() || !clip->visible() ||
            !drawableKind(clip))
            continue;
        // Scaled by 255, that is by nothing, because the folder opacity reaches the clipped layers
        // through params when the group is drawn.
        BlendParams cp = planeParams(*clip, 255);
        const Box cr = clip->rect();
        if (cp.opacity != 0)
            blendRectFrom(*groupPlanes_, *clip->image(), cr.position(), cr, cp);
    }
    // The border is already in the copied base; left set, it would be applied a second time.
    params.borderPlane = nullptr;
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

// Draws rows first to last, both included, over transparent white or opaque paper. Returns false
// if the planes are not four or cannot be filled.
bool LayerCompositor::composeRangeToPlanes(BlkPlanes &planes, std::int32_t first, std::int32_t last,
                                           bool transparent) {
    if (planes.planeCount != 4 ||
        !planes.fill(transparent ? 0x00FFFFFFu : layers_.paperColor() | 0xFF000000u))
        return false;
    // Taking the minimum before adding 1 keeps a very large last from overflowing. A folder or
    // clipping base within the range brings in its descendants or clipped rows even when they lie
    // past last.
    walkRows(
        layers_, first, std::min(last, layers_.count() - 1) + 1,
        [&](std::int32_t row, std::int32_t n) { planesFolder(planes, row, n, 255, transparent); },
        [&](std::int32_t row) { return planesLayer(planes, row, 255, transparent); });
    return true;
}

} // namespace morvane
