#include "core/paper/layers/layerCache.h"

#include "core/base/appException.h"
#include "core/paper/layers/layerBase.h"

#include <new>

namespace morvane {

namespace {

// Fits a flat image to r. An image whose user is recorded keeps its memory when that was made
// for at least r's width and height and is only re-pointed; any other image is made for r
// (kept as it is when it already has r's size).
bool fitImage(PlaneArrayN &image, const Box &r, bool recorded) {
    if (r.isEmpty())
        return false;
    if (recorded && image.topDown && image.fitWithin(r))
        return true;
    try {
        return image.create(r, true);
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
}

// Whether an image still lies where its recorded contents were put.
bool inPlace(const PlaneArrayN &image, const Box &r) {
    return image.isValid() && image.rect == r;
}

// The parts of area outside src filled with value in every plane of image.
void fillOutside(PlaneArrayN &image, const Box &area, const Box &src, std::uint32_t value) {
    Rect pieces[4];
    const int n = subtractRect(area.toRect(), src.toRect(), pieces);
    for (int i = 0; i < n; ++i)
        image.fillBox(Box::fromRect(pieces[i]), value, 0xFFFFFFFFu);
}

} // namespace

bool putPlaneArray(BlkPlanes &planes, PlaneArrayN &flat, Box r) {
    if (planes.planeCount > 8 || flat.planeCount < planes.planeCount || !flat.isValid())
        return false;
    if (!intersectBox(r, planes.box()) || !intersectBox(r, flat.rect))
        return true;
    for (std::int32_t i = 0; i < planes.planeCount; ++i) {
        const BlkImgChannel *src = planes.plane(i);
        Channel *dst = flat.entryAt(i);
        if (!src || !dst)
            return false;
        for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
            std::uint8_t *row = dst->getPixelPtr(r.x - flat.rect.x, y - flat.rect.y);
            if (src->readRow(Point{r.x, y}, r.w, row, static_cast<std::uint32_t>(r.w)) !=
                static_cast<std::uint32_t>(r.w))
                return false;
        }
    }
    return true;
}

LayerCacheCtx::LayerCacheCtx() = default;

LayerCacheCtx::~LayerCacheCtx() = default;

PlaneArray1 *LayerCacheCtx::slot(std::int32_t n) {
    return validSlot(n) ? &slots_[static_cast<std::size_t>(n)] : nullptr;
}

const LayerCacheCtx::SlotRecord *LayerCacheCtx::slotRecord(std::int32_t n) const {
    return validSlot(n) ? &records_[static_cast<std::size_t>(n)] : nullptr;
}

const Rect *LayerCacheCtx::slotMargin(std::int32_t n) const {
    return validSlot(n) ? &margins_[static_cast<std::size_t>(n)] : nullptr;
}

void LayerCacheCtx::invalidate() {
    invalidateFlat();
    tiles_.markAllStale();
}

void LayerCacheCtx::invalidateFlat() {
    state_ = kStale;
    dirty_ = Box{};
}

void LayerCacheCtx::unbindTiles() {
    tiles_.markAllStale();
    tilesLayer_ = -1;
    tilesSerial_ = -1;
}

void LayerCacheCtx::markFlatDirty(const Box &r) {
    if (state_ == kValid) {
        state_ = kDirty;
        dirty_ = r;
    } else if (state_ == kDirty) {
        Rect u = dirty_.toRect();
        dirty_ = Box::fromRect(unionRectBox(u, r));
    }
}

bool LayerCacheCtx::fitFlat(const Box &r) {
    // Stale first: a failed creation must leave nothing that looks valid, and pixels re-pointed
    // to another rectangle are no longer where the layer has them.
    if (!inPlace(flat_, r))
        invalidateFlat();
    return fitImage(flat_, r, cachedLayer_ >= 0);
}

bool LayerCacheCtx::putPlanes(BlkPlanes &planes, const Box &r) {
    return putPlaneArray(planes, flat_, r);
}

bool LayerCacheCtx::cacheLayer(std::int32_t row, LayerBase *layer) {
    if (!layer)
        return false;
    if (!fitFlat(layer->rect()))
        return false;
    if (!prepareFor(layer))
        return false;
    Box area = flat_.rect;
    // The row alone does not tell the layer: another layer object at the row reloads all.
    const bool same = cachedLayer_ == row && cachedSerial_ == layer->serial() && sourceId_ < 0;
    if (same && state_ == kValid && !failedLoad_)
        return true;
    if (same && state_ == kDirty && !failedLoad_)
        area = dirty_;
    if (!isLayerType(layer->type()) || !layer->image())
        return false;
    // The tiles stand for the cached layer only.
    if (!same)
        unbindTiles();
    // Nothing is trusted while the copy runs: a copy that fails part-way leaves the cache
    // stale as a whole, names no layer and is never written back.
    invalidateFlat();
    failedLoad_ = true;
    if (!putPlanes(*layer->image(), area)) {
        cachedLayer_ = -1;
        cachedSerial_ = -1;
        unbindTiles();
        return false;
    }
    // Still naming the layer loaded before, so that slot 4 learns which part of the border
    // plane it holds went stale. A border copy that failed part-way fails the load: a fill
    // would otherwise paint a border that is no longer the layer's.
    if (!cacheExtraPlanes(layer, area) && extraCopyFailed_) {
        cachedLayer_ = -1;
        cachedSerial_ = -1;
        unbindTiles();
        return false;
    }
    failedLoad_ = false;
    state_ = kValid;
    dirty_ = Box{};
    sourceId_ = -1;
    cachedLayer_ = row;
    cachedSerial_ = layer->serial();
    return true;
}

bool LayerCacheCtx::bindLayer(std::int32_t row, LayerBase *layer) {
    if (!layer || !isLayerType(layer->type()) || !layer->image())
        return false;
    if (!prepareFor(layer))
        return false;
    // The row alone does not tell the layer: another layer object at the row reloads all.
    const bool same = cachedLayer_ == row && cachedSerial_ == layer->serial() && sourceId_ < 0;
    const bool tilesHeld =
        !tilesFailed_ && tilesLayer_ == row && tilesSerial_ == layer->serial() && same;
    if (!tiles_.fit(layer->rect())) {
        unbindTiles();
        return false;
    }
    if (!tilesHeld)
        tiles_.markAllStale();
    // The extra planes go stale with the flat cache: what went stale since is copied now, as
    // cacheLayer copies it.
    Box area = layer->rect();
    if (same && state_ == kValid)
        area = {};
    else if (same && state_ == kDirty)
        area = dirty_;
    if (!area.isEmpty() && !cacheExtraPlanes(layer, area) && extraCopyFailed_) {
        cachedLayer_ = -1;
        cachedSerial_ = -1;
        unbindTiles();
        return false;
    }
    if (!same) {
        // The flat cache is left unread: it holds no layer until cacheLayer reads it whole.
        invalidateFlat();
        failedLoad_ = true;
        sourceId_ = -1;
        cachedLayer_ = row;
        cachedSerial_ = layer->serial();
    }
    tilesFailed_ = false;
    tilesLayer_ = row;
    tilesSerial_ = layer->serial();
    return true;
}

bool LayerCacheCtx::loadArea(LayerBase &layer, const Box &r) {
    // Stale tiles stand for the layer bound last; no other layer's pixels fill them.
    const bool bound = !tilesFailed_ && tilesLayer_ >= 0 && layer.serial() == tilesSerial_ &&
                       layer.image() != nullptr;
    if (!tiles_.anyStale(r))
        return true;
    if (!bound || !tiles_.load(*layer.image(), r)) {
        tilesFailed_ = true;
        return false;
    }
    return true;
}

bool LayerCacheCtx::markCacheDirty(std::int32_t row, const Box &r) {
    if (row < 0)
        return false;
    const bool tiles = tilesLayer_ == row;
    if (tiles)
        tiles_.markStale(r);
    if (cachedLayer_ != row)
        return tiles;
    markFlatDirty(r);
    return true;
}

bool LayerCacheCtx::fetchLayerRect(LayerBase *layer, const Box &r) {
    if (failedLoad_ || !layer || !flat_.isValid() || !isLayerType(layer->type()) ||
        !layer->image() || layer->image()->planeCount != flat_.planeCount)
        return false;
    Point to = r.position();
    Box from = r;
    if (!layer->image()->copyFromPlanes(flat_, to, from))
        return false;
    // The tiles read the written pixels again.
    if (tilesLayer_ == cachedLayer_)
        tiles_.markStale(r);
    // A single-colour layer keeps only the alpha written back; its colour is the layer's one
    // value, which the cache's colour planes need not hold there any more. The next load of
    // the layer reads the area again, so nothing drawn next sees colours the layer has not.
    if (layer->type() == kLayerTypeSingleColor)
        markCacheDirty(cachedLayer_, r);
    return true;
}

bool LayerCacheCtx::fetchTouched(LayerBase *layer, const Box &area, std::vector<Box> &written) {
    written.clear();
    if (tilesFailed_ || !layer || tilesLayer_ < 0 || layer->serial() != tilesSerial_ ||
        !isLayerType(layer->type()) || !layer->image() || layer->image()->planeCount != 4)
        return false;
    if (!tiles_.writeTouched(*layer->image(), area, written))
        return false;
    for (const Box &r : written) {
        if (cachedLayer_ == tilesLayer_)
            markFlatDirty(r);
        // A single-colour layer keeps only the alpha written back; its colour is the layer's
        // one value, which the tiles' colour planes need not hold there any more. They read
        // it again, so that nothing drawn next sees colours the layer has not.
        if (layer->type() == kLayerTypeSingleColor)
            tiles_.markStale(r);
    }
    return true;
}

void LayerCacheCtx::clearExtraCache() {
    if (extra_ && extra_->isValid())
        extra_->fill(0);
}

bool LayerCacheCtx::prepareFor(LayerBase *layer) {
    covers_ = false;
    if (!layer)
        return false;
    if (!layer->hasExtraPlanes()) {
        clearExtraCache();
        return true;
    }
    if (cachedLayer_ >= 0 && extra_ && extra_->isValid()) {
        Box inside = layer->rect();
        const Box cache = extra_->box();
        if (intersectBox(inside, cache) && inside == layer->rect()) {
            covers_ = true;
            return true;
        }
    }
    try {
        auto planes = std::make_unique<BlkPlaneGA8>(64);
        if (!planes->create(layer->rect(), true))
            return false;
        extra_ = std::move(planes);
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
    return cacheExtraPlanes(layer, layer->rect());
}

bool LayerCacheCtx::cacheExtraPlanes(LayerBase *layer, const Box &r) {
    if (!layer || !isLayerType(layer->type()))
        return false;
    if (!layer->hasExtraPlanes()) {
        clearExtraCache();
        return true;
    }
    extraCopyFailed_ = false;
    BlkPlaneGA8 *planes = layer->extraPlanes();
    if (planes->kind() != kBlkPlaneGA8Kind)
        return false;
    covers_ = true;
    SlotRecord &border = records_[kBorderSlot];
    if (border.owner >= 0 && border.owner == cachedLayer_) {
        if (border.state == kValid) {
            border.state = kDirty;
            border.dirty = r;
        } else if (border.state == kDirty) {
            Rect u = border.dirty.toRect();
            border.dirty = Box::fromRect(unionRectBox(u, r));
        }
    } else if (border.owner >= 0) {
        border.state = kStale;
    }
    if (!extra_ || !extra_->isValid() || !planes->isValid() ||
        extra_->planeCount != planes->planeCount)
        return false;
    Point to = r.position();
    Box from = r;
    extraCopyFailed_ = !extra_->copyRectFrom(*planes, to, from);
    if (extraCopyFailed_) {
        // Part of the copy may be missing: the cache holds no layer's border now.
        covers_ = false;
        border.state = kStale;
    }
    return !extraCopyFailed_;
}

bool LayerCacheCtx::loadBorderSlot(std::int32_t row) {
    if (!covers_ || !extra_ || !extra_->isValid())
        return false;
    Box area = extra_->box();
    if (!allocSlot(kBorderSlot, area, nullptr))
        return false;
    PlaneArray1 &image = slots_[kBorderSlot];
    SlotRecord &rec = records_[kBorderSlot];
    if (rec.owner == row && rec.state == kValid) {
        borderSlotLayer_ = row;
        return true;
    }
    if (rec.owner == row && rec.state == kDirty)
        area = rec.dirty;
    const BlkImgChannel *border = extra_->plane(1);
    Channel *dst = image.entryAt(0);
    if (!border || !dst || !intersectBox(area, image.rect))
        return false;
    for (std::int32_t y = area.y; y < area.y + area.h; ++y)
        if (border->readRow(
                Point{area.x, y}, area.w, dst->getPixelPtr(area.x - image.rect.x, y - image.rect.y),
                static_cast<std::uint32_t>(area.w)) != static_cast<std::uint32_t>(area.w))
            return false;
    rec = SlotRecord{row, kValid, Box{}};
    borderSlotLayer_ = row;
    return true;
}

bool LayerCacheCtx::cacheImage(std::int32_t id, const Dib32 &image) {
    if (id < 0 || !image.isValid())
        return false;
    if (!fitFlat(Box{0, 0, image.width, image.height}))
        return false;
    invalidateFlat();
    unbindTiles();
    cachedLayer_ = -1;
    failedLoad_ = true;
    if (!flat_.loadFromImage(Point{0, 0}, image, Box{0, 0, image.width, image.height}))
        return false;
    failedLoad_ = false;
    sourceId_ = id;
    return true;
}

bool LayerCacheCtx::cachePlanes(BlkPlanes *planes, PlaneArray4 **out, const Box *area,
                                bool clipToSource) {
    if (!planes || !out || !isBlkPlaneKind(planes->kind()))
        return false;
    const Box source = planes->box();
    const Box r = area ? *area : source;
    if (!fitFlat(r))
        return false;
    invalidateFlat();
    unbindTiles();
    cachedLayer_ = -1;
    failedLoad_ = true;
    if (!putPlanes(*planes, source))
        return false;
    failedLoad_ = false;
    // Clipped to the source, the planes' edge pixels reach out over the margin instead (a
    // source wholly outside the area leaves nothing to repeat).
    if (!clipToSource || !flat_.extendEdgesAll(source))
        fillOutside(flat_, flat_.rect, source, 0x00FFFFFF);
    *out = &flat_;
    sourceId_ = -1;
    return true;
}

bool LayerCacheCtx::allocSlot(std::int32_t n, const Box &r, const Rect *margin) {
    if (!validSlot(n))
        return false;
    Box area = r;
    if (margin) {
        area = Box{r.x - margin->left, r.y - margin->top, r.w + margin->left + margin->right,
                   r.h + margin->top + margin->bottom};
        margins_[static_cast<std::size_t>(n)] = *margin;
    } else {
        margins_[static_cast<std::size_t>(n)] = Rect{};
    }
    SlotRecord &rec = records_[static_cast<std::size_t>(n)];
    PlaneArray1 &image = slots_[static_cast<std::size_t>(n)];
    // What the owner left is no longer where it recorded it, nor in a new image.
    if (rec.owner >= 0 && !inPlace(image, area))
        rec.state = kStale;
    return fitImage(image, area, rec.owner >= 0);
}

bool LayerCacheCtx::clearSlot(std::int32_t n, std::int32_t owner) {
    if (!validSlot(n))
        return false;
    SlotRecord &rec = records_[static_cast<std::size_t>(n)];
    PlaneArray1 &image = slots_[static_cast<std::size_t>(n)];
    bool done = true;
    if (owner == rec.owner && rec.state == kValid)
        done = true;
    else if (owner == rec.owner && rec.state == kDirty) {
        // Dabs beside the layer (a stroke beside the paper) marked area the slot does not
        // reach: there is nothing of it to clear.
        Box dirty = rec.dirty;
        done = !intersectBox(dirty, image.rect) || image.fillBox(dirty, 0, 1);
    } else
        done = image.fill(0);
    rec.state = kValid;
    rec.dirty = Box{};
    return done;
}

bool LayerCacheCtx::openSlot(std::int32_t n, std::int32_t owner, const LayerBase *layer,
                             const Rect *margin) {
    if (!layer || !allocSlot(n, layer->rect(), margin))
        return false;
    const bool done = clearSlot(n, owner);
    records_[static_cast<std::size_t>(n)].owner = owner;
    return done;
}

bool LayerCacheCtx::addDirtyRect(std::int32_t n, std::int32_t owner, const Box &r) {
    if (!validSlot(n))
        return false;
    SlotRecord &rec = records_[static_cast<std::size_t>(n)];
    if (rec.owner != owner)
        return false;
    if (rec.state == kValid) {
        rec.state = kDirty;
        rec.dirty = r;
    } else if (rec.state == kDirty) {
        Rect u = rec.dirty.toRect();
        rec.dirty = Box::fromRect(unionRectBox(u, r));
    }
    return true;
}

bool LayerCacheCtx::fetchSlots(BlkPlanes *planes, std::int32_t first, PlaneArray1 **out,
                               std::int32_t count, const Box *area) {
    if (!planes || !out || !isBlkPlaneKind(planes->kind()) || planes->planeCount != count ||
        count < 1 || first < 0 || first + count - 1 >= kSlots)
        return false;
    const Box source = planes->box();
    const Box r = area ? *area : source;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t n = first + i;
        if (!allocSlot(n, r, nullptr))
            return false;
        PlaneArray1 &image = slots_[static_cast<std::size_t>(n)];
        const BlkImgChannel *plane = planes->plane(i);
        Channel *dst = image.entryAt(0);
        if (!plane || !dst)
            return false;
        Box inside = source;
        if (intersectBox(inside, image.rect))
            for (std::int32_t y = inside.y; y < inside.y + inside.h; ++y)
                if (plane->readRow(Point{inside.x, y}, inside.w,
                                   dst->getPixelPtr(inside.x - image.rect.x, y - image.rect.y),
                                   static_cast<std::uint32_t>(inside.w)) !=
                    static_cast<std::uint32_t>(inside.w))
                    return false;
        fillOutside(image, image.rect, source, 0);
        out[i] = &image;
    }
    return true;
}

void LayerCacheCtx::markSlotStale(std::int32_t n) {
    if (validSlot(n))
        records_[static_cast<std::size_t>(n)].state = kStale;
}

bool LayerCacheCtx::prepareMaskChannel(const Box &r) {
    if (!allocSlot(0, r, nullptr))
        return false;
    if (records_[0].owner >= 0)
        records_[0].state = kStale;
    return slots_[0].fill(0);
}

PlaneArray1 *LayerCacheCtx::maskPlane(const Box &r) {
    return prepareMaskChannel(r) ? slot(0) : nullptr;
}

PlaneArrayN *loadCachePlanes(LayerCacheCtx *cache, std::int32_t row, LayerBase &layer) {
    if (cache == nullptr || !cache->cacheLayer(row, &layer))
        return nullptr;
    cache->invalidate();
    return &cache->flatCache();
}

bool bleedAround(PlaneArrayN &planes, const Box &box) {
    if (planes.kind() != kPlaneArray4Kind)
        return false;
    const Box origin = planes.box();
    const Box grown{box.x - 1 - origin.x, box.y - 1 - origin.y, box.w + 2, box.h + 2};
    return planes.bleedColour(grown);
}

GeometrySource::GeometrySource(BlkPlanes *layerPlanes, PlaneArrayN *cachePlanes, const Box &box)
    : fromBlocks_(layerPlanes), fromFlat_(cachePlanes),
      flat_(cachePlanes != nullptr && bleedAround(*cachePlanes, box)) {}

} // namespace morvane
