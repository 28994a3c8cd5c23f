#include "core/paper/blockTransformRenderer_p.h"

#include "core/tools/transformRender.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// The mask renderer draws the flat source as the layer transform does: the source rectangle
// says where the drawing lands and which blocks it touches.
TEST(BlockTransformRenderer, DrawsWhereTheSourceRectangleLands) {
    PlaneArray1 src;
    const Box srcBox{0, 0, 20, 10};
    src.create(srcBox, true);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            *src.entryAt(0)->getPixelPtr(x, y) = static_cast<std::uint8_t>(1 + x + 20 * y);
    BlockTransformRenderer renderer;
    // The source rectangle 4..13 x 2..7 moved by (5, 3).
    const Box part{4, 2, 10, 6};
    const double shift[9] = {1, 0, 5, 0, 1, 3, 0, 0, 1};
    const Point moved[4] = {
        {9 << 16, 5 << 16}, {18 << 16, 5 << 16}, {18 << 16, 10 << 16}, {9 << 16, 10 << 16}};
    for (bool byCorners : {false, true}) {
        SCOPED_TRACE(byCorners ? "corners" : "matrix");
        BlkPlaneA8 dst;
        dst.create({0, 0, 200, 30}, true);
        Box out{};
        ASSERT_TRUE(byCorners ? renderer.renderByCorners(dst, src, part, out, moved, kInterNearest)
                              : renderer.renderByMatrix(dst, src, part, out, shift, kInterNearest));
        EXPECT_EQ(out.x, 9);
        EXPECT_EQ(out.y, 5);
        const auto at = [&](int x, int y) {
            std::uint8_t v = 0;
            dst.plane(0)->readRow({x, y}, 1, &v, 1);
            return v;
        };
        EXPECT_EQ(at(9, 5), 1 + 4 + 20 * 2);
        EXPECT_EQ(at(18, 10), 1 + 13 + 20 * 7);
        EXPECT_EQ(at(100, 5), 0) << "a block the source rectangle cannot reach stays empty";
    }
}

} // namespace
} // namespace morvane
