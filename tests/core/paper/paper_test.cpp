/*
 * Checks the paper as a whole: its size limits, its composite, the current layer, and the preview
 * with its queue of areas to redraw. The composite is drawn from the layers and can lag behind
 * them, so the tests read it in two ways: as it stands, or through the call that first brings it
 * up to date. The preview is in turn drawn from the composite, at once or in idle steps. Several
 * tests make drawing or allocation fail to see what the paper shows then.
 */
#include "core/base/appException.h"
#include "core/base/blkPlanes.h"
#include "core/base/paperLimits.h"
#include "core/blend/blendModeTable.h"
#include "core/paper/paper.h"
#include "platform/allocationFaults.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

class PaperTest : public ::testing::Test {
protected:
    // Declared before the paper, which holds a pointer to it and must be destroyed first.
    PaperLimits limits;
    Paper paper{&limits};
};

TEST_F(PaperTest, SetupClampsAndStartsWithOneLayer) {
    struct Case {
        Size size;
        std::int32_t resolution;
        Size expectedSize;
        std::int32_t expectedResolution;
    };
    // Sides are held to 8..12000, so {5, 20000} becomes {8, 12000}. Resolution is held to
    // 36..1200, except that 0 gives 72 and not the minimum.
    const Case cases[] = {{{640, 480}, 0, {640, 480}, 72},
                          {{5, 20000}, 20, {8, 12000}, 36},
                          {{100, 100}, 5000, {100, 100}, 1200}};
    for (const Case &c : cases) {
        Paper p(&limits);
        ASSERT_TRUE(p.setup(c.size, c.resolution));
        EXPECT_EQ(p.size(), c.expectedSize);
        EXPECT_EQ(p.resolution(), c.expectedResolution);
        ASSERT_EQ(p.layers().count(), 1);
        EXPECT_EQ(p.layers().at(0)->name(), "レイヤ 1");
        EXPECT_EQ(p.layers().at(0)->rect(), Box::fromSize(c.expectedSize));
        EXPECT_EQ(p.currentLayer(), 0);
        EXPECT_EQ(p.currentMask(), 0);
        EXPECT_EQ(p.secondMask(), 0);
        EXPECT_EQ(p.composite()->width, c.expectedSize.w);
        EXPECT_EQ(*p.composite()->pixel32(c.expectedSize.w - 1, 0), 0xFFFFFFFFu);
    }
}

// Every pixel of the composite as it stands, row by row.
std::vector<std::uint32_t> compositePixels(Paper &p) {
    std::vector<std::uint32_t> pixels;
    const XDib32 &composite = p.lazyComposite();
    for (std::int32_t y = 0; y < composite.height; ++y)
        for (std::int32_t x = 0; x < composite.width; ++x)
            pixels.push_back(*composite.pixel32(x, y));
    return pixels;
}

// A reader's paper leaves its composite to the composite of the loaded layers; when that
// composite cannot be made the paper colour stands in for it, as after a plain setup, and no
// reader of the whole composite takes it for the picture.
TEST_F(PaperTest, SetupForLoadLeavesTheCompositeToTheFirstFullRecompose) {
    const Size size{150, 70};
    const std::uint32_t color = 0x00123456;
    Paper reference(&limits);
    // The colour must be set before setup, which fills the composite with it. This paper supplies
    // both expected pictures: plain fill before the recompose, drawn layers after it.
    reference.setPaperColor(color);
    ASSERT_TRUE(reference.setup(size, 72));
    const std::vector<std::uint32_t> filled = compositePixels(reference);
    ASSERT_TRUE(reference.recomposeAll());
    const std::vector<std::uint32_t> composed = compositePixels(reference);
    // If the two pictures were equal, the checks below could not tell a drawn composite from a
    // filled one.
    ASSERT_NE(filled, composed);

    for (const bool layersLeft : {true, false}) {
        SCOPED_TRACE(layersLeft ? "composited" : "composite failed");
        Paper p(&limits);
        p.setPaperColor(color);
        ASSERT_TRUE(p.setupForLoad(size, 72));
        EXPECT_EQ(p.size(), size);
        EXPECT_EQ(p.layers().count(), 1);
        EXPECT_TRUE(p.reducedImage().isReady());
        if (!layersLeft) {
            // With its one layer gone the paper has nothing to compose, which makes recomposeAll
            // fail.
            ASSERT_TRUE(p.layers().removeAt(0));
        }
        EXPECT_EQ(p.recomposeAll(), layersLeft);
        EXPECT_EQ(compositePixels(p), layersLeft ? composed : filled);
        // After the failure composite() gives null, although the filled pixels can still be read
        // as they stand.
        EXPECT_EQ(p.composite() != nullptr, layersLeft);
    }
}

