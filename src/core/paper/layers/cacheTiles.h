#pragma once

#include "core/base/box.h"
#include "core/base/planeArray.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace morvane {

class BlkPlanes;

// A stroke's copy of the four planes B, G, R, A of one layer, kept in square tiles on a grid of
// kSide pixels from the paper's origin (the layers' own block grid). A tile is made and read
// from the layer only when a stroke first reaches it, so a stroke costs the tiles it touches
// whatever the size of the layer. Each tile is a small flat image: its rows are contiguous
// within the tile only. A tile stays made once read; marked stale, it is read again before it
// is used, and marked touched, it is written back.
class CacheTiles {
public:
    static constexpr std::int32_t kSide = 64;

    CacheTiles();
    ~CacheTiles();
    CacheTiles(const CacheTiles &) = delete;
    CacheTiles &operator=(const CacheTiles &) = delete;

    // Lays the grid over r. A grid over another rectangle drops every tile; one over r already
    // keeps its tiles as they are. False when r is empty.
    bool fit(const Box &r);
    const Box &rect() const { return rect_; }
    // Drops every tile and the grid.
    void clear();

    // Every tile, or every tile meeting r, must be read from the layer again before it is used;
    // what was touched there is forgotten.
    void markAllStale();
    void markStale(const Box &r);
    // Whether a tile meeting r is stale.
    bool anyStale(const Box &r) const;
    // Reads every stale tile meeting r from the planes (making it first); false when a tile
    // cannot be made or read, the tile then left stale.
    bool load(BlkPlanes &planes, const Box &r);

    // Reads r of the planes into the tiles again (reading the rest of each stale tile first),
    // whatever was painted there.
    bool readAgain(BlkPlanes &planes, const Box &r);

    // The tile that holds (x, y) when it is made and read, else null.
    PlaneArray4 *tileAt(std::int32_t x, std::int32_t y) const {
        if (!inGrid(x, y))
            return nullptr;
        const std::size_t i = indexOf(x, y);
        return stale_[i] ? nullptr : &tiles_[i]->planes;
    }
    // The rows of the four planes at (x, y) and their steps (the tile's width); run receives
    // the pixels from x to the tile's right edge, below the rows under y in the tile. False
    // when the tile is not made and read.
    bool rowsAt(Point p, std::uint8_t **rows, std::int32_t *steps, std::int32_t &run,
                std::int32_t &below) const {
        if (!inGrid(p.x, p.y))
            return false;
        const std::size_t i = indexOf(p.x, p.y);
        if (stale_[i] || !tiles_[i])
            return false;
        const Tile &t = *tiles_[i];
        const std::int32_t dx = p.x - t.x, dy = p.y - t.y;
        for (std::int32_t k = 0; k < 4; ++k) {
            rows[k] = t.plane[k] + std::ptrdiff_t{dy} * t.step + dx;
            steps[k] = t.step;
        }
        run = t.step - dx;
        below = t.height - 1 - dy;
        return true;
    }

    // Copies r of the tiles into the planes of dst at r's place; r is cut to the grid. False
    // when a tile there is stale.
    bool copyTo(PlaneArrayN &dst, const Box &r) const;

    // Records that a stroke painted r. Tiles marked and not written back since are touched.
    void markTouched(const Box &r);
    // Writes the touched tiles meeting area back into the planes, a run of tiles side by side at
    // a time (cut to area), and forgets every touched tile that meets area; written receives
    // the runs, in row order. False when a copy fails.
    bool writeTouched(BlkPlanes &planes, const Box &area, std::vector<Box> &written);

private:
    // A made tile: its planes, and where they lie: each plane's first pixel, the tile's corner,
    // its row step (its width) and height.
    struct Tile {
        PlaneArray4 planes;
        std::uint8_t *plane[4] = {};
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t step = 0;
        std::int32_t height = 0;
    };

    bool inGrid(std::int32_t x, std::int32_t y) const {
        return x >= rect_.x && y >= rect_.y && x - rect_.x < rect_.w && y - rect_.y < rect_.h;
    }
    std::size_t indexOf(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(tileOf(y) - firstRow_) * static_cast<std::size_t>(cols_) +
               static_cast<std::size_t>(tileOf(x) - firstCol_);
    }
    static std::int32_t tileOf(std::int32_t v) {
        return v >= 0 ? v / kSide : -((kSide - 1 - v) / kSide);
    }
    // The tile square at grid column and row (in tiles from the origin), cut to the grid.
    Box tileBox(std::int32_t col, std::int32_t row) const;
    // Calls fn(index, col, row) for every tile meeting r (inside the grid), row by row.
    template <class Fn> bool forEachTile(const Box &r, Fn fn) const;

    Box rect_{};
    std::int32_t firstCol_ = 0;
    std::int32_t firstRow_ = 0;
    std::int32_t cols_ = 0;
    std::int32_t rows_ = 0;
    std::vector<std::unique_ptr<Tile>> tiles_;
    // One flag per tile: it holds nothing of the layer (also while not made).
    std::vector<std::uint8_t> stale_;
    // One flag per tile: a stroke painted it and it is not written back yet.
    std::vector<std::uint8_t> touched_;
    // The tiles (column, row, in grid units from the first) the last markTouched set, all still
    // set in touched_; empty once any may have been cleared.
    Box lastMarked_{};
};

} // namespace morvane
