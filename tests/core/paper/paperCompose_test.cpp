/*
 * Compares ways of composing a paper's layers that must agree pixel by pixel: partial updates, an
 * opacity override and a resize are set against a full recomposeAll. The fixture fills three
 * layers with pseudo-random pixels, composes them and lays out a preview. The tests then change
 * something, snapshot the composite with pixels() and compare it with a second composite of the
 * same state.
 */
#include "core/base/blkPlanes.h"
#include "core/base/paperLimits.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/blend/blendPixel.h"
#include "core/paper/paper.h"
#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace morvane {
namespace {

std::vector<std::uint32_t> pixels(const Dib32 &image) {
    std::vector<std::uint32_t> out;
    for (std::int32_t y = 0; y < image.height; ++y)
        for (std::int32_t x = 0; x < image.width; ++x)
            out.push_back(*image.pixel32(x, y));
    return out;
}

// A paper of a few overlapping layers in different modes, one of them shifted off the paper.
class PaperComposeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(paper.setup({150, 260}, 72));
        ASSERT_TRUE(paper.previewImage().create(60, 100, true));
        LayerList &list = paper.layers();
        // The fixed seed gives the same layer pixels on each run.
        std::mt19937 rng(7);
        const struct {
            Box rect;
            std::int32_t mode;
            std::uint8_t opacity;
        } recipes[] = {{{0, 0, 150, 260}, kBlendMultiply, 200},
                       {{-20, 30, 120, 200}, kBlendNormal, 255}};
        for (const auto &s : recipes) {
            const std::int32_t at =
                list.addLayer(list.count() - 1, s.rect, s.mode, s.opacity, kLayerTypeNormal);
            ASSERT_GE(at, 0);
            list.renumber();
            scribble(*list.at(at), s.rect, rng);
        }
        scribble(*list.at(0), {0, 0, 150, 260}, rng);
        ASSERT_TRUE(paper.recomposeAll());
        ASSERT_TRUE(paper.layoutPreview());
    }

    static void scribble(LayerBase &layer, const Box &r, std::mt19937 &rng) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(r.w) * 4);
        for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
            // Alpha is random like the colour, so the layers below show through to varying
            // degrees.
            for (auto &b : row)
                b = static_cast<std::uint8_t>(rng());
            layer.image()->writeRow({r.x, y}, r.w, row.data(), r.w * 4);
        }
    }

    PaperLimits limits;
    Paper paper{&limits};
};

TEST_F(PaperComposeTest, UpdateRectanglesGiveTheSamePixelsAsAFullRecomposite) {
    // Paint over parts of two layers, recomposite only those areas (across tile borders,
    // reaching outside the paper) with the preview deferred, then work the queue off.
    LayerList &list = paper.layers();
    const std::vector<std::uint32_t> before = pixels(*paper.composite());
    // The second area spans x -10 to 30 and y 200 to 300; on the 150 by 260 paper that leaves {0,
    // 200, 30, 60}. Both patches painted below lie inside these areas, otherwise the partial
    // composite would keep stale pixels.
    const Box areas[] = {{37, 59, 70, 150}, {-10, 200, 40, 100}};
    std::mt19937 rng(11);
    scribble(*list.at(1), {37, 59, 70, 150}, rng);
    scribble(*list.at(2), {0, 200, 30, 30}, rng);
    for (Box area : areas) {
        // The clipped rectangle is written back into area, which is why the loop works on copies.
        ASSERT_TRUE(paper.recompose(area, nullptr, true));
        EXPECT_GE(area.x, 0) << "the rectangle is clipped to the paper";
    }
    while (paper.previewIdleStep()) {
    }
    EXPECT_EQ(paper.updateQueue().count(), 0);
    const std::vector<std::uint32_t> partial = pixels(*paper.composite());
    // Without a visible change the comparison below would hold even if the partial update did
    // nothing.
    EXPECT_NE(partial, before);

    ASSERT_TRUE(paper.recomposeAll());
    EXPECT_EQ(pixels(*paper.composite()), partial);
}

TEST_F(PaperComposeTest, OverridesReachTheCompositor) {
    // Hiding every layer but the bottom one through an opacity preview of 0 on the top
    // layer gives the composite of the stack without it.
    ComposeOverrides ov;
    ov.targetLayer = 2;
    // This switches the override on; previewOpacity then stands in for the layer's own opacity.
    ov.opacityPreview = 1;
    ov.previewOpacity = 0;
    Box whole{0, 0, 150, 260};
    ASSERT_TRUE(paper.recompose(whole, &ov, false));
    const std::vector<std::uint32_t> previewed = pixels(*paper.composite());

    // The same layer is now hidden through its own attribute, which must give the same pixels as
    // opacity 0.
    paper.layers().at(2)->attrs().visible = 0;
    ASSERT_TRUE(paper.recomposeAll());
    EXPECT_EQ(pixels(*paper.composite()), previewed);
}

TEST_F(PaperComposeTest, ResizeComposesTheNewArea) {
    ASSERT_TRUE(paper.setSize({200, 300}));
    // Taken before recomposeAll, so it shows what setSize composed by itself.
    const std::vector<std::uint32_t> resized = pixels(*paper.composite());
    ASSERT_TRUE(paper.recomposeAll());
    EXPECT_EQ(pixels(*paper.composite()), resized);
    EXPECT_EQ(*paper.composite()->pixel32(199, 299), 0xFFFFFFFFu) << "no layer there";
}

} // namespace
} // namespace morvane
