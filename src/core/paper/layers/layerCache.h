#pragma once

#include "core/base/blkPlanes.h"
#include "core/base/blockAdapters.h"
#include "core/base/box.h"
#include "core/base/dib32.h"
#include "core/base/planeArray.h"
#include "core/paper/layers/cacheTiles.h"
#include "core/paper/masks/maskTraceScratch.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace morvane {

class LayerBase;

// The command manager's working memory for drawing and filling: a flat four-plane copy of
// one layer (the current-layer cache) that only reloads what went stale, a block copy of that
// layer's extra planes, and five numbered one-plane work slots that are cleared cheaply
// because only their dirty part is cleared. Slot 0 holds the seed fill's work mask and the
// outline's scratch image, slots 0 to 3 a buffered or bordered stroke's coverage, bleed and
// border planes (slots 1 and 2 also an edit target's extra planes), slot 4 the current layer's
// watercolour border plane. Strokes keep their copy of the layer in tiles instead (tiles()):
// a tile is made and read from the layer the first time a dab reaches it, so that a stroke
// costs what it touches, not the size of the layer. Both copies stand for the one cached layer
// and only reload what went stale; a stroke marks the tiles it paints, and only those are
// written back.
class LayerCacheCtx : public MaskTraceScratch {
public:
    static constexpr std::int32_t kSlots = 5;
    static constexpr std::int32_t kBorderSlot = 4;

    // Cache and slot states.
    static constexpr std::int32_t kValid = 0; // equals its source (a slot: all 0)
    static constexpr std::int32_t kDirty = 1; // stale (a slot: holds data) in the dirty rect
    static constexpr std::int32_t kStale = 2; // stale (a slot: may hold data) anywhere

    struct SlotRecord {
        std::int32_t owner = -1;
        std::int32_t state = kStale;
        Box dirty;
    };

    LayerCacheCtx();
    ~LayerCacheCtx();
    LayerCacheCtx(const LayerCacheCtx &) = delete;
    LayerCacheCtx &operator=(const LayerCacheCtx &) = delete;

    // Loads the layer at row into the flat cache, copying only what went stale since the
    // last load of that layer. A failed copy leaves the cache stale as a whole, never trusted.
    bool cacheLayer(std::int32_t row, LayerBase *layer);
    // Binds the layer at row to the stroke's tiles: what went stale since the tiles last held
    // it is read again when loadArea reaches it, nothing before. The extra-plane cache is kept
    // as cacheLayer keeps it.
    bool bindLayer(std::int32_t row, LayerBase *layer);
    // Reads the stale tiles that meet r from the layer bound last. False when one is stale and
    // cannot be read (another layer, or memory or a row that cannot be had): the tiles then
    // hold no layer and are never written back until the next bind.
    bool loadArea(LayerBase &layer, const Box &r);
    // Records that the layer at row changed inside r (only for the cached row): both copies
    // read r again.
    bool markCacheDirty(std::int32_t row, const Box &r);
    // Marks both copies stale as a whole, whatever they hold.
    void invalidate();
    // Writes r of the flat cache back into the layer's image; refused after a failed load and
    // while the flat cache does not hold the layer, until a load succeeds.
    bool fetchLayerRect(LayerBase *layer, const Box &r);
    // Records that a stroke changed r of the tiles. A stroke marks every dab, so that its
    // write-back copies the tiles it painted instead of its whole bounding box.
    void markTouched(const Box &r) { tiles_.markTouched(r); }
    // Writes the touched tiles inside area back into the layer and forgets every touched tile
    // that meets area; written receives the boxes copied, in row order. The flat cache reads
    // them again at its next load.
    bool fetchTouched(LayerBase *layer, const Box &area, std::vector<Box> &written);
    // Keeps the extra-plane cache for the layer.
    bool prepareFor(LayerBase *layer);
    bool cacheExtraPlanes(LayerBase *layer, const Box &r);
    // Fills slot 4 with the border plane (plane 1) of the extra-plane cache.
    bool loadBorderSlot(std::int32_t row);
    // Slot 4 no longer stands for any layer's border plane (its contents stay tracked).
    void releaseBorderSlot() { borderSlotLayer_ = -1; }
    // Loads a 32-bit image (not a layer) into the flat cache under the id.
    bool cacheImage(std::int32_t id, const Dib32 &image);
    // Loads a plane set into the flat cache over area (its own rectangle when null); without
    // clipToSource the part outside the set is filled with 0x00FFFFFF.
    bool cachePlanes(BlkPlanes *planes, PlaneArray4 **out, const Box *area, bool clipToSource);

