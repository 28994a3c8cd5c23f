/*
 * Checks canvas resizing, resolution changes and making layers from masks, through free functions
 * that take the paper and a separate mask list. The fixture puts one opaque ink pixel and one
 * selected pixel at the same spot, so each test can follow both through an operation and see
 * whether they still line up. Results are read back through px and maskAt, and failed calls are
 * checked by return value.
 */
#include "core/paper/paperLayerOps.h"

#include "core/paper/paperLimits.h"
#include "core/paper/layerBase.h"
#include "core/paper/layerPtrList.h"
#include "core/paper/maskList.h"
#include "core/paper/paper.h"
#include "core/paper/progressSink.h"
#include "maskFixture.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using test::makeMask;
using test::maskAt;

struct RecordedProgress : ProgressSink {
    void setTotal(std::int32_t n) override { total = n; }
    void setText(const std::string &) override {}
    void step() override { ++steps; }
    // Starts at -1 so that a setTotal that was never called can be told from a total of 0.
    std::int32_t total = -1;
    int steps = 0;
};

// A 20 x 10 paper with ink at (2, 3) on its layer and a selection of (2, 3).
class PaperLayerOps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(paper.setup({20, 10}, 72));
        ASSERT_TRUE(paper.layers().at(0)->fillChannels({2, 3, 1, 1}, 0xFF0000FF, 15));
        masks.createSelectionMask();
        masks.replaceAt(
            0,
            makeMask(masks, {0, 0, 20, 10},
                     [](auto x, auto y) -> std::uint8_t { return x == 2 && y == 3 ? 255 : 0; }),
            nullptr);
    }
    // The result starts at 0, so a read that writes nothing looks like a transparent pixel. Tests
    // shift right by 24 to look at alpha alone.
    std::uint32_t px(int x, int y, int row = 0) {
        std::uint32_t v = 0;
        paper.layers().at(row)->getPixel({x, y}, v);
        return v;
    }
    // The order matters: paper takes the address of limits and masks takes the address of paper,
    // and members are destroyed in reverse order.
    PaperLimits limits;
    Paper paper{&limits};
    MaskList masks{&paper};
};

TEST_F(PaperLayerOps, ResizeMovesLayersAndMasksTogether) {
    std::unique_ptr<LayerPtrList> oldLayers;
    std::unique_ptr<OwnedMaskList> oldMasks;
    RecordedProgress progress;
    ASSERT_TRUE(resizeCanvas(paper, &masks, {30, 12}, {5, 1}, &oldLayers, &oldMasks, &progress));
    EXPECT_EQ(paper.size(), (Size{30, 12}));
    EXPECT_EQ(paper.layers().paperSize(), (Size{30, 12}));
    // The offset (5, 1) is added to the content: ink at (2, 3) lands on (7, 4), and its old place
    // is transparent.
    EXPECT_EQ(px(7, 4), 0xFF0000FFu);
    EXPECT_EQ(px(2, 3) >> 24, 0u);
    EXPECT_EQ(maskAt(*masks.at(0), 7, 4), 255);
    ASSERT_NE(oldLayers, nullptr);
    ASSERT_NE(oldMasks, nullptr);
    EXPECT_EQ(oldLayers->count(), 1);
    EXPECT_EQ(oldMasks->count(), 1);
    EXPECT_EQ(progress.total, 3);
    EXPECT_EQ(progress.steps, 2);
}

TEST_F(PaperLayerOps, TinySizesAreRaisedAndNoChangeFails) {
    ASSERT_TRUE(resizeCanvas(paper, &masks, {4, 4}, {0, 0}, nullptr, nullptr, nullptr));
    // Each side of 4 is raised to 8, so asking for 8 x 8 afterwards changes nothing and must fail
    // with the same layer object in place.
    EXPECT_EQ(paper.size(), (Size{8, 8}));
    const LayerBase *layer = paper.layers().at(0);
    EXPECT_FALSE(resizeCanvas(paper, &masks, {8, 8}, {0, 0}, nullptr, nullptr, nullptr));
    EXPECT_FALSE(changeResolution(paper, &masks, {8, 8}, nullptr, nullptr, nullptr));
    EXPECT_EQ(paper.layers().at(0), layer);
}

TEST_F(PaperLayerOps, ResolutionChangeScalesLayersAndMasks) {
    ASSERT_TRUE(changeResolution(paper, &masks, {40, 20}, nullptr, nullptr, nullptr));
    EXPECT_EQ(paper.size(), (Size{40, 20}));
    EXPECT_EQ(paper.layers().at(0)->rect(), (Box{0, 0, 40, 20}));
    // Both sides double, so pixel (2, 3) becomes the block 4..5 x 6..7; its two opposite corners
    // are read.
    for (Point p : {Point{4, 6}, Point{5, 7}})
        EXPECT_EQ(px(p.x, p.y), 0xFF0000FFu) << p.x << "," << p.y;
    EXPECT_EQ(maskAt(*masks.at(0), 5, 7), 255);
}

TEST_F(PaperLayerOps, SplitAndCopyMakeTheNewRowCurrent) {
    EXPECT_EQ(newLayerFromMask(paper, masks, 0, 3, false), -1) << "no such mask";
    EXPECT_EQ(newLayerFromMask(paper, masks, 0, 0, false), 1);
    EXPECT_EQ(paper.currentLayer(), 1);
    std::unique_ptr<LayerBase> old;
    EXPECT_EQ(splitLayerByMask(paper, masks, 0, 0, &old, false), 1);
    EXPECT_EQ(paper.layers().count(), 3);
    EXPECT_EQ(paper.currentLayer(), 1);
    EXPECT_NE(old, nullptr);
    // The split puts the cut ink in row 1 and pushes the earlier copy up to row 2, leaving a hole
    // in row 0.
    EXPECT_EQ(px(2, 3, 0) >> 24, 0u);
    EXPECT_EQ(px(2, 3, 1), 0xFF0000FFu);
    EXPECT_EQ(px(2, 3, 2), 0xFF0000FFu);
}

} // namespace
} // namespace morvane
