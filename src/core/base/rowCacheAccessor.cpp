/*
 * Lends out image rows as cached copies: beginRows must size the cache before rowAt can give
 * addresses, and commitRow writes a changed copy back.
 */
#include "core/base/rowCacheAccessor.h"

#include <algorithm>

namespace morvane {

RowCacheAccessor::RowCacheAccessor(BlockImgCore *image) : blocks_(image), cache_(1) {
    cache_.setSource(this);
}

bool RowCacheAccessor::beginRows(std::int32_t capacity) {
    const Box r = getRect();
    return cache_.configure(std::max(capacity, minRows), r.y, r.y + r.h - 1);
}

// Commit before reading further rows may evict this one; an evicted row is not found here.
bool RowCacheAccessor::commitRow(std::int32_t x, std::int32_t y, std::int32_t count) {
    CachedRow *row = cache_.findRow(y);
    if (!row || x < row->x || std::int64_t{x} >= std::int64_t{row->x} + row->length ||
        row->bytes.byteSize() == 0)
        return false;
    const std::int32_t left = row->length - (x - row->x);
    writeRow(x, y, count, row->pixel(x), left * cache_.elementSize());
    return true;
}

} // namespace morvane
