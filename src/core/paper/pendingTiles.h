#pragma once

#include "core/base/box.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace morvane {

// Which square tiles of an image still wait to be drawn. The paper keeps one over its
// composite so that a freshly opened paper is composited where it is first read, not all at
// once before the first paint.
class PendingTiles {
public:
    static constexpr std::int32_t kSide = 256;

    // A grid over an image of this size, every tile pending or none. Throws std::bad_alloc
    // when the grid cannot be had, leaving the one before.
    void reset(Size size, bool allPending);
    // Cheap enough to ask before every read.
    bool any() const { return count_ > 0; }
    std::int32_t count() const { return count_; }

    // Hands each run of pending tiles along a tile row that meets rect, as a rectangle cut to
    // the image, to draw; the run stops pending only when draw returns true (draw decides what
    // a failed run shows meanwhile). Rows top to bottom, runs left to right. True when every
    // run was drawn.
    bool drawRuns(const Box &rect, const std::function<bool(const Box &)> &draw);
    // Tiles wholly inside rect stop pending (their pixels were drawn by someone else).
    void markDrawn(const Box &rect);
    // Every tile rect meets is pending again (its pixels can no longer be trusted).
    void markPending(const Box &rect);
    // The first tile row with a pending tile, as a rectangle across the image; empty without.
    Box firstPendingRow() const;

private:
    // The tile columns and rows rect meets, cut to the grid; false when it misses the image.
    bool tileRange(const Box &rect, Rect &tiles) const;

    Size size_{};
    std::int32_t cols_ = 0;
    std::int32_t rows_ = 0;
    std::int32_t count_ = 0;
    std::vector<std::uint8_t> pending_;
};

} // namespace morvane
