#pragma once

#include "core/base/box.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace morvane {

class BMPIF;
class Dib32;

// The edge points of the non-zero area of an 8-bit image, in image coordinates: where each
// horizontal run starts and where it ends (x exclusive), and the same for vertical runs
// (y exclusive). Row lists are ordered by y then x; column lists by the row of discovery.
struct OutlinePoints {
    static constexpr std::size_t kGrowStep = 1024;

    std::vector<Point> rowStarts;
    std::vector<Point> rowEnds;
    std::vector<Point> columnStarts;
    std::vector<Point> columnEnds;

    // Empties the four lists, each keeping room for one growth step.
    bool reset();
    std::size_t total() const {
        return rowStarts.size() + rowEnds.size() + columnStarts.size() + columnEnds.size();
    }
    // Traces inside rect (the image rectangle when null); the image must have direct rows, a
    // fixed stride and one byte per pixel. Any non-zero byte is inside.
    bool traceRowEdges(BMPIF &image, const Rect *rect);
    bool traceColumnEdges(BMPIF &image, const Rect *rect);
    // Bounds of every point (right and bottom exclusive); the total number of points, 0 (out
    // untouched) when rowStarts is empty.
    std::size_t bounds(Rect &out) const;
};

// Maps an outline point into view pixels; isStart is set for the start lists.
using OutlineMapFn = Point (*)(void *context, Point point, bool isStart);

// What the view hands over for one draw of the ants.
struct OutlineDrawParams {
    bool rebuild = false;            // maps the points again
    OutlineMapFn mapPoint = nullptr; // null: identity
    void *mapContext = nullptr;
    std::int32_t segmentLength = 0x10000; // 16.16 pixels drawn per point
    std::int32_t stepX = 0;               // 16.16 direction of a left or right edge
    std::int32_t stepY = 0x10000;
    Rect outBounds; // the view area touched, offset included
};

// One view's copy of the outline, mapped into its pixels, with its phase of the ants.
class OutlineCache {
public:
    explicit OutlineCache(std::uint8_t pattern) : pattern(pattern) {}

    // Maps the outline's points when needed and draws them into target within clip; false
    // when the outline is empty.
    bool draw(const OutlinePoints &source, Dib32 &target, const Box &clip,
              OutlineDrawParams &params);
    void invalidate();

    bool valid = false;
    std::uint8_t pattern;
    Rect bounds;
    OutlinePoints points;
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    std::int32_t drawCount = 0;
    std::int32_t pixelCount = 0;

private:
    void drawList(const std::vector<Point> &list, Dib32 &target, const Box &clip,
                  const OutlineDrawParams &params, Point back, Point step);
};

// The selection border: the traced edges and one drawing cache per view slot. Each view
// draws the ants into its back buffer; a timer rotates each slot's pattern.
class MaskOutline {
public:
    static constexpr std::int32_t kSlots = 6;
    static constexpr std::uint8_t kInitialPattern = 0xF0;

    MaskOutline();

    // Every cache takes the outline's pattern and is emptied; the edge lists are emptied.
    void clear();
    // Every cache marked invalid with its counters zeroed, the edge lists emptied: the start
    // of a new trace.
    void beginTrace();
    // False outside 0..slots-1; makes the slot's cache when missing; reset empties it.
    bool prepareSlot(std::int32_t slot, bool reset);
    // Deletes every cache; the number of slots visited.
    std::int32_t releaseAll();
    // Draws the slot's ants; false when there is nothing to draw or the slot is invalid.
    bool drawToView(std::int32_t slot, Dib32 &target, const Box &clip, OutlineDrawParams &params);
    // Rotates one slot's pattern right by one bit (making the cache when missing), or every
    // slot's for a negative slot (true when any slot exists).
    bool tick(std::int32_t slot);
    void setOffset(std::int32_t slot, Point offset);
    // Forgets what a view knew of the outline (mapped points, bounds, offset) while keeping
    // its ants' phase: one slot (1 when it had a state), or every slot for a negative one
    // (the number of states).
    std::int32_t resetSlots(std::int32_t slot);

    OutlinePoints &points() { return points_; }
    const OutlinePoints &points() const { return points_; }
    OutlineCache *cache(std::int32_t slot) const;
    std::uint8_t pattern() const { return pattern_; }

private:
    OutlinePoints points_;
    std::vector<std::unique_ptr<OutlineCache>> caches_;
    std::uint8_t pattern_ = kInitialPattern;
};

} // namespace morvane
