#pragma once

#include "core/base/box.h"

namespace morvane {

// A layer moved by an offset is made anew over the paper and its moved content together, and
// a layer holds at most kBlockImageMaxSide pixels a side: a move far past the paper (a long
// drag at a low zoom) would be refused. The offset nearest to wanted, axis by axis, with
// which content (the bounds of the pixels that move, paper coordinates) still fits in one
// layer beside a paper of the given size; wanted itself when it fits.
Point fitLayerOffset(const Box &content, Size paper, Point wanted);

} // namespace morvane
