/*
 * Keeps one byte per square tile, 1 while the tile waits, and count_ beside it as the number of
 * ones, so that an idle grid answers without a scan. The grid is empty until reset sizes it.
 * Rectangles to draw or to invalidate widen outwards through tileRange to the tiles they touch,
 * while markDrawn shrinks inwards, so a partly covered tile keeps its mark.
 */
#include "core/paper/pendingTiles.h"

#include <algorithm>

namespace morvane {

void PendingTiles::reset(Size size, bool allPending) {
    // Rounds up so that a partial tile gets its own column: a width of 600 gives 3, the last one
    // 88 pixels wide.
    const std::int32_t cols = size.w > 0 ? (size.w + kSide - 1) / kSide : 0;
    const std::int32_t rows = size.h > 0 ? (size.h + kSide - 1) / kSide : 0;
    // Allocated before any member changes, so a throw leaves the old grid and its count in step.
    std::vector<std::uint8_t> tiles(static_cast<std::size_t>(cols) * rows, allPending ? 1 : 0);
    pending_.swap(tiles);
    size_ = size;
    cols_ = cols;
    rows_ = rows;
    count_ = allPending ? cols * rows : 0;
}

bool PendingTiles::tileRange(const Box &rect, Rect &tiles) const {
    Box r = rect;
    if (!clipBoxToSize(r, size_))
        return false;
    // The last pixel is divided, not the end: x 256 with w 256 gives 511 / 256 + 1 = 2, so the
    // untouched column 2 stays out.
    tiles = {r.x / kSide, r.y / kSide, (r.x + r.w - 1) / kSide + 1, (r.y + r.h - 1) / kSide + 1};
    return true;
}

bool PendingTiles::drawRuns(const Box &rect, const std::function<bool(const Box &)> &draw) {
    Rect tiles;
    if (count_ == 0 || !tileRange(rect, tiles))
        return true;
    bool all = true;
    for (std::int32_t ty = tiles.top; ty < tiles.bottom; ++ty) {
        std::uint8_t *row = pending_.data() + static_cast<std::size_t>(ty) * cols_;
        std::int32_t tx = tiles.left;
        while (tx < tiles.right) {
            if (row[tx] == 0) {
                ++tx;
                continue;
            }
            const std::int32_t first = tx;
            while (tx < tiles.right && row[tx] != 0)
                ++tx;
            Box run{first * kSide, ty * kSide, (tx - first) * kSide, kSide};
            clipBoxToSize(run, size_);
            // row points into pending_ and the run's marks are still set, so draw must not change
            // this grid. After a failure tx is already past the run, and its marks wait for a
            // later call.
            if (!draw(run)) {
                all = false;
                continue;
            }
            std::fill(row + first, row + tx, std::uint8_t{0});
            count_ -= tx - first;
        }
    }
    return all;
}

void PendingTiles::markDrawn(const Box &rect) {
    if (count_ == 0 || rect.isEmpty())
        return;
    // Only tiles wholly covered: round the start up and the end down, except at the image's
    // edges where a tile ends with the image.
    const auto firstTile = [](std::int32_t at) { return (std::max(at, 0) + kSide - 1) / kSide; };
    const auto endTile = [](std::int32_t end, std::int32_t limit, std::int32_t tiles) {
        // In an image 600 wide an end of 600 takes all 3 columns, while 599 gives 599 / 256 = 2.
        return end >= limit ? tiles : std::max(end, 0) / kSide;
    };
    const std::int32_t x0 = firstTile(rect.x);
    const std::int32_t y0 = firstTile(rect.y);
    const std::int32_t x1 = endTile(rect.x + rect.w, size_.w, cols_);
    const std::int32_t y1 = endTile(rect.y + rect.h, size_.h, rows_);
    for (std::int32_t ty = y0; ty < y1; ++ty) {
        std::uint8_t *row = pending_.data() + static_cast<std::size_t>(ty) * cols_;
        for (std::int32_t tx = x0; tx < x1; ++tx) {
            count_ -= row[tx];
            row[tx] = 0;
        }
    }
}

void PendingTiles::markPending(const Box &rect) {
    Rect tiles;
    if (!tileRange(rect, tiles))
        return;
    for (std::int32_t ty = tiles.top; ty < tiles.bottom; ++ty) {
        std::uint8_t *row = pending_.data() + static_cast<std::size_t>(ty) * cols_;
        for (std::int32_t tx = tiles.left; tx < tiles.right; ++tx) {
            // Adds 1 only for a tile not yet pending, so marking twice keeps count_ exact.
            count_ += 1 - row[tx];
            row[tx] = 1;
        }
    }
}

Box PendingTiles::firstPendingRow() const {
    if (count_ == 0)
        return {};
    const auto it = std::find(pending_.begin(), pending_.end(), std::uint8_t{1});
    const auto ty = static_cast<std::int32_t>((it - pending_.begin()) / cols_);
    Box row{0, ty * kSide, size_.w, kSide};
    clipBoxToSize(row, size_);
    return row;
}

} // namespace morvane
