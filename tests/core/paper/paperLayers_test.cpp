/*
 * Checks layer operations called on the paper itself, which here owns its mask list. One fixture
 * follows a single inked and selected pixel through resizing, scaling and splitting; the other
 * builds six layers and follows their object addresses through removals and moves. Besides the
 * returned row, the tests check the current layer, the stored layer indices and, for refused
 * calls, that the old objects are still there.
 */
#include "core/base/paperLimits.h"
#include "core/base/progressSink.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/layers/layerPtrList.h"
#include "core/paper/masks/maskList.h"
#include "core/paper/paper.h"
#include "support/maskFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

using test::makeMask;
using test::maskAt;

struct RecordedProgress : ProgressSink {
    void setTotal(std::int32_t n) override { total = n; }
    void setText(const std::string &) override {}
    void step() override { ++steps; }
    std::int32_t total = -1;
    int steps = 0;
};

// A 20 x 10 paper with ink at (2, 3) on its layer and a selection of (2, 3).
class PaperLayerOps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(paper.setup({20, 10}, 72));
        ASSERT_TRUE(paper.layers().at(0)->fillChannels({2, 3, 1, 1}, 0xFF0000FF, 15));
        // The mask list already has a row 0 after setup, so the selection is replaced there and
        // not added.
        paper.masks().replaceAt(
            0,
            makeMask(paper.masks(), {0, 0, 20, 10},
                     [](auto x, auto y) -> std::uint8_t { return x == 2 && y == 3 ? 255 : 0; }),
            nullptr);
    }
    std::uint32_t px(int x, int y, int row = 0) {
        std::uint32_t v = 0;
        paper.layers().at(row)->getPixel({x, y}, v);
        return v;
    }
    // Declared before paper, which takes its address and so must be destroyed first.
    PaperLimits limits;
    Paper paper{&limits};
};

TEST_F(PaperLayerOps, ResizeMovesLayersAndMasksTogether) {
    std::unique_ptr<LayerPtrList> oldLayers;
    std::unique_ptr<OwnedMaskList> oldMasks;
    RecordedProgress progress;
    ASSERT_TRUE(paper.resizeCanvas({30, 12}, {5, 1}, &oldLayers, &oldMasks, &progress));
    EXPECT_EQ(paper.size(), (Size{30, 12}));
    EXPECT_EQ(paper.layers().paperSize(), (Size{30, 12}));
    // Ink and selection are both shifted by (5, 1), from (2, 3) to (7, 4).
    EXPECT_EQ(px(7, 4), 0xFF0000FFu);
    EXPECT_EQ(px(2, 3) >> 24, 0u);
    EXPECT_EQ(maskAt(*paper.masks().at(0), 7, 4), 255);
    ASSERT_NE(oldLayers, nullptr);
    ASSERT_NE(oldMasks, nullptr);
    EXPECT_EQ(oldLayers->count(), 1);
    EXPECT_EQ(oldMasks->count(), 1);
    // The announced total is 3 while 2 steps are counted, so the two are not expected to match at
    // the end.
    EXPECT_EQ(progress.total, 3);
    EXPECT_EQ(progress.steps, 2);
}

TEST_F(PaperLayerOps, TinySizesAreRaisedAndNoChangeFails) {
    ASSERT_TRUE(paper.resizeCanvas({4, 4}, {0, 0}, nullptr, nullptr, nullptr));
    EXPECT_EQ(paper.size(), (Size{8, 8}));
    // The addresses are kept to show that a refused call leaves the same objects in place, not
    // equal copies of them.
    const LayerBase *layer = paper.layers().at(0);
    const Mask *mask = paper.masks().at(0);
    EXPECT_FALSE(paper.resizeCanvas({8, 8}, {0, 0}, nullptr, nullptr, nullptr));
    EXPECT_FALSE(paper.changeResolution({8, 8}, nullptr, nullptr, nullptr));
    EXPECT_EQ(paper.layers().at(0), layer);
    EXPECT_EQ(paper.masks().at(0), mask);
    EXPECT_EQ(paper.size(), (Size{8, 8}));
}

TEST_F(PaperLayerOps, ResolutionChangeScalesLayersAndMasks) {
    LayerCacheCtx cache;
    // The cache has to be valid before the call, otherwise finding it stale afterwards would prove
    // nothing.
    ASSERT_TRUE(cache.cacheLayer(0, paper.layers().at(0)));
    ASSERT_EQ(cache.state(), LayerCacheCtx::kValid);
    ASSERT_TRUE(paper.changeResolution({40, 20}, nullptr, nullptr, nullptr, &cache));
    EXPECT_EQ(cache.state(), LayerCacheCtx::kStale) << "the layers were read through the cache";
    EXPECT_EQ(paper.size(), (Size{40, 20}));
    EXPECT_EQ(paper.layers().at(0)->rect(), (Box{0, 0, 40, 20}));
    // At twice the size, source pixel (2, 3) covers 4..5 x 6..7, so these are the block's opposite
    // corners.
    for (Point p : {Point{4, 6}, Point{5, 7}})
        EXPECT_EQ(px(p.x, p.y), 0xFF0000FFu) << p.x << "," << p.y;
    EXPECT_EQ(maskAt(*paper.masks().at(0), 5, 7), 255);
}

