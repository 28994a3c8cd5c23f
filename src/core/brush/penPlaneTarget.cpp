/*
 * Blends brush dabs into 8-bit planes, taken either from a plane array or from a stroke's tiles. A
 * source is set first; for a dab, prepareRows loads the area and sizes the scratch rows, and
 * beginRow supplies one pointer per plane for blendRow or the source blends to write through.
 * findRow remembers the row it found so that beginRow can step down by strides, and that memory is
 * dropped where the planes may have moved. nextPixel walks along a row and across tile edges. Pen
 * buffers are given the same sources or the layer's block planes.
 */
#include "core/brush/penPlaneTarget.h"

#include "core/base/blkPlanes.h"
#include "core/base/planeArray.h"
#include "core/brush/dabBlend_p.h"
#include "core/brush/penBufPlaneBGRA8BlkThru_p.h"
#include "core/brush/penBufPlaneBGRA8Flat_p.h"
#include "core/brush/penCoverageFilter.h"
#include "core/brush/penMethodObj.h"
#include "core/brush/penShapeStamp.h"
#include "core/materials/penTextureSampler.h"
#include "core/paper/layers/cacheTiles.h"

#include <algorithm>

namespace morvane {

PenPlaneTarget::PenPlaneTarget() = default;

PenPlaneTarget::~PenPlaneTarget() = default;

// Replaces whichever source was set, since plane array and tiles exclude each other. A null source
// leaves an empty rectangle and no planes, and findRow then returns null. The area loader and the
// layer planes are kept.
void PenPlaneTarget::setPlaneSource(PlaneArrayN *source, PenEngineLink *engine,
                                    PenCoverageFilter *filter) {
    planeSource_ = source;
    tiles_ = nullptr;
    forgetRow();
    prefetched_ = {};
    targetRect = source ? source->box() : Box{};
    planeCount_ = source ? source->planeCount : 0;
    pixelStep_ = 1;
    cursorX_ = 0;
    rowPointers_.assign(static_cast<std::size_t>(planeCount_), nullptr);
    attachEngine(engine);
    coverageFilter_ = filter;
}

void PenPlaneTarget::setTileSource(CacheTiles *tiles, PenEngineLink *engine,
                                   PenCoverageFilter *filter) {
    // Goes first because it clears tiles_, the rectangle and the plane count that are filled in
    // below.
    setPlaneSource(nullptr, engine, filter);
    tiles_ = tiles;
    targetRect = tiles ? tiles->rect() : Box{};
    planeCount_ = tiles ? 4 : 0;
    rowPointers_.assign(static_cast<std::size_t>(planeCount_), nullptr);
}

std::uint8_t **PenPlaneTarget::findRow() {
    const Point at{rowRequest.x, rowRequest.y};
    if (tiles_) {
        forgetRow();
        std::int32_t run = 0, below = 0;
        if (!tiles_->rowsAt(at, rowPointers_.data(), rowStrides_, run, below))
            return nullptr;
        // nextPixel may advance the pointers in rowPointers_ along the row, so the row's start is
        // kept apart for beginRow to step down from.
        std::copy(rowPointers_.begin(), rowPointers_.end(), rowStarts_);
        rowAt_ = at;
        rowsBelow_ = below;
        rowEnd_ = pixelEnd_ = at.x + run;
        return rowPointers_.data();
    }
    if (!planeSource_ || planeCount_ <= 0 ||
        rowPointers_.size() < static_cast<std::size_t>(planeCount_))
        return nullptr;
    forgetRow();
    if (!planeSource_->getPixelPtrs(at, rowPointers_.data(), planeCount_,
                                    planeCount_ <= 4 ? rowStrides_ : nullptr))
        return nullptr;
    // Only up to four planes have strides to step by; with more, rowsBelow_ stays 0 and beginRow
    // comes here for every row.
    if (planeCount_ <= 4) {
        // getPixelPtrs found every plane at least this tall.
        std::int32_t below = planeSource_->rect.h - 1 - (at.y - planeSource_->rect.y);
        for (std::int32_t k = 0; k < planeCount_; ++k) {
            const Channel *plane = planeSource_->entryAt(k);
            below = std::min(below, plane->height - 1 - (at.y - planeSource_->rect.y));
            rowStarts_[k] = rowPointers_[static_cast<std::size_t>(k)];
        }
        rowAt_ = at;
        rowsBelow_ = below;
    }
    rowEnd_ = pixelEnd_ = planeSource_->rect.x + planeSource_->rect.w;
    return rowPointers_.data();
}

// With a target from x 0 and 100 wide, -5 becomes 0 and 120 becomes 99. An empty side falls back
// to the rectangle's origin. The clamped position also replaces rowRequest, so later rows continue
// from it.
std::uint8_t **PenPlaneTarget::beginRowClamped(std::int32_t x, std::int32_t y) {
    const Box &r = targetRect;
    clamped_.x = r.w > 0 ? std::clamp(x, r.x, r.x + r.w - 1) : r.x;
    clamped_.y = r.h > 0 ? std::clamp(y, r.y, r.y + r.h - 1) : r.y;
    clampedValid_ = true;
    rowRequest.x = clamped_.x;
    rowRequest.y = clamped_.y;
    return beginRow();
}

// Planes that are absent or have no row pointer read as 0, so four bytes are always filled; the
// next call overwrites them.
const std::uint8_t *PenPlaneTarget::pixel() {
    for (std::int32_t i = 0; i < 4; ++i)
        pixel_[i] = i < planeCount_ && rowPointers_[static_cast<std::size_t>(i)]
                        ? *rowPointers_[static_cast<std::size_t>(i)]
                        : 0;
    return pixel_;
}

bool PenPlaneTarget::prepareRows() {
    forgetRow();
    if (areaLoader_ && !areaLoader_->loadArea(Box::fromRect(dabRect)))
        return false;
    const std::int32_t width = targetRect.w;
    // Rounds up to a multiple of 32: a width of 100 gives 128, and the ten rows then take 1280
    // bytes.
    const std::int32_t padded = (width + 31) & ~31;
    // Ten rows of the padded width: ((width + 31) >> 5) x 320 bytes.
    const std::uint64_t bytes = static_cast<std::uint64_t>(padded) * kScratchRows;
    if (width <= 0 || !scratch_.resize(bytes)) {
        // Null rows and a zero width make blendRow refuse row operations until a later call
        // succeeds.
        scratch_.release();
        paddedWidth_ = 0;
        std::fill(std::begin(scratchRows_), std::end(scratchRows_), nullptr);
        return false;
    }
    paddedWidth_ = padded;
    for (std::int32_t k = 0; k < kScratchRows; ++k)
        scratchRows_[k] = scratch_.data() + static_cast<std::size_t>(k) * padded;
    if (stamp_ && stamp_->sampler)
        texturePhase_ = {stamp_->sampler->offsetX(), stamp_->sampler->offsetY()};
    prefetchDabRows();
    return true;
}

void PenPlaneTarget::prefetchDabRows() {
    // A small dab's rows are a plane row apart, each on a page of its own in each plane: asked
    // for together, their loads overlap instead of every row waiting for its own. Larger dabs
    // spend long enough on each row for the processor's own prefetching. Rows the previous dab
    // painted from left of this dab's left edge to beyond it are still in the cache; only the
    // others are asked for.
    constexpr std::int32_t kMostRows = 64;
    const Rect r = dabRect;
    const Rect before = prefetched_;
    // Cleared before the early returns, so a dab whose rows were not asked for never counts as
    // warm for the next one.
    prefetched_ = {};
    const std::int32_t rows = r.bottom - r.top;
    const std::int32_t n = std::min(planeCount_, 4);
    // A tile's rows lie side by side: the processor's own prefetching finds them.
    if (!planeSource_ || r.right <= r.left || rows <= 0 || rows > kMostRows || n <= 0)
        return;
    const bool warm = r.left >= before.left && r.left < before.right;
    if (warm && r.top >= before.top && r.bottom <= before.bottom) {
        prefetched_ = r;
        return;
    }
    std::uint8_t *at[4] = {};
    std::int32_t steps[4] = {};
    if (!planeSource_->getPixelPtrs(Point{r.left, r.top}, at, n, steps))
        return;
    prefetched_ = r;
    for (std::int32_t y = 0; y < rows; ++y) {
        // After a dab on rows 10 to 19, one on rows 12 to 21 whose left edge lies within the
        // earlier dab asks only for rows 20 and 21.
        if (warm && r.top + y >= before.top && r.top + y < before.bottom)
            continue;
        // The argument 1 announces a write, and the 64-bit product keeps row times stride from
        // overflowing.
        for (std::int32_t k = 0; k < n; ++k)
            __builtin_prefetch(at[k] + std::int64_t{y} * steps[k], 1);
    }
}

bool PenPlaneTarget::syncFromEngine() {
    forgetRow();
    prefetched_ = {};
    if (!PenTarget::syncFromEngine())
        return false;
    // With null pointers pixel returns zeros until beginRow finds a row again, instead of reading
    // through pointers from before the sync.
    rowPointers_.assign(static_cast<std::size_t>(std::max(planeCount_, 0)), nullptr);
    return true;
}

bool PenPlaneTarget::beginDab() {
    if (!stamp_)
        return true;
    // The texture is laid over each dab as its rows are read, at a new random offset per dab
    // within a window twice the tip's radius; without an enabled texture the stamp's alpha is
    // read as it is.
    const bool perLookup =
        stamp_->textureMode == PenMethodObj::TextureWhole && stamp_->textureEnabled();
    stamp_->perLookupTexturing = perLookup ? 1 : 0;
    if (perLookup && engine_) {
        PenTextureSampler *sampler = stamp_->sampler;
        // The division comes first and drops the fraction: 1250 hundredths give 12, and 12 * 2 + 1
        // = 25.
        sampler->setDabSize(engine_->sizeHundredths / 100 * 2 + 1);
        sampler->randomizeOffset();
    }
    return true;
}

bool PenPlaneTarget::endDab() {
    if (stamp_ && stamp_->sampler)
        texturePhase_ = {stamp_->sampler->offsetX(), stamp_->sampler->offsetY()};
    return true;
}

std::int32_t PenPlaneTarget::channelCount() const {
    return tiles_ ? planeCount_ : planeSource_ ? planeCount_ * planeSource_->bytesPerSample() : 0;
}

bool PenPlaneTarget::selectCallbacks() {
    pixelOp = dabPlaneBlend;
    rowOp = nullptr;
    return true;
}

// Treats the bytes as one contiguous run, so over tiles count must not exceed rowRun. A null
// cursor passes straight through; with a row operation set, null also reports that the scratch
// rows cannot hold count pixels.
std::uint8_t **PenPlaneTarget::blendRow(std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                                        std::int32_t count, const std::uint32_t *channels,
                                        const std::uint8_t *coverage) {
    if (!cursor || count <= 0)
        return cursor;
    if (rowOp) {
        // Row operations work in the scratch rows, which prepareRows sized for the target.
        if (!scratchRows_[0] || count > paddedWidth_)
            return nullptr;
        return rowOp(*this, cursor, x, y, count, channels, coverage);
    }
    // Pixel by pixel on a copy of the cursor, so that the caller's row pointers stay put.
    std::uint8_t *at[4] = {};
    const std::int32_t n = std::min(planeCount_, 4);
    std::copy(cursor, cursor + n, at);
    for (std::int32_t i = 0; i < count; ++i) {
        pixelOp(*this, at, x + i, y, channels[i], coverage[i]);
        for (std::int32_t k = 0; k < n; ++k)
            at[k] += pixelStep_;
    }
    return cursor;
}

std::uint8_t **PenPlaneTarget::nextPixel(std::uint8_t **cursor) {
    if (!cursor || cursorX_ + 1 >= std::int64_t{targetRect.x} + targetRect.w)
        return nullptr;
    ++cursorX_;
    // A row found at x 60 with a run of 4 ends at 64, so stepping on from 63 looks up the next
    // tile; a run of 64 there moves pixelEnd_ to 128.
    if (cursorX_ >= pixelEnd_) {
        // Into the next tile: its own rows, at its own step.
        std::int32_t steps[4] = {}, run = 0, below = 0;
        // The local steps and pixelEnd_ belong to the tile being entered, while rowStrides_ and
        // rowEnd_ keep describing the tile the row began in: beginRow steps down from that one and
        // sets pixelEnd_ back to rowEnd_.
        if (!tiles_ || !tiles_->rowsAt({cursorX_, rowAt_.y}, cursor, steps, run, below))
            return nullptr;
        pixelEnd_ = cursorX_ + run;
        return cursor;
    }
    for (std::int32_t k = 0; k < planeCount_; ++k)
        cursor[k] += pixelStep_;
    return cursor;
}

bool PenPlaneTarget::drawDab() {
    if (!engine_)
        return false;
    engine_->jitterDabColor();
    return engine_->drawKindDab(*this);
}

std::string PenPlaneTarget::penBufTypeName(std::int32_t type) const {
    return PenBufCore::typeName(type);
}

std::unique_ptr<PenBufCore> PenPlaneTarget::createPenBuf(std::int32_t type) {
    switch (type) {
    case kPenBufFlat: {
        auto buffer = std::make_unique<PenBufPlaneBGRA8Flat>(type, planeSource_, areaLoader_);
        buffer->setTiles(tiles_);
        return buffer;
    }
    case kPenBufBlk:
        return std::make_unique<PenBufPlaneBGRA8Blk>(type, layerPlanes_);
    case kPenBufBlkThru:
        return std::make_unique<PenBufPlaneBGRA8BlkThru>(type, layerPlanes_, this);
    default:
        return nullptr;
    }
}

// Attaches an existing buffer to this target's present sources, chosen by type as in createPenBuf.
// A buffer that is not planar is left alone, but reset runs before the type is examined, so a
// refused type still leaves the buffer reset.
bool PenPlaneTarget::bindPenBuf(PenBufCore &buffer) {
    auto *planar = dynamic_cast<PenBufPlaneBGRA8 *>(&buffer);
    if (!planar)
        return false;
    buffer.reset();
    switch (buffer.type) {
    case kPenBufFlat:
        planar->setSource(planeSource_);
        if (auto *flat = dynamic_cast<PenBufPlaneBGRA8Flat *>(planar)) {
            flat->setLoader(areaLoader_);
            flat->setTiles(tiles_);
        }
        break;
    case kPenBufBlk:
    case kPenBufBlkThru:
        planar->setSource(layerPlanes_);
        break;
    default:
        return false;
    }
    return planar->acceptsSource();
}

std::uint32_t PenPlaneTarget::filterPixel(std::int32_t x, std::int32_t y, std::uint32_t coverage,
                                          std::uint32_t &color) const {
    return coverageFilter_ ? coverageFilter_->applyPixelSteps(x, y, coverage, color) : coverage;
}

std::uint8_t **PenPlaneTarget::blendSourcePixel(std::uint8_t **cursor, std::int32_t x,
                                                std::int32_t y, const std::uint8_t *const *source,
                                                std::uint32_t coverage) {
    if (!cursor || !source || planeCount_ < 4)
        return cursor;
    // Plane 0 goes in the low byte: 0x10, 0x20, 0x30 and 0xFF pack to 0xFF302010.
    std::uint32_t color = source[0][0] | std::uint32_t{source[1][0]} << 8 |
                          std::uint32_t{source[2][0]} << 16 | std::uint32_t{source[3][0]} << 24;
    // The filtered coverage has to stay within 0..255, as the blends below take only its low byte.
    const std::uint32_t c = filterPixel(x, y, coverage, color);
    if (c == 0)
        return cursor;
    for (std::int32_t i = 0; i < 3; ++i)
        colorBlend(cursor[i], source[i][0], static_cast<std::uint8_t>(c));
    alphaBlend(cursor[3], source[3][0], static_cast<std::uint8_t>(c));
    return cursor;
}

// Takes coverage as given, without the filter steps that blendSourcePixel applies, so the position
// is not needed. The count must stay within the contiguous run of the target and source rows.
std::uint8_t **PenPlaneTarget::blendSourceRow(std::uint8_t **cursor, std::int32_t, std::int32_t,
                                              std::int32_t count,
                                              const std::uint8_t *const *sourceRows,
                                              const std::uint8_t *coverage) {
    if (!cursor || !sourceRows || planeCount_ < 4)
        return cursor;
    for (std::int32_t i = 0; i < 3; ++i)
        colorRowBlend(cursor[i], sourceRows[i], coverage, count);
    alphaRowBlend(cursor[3], sourceRows[3], coverage, count);
    return cursor;
}

} // namespace morvane
