#include "core/paper/layers/layerOffsetLimit.h"

#include "core/base/blockImgCore.h"

#include <algorithm>
#include <cstdint>

namespace morvane {

namespace {

// The moved span [at + d, at + d + length) and the paper's [0, side) must lie in one span of
// at most kBlockImageMaxSide: the content may end at most that far right of the paper's left
// edge and begin at most that far left of its right edge. 64-bit, since wanted may come from
// a pointer far off the window.
std::int32_t fitAxis(std::int32_t at, std::int32_t length, std::int32_t side,
                     std::int32_t wanted) {
    const std::int64_t most = kBlockImageMaxSide;
    const std::int64_t low = std::int64_t{side} - most - at;
    const std::int64_t high = most - at - length;
    if (low > high)
        return wanted; // content that fits nowhere: the move is left to the engine to refuse
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, low, high));
}

} // namespace

Point fitLayerOffset(const Box &content, Size paper, Point wanted) {
    return {fitAxis(content.x, content.w, paper.w, wanted.x),
            fitAxis(content.y, content.h, paper.h, wanted.y)};
}

} // namespace morvane
