#pragma once

#include "core/base/blockImgCore.h"
#include "core/base/box.h"

#include <cstdint>
#include <functional>

namespace morvane {

// What transferBlocks hands to its per-piece callback: one piece of the destination area that
// lies inside one destination block, and the source box that maps onto it.
struct BlockTransferCtx {
    Rect srcBounds{};    // the source's valid area
    Rect dstBounds{};    // the destination grid's rectangle
    Point piecePoint{};  // top-left of the piece in destination coordinates
    Box pieceBox{};      // the source box of the piece (same size as the piece)
    bool partial = true; // the piece covers less than a whole destination block
};

using BlockPieceFn = std::function<bool(BlockTransferCtx &)>;

// Clips srcBox against srcBounds and the destination grid's rectangle (moving dstPoint with
// it) and calls fn once per piece of the destination area that lies in one destination
// block, rows then columns. No exception leaves it: a failure inside fn (memory, an
// application error) is reported through the thread's message sink and ends the walk with
// false, leaving the pieces already done as they are. On success dstPoint and srcBox hold the
// clipped transfer; on failure they are unchanged.
bool transferBlocks(const BlockBase &dst, const Rect &srcBounds, Point &dstPoint, Box &srcBox,
                    const BlockPieceFn &fn);

// Pairs whole blocks of two grids with the same block size: the source blocks that srcRect
// touches with the destination blocks from the block of dstPoint on, cut to both block
// ranges. fn(dst block, src block) is called per pair; its result is ignored. On success
// dstPoint and srcRect receive the paired area in pixels. False for different block sizes or
// when nothing pairs.
using BlockPairFn = std::function<bool(BlockPoint dstBlock, BlockPoint srcBlock)>;
bool forEachBlockPair(const BlockBase &dst, const BlockBase &src, Point &dstPoint, Box &srcRect,
                      const BlockPairFn &fn);

// Visits the blocks that rect (cut to the image) touches, with the piece of rect inside each.
// Returns how many calls answered true; unionOut, when given, receives the union of those
// blocks' squares (starting from the first block's square). 0 when rect misses the image.
using BlockRectFn = std::function<bool(ImgBlock &block, BlockPoint at, const Box &piece)>;
std::uint32_t forEachBlockInRect(BlockImgCore &image, const Box &rect, const BlockRectFn &fn,
                                 Box *unionOut = nullptr);

// Copies one block: the pixels of an allocated source block, or the value of a uniform one
// (the destination then gives its pixels back). The stale flags are not touched.
bool copyBlock(BlockImgCore &dst, const BlockImgCore &src, BlockPoint dstBlock,
               BlockPoint srcBlock);

// Marks a block for redrawing.
inline bool markStale(ImgBlock &block) {
    block.stale = true;
    return true;
}

// Where a pixel lives: its point, its block and its offset inside the block.
struct BlockAccessLoc {
    Point pixel{};
    BlockPoint block{};
    std::int32_t dx = 0;
    std::int32_t dy = 0;
};
struct BlockAccess {
    bool hasData = false;
    std::uint8_t *address = nullptr; // null for a uniform block
    std::uint32_t value = 0;
};
bool getBlockAccess(BlockImgCore &image, const BlockAccessLoc &loc, BlockAccess &out,
                    bool allocate);

// Makes dst a copy of src (rectangle, row order, every block). False when src is not valid,
// when dst cannot be rebuilt, or when the block sizes differ.
bool copyFrom(BlockImgCore &dst, const BlockImgCore &src);

} // namespace morvane
