/*
 * Checks the operations that build new layers for a changed paper: resizeLayers moves the content
 * and rescaleLayers resamples it. Both read a LayerList and hand back a separate set of layers, or
 * null when there is nothing to make, so the source stack stays as it was until exchangeAll swaps
 * the two. The fixture supplies a small list with known ink, and the tests compare canvases,
 * pixels, progress reports and cache state with values that can be worked out by hand.
 */
#include "core/paper/layers/layerCanvas.h"

#include "core/base/paperLimits.h"
#include "core/base/progressSink.h"
#include "core/blend/blendModeTable.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/layers/layerPtrList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

// Keeps the progress calls in order, so a test can compare both the number of steps and the
// wording shown to the user.
struct RecordedProgress : ProgressSink {
    void setText(const std::string &text) override { texts.push_back(text); }
    void step() override { ++steps; }
    std::vector<std::string> texts;
    int steps = 0;
};

constexpr std::uint32_t kInk = 0xFF112233;

// A 20 x 10 paper with one normal layer over the paper holding an ink box at 3..7 x 2..6
// and one pixel of ink at the paper's corner (19, 9).
class LayerCanvas : public ::testing::Test {
protected:
    void SetUp() override {
        list.setPaperSize({20, 10});
        ASSERT_EQ(list.addLayer(0, {0, 0, 20, 10}, 0, 255, kLayerTypeNormal), 0);
        LayerBase &layer = *list.at(0);
        layer.setName("線画");
        ASSERT_TRUE(layer.fillChannels({3, 2, 4, 4}, kInk, 15));
        ASSERT_TRUE(layer.fillChannels({19, 9, 1, 1}, kInk, 15));
    }
    static std::uint32_t px(const LayerBase &l, int x, int y) {
        std::uint32_t v = 0;
        EXPECT_TRUE(l.getPixel({x, y}, v)) << x << "," << y;
        return v;
    }
    // Whether the layer holds ink exactly at the old pixels moved by d.
    static void expectInkMovedBy(const LayerBase &l, Point d) {
        // The scan covers the layer's own canvas, so ink lost beyond its edge goes unnoticed here;
        // callers compare rect() first. Each position is mapped back by d to ask whether the old
        // layer had ink there: with d = (10, 0), pixel (13, 2) maps to (3, 2), the ink box's first
        // corner.
        const Box c = l.rect();
        for (int y = c.y; y < c.y + c.h; ++y)
            for (int x = c.x; x < c.x + c.w; ++x) {
                const int ox = x - d.x, oy = y - d.y;
                const bool ink = (ox >= 3 && ox < 7 && oy >= 2 && oy < 6) || (ox == 19 && oy == 9);
                if (ink)
                    ASSERT_EQ(px(l, x, y), kInk) << x << "," << y;
                else
                    ASSERT_EQ(px(l, x, y) >> 24, 0u) << x << "," << y;
            }
    }
    PaperLimits limits;
    LayerList list{&limits};
};

TEST_F(LayerCanvas, ResizeKeepsThePixelsAtTheirMovedPlaces) {
    // The expected canvas is the old canvas moved by the offset, united with the new paper. In the
    // last case the old canvas lands on -25..-5 x -12..-2 and the paper is 0..30 x 0..20, which
    // gives (-25, -12) and a size of 55 x 32.
    struct Case {
        Size size;
        Point offset;
        Box canvas;
    } cases[] = {
        {{40, 10}, {10, 0}, {0, 0, 40, 10}},  // enlarge, content moved right
        {{10, 10}, {-5, 0}, {-5, 0, 20, 10}}, // crop: the part off the paper is kept
        {{20, 10}, {0, 3}, {0, 0, 20, 13}},   // shift only: the canvas follows the content
        {{30, 20}, {-25, -12}, {-25, -12, 55, 32}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.w << "x" << c.size.h);
        auto made = resizeLayers(list, c.size, c.offset, nullptr);
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(made->count(), 1);
        const LayerBase &l = *made->at(0);
        EXPECT_EQ(l.rect(), c.canvas);
        EXPECT_EQ(l.name(), "線画");
        expectInkMovedBy(l, c.offset);
        // The colour planes outside the content hold the neutral colour of the blend mode.
        std::uint32_t neutral = 0;
        BlendModeTable::neutralColor(neutral, 0);
        // The canvas's bottom left pixel holds no ink in these cases. The mask drops alpha, so
        // this compares the hidden colour under a transparent pixel.
        EXPECT_EQ(px(l, c.canvas.x, c.canvas.y + c.canvas.h - 1) & 0xFFFFFF, neutral);
        EXPECT_EQ(list.at(0)->rect(), (Box{0, 0, 20, 10})) << "the list is left alone";
    }
}

