/*
 * Keeps a stroke's working pixels in flat tiles that are filled from the layer on demand and
 * written back later. After fit lays out the grid, load makes and reads the stale tiles, the
 * stroke paints into them and reports it through markTouched, and writeTouched copies the marked
 * tiles to the layer. The stale and touched flags are held per tile and steer all of this, so a
 * tile must be loaded before it is painted and marked before it can be written back.
 */
#include "core/paper/layers/cacheTiles.h"

#include "core/base/appException.h"
#include "core/base/blkImgChannel.h"
#include "core/base/blkPlanes.h"
#include "core/base/layerTile.h"

#include <algorithm>

namespace morvane {

namespace {

bool hasFourPlanes(const BlkPlanes &planes) {
    if (planes.planeCount < 4)
        return false;
    for (std::int32_t k = 0; k < 4; ++k)
        if (!planes.plane(k))
            return false;
    return true;
}

} // namespace

CacheTiles::CacheTiles() = default;

CacheTiles::~CacheTiles() = default;

bool CacheTiles::fit(const Box &r) {
    if (r.isEmpty())
        return false;
    if (r == rect_)
        return true;
    clear();
    firstCol_ = tileOf(r.x);
    firstRow_ = tileOf(r.y);
    // The last pixel, not the end of the box, decides the last tile: x 60 with width 10 ends at
    // 69, so columns 0 and 1 are needed. With width 4 it ends at 63 and one column is enough.
    cols_ = tileOf(r.x + r.w - 1) - firstCol_ + 1;
    rows_ = tileOf(r.y + r.h - 1) - firstRow_ + 1;
    const auto n = static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_);
    try {
        tiles_.resize(n);
        stale_.assign(n, 1);
        touched_.assign(n, 0);
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        clear();
        return false;
    }
    // Set last, so after a failed allocation the rectangle is still empty and the next fit tries
    // again instead of taking the grid as ready.
    rect_ = r;
    return true;
}

// Painted pixels that were not written back are lost with the tiles.
void CacheTiles::clear() {
    tiles_.clear();
    tiles_.shrink_to_fit();
    stale_.clear();
    touched_.clear();
    rect_ = {};
    firstCol_ = firstRow_ = cols_ = rows_ = 0;
    lastMarked_ = {};
}

// Tiles at the edge are smaller: for a grid over x 60..69, column 0 holds 60..63 and column 1
// holds 64..69. A tile's corner is therefore not always a multiple of kSide.
Box CacheTiles::tileBox(std::int32_t col, std::int32_t row) const {
    Box b{col * kSide, row * kSide, kSide, kSide};
    intersectBox(b, rect_);
    return b;
}

// Stops and returns false as soon as fn does. A box that misses the grid gives true, so loading or
// copying nothing counts as success.
template <class Fn> bool CacheTiles::forEachTile(const Box &r, Fn fn) const {
    Box in = r;
    if (!intersectBox(in, rect_))
        return true;
    const std::int32_t c0 = tileOf(in.x), c1 = tileOf(in.x + in.w - 1);
    const std::int32_t r0 = tileOf(in.y), r1 = tileOf(in.y + in.h - 1);
    for (std::int32_t row = r0; row <= r1; ++row)
        for (std::int32_t col = c0; col <= c1; ++col) {
            const std::size_t i =
                static_cast<std::size_t>(row - firstRow_) * static_cast<std::size_t>(cols_) +
                static_cast<std::size_t>(col - firstCol_);
            if (!fn(i, col, row))
                return false;
        }
    return true;
}

// The tiles stay allocated and only their content is given up. Touched flags are dropped with it,
// otherwise writeTouched would meet a stale tile and fail.
void CacheTiles::markAllStale() {
    std::fill(stale_.begin(), stale_.end(), std::uint8_t{1});
    std::fill(touched_.begin(), touched_.end(), std::uint8_t{0});
    lastMarked_ = {};
}

void CacheTiles::markStale(const Box &r) {
    lastMarked_ = {};
    forEachTile(r, [&](std::size_t i, std::int32_t, std::int32_t) {
        stale_[i] = 1;
        touched_[i] = 0;
        return true;
    });
}

bool CacheTiles::anyStale(const Box &r) const {
    // The callback stops the walk at the first stale tile, hence the negation.
    return !forEachTile(r, [&](std::size_t i, std::int32_t, std::int32_t) { return !stale_[i]; });
}

