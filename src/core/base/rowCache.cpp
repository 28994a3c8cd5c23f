/*
 * Keeps copies of image rows in a table with one slot per row of the range, beside a list of the
 * held rows in insertion order. The range must be set first: until then the table is empty and
 * lookups and inserts fail. RowCache fills misses itself: bytesAt reads the row into one shared
 * buffer, inserts a copy and returns an address inside that copy.
 */
#include "core/base/rowCache.h"
#include "core/base/appException.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace morvane {

bool CachedRow::assign(Point position, const std::uint8_t *source, std::int32_t count) {
    if (count < 0)
        return false;
    if (!bytes.data() || bytes.count() != std::uint64_t(count)) {
        if (!bytes.resize(std::uint64_t(count)))
            return false;
    }
    x = position.x;
    y = position.y;
    length = count;
    std::memcpy(bytes.data(), source, std::size_t(count) * bytes.elementSize());
    return true;
}

bool RowCacheCore::setRowRange(std::int32_t first, std::int32_t last) {
    if (!slots_.empty() && first == firstRow_ && last == lastRow_)
        return true;
    // Must run while the old range is still set, because evictRow finds slots relative to
    // firstRow_.
    dropTable();
    if (first > last)
        return false;
    try {
        slots_.resize(static_cast<std::size_t>(std::int64_t{last} - first + 1));
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
    firstRow_ = first;
    lastRow_ = last;
    return true;
}

// The loop ends because order_ names exactly the rows whose slots are filled; for a row without a
// slot, evictRow would remove nothing from the list.
void RowCacheCore::dropTable() {
    while (!order_.empty())
        evictOldest();
    memoRow_ = kNoRow;
    memoEntry_ = nullptr;
    slots_.clear();
    slots_.shrink_to_fit();
    firstRow_ = lastRow_ = 0;
}

bool RowCacheCore::configure(std::int32_t capacity, std::int32_t first, std::int32_t last) {
    if (!setRowRange(first, last))
        return false;
    capacity_ = std::max(capacity, 1);
    while (cachedCount_ > capacity_)
        evictOldest();
    return true;
}

bool RowCacheCore::evictRow(std::int32_t row) {
    if (!holds(row))
        return false;
    slots_[row - firstRow_].reset();
    --cachedCount_;
    // The memo points into the row just freed.
    if (memoRow_ == row) {
        memoRow_ = kNoRow;
        memoEntry_ = nullptr;
    }
    const auto it = std::find(order_.begin(), order_.end(), row);
    if (it != order_.end())
        order_.erase(it);
    return true;
}

// The old copy of the row goes first, so source must not point into it, and a failed insert leaves
// the row missing.
bool RowCacheCore::insertRow(Point position, const std::uint8_t *source, std::int32_t length) {
    const std::int32_t y = position.y;
    evictRow(y);
    if (y < firstRow_ || y > lastRow_ || slots_.empty())
        return false;
    auto row = std::unique_ptr<CachedRow>(new (std::nothrow) CachedRow(elementSize_));
    if (!row || !row->assign(position, source, length))
        return false;
    if (cachedCount_ >= capacity_ && !order_.empty())
        evictOldest();
    // The row is listed before its slot is filled; if this fails, neither list nor table has it.
    try {
        order_.push_front(y);
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
    slots_[y - firstRow_] = std::move(row);
    ++cachedCount_;
    return true;
}

CachedRow *RowCacheCore::findRow(std::int32_t y) {
    if (y == memoRow_)
        return memoEntry_;
    if (!holds(y))
        return nullptr;
    memoRow_ = y;
    memoEntry_ = slots_[y - firstRow_].get();
    return memoEntry_;
}

bool RowCache::configure(std::int32_t capacity, std::int32_t first, std::int32_t last) {
    if (!RowCacheCore::configure(capacity, first, last))
        return false;
    sourceRect_ = source_ ? source_->getRect() : Box{};
    // Swapping with an empty vector frees the old buffer before the new one is allocated.
    std::vector<std::uint8_t>().swap(buffer_);
    const std::int64_t bytes = std::int64_t{std::max(sourceRect_.w, 0)} * elementSize();
    try {
        buffer_.resize(static_cast<std::size_t>(bytes));
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
    return true;
}

// The address holds until the row is evicted; with capacity 1 the next miss does that.
std::uint8_t *RowCache::bytesAt(std::int32_t x, std::int32_t y) {
    if (!holds(y)) {
        // Rows outside the range could never be stored; they are not read either.
        if (!source_ || buffer_.empty() || y < firstRow() || y > lastRow() || slotCount() == 0)
            return nullptr;
        const std::int32_t got = source_->readRow(sourceRect_.x, y, sourceRect_.w, buffer_.data(),
                                                  static_cast<std::int32_t>(buffer_.size()));
        // readRow's result counts bytes: 400 bytes of four-byte pixels become a row of 100.
        if (got <= 0 || !insertRow({sourceRect_.x, y}, buffer_.data(), got / elementSize()))
            return nullptr;
    }
    CachedRow *row = findRow(y);
    if (!row || x < row->x || std::int64_t{x} - row->x >= row->length)
        return nullptr;
    return row->pixel(x);
}

} // namespace morvane