TEST_F(LayerCanvas, NothingToDoOrNothingToMakeGivesNull) {
    // Null here means no change is needed: same size and no offset. Further down it means that an
    // empty list has no layers to convert.
    EXPECT_EQ(resizeLayers(list, {20, 10}, {0, 0}, nullptr), nullptr);
    EXPECT_EQ(rescaleLayers(list, {20, 10}, nullptr), nullptr);
    LayerList empty{&limits};
    empty.setPaperSize({20, 10});
    EXPECT_EQ(resizeLayers(empty, {30, 10}, {0, 0}, nullptr), nullptr);
    EXPECT_EQ(rescaleLayers(empty, {30, 10}, nullptr), nullptr);
}

TEST_F(LayerCanvas, RescaleMapsCanvasEdgesOutwardAndResamples) {
    list.setPaperSize({100, 100});
    // The canvas reaches 10 pixels past the paper on both sides. At 150 / 100 = 1.5 its edges -10
    // and 110 become -15 and 165, hence x = -15 and a width of 180.
    ASSERT_EQ(list.addLayer(0, {-10, 0, 120, 100}, 0, 255, kLayerTypeNormal), 1);
    ASSERT_TRUE(list.at(1)->fillChannels(list.at(1)->rect(), kInk, 15));
    ASSERT_GE(list.addFolder(1, 255, true, 0, nullptr), 0);
    list.renumber();
    RecordedProgress progress;
    auto made = rescaleLayers(list, {150, 150}, &progress);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->count(), 3);
    EXPECT_EQ(made->at(1)->rect(), (Box{-15, 0, 180, 150}));
    // A uniform layer stays uniform, edges included.
    for (Point p : {Point{-15, 0}, Point{0, 75}, Point{164, 149}})
        EXPECT_EQ(px(*made->at(1), p.x, p.y), kInk) << p.x << "," << p.y;
    EXPECT_TRUE(made->at(2)->isFolder());
    EXPECT_EQ(made->at(2)->rect(), (Box{0, 0, 150, 150}));
    // The folder counts as a step too, although it has no pixels to resample: two layers and one
    // folder give 3.
    EXPECT_EQ(progress.steps, 3);
    ASSERT_EQ(progress.texts.size(), 3u);
    EXPECT_EQ(progress.texts[0], "線画 を解像度変更しています");
}

// Through the cache each layer is read from its flat copy with the colour bled into the
// transparent pixels around the content: partly covered pixels keep the ink's colour.
TEST_F(LayerCanvas, RescaleThroughTheCacheBleedsColourAndLeavesTheCacheStale) {
    list.setPaperSize({100, 100});
    ASSERT_EQ(list.addLayer(0, {0, 0, 100, 100}, 0, 255, kLayerTypeNormal), 1);
    // The box spans 30..47 x 31..54, which at 0.7 becomes 21..32.9 x 21.7..37.8. Three of its
    // edges fall inside a pixel, and these give the partly covered pixels examined below.
    ASSERT_TRUE(list.at(1)->fillChannels({30, 31, 17, 23}, kInk, 15));
    list.renumber();
    LayerCacheCtx cache;
    auto made = rescaleLayers(list, {70, 70}, nullptr, &cache);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(cache.state(), LayerCacheCtx::kStale);
    int edges = 0;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 70; ++x) {
            const std::uint32_t v = px(*made->at(1), x, y);
            if ((v >> 24) == 0 || (v >> 24) == 0xFF)
                continue;
            ++edges;
            EXPECT_EQ(v & 0xFFFFFF, kInk & 0xFFFFFF) << x << "," << y;
        }
    // Without this count the loop would pass even if no pixel were partly covered.
    EXPECT_GT(edges, 0);
    EXPECT_EQ(px(*made->at(1), 28, 28), kInk);
}

TEST_F(LayerCanvas, ExchangeSwapsEveryLayerOrNone) {
    auto made = resizeLayers(list, {40, 10}, {10, 0}, nullptr);
    ASSERT_NE(made, nullptr);
    const LayerBase *fresh = made->at(0);
    const LayerBase *former = list.at(0);

    // Two null entries face one row, so the exchange has to refuse before it touches the list.
    LayerPtrList longer;
    longer.append(nullptr);
    longer.append(nullptr);
    EXPECT_FALSE(exchangeAll(list, longer));
    EXPECT_EQ(list.at(0), former);

    // A swap, not a copy: the same objects change places. The incoming layer must also take on its
    // new owner and row, while the former one stays alive in made.
    ASSERT_TRUE(exchangeAll(list, *made));
    EXPECT_EQ(list.at(0), fresh);
    EXPECT_EQ(list.at(0)->owner(), &list);
    EXPECT_EQ(list.at(0)->index(), 0);
    EXPECT_EQ(made->at(0), former);
}

} // namespace
} // namespace morvane