TEST_F(PaperTest, SetSizeRaisesToTheMinimumOnly) {
    ASSERT_TRUE(paper.setup({100, 100}, 72));
    EXPECT_TRUE(paper.reducedImage().isReady());
    ASSERT_TRUE(paper.setSize({5, 5}));
    EXPECT_EQ(paper.size(), (Size{8, 8}));
    // The upper bound of 12000 that setup applies does not hold here: 13000 is kept.
    ASSERT_TRUE(paper.setSize({13000, 8}));
    EXPECT_EQ(paper.size(), (Size{13000, 8}));
    EXPECT_EQ(paper.layers().paperSize(), (Size{13000, 8}));
    EXPECT_EQ(paper.updateQueue().bounds(), (Rect{0, 0, 13000, 8}));
    // The composite is the same object at the new size: its reduced copy waits, not ready.
    EXPECT_FALSE(paper.reducedImage().isReady());
}

// A new size whose composite cannot be drawn (memory runs out in the compositor, here when it
// makes its first working tiles) still holds, and its composite shows the paper colour, never
// the memory it was made with, until the next read draws it; when no composite of the new size
// can be had at all, the paper keeps its old size.
TEST_F(PaperTest, SetSizeNeverLeavesTheNewCompositeUnwritten) {
    const std::uint32_t color = 0x00123456;
    const Size from{40, 30}, to{70, 50};
    // Brings each trial to the same state. The green layer makes a drawn composite differ from the
    // bare paper colour.
    const auto painted = [&](Paper &p) {
        p.setPaperColor(color);
        ASSERT_TRUE(p.setup(from, 72));
        p.layers().at(0)->fill(0xFF00FF00);
    };
    Paper reference(&limits);
    painted(reference);
    ASSERT_TRUE(reference.setSize(to));
    const std::vector<std::uint32_t> composed = compositePixels(reference);
    const std::vector<std::uint32_t> filled(composed.size(), color);
    ASSERT_NE(composed, filled);

    bool sawFill = false;
    // Makes the k-th allocation inside setSize fail, for k = 1, 2, 3 and so on, until a run ends
    // with no fault fired. That run had fewer than k allocations, so each one has been failed
    // once. Both ways of failing are tried, a null return and an exception.
    for (const auto form : {AllocationFaults::Form::ReturnNull, AllocationFaults::Form::Throw})
        for (std::uint64_t k = 1;; ++k) {
            SCOPED_TRACE(testing::Message() << "allocation " << k);
            Paper p(&limits);
            painted(p);
            bool resized = false;
            {
                // The inner scope ends the fault before the checks, whose own allocations must
                // succeed. Whether it fired is asked while it is still in force.
                ScopedAllocationFault fault(k, form);
                resized = failOnMemoryFailure(false, [&] { return p.setSize(to); });
                if (!AllocationFaults::fired()) {
                    EXPECT_TRUE(resized);
                    break;
                }
            }
            // A failed resize must leave the old size in place, and there is no new composite to
            // examine.
            if (!resized) {
                EXPECT_EQ(p.size(), from);
                continue;
            }
            EXPECT_EQ(p.size(), to);
            // Has to be read before composite() is called below, since that call draws the missing
            // picture.
            const std::vector<std::uint32_t> pixels = compositePixels(p);
            EXPECT_TRUE(pixels == composed || pixels == filled);
            // Remembers that at least one failure struck after the resize had taken hold. Without
            // this the test could pass while never reaching the compositor.
            sawFill |= pixels == filled;
            ASSERT_NE(p.composite(), nullptr);
            EXPECT_EQ(compositePixels(p), composed) << "the next read draws the new size";
        }
    EXPECT_TRUE(sawFill) << "no failure inside the compositor was reached";
}

