#pragma once

#include <cstdint>

#include "core/base/blkImgChannel.h"
#include "core/base/pixelMath.h"

// Pieces of block channels as the block-plane blending and merging read and write them: the
// part of one block that a piece of work covers.
namespace morvane {

// The rows of a piece of a channel: the block's pixels, or its uniform value.
struct PieceRows {
    const std::uint8_t *rows = nullptr; // null for a uniform block
    std::int32_t stride = 0;
    std::uint8_t value = 0;
};

// The rows of ch at (x, y) up to the end of its block. False when the block is missing.
inline bool readPiece(const BlkImgChannel &ch, std::int32_t x, std::int32_t y, PieceRows &out) {
    const BlockPoint bp = ch.blockOfPixel(x, y);
    const ImgBlock *block = ch.findBlock(bp);
    if (!block)
        return false;
    if (block->hasData && block->image) {
        out.rows = block->image->getPixelPtr(x - bp.col * ch.blockSize, y - bp.row * ch.blockSize);
        out.stride = block->image->stride;
    } else {
        out.rows = nullptr;
        out.value = std::uint8_t(block->value);
    }
    return true;
}

// The writable rows of dst at (x, y); the block is given storage. Null when it is missing.
inline std::uint8_t *writablePiece(BlkImgChannel &dst, std::int32_t x, std::int32_t y,
                                   std::int32_t &stride) {
    const BlockPoint bp = dst.blockOfPixel(x, y);
    ImgBlock *block = dst.findBlock(bp);
    if (!block || !dst.allocBlockData(*block) || !block->image)
        return nullptr;
    stride = block->image->stride;
    return block->image->getPixelPtr(x - bp.col * dst.blockSize, y - bp.row * dst.blockSize);
}

// s scaled by k / 255, rounded down.
inline std::uint32_t scale255(std::uint32_t s, std::uint32_t k) {
    return div255(s * k);
}

} // namespace morvane
