/*
 * Checks that fitLayerOffset cuts a wanted move down until the paper and the moved content
 * together span at most kBlockImageMaxSide on each axis, and that it leaves shorter moves alone.
 */
#include "core/paper/layers/layerOffsetLimit.h"

#include "core/base/blockImgCore.h"

#include <gtest/gtest.h>

#include <limits>

namespace morvane {
namespace {

constexpr std::int32_t kMost = kBlockImageMaxSide;

TEST(FitLayerOffset, KeepsAMovedLayerWithinOneLayerBesideThePaper) {
    const Size paper{200, 160};
    const Box block{20, 20, 40, 30};
    // Adding this to the content's x of 20 would overflow 32 bits, so the limit has to hold for
    // such input too.
    const std::int32_t huge = std::numeric_limits<std::int32_t>::max();
    const struct {
        const char *what;
        Box content;
        Point wanted, fitted;
    } cases[] = {
        {"a short move is kept", block, {25, -10}, {25, -10}},
        {"right, up to the content's right edge at the limit", block, {40000, 0},
         {kMost - 60, 0}},
        {"left, up to its left edge the limit left of the paper's right", block, {-40000, 0},
         {200 - kMost - 20, 0}},
        {"down and up likewise", block, {0, 50000}, {0, kMost - 50}},
        {"a pointer far off the window", block, {huge, -huge}, {kMost - 60, 160 - kMost - 20}},
        {"content already off the paper moves back freely", {30000, 0, 100, 100}, {-30000, 0},
         {-30000, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Point got = fitLayerOffset(c.content, paper, c.wanted);
        EXPECT_EQ(got, c.fitted);
        // The paper and the moved content together fit one layer.
        const std::int64_t left = std::min<std::int64_t>(0, c.content.x + got.x);
        // Summed in 64 bits to avoid overflow. The block's right edge is at 60, so an offset of
        // kMost - 60 puts it exactly at kMost, the widest span allowed.
        const std::int64_t right =
            std::max<std::int64_t>(paper.w, std::int64_t{c.content.x} + c.content.w + got.x);
        EXPECT_LE(right - left, kMost);
    }
}

} // namespace
} // namespace morvane
