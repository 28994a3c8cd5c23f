/*
 * Moves a small mask by (5, 3) into a block plane, once through a matrix and once through target
 * corners, and expects the same pixels from both. A second render with a clip beside the moved
 * mask must succeed yet change neither the plane nor the output box.
 */
#include "core/tools/blockTransformRenderer.h"

#include "core/tools/transformRender.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// The mask renderer moves the whole flat source; a clip that misses it draws nothing.
TEST(BlockTransformRenderer, MovesTheWholeSourceInsideTheClip) {
    PlaneArray1 src;
    const Box srcBox{0, 0, 20, 10};
    src.create(srcBox, true);
    // Values run from 1 to 200: each pixel is distinct, fits a byte and differs from the empty
    // plane's 0.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            *src.entryAt(0)->getPixelPtr(x, y) = static_cast<std::uint8_t>(1 + x + 20 * y);
    BlockTransformRenderer renderer;
    const double shift[9] = {1, 0, 5, 0, 1, 3, 0, 0, 1};
    // Corners are 16.16 and name the last pixels themselves: 19 + 5 = 24 and 9 + 3 = 12.
    const Point moved[4] = {
        {5 << 16, 3 << 16}, {24 << 16, 3 << 16}, {24 << 16, 12 << 16}, {5 << 16, 12 << 16}};
    for (bool byCorners : {false, true}) {
        SCOPED_TRACE(byCorners ? "corners" : "matrix");
        BlkPlaneA8 dst;
        dst.create({0, 0, 200, 30}, true);
        const Box clip{0, 0, 40, 30};
        Box out{};
        ASSERT_TRUE(byCorners ? renderer.renderByCorners(dst, src, clip, out, moved, kInterNearest)
                              : renderer.renderByMatrix(dst, src, clip, out, shift, kInterNearest));
        EXPECT_EQ(out.x, 5);
        const auto at = [&](int x, int y) {
            std::uint8_t v = 0;
            dst.plane(0)->readRow({x, y}, 1, &v, 1);
            return v;
        };
        EXPECT_EQ(at(5, 3), 1);
        EXPECT_EQ(at(14, 12), 1 + 9 + 20 * 9);
        EXPECT_EQ(at(4, 3), 0);
        BlkPlaneA8 other;
        other.create({0, 0, 200, 30}, true);
        const Box away{64, 0, 64, 30};
        // Both this box and the 9 in v below are markers that show whether a call wrote to them.
        Box untouched{1, 1, 1, 1};
        ASSERT_TRUE(
            byCorners ? renderer.renderByCorners(other, src, away, untouched, moved, kInterNearest)
                      : renderer.renderByMatrix(other, src, away, untouched, shift, kInterNearest));
        EXPECT_EQ(untouched, (Box{1, 1, 1, 1}));
        std::uint8_t v = 9;
        other.plane(0)->readRow({5, 3}, 1, &v, 1);
        EXPECT_EQ(v, 0);
    }
}

} // namespace
} // namespace morvane