    // Fits slot n to r grown by the margin (left, top, right, bottom).
    bool allocSlot(std::int32_t n, const Box &r, const Rect *margin);
    // Opens slot n over the layer's rectangle for owner: blank afterwards, cleared cheaply when
    // the same owner used it last.
    bool openSlot(std::int32_t n, std::int32_t owner, const LayerBase *layer, const Rect *margin);
    bool clearSlot(std::int32_t n, std::int32_t owner);
    // Records data written into slot n by its owner inside r.
    bool addDirtyRect(std::int32_t n, std::int32_t owner, const Box &r);
    // Copies each of count planes of the set into slots first.. over area (the set's own
    // rectangle when null), zero outside the set; out receives the slot images.
    bool fetchSlots(BlkPlanes *planes, std::int32_t first, PlaneArray1 **out, std::int32_t count,
                    const Box *area);
    // Slot n may hold data anywhere: its next user clears it whole.
    void markSlotStale(std::int32_t n);
    // Slot 0 as an all-zero 8-bit image over r (margin zeroed, an owned slot marked stale).
    bool prepareMaskChannel(const Box &r);
    // Slot 0 prepared over r; null when it cannot be.
    PlaneArray1 *maskPlane(const Box &r) override;

    std::int32_t sourceId() const { return sourceId_; }
    std::int32_t cachedLayer() const { return cachedLayer_; }
    // The row the stroke's tiles hold, -1 after a failed load or when none is bound.
    std::int32_t boundLayer() const { return tilesFailed_ ? -1 : tilesLayer_; }
    CacheTiles &tiles() { return tiles_; }
    std::int32_t state() const { return state_; }
    const Box &dirtyRect() const { return dirty_; }
    PlaneArray4 &flatCache() { return flat_; }
    bool covers() const { return covers_; }
    BlkPlaneGA8 *extraCache() const { return extra_.get(); }
    std::int32_t borderSlotLayer() const { return borderSlotLayer_; }
    // Null outside 0..4.
    PlaneArray1 *slot(std::int32_t n);
    const SlotRecord *slotRecord(std::int32_t n) const;
    const Rect *slotMargin(std::int32_t n) const;

private:
    bool validSlot(std::int32_t n) const { return n >= 0 && n < kSlots; }
    // The flat cache changed inside r: state 0 becomes 1 with r, state 1 takes r in.
    void markFlatDirty(const Box &r);
    // The flat cache is stale as a whole.
    void invalidateFlat();
    // The tiles no longer stand for any layer.
    void unbindTiles();
    // Re-points or re-creates the flat cache over r; a re-created or moved cache is stale.
    bool fitFlat(const Box &r);
    void clearExtraCache();
    // Copies r of the set's planes into the flat cache (blocks into flat rows).
    bool putPlanes(BlkPlanes &planes, const Box &r);

    std::int32_t sourceId_ = -1;
    std::int32_t cachedLayer_ = -1;
    std::int32_t cachedSerial_ = -1;
    // A load failed part-way, or a stroke bound the layer without loading the flat cache: the
    // flat cache holds pixels of no one and is never written back.
    bool failedLoad_ = false;
    std::int32_t state_ = kStale;
    Box dirty_;
    PlaneArray4 flat_;
    bool covers_ = false;
    // Set when the last copy of a layer's border into the extra-plane cache stopped part-way.
    bool extraCopyFailed_ = false;
    std::unique_ptr<BlkPlaneGA8> extra_;
    std::int32_t borderSlotLayer_ = -1;
    // The stroke's copy of the cached layer, named by its row and serial.
    CacheTiles tiles_;
    std::int32_t tilesLayer_ = -1;
    std::int32_t tilesSerial_ = -1;
    // A tile could not be read: the tiles hold no layer and are never written back.
    bool tilesFailed_ = false;
    std::array<Rect, kSlots> margins_{};
    std::array<SlotRecord, kSlots> records_{};
    std::array<PlaneArray1, kSlots> slots_;
};

// Copies the pixels of r of a plane set into a flat plane array with at least as many planes
// (uniform blocks written as runs of their value); r is cut to both. False when the set has
// more than 8 planes, a plane is missing or a row cannot be read.
bool putPlaneArray(BlkPlanes &planes, PlaneArrayN &flat, Box r);

// The cache's flat copy of the layer at row for a geometry change, or null when there is no
// cache or it cannot load the layer. The copy is marked stale: its colours get bled.
PlaneArrayN *loadCachePlanes(LayerCacheCtx *cache, std::int32_t row, LayerBase &layer);
// Bleeds the colour of the flat planes into their transparent pixels inside box (paper
// coordinates) grown by one pixel; false when the planes are not a four-plane flat copy.
bool bleedAround(PlaneArrayN &planes, const Box &box);

// What a rotation or rescale of a layer reads: the cache's flat copy with its colours bled
// around box, so that resampling pulls in no hidden colour, or the layer's own planes when
// there is no copy (or it is not a four-plane flat copy).
class GeometrySource {
public:
    GeometrySource(BlkPlanes *layerPlanes, PlaneArrayN *cachePlanes, const Box &box);
    BMPIF &image() { return flat_ ? static_cast<BMPIF &>(fromFlat_) : fromBlocks_; }

private:
    BlkPlaneCachedBMPIF fromBlocks_;
    PlaneArrayCachedBMPIF fromFlat_;
    bool flat_;
};

} // namespace morvane
