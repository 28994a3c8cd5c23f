/*
 * Splits a box of a coverage plane into one piece per block, gives each block its own pixels and
 * runs the callback on the pieces, either in order or spread over threads.
 */
#include "core/paper/layers/alphaPieces_p.h"

#include "core/base/blkImgChannel.h"
#include "core/base/blockWalk.h"
#include "platform/parallelFor.h"

#include <atomic>
#include <vector>

namespace morvane {

namespace {

// Blocks to a thread at least: a few blocks are done before a wake-up of the workers pays.
constexpr std::size_t kBlocksPerThread = 4;

} // namespace

bool forEachAlphaPiece(
    BlkImgChannel &alpha, const Box &box, bool oneThread,
    const std::function<void(std::uint8_t *row, std::ptrdiff_t step, const Box &piece)> &fn) {
    struct Piece {
        BlockPoint block;
        Box area;
    };
    std::vector<Piece> pieces;
    forEachBlockInRect(alpha, box, [&](ImgBlock &, BlockPoint at, const Box &piece) {
        pieces.push_back({at, piece});
        return true;
    });
    // Shared by all pieces: after one failure, those not yet started are skipped. Relaxed order is
    // enough, as the flag guards no other data.
    std::atomic<bool> failed{false};
    const auto run = [&](std::size_t i) {
        if (failed.load(std::memory_order_relaxed))
            return;
        const Piece &p = pieces[i];
        ImgBlock *block = alpha.findBlock(p.block);
        if (block == nullptr || !alpha.allocBlockData(*block) || block->image == nullptr) {
            failed.store(true, std::memory_order_relaxed);
            return;
        }
        // The callback's row pointer starts at the piece, not at the block's corner, so a box may
        // begin in mid-block.
        const Point at = alpha.offsetInBlock(p.area.position());
        fn(block->image->getPixelPtr(at.x, at.y), block->image->stride, p.area);
    };
    if (oneThread) {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            run(i);
    } else {
        parallelFor(pieces.size(), kBlocksPerThread, run);
    }
    return !failed.load();
}

} // namespace morvane