bool CacheTiles::load(BlkPlanes &planes, const Box &r) {
    return forEachTile(r, [&](std::size_t i, std::int32_t col, std::int32_t row) {
        if (!stale_[i])
            return true;
        const Box box = tileBox(col, row);
        std::unique_ptr<Tile> &tile = tiles_[i];
        try {
            if (!tile) {
                // Built aside and moved into the slot only when complete, so a failure never
                // leaves a half-made tile there.
                auto made = std::make_unique<Tile>();
                if (!made->planes.create(box, true))
                    return false;
                for (std::int32_t k = 0; k < 4; ++k)
                    made->plane[k] = made->planes.entryAt(k)->getPixelPtr(0, 0);
                made->x = box.x;
                made->y = box.y;
                made->step = made->planes.entryAt(0)->stride;
                made->height = box.h;
                tile = std::move(made);
            }
        } catch (const std::exception &e) {
            if (!isMemoryFailure(e))
                throw;
            return false;
        }
        // Block by block: a uniform block is one fill of each row.
        if (!hasFourPlanes(planes))
            return false;
        // The whole tile is read, even where r covers only part of it, because one flag speaks for
        // all its pixels. It is cleared after the reading, so a tile that failed stays stale.
        for (std::int32_t k = 0; k < 4; ++k)
            readChannelRect(*planes.plane(k), box, tile->plane[k], tile->step);
        stale_[i] = 0;
        return true;
    });
}

bool CacheTiles::readAgain(BlkPlanes &planes, const Box &r) {
    // The planes are tested here as well, since load does not look at them when no tile is stale.
    if (!hasFourPlanes(planes) || !load(planes, r))
        return false;
    return forEachTile(r, [&](std::size_t i, std::int32_t col, std::int32_t row) {
        Box piece = tileBox(col, row);
        if (!intersectBox(piece, r))
            return true;
        const Tile &t = *tiles_[i];
        // Offset of the piece within the tile: with corner (64, 0) and step 64, a piece at (70, 2)
        // starts at 2 * 64 + 6 = 134.
        const std::ptrdiff_t at = std::ptrdiff_t{piece.y - t.y} * t.step + (piece.x - t.x);
        for (std::int32_t k = 0; k < 4; ++k)
            readChannelRect(*planes.plane(k), piece, t.plane[k] + at, t.step);
        return true;
    });
}

bool CacheTiles::copyTo(PlaneArrayN &dst, const Box &r) const {
    // A stale tile ends the copy, with the tiles before it already in dst.
    return forEachTile(r, [&](std::size_t i, std::int32_t col, std::int32_t row) {
        Box piece = tileBox(col, row);
        if (!intersectBox(piece, r))
            return true;
        return !stale_[i] && dst.copyFrom(piece.position(), tiles_[i]->planes, piece);
    });
}

void CacheTiles::markTouched(const Box &r) {
    Box in = r;
    if (!intersectBox(in, rect_))
        return;
    const std::int32_t c0 = tileOf(in.x) - firstCol_, c1 = tileOf(in.x + in.w - 1) - firstCol_;
    const std::int32_t r0 = tileOf(in.y) - firstRow_, r1 = tileOf(in.y + in.h - 1) - firstRow_;
    // A stroke's next dab mostly lands on the tiles its last one marked.
    const Box &m = lastMarked_;
    // Skipping is right only while all those flags are still set, so every method that clears
    // touched flags must also reset lastMarked_.
    if (c0 >= m.x && c1 < m.x + m.w && r0 >= m.y && r1 < m.y + m.h)
        return;
    for (std::int32_t row = r0; row <= r1; ++row)
        std::fill_n(touched_.begin() + static_cast<std::ptrdiff_t>(row) * cols_ + c0, c1 - c0 + 1,
                    std::uint8_t{1});
    lastMarked_ = {c0, r0, c1 - c0 + 1, r1 - r0 + 1};
}

bool CacheTiles::writeTouched(BlkPlanes &planes, const Box &area, std::vector<Box> &written) {
    written.clear();
    // The tiles written below are unmarked.
    lastMarked_ = {};
    Box in = area;
    if (!intersectBox(in, rect_))
        return true;
    const std::int32_t c0 = tileOf(in.x) - firstCol_, c1 = tileOf(in.x + in.w - 1) - firstCol_;
    const std::int32_t r0 = tileOf(in.y) - firstRow_, r1 = tileOf(in.y + in.h - 1) - firstRow_;
    for (std::int32_t row = r0; row <= r1; ++row) {
        std::uint8_t *flags = touched_.data() + static_cast<std::ptrdiff_t>(row) * cols_;
        for (std::int32_t col = c0; col <= c1;) {
            if (!flags[col]) {
                ++col;
                continue;
            }
            // A run of touched tiles side by side is one box of the written list.
            Box run{};
            for (; col <= c1 && flags[col]; ++col) {
                flags[col] = 0;
                const std::size_t i = static_cast<std::size_t>(row) * cols_ + col;
                Box piece = tileBox(firstCol_ + col, firstRow_ + row);
                if (!intersectBox(piece, in))
                    continue;
                // Touched tiles were read before they were painted.
                if (stale_[i] || !tiles_[i])
                    return false;
                Point to = piece.position();
                Box from = piece;
                if (!planes.copyFromPlanes(tiles_[i]->planes, to, from))
                    return false;
                run = run.isEmpty() ? piece : unionOfBoxes(run, piece);
            }
            if (!run.isEmpty())
                written.push_back(run);
        }
    }
    return true;
}

} // namespace morvane