TEST_F(PaperTest, CurrentLayerIsClampedAndCompacted) {
    ASSERT_TRUE(paper.setup({128, 128}, 72));
    LayerList &layers = paper.layers();
    layers.addLayer(0, {0, 0, 128, 128}, 0, 255, kLayerTypeNormal);
    layers.addLayer(1, {0, 0, 128, 128}, 0, 255, kLayerTypeNormal);
    // With three layers the valid rows are 0 to 2, so -5 becomes 0 and 100 becomes 2.
    EXPECT_EQ(paper.setCurrentLayer(-5, true), 0);
    EXPECT_EQ(paper.setCurrentLayer(100, true), 2);

    // One whole block painted one colour keeps its pixel memory until the layer is left.
    LayerBase &bottom = *layers.at(0);
    bottom.fillChannels({0, 0, 64, 64}, 0xFF102030, 15);
    // One differing pixel forces the block to hold real pixels. Putting the colour back leaves it
    // uniform but still stored in full, which is what compacting can reclaim.
    bottom.fillChannels({0, 0, 1, 1}, 0xFF102031, 15);
    bottom.fillChannels({0, 0, 1, 1}, 0xFF102030, 15);
    const std::uint64_t painted = bottom.image()->usedBytes();
    ASSERT_GT(painted, 0u);
    paper.setCurrentLayer(0, true);
    EXPECT_LT(bottom.image()->usedBytes(), painted) << "entering the layer compacts it";
}

TEST_F(PaperTest, EffectiveLayerOpensOnTheCollapsedFolder) {
    ASSERT_TRUE(paper.setup({64, 64}, 72));
    LayerList &layers = paper.layers();
    ASSERT_EQ(layers.addFolder(0, 255, true, 0, nullptr), 1);
    ASSERT_EQ(layers.addLayer(1, {0, 0, 64, 64}, 0, 255, kLayerTypeNormal), 2);
    layers.at(2)->setDepth(1);
    layers.renumber();
    paper.setCurrentLayer(2, false);
    EXPECT_EQ(paper.effectiveLayerIndex(), 2) << "expanded: unchanged";
    layers.at(1)->setCollapsed(true);
    layers.renumber();
    // Asking for the effective layer also changes state: the current layer moves from the hidden
    // row 2 to the collapsed folder at row 1.
    EXPECT_EQ(paper.effectiveLayerIndex(), 1);
    EXPECT_EQ(paper.currentLayer(), 1);
}

TEST_F(PaperTest, IdleStepsWorkOffTallRectanglesInSlices) {
    ASSERT_TRUE(paper.setup({100, 1000}, 72));
    struct Case {
        std::int32_t rows;
        std::vector<std::int32_t> slices;
    };
    // 450 rows go as 200, and the 250 left are halved into 125 and 125 instead of leaving a thin
    // slice of 50. 300 is halved at once, and 200 fits one step.
    const Case cases[] = {{450, {200, 125, 125}}, {300, {150, 150}}, {200, {200}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows);
        ASSERT_TRUE(paper.updatePreview({0, 0, 100, c.rows}, true));
        std::vector<std::int32_t> slices;
        while (paper.updateQueue().count() > 0) {
            // A step's slice is the height the first rectangle lost. This works because the queue
            // holds a single rectangle, and an emptied queue counts as 0 rows left.
            const Rect before = paper.updateQueue().at(0);
            paper.previewIdleStep();
            const std::int32_t left =
                paper.updateQueue().count() > 0
                    ? paper.updateQueue().at(0).bottom - paper.updateQueue().at(0).top
                    : 0;
            slices.push_back(before.bottom - before.top - left);
        }
        EXPECT_EQ(slices, c.slices);
    }
    EXPECT_FALSE(paper.previewIdleStep());
}

