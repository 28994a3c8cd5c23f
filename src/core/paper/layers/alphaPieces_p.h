#pragma once

#include "core/base/box.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace morvane {

class BlkImgChannel;

// Changes a coverage plane block by block in place: fn(first row, row step, piece) for every
// piece of box inside one block, the block given its own pixels first (a uniform block too,
// as a row written into it would be). The blocks are spread over the worker threads unless
// oneThread is set (for an fn that must not run on two threads at once); each call changes
// only its own block. False when a block cannot be given memory (the blocks done by then stay
// changed); a channel that raises an error for it lets the error out.
bool forEachAlphaPiece(
    BlkImgChannel &alpha, const Box &box, bool oneThread,
    const std::function<void(std::uint8_t *row, std::ptrdiff_t step, const Box &piece)> &fn);

} // namespace morvane
