/*
 * Merges one tiled plane set into another under different worker thread counts and requires the
 * same bytes each time. A run builds and paints both sets from fixed seeds, sets the thread count
 * for its scope, merges by one of three entry points and flattens the destination into a byte
 * vector. The single-threaded vector is the reference for 2, 3 and 8 threads. Runs are compared
 * with each other, so the blend values themselves are not judged here.
 */
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/base/blkPlanes.h"
#include "core/base/pixelMath.h"
#include "core/blend/blendPixel.h"
#include "core/blend/blkPlanesMerge.h"
#include "platform/workerPool.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// Coverage times (x * 5 + y * 9) mod 256 at paper position (x, y).
class StripeTexture : public AlphaModifiers {
public:
    bool hasActive() const override { return true; }
    // Keeps no state between calls and takes the factor from the paper position alone, so the
    // outcome does not depend on how the work is cut into pieces or which worker gets them. In
    // block column 1, row 0, pixel x = 2 has px = 66 and py = 0: 330 mod 256 = 74, and an alpha of
    // 255 becomes 74.
    std::int32_t apply(BlockPoint block, const Box &piece, std::uint8_t *alpha,
                       std::ptrdiff_t step) override {
        for (std::int32_t y = 0; y < piece.h; ++y)
            for (std::int32_t x = 0; x < piece.w; ++x) {
                const std::int32_t px = block.col * 64 + piece.x + x;
                const std::int32_t py = block.row * 64 + piece.y + y;
                // The alpha pointer stands at the piece's first pixel, so the index leaves out
                // piece.x and piece.y, which count only towards the paper position.
                std::uint8_t &a = alpha[y * step + x];
                a = std::uint8_t(div255(a * std::uint8_t(px * 5 + py * 9)));
            }
        return 1;
    }
};

// Random pixels over most of a set, uniform blocks left here and there.
void paint(BlkPlanes &set, std::uint32_t seed) {
    // Sets are rebuilt for each run, so equal seeds must give equal bytes. The draw order, by row,
    // pixel and then plane, is part of that.
    std::mt19937 rng(seed);
    const Box b = set.box();
    for (std::int32_t y = b.y; y < b.y + b.h; ++y)
        for (std::int32_t x = b.x; x < b.x + b.w; ++x) {
            // Skips 64-pixel cells, counted from the box corner, whose column plus row leaves 4
            // when divided by 5, such as (4, 0) and (3, 1). They keep their earlier value.
            if (((x - b.x) / 64 + (y - b.y) / 64) % 5 == 4)
                continue;
            for (int p = 0; p < set.planeCount; ++p)
                *set.plane(p)->pixelAddress(Point{x, y}) = std::uint8_t(rng());
        }
}

std::vector<std::uint8_t> snapshot(const BlkPlanes &set) {
    std::vector<std::uint8_t> v;
    const Box b = set.box();
    for (int p = 0; p < set.planeCount; ++p)
        for (std::int32_t y = b.y; y < b.y + b.h; ++y)
            for (std::int32_t x = b.x; x < b.x + b.w; ++x)
                v.push_back(
                    *static_cast<const BlkImgChannel *>(set.plane(p))->pixelAddress(Point{x, y}));
    return v;
}

enum class Merge { Blocks, Rectangle, PlaneLists };

// The plane list merge takes no blend parameters, so the modes and the texture flag have no effect
// in that case.
struct MergeCase {
    const char *name;
    Merge merge;
    int destMode, sourceMode;
    bool textured;
};

// Merges a painted source into a painted destination of many blocks on n threads.
std::vector<std::uint8_t> mergedOn(std::size_t n, const MergeCase &c) {
    // Must stay a named object: a temporary would end with its own statement, before the merge
    // runs.
    const ScopedThreadCount threads(n);
    StripeTexture texture;
    BlendParams destParams, sourceParams;
    destParams.mode = c.destMode;
    destParams.opacity = 230;
    sourceParams.mode = c.sourceMode;
    sourceParams.opacity = 200;
    if (c.textured)
        sourceParams.mods = &texture;
    if (c.merge == Merge::PlaneLists) {
        BlkPlaneGA8 dst, src;
        // ASSERT macros need a function returning void, so failures here are recorded with EXPECT
        // and the run goes on.
        EXPECT_TRUE(dst.create(Box{0, 0, 400, 300}, true));
        EXPECT_TRUE(src.create(Box{64, 0, 320, 256}, true));
        paint(dst, 1);
        paint(src, 2);
        EXPECT_TRUE(mergePlaneLists(dst, src));
        return snapshot(dst);
    }
    BlkPlaneBGRA8 dst, src;
    EXPECT_TRUE(dst.create(Box{0, 0, 400, 300}, true));
    EXPECT_TRUE(dst.fill(0x80406080));
    paint(dst, 3);
    if (c.merge == Merge::Blocks) {
        // Lies on the 64-pixel grid but starts 64 rows above the destination, so its top row of
        // blocks has nothing to merge into.
        EXPECT_TRUE(src.create(Box{64, -64, 320, 320}, true));
        paint(src, 4);
        EXPECT_TRUE(mergeFrom(dst, src, destParams, sourceParams));
    } else {
        // Off both grids: most destination blocks take pieces of four source blocks.
        EXPECT_TRUE(src.create(Box{0, 0, 350, 260}, true));
        paint(src, 4);
        EXPECT_TRUE(
            mergeRectFrom(dst, src, Point{23, 41}, Box{7, 3, 330, 250}, destParams, sourceParams));
    }
    return snapshot(dst);
}

TEST(BlkPlanesMerge, EveryThreadCountMergesTheSameBytes) {
    // The normal route, the 16-bit routes, the hue route (its own scratch), the floating
    // route, each also through a texture, and the two-plane lists.
    const MergeCase cases[] = {
        {"normal blocks", Merge::Blocks, kBlendNormal, kBlendNormal, false},
        {"multiply blocks, textured", Merge::Blocks, kBlendNormal, kBlendMultiply, true},
        {"hue blocks", Merge::Blocks, kBlendNormal, kBlendHue, false},
        {"floating blocks", Merge::Blocks, kBlendSubtract, kBlendScreen, false},
        {"normal rectangle, textured", Merge::Rectangle, kBlendNormal, kBlendNormal, true},
        {"hue rectangle, textured", Merge::Rectangle, kBlendNormal, kBlendHue, true},
        {"overlay rectangle", Merge::Rectangle, kBlendNormal, kBlendOverlay, false},
        {"plane lists", Merge::PlaneLists, 0, 0, false},
    };
    for (const MergeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> one = mergedOn(1, c);
        for (const std::size_t n : {std::size_t{2}, std::size_t{3}, std::size_t{8}}) {
            SCOPED_TRACE(std::to_string(n) + " threads");
            EXPECT_EQ(mergedOn(n, c), one);
        }
    }
}

} // namespace
} // namespace morvane