TEST_F(PaperTest, PreviewPlacementAndThumbnail) {
    struct Case {
        Size paperSize;
        Box placement;
    };
    // The paper is shrunk to fit 200 x 200 and centred, but not enlarged. 1000 x 500 scales by 0.2
    // to 200 x 100, leaving (200 - 100) / 2 = 50 above, while 100 x 100 keeps its size with 50 on
    // each side.
    const Case cases[] = {{{1000, 500}, {0, 50, 200, 100}},
                          {{100, 100}, {50, 50, 100, 100}},
                          {{400, 400}, {0, 0, 200, 200}}};
    for (const Case &c : cases) {
        Paper p(&limits);
        ASSERT_TRUE(p.setup(c.paperSize, 72));
        ASSERT_TRUE(p.previewImage().create(200, 200, true));
        p.layoutPreview();
        EXPECT_EQ(p.previewPlacement(), c.placement);
    }

    ASSERT_TRUE(paper.setup({100, 60}, 72));
    ASSERT_TRUE(paper.previewImage().create(200, 200, true));
    // Painted straight into the composite, past the layers, so the colour seen in the preview can
    // come from nowhere else.
    paper.composite()->fillAll(0xFF336699);
    ASSERT_TRUE(paper.layoutPreview());
    Dib32 thumb;
    // The thumbnail holds just the placed picture, 100 x 60, without the margins of the 200 x 200
    // preview.
    ASSERT_TRUE(paper.renderPreviewTo(thumb));
    EXPECT_EQ(thumb.width, 100);
    EXPECT_EQ(thumb.height, 60);
    EXPECT_EQ(*thumb.pixel32(99, 59), 0xFF336699u);
    EXPECT_EQ(*paper.previewImage().pixel32(0, 0), 0xFFFFFFFFu) << "outside: paper colour";
}

TEST_F(PaperTest, ScaledPreviewAndThumbnail) {
    ASSERT_TRUE(paper.setup({1000, 500}, 72));
    ASSERT_TRUE(paper.previewImage().create(200, 200, true));
    paper.composite()->fillAll(0xFF204060);
    ASSERT_TRUE(paper.layoutPreview());
    // The placement is {0, 50, 200, 100}, so y = 100 lies inside it and y = 10 above it.
    EXPECT_EQ(*paper.previewImage().pixel32(100, 100), 0xFF204060u);
    EXPECT_EQ(*paper.previewImage().pixel32(100, 10), 0xFFFFFFFFu) << "outside the placement";

    // A 300 x 100 placement fills a 300 x 100 preview: the thumbnail is scaled to 256 x 85.
    Paper wide(&limits);
    ASSERT_TRUE(wide.setup({300, 100}, 72));
    ASSERT_TRUE(wide.previewImage().create(300, 100, true));
    wide.composite()->fillAll(0xFF204060);
    ASSERT_TRUE(wide.layoutPreview());
    Dib32 thumb;
    ASSERT_TRUE(wide.renderPreviewTo(thumb));
    // The longer side is brought down to 256, and the other follows: 100 * 256 / 300 = 85.3, cut
    // to 85.
    EXPECT_EQ(thumb.width, 256);
    EXPECT_EQ(thumb.height, 85);
    EXPECT_EQ(*thumb.pixel32(128, 40), 0xFF204060u);
}

TEST_F(PaperTest, DeferredUpdateOutsideThePaperIsDrawnAtOnceAndFindsNothing) {
    ASSERT_TRUE(paper.setup({100, 100}, 72));
    ASSERT_TRUE(paper.previewImage().create(200, 200, true));
    paper.layoutPreview();
    // Deferral is asked for, yet nothing may be queued, as the area does not touch the paper.
    EXPECT_FALSE(paper.updatePreview({300, 300, 20, 20}, true));
    EXPECT_EQ(paper.updateQueue().count(), 0);
}

TEST(FillChannelsClipped, ClipsAndWritesTheRectangleBack) {
    Dib32 image;
    ASSERT_TRUE(image.create(10, 10, true));
    image.fillAll(0x11223344);
    // Clipped to the 10 x 10 image, x from -5 to 4 becomes 0 to 4 and y from 8 to 17 becomes 8 to
    // 9, giving {0, 8, 5, 2}.
    Box r{-5, 8, 10, 10};
    ASSERT_TRUE(fillChannelsClipped(image, r, 0xFF000000, 8));
    EXPECT_EQ(r, (Box{0, 8, 5, 2}));
    // Channel mask 8 writes alpha alone, so the colour bytes 223344 survive although the given
    // colour has zeros there.
    EXPECT_EQ(*image.pixel32(4, 9), 0xFF223344u);
    EXPECT_EQ(*image.pixel32(5, 9), 0x11223344u);
    // A rectangle with nothing left after clipping is reported as false.
    Box outside{20, 0, 5, 5};
    EXPECT_FALSE(fillChannelsClipped(image, outside, 0, 15));
}

} // namespace
} // namespace morvane
