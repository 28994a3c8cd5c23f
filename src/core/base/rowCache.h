#pragma once

#include "core/base/alignedArray.h"
#include "core/base/bmpif.h"
#include "core/base/box.h"

#include <cstdint>
#include <limits>
#include <list>
#include <memory>
#include <vector>

namespace morvane {

// One cached row: `length` pixels of `elementSize` bytes from column x of row y, in a block
// whose data starts on a 16-byte boundary.
struct CachedRow {
    explicit CachedRow(std::int32_t elementSize) : bytes(elementSize) {}
    // Copies length pixels; reuses the block when it already holds that many.
    bool assign(Point position, const std::uint8_t *source, std::int32_t length);
    std::uint8_t *pixel(std::int32_t column) {
        return bytes.data() + std::int64_t{column - x} * std::int64_t(bytes.elementSize());
    }

    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t length = 0;
    AlignedArray bytes;
};

// A bounded set of copies of an image's rows over a fixed row range, indexed directly by row
// number. Rows leave in the order they were inserted (a lookup does not refresh a row; only
// re-inserting it does). The last row found is remembered, so runs of reads in one row cost
// one comparison. Users that fill the cache themselves use this level.
class RowCacheCore {
public:
    explicit RowCacheCore(std::int32_t elementSize = 1) : elementSize_(elementSize) {}
    virtual ~RowCacheCore() { dropTable(); }
    RowCacheCore(const RowCacheCore &) = delete;
    RowCacheCore &operator=(const RowCacheCore &) = delete;

    // Covers rows firstRow..lastRow (one row is a valid range) and holds at most capacity of
    // them (at least 1). The same range keeps the cached rows; another drops them all. A range
    // with lastRow < firstRow is refused and leaves the cache empty.
    virtual bool configure(std::int32_t capacity, std::int32_t firstRow, std::int32_t lastRow);
    bool setRowRange(std::int32_t firstRow, std::int32_t lastRow);
    bool evictRow(std::int32_t row);
    // Stores a copy of length pixels as row position.y from column position.x; the row becomes
    // the newest. False (nothing stored) outside the range or when memory runs out.
    bool insertRow(Point position, const std::uint8_t *source, std::int32_t length);
    CachedRow *findRow(std::int32_t y);

    std::int32_t capacity() const { return capacity_; }
    std::int32_t cachedCount() const { return cachedCount_; }
    std::int32_t firstRow() const { return firstRow_; }
    std::int32_t lastRow() const { return lastRow_; }
    std::int32_t slotCount() const { return static_cast<std::int32_t>(slots_.size()); }
    std::int32_t elementSize() const { return elementSize_; }

protected:
    bool holds(std::int32_t y) const {
        return y >= firstRow_ && y <= lastRow_ && !slots_.empty() && slots_[y - firstRow_];
    }

private:
    static constexpr std::int32_t kNoRow = std::numeric_limits<std::int32_t>::min();
    void dropTable();
    void evictOldest() { evictRow(order_.back()); }

    std::int32_t elementSize_;
    std::int32_t capacity_ = 1;
    std::int32_t firstRow_ = 0;
    std::int32_t lastRow_ = 0;
    std::int32_t cachedCount_ = 0;
    std::vector<std::unique_ptr<CachedRow>> slots_;
    std::list<std::int32_t> order_; // newest first
    std::int32_t memoRow_ = kNoRow;
    CachedRow *memoEntry_ = nullptr;
};

// A row cache that reads missing rows from a source image (not owned) with readRow, over the
// source's rectangle taken at configure. One byte per pixel by default.
class RowCache : public RowCacheCore {
public:
    explicit RowCache(std::int32_t bytesPerPixel = 1) : RowCacheCore(bytesPerPixel) {}

    void setSource(BMPIF *source) { source_ = source; }
    BMPIF *source() const { return source_; }
    const Box &sourceRect() const { return sourceRect_; }

    // Also takes the source rectangle and sizes the row buffer; false when that fails.
    bool configure(std::int32_t capacity, std::int32_t firstRow, std::int32_t lastRow) override;
    // Address of pixel x of row y, reading the row when it is not held; null when the row
    // cannot be read or x lies outside it.
    std::uint8_t *bytesAt(std::int32_t x, std::int32_t y);

private:
    BMPIF *source_ = nullptr;
    Box sourceRect_;
    std::vector<std::uint8_t> buffer_;
};

// The row cache of the row-cached planar adapters: four-byte pixels, read through the
// owning adapter's own readRow.
class PlaneRowCache : public RowCache {
public:
    PlaneRowCache() : RowCache(4) {}
    void setOwner(BMPIF *owner) { setSource(owner); }
    bool prepare(std::int32_t capacity, std::int32_t firstRow, std::int32_t lastRow) {
        return configure(capacity, firstRow, lastRow);
    }
    std::uint8_t *rowAddress(std::int32_t x, std::int32_t y) { return bytesAt(x, y); }
};

} // namespace morvane