TEST_F(PaperLayerOps, SplitAndCopyMakeTheNewRowCurrent) {
    EXPECT_EQ(paper.newLayerFromMask(0, 3, false), -1) << "no such mask";
    // This copies the ink to row 1. The split below then inserts its own piece at row 1, so the
    // copy is found in row 2.
    EXPECT_EQ(paper.newLayerFromMask(0, 0, false), 1);
    EXPECT_EQ(paper.currentLayer(), 1);
    std::unique_ptr<LayerBase> old;
    EXPECT_EQ(paper.splitLayerByMask(0, 0, &old, false), 1);
    EXPECT_EQ(paper.layers().count(), 3);
    EXPECT_EQ(paper.currentLayer(), 1);
    EXPECT_NE(old, nullptr);
    EXPECT_EQ(px(2, 3, 0) >> 24, 0u);
    EXPECT_EQ(px(2, 3, 1), 0xFF0000FFu);
    EXPECT_EQ(px(2, 3, 2), 0xFF0000FFu);
}

// Six plain layers, named by their first rows.
class PaperLayerOrder : public ::testing::Test {
protected:
    void SetUp() override { layers = sixLayers(paper); }
    // Setup leaves one layer, and each pass adds one above row i - 1, giving rows 0 to 5. The
    // checks are EXPECT because gtest's ASSERT macros return without a value and can't be used in
    // a function that returns one. The returned pointers own nothing and serve to compare
    // identity.
    static std::vector<const LayerBase *> sixLayers(Paper &paper) {
        std::vector<const LayerBase *> made;
        EXPECT_TRUE(paper.setup({20, 10}, 72));
        for (int i = 1; i < 6; ++i)
            EXPECT_EQ(paper.layers().addLayer(i - 1, {0, 0, 20, 10}, 0, 255, kLayerTypeNormal), i);
        for (int i = 0; i < paper.layers().count(); ++i)
            made.push_back(paper.layers().at(i));
        return made;
    }
    PaperLimits limits;
    Paper paper{&limits};
    std::vector<const LayerBase *> layers;
};

TEST_F(PaperLayerOrder, RemovingMovesTheCurrentLayerDownOnlyFromAbove) {
    struct Case {
        std::int32_t current, removed, after;
    } cases[] = {{5, 2, 4}, {2, 5, 2}, {0, 0, 0}, {3, 3, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.removed);
        // Each case needs a fresh paper, since a removal would shift the rows of the next case.
        Paper six{&limits};
        const auto made = sixLayers(six);
        six.setCurrentLayer(c.current, false);
        std::unique_ptr<LayerBase> out;
        ASSERT_TRUE(six.removeLayer(c.removed, &out));
        EXPECT_EQ(out.get(), made[static_cast<std::size_t>(c.removed)]);
        EXPECT_EQ(six.layers().count(), 5);
        EXPECT_EQ(six.currentLayer(), c.after);
        // The stored index of every remaining layer must be renumbered to its row, without a gap
        // where the layer was taken out.
        for (std::int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(six.layers().at(i)->index(), i);
    }
}

TEST_F(PaperLayerOrder, TheLastLayerAndBadRowsStay) {
    for (std::int32_t row : {-1, 6})
        EXPECT_FALSE(paper.removeLayer(row, nullptr));
    // Removing from the top down keeps the remaining rows' numbers valid and leaves the original
    // bottom layer as the last one.
    for (std::int32_t i = 5; i > 0; --i)
        ASSERT_TRUE(paper.removeLayer(i, nullptr));
    std::unique_ptr<LayerBase> out;
    EXPECT_FALSE(paper.removeLayer(0, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(paper.layers().at(0), layers[0]);
}

TEST_F(PaperLayerOrder, MovesMakeTheMovedRowCurrent) {
    // The target is the row the layer has after the move: layer 1 ends in row 4, and layers 2 to 4
    // each slide down one row.
    EXPECT_EQ(paper.moveLayer(1, 4), 4);
    EXPECT_EQ(paper.layers().at(4), layers[1]);
    EXPECT_EQ(paper.layers().at(1), layers[2]);
    EXPECT_EQ(paper.layers().at(4)->index(), 4);
    EXPECT_EQ(paper.currentLayer(), 4);
    // Refused are a move to the same row, a negative source and target row 6, one past the last
    // row; none of them changes the current layer.
    for (auto [from, to] : {std::pair{2, 2}, {-1, 0}, {0, 6}})
        EXPECT_EQ(paper.moveLayer(from, to), -1);
    EXPECT_EQ(paper.currentLayer(), 4);
}

TEST_F(PaperLayerOrder, AMoveToADepthGivesTheMovedLayerThatDepth) {
    // The folder goes in at row 1, so there are seven rows and the topmost layer is now row 6.
    ASSERT_GE(paper.layers().addFolder(0, 255, true, 0, nullptr), 0);
    const LayerBase *folder = paper.layers().at(1);
    ASSERT_TRUE(folder->isFolder());
    LayerBase *moving = paper.layers().at(6);
    EXPECT_EQ(paper.moveLayerToDepth(6, 2, 1), 2);
    EXPECT_EQ(paper.layers().at(2), moving);
    EXPECT_EQ(moving->depth(), 1);
    // A folder's contents follow from row order and depth: row 2 at depth 1, directly after the
    // folder's row 1, counts as its descendant.
    EXPECT_EQ(paper.layers().descendantCount(1), 1);
    EXPECT_EQ(paper.currentLayer(), 2);
    EXPECT_EQ(paper.moveLayerToDepth(9, 2, 0), -1) << "no layer there";
    EXPECT_EQ(paper.moveLayerToDepth(2, 4, -1), -1) << "above the top level";
    EXPECT_EQ(moving->depth(), 1);
}

} // namespace
} // namespace morvane
