/*
 * Checks selections and fills on a small two-coloured paper, from the call on the paper down to
 * single mask and layer pixels. Selection calls write into the paper's mask list. Fill calls leave
 * their coverage in slot 0 of the shared layer cache, which the tests read back or pass on to
 * painting. A fill keeps to the selection once the current mask is bound to the paper's mask rows,
 * so binding has to follow the change of mask. Results tell success from nothing found (0) and
 * from failure (-1).
 */
#include "core/base/blkPlanes.h"
#include "core/base/paperLimits.h"
#include "core/base/planeArray.h"
#include "core/blend/blendDispatch.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/masks/selectionOps.h"
#include "core/paper/paper.h"
#include "core/paper/shapes/areaFill.h"
#include "core/paper/shapes/seedFill.h"
#include "platform/cpuLevel.h"
#include "support/maskFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

using test::maskAt;

// A 64 x 48 paper whose layer is red on the left half, blue on the right, with a layer cache.
class PaperSelectionTest : public ::testing::Test {
protected:
    static constexpr std::int32_t kW = 64;
    static constexpr std::int32_t kH = 48;
    static constexpr std::uint32_t kRed = 0xFFFF0000;
    static constexpr std::uint32_t kBlue = 0xFF0000FF;

    void SetUp() override {
        ASSERT_TRUE(paper.setup({kW, kH}, 72));
        std::vector<std::uint32_t> row(kW);
        for (std::int32_t x = 0; x < kW; ++x)
            row[std::size_t(x)] = x < kW / 2 ? kRed : kBlue;
        for (std::int32_t y = 0; y < kH; ++y)
            setRow(y, row);
    }
    void setRow(std::int32_t y, const std::vector<std::uint32_t> &row) {
        layer().image()->writeRow(Point{0, y}, kW,
                                  reinterpret_cast<const std::uint8_t *>(row.data()), kW * 4);
    }
    // Writes the raw value straight into the layer image with no blending, so alpha 0 or 0x80
    // lands exactly as given.
    void setPixel(std::int32_t x, std::int32_t y, std::uint32_t v) {
        layer().image()->writeRow(Point{x, y}, 1, reinterpret_cast<const std::uint8_t *>(&v), 4);
    }
    LayerBase &layer() { return *paper.layers().at(0); }
    // Starting from 0 makes a pixel the layer does not deliver read as transparent instead of as
    // an undefined value.
    std::uint32_t pixel(std::int32_t x, std::int32_t y) {
        std::uint32_t v = 0;
        layer().getPixel(Point{x, y}, v);
        return v;
    }
    std::uint8_t selected(std::int32_t mask, std::int32_t x, std::int32_t y) {
        return maskAt(*paper.masks().at(mask), x, y);
    }
    // Reads the coverage the last fill left in slot 0. The next fill through the same cache
    // overwrites it, so check it before filling again.
    std::uint8_t work(std::int32_t x, std::int32_t y) {
        std::uint8_t v = 0;
        ctx.slot(0)->readRow(Point{x, y}, 1, &v, 1);
        return v;
    }
    // Corners go in as 16.16 fixed point, so 4 becomes 4 << 16 = 262144. Antialiasing is off to
    // keep edges hard, which lets the tests expect exactly 0 or 255. The result is passed through:
    // 1 for a selection made, 0 for nothing hit, -1 for a refused mode.
    std::int32_t selectRect(Point a, Point b, std::uint8_t mode) {
        const Point points[2] = {{a.x << 16, a.y << 16}, {b.x << 16, b.y << 16}};
        SelectionParams body;
        body.mode = mode;
        body.noAntialias = 1;
        std::int32_t index = -1;
        Box update;
        return paper.selectShape(16, body, points, 2, nullptr, ctx, index, update);
    }

    // The paper keeps a pointer to the limits, so they are declared first: built before it and
    // destroyed after it.
    PaperLimits limits;
    Paper paper{&limits};
    LayerCacheCtx ctx;
};

TEST_F(PaperSelectionTest, RectangleSelectionReplacesThenAdds) {
    ASSERT_EQ(selectRect({4, 4}, {12, 10}, kMaskReplace), 1);
    EXPECT_EQ(selected(0, 5, 5), 255);
    EXPECT_EQ(selected(0, 20, 20), 0);
    EXPECT_EQ(paper.masks().at(0)->name(), "選択範囲");
    // Adding changes the mask in place: the first rectangle stays selected and no second mask
    // appears.
    ASSERT_EQ(selectRect({20, 20}, {30, 30}, kMaskAdd), 1);
    EXPECT_EQ(selected(0, 5, 5), 255);
    EXPECT_EQ(selected(0, 25, 25), 255);
    EXPECT_EQ(paper.masks().count(), 1);
}

TEST_F(PaperSelectionTest, RectangleOutsideTheLayerIsIgnored) {
    EXPECT_EQ(selectRect({200, 200}, {220, 220}, kMaskReplace), 0);
    // A new paper already has one mask, without an image. A selection that hits nothing must not
    // give it one.
    EXPECT_EQ(paper.masks().count(), 1);
    EXPECT_FALSE(paper.masks().at(0)->hasImage());
    EXPECT_EQ(selectRect({4, 4}, {8, 8}, 0), -1); // an unknown mode makes nothing
}

// The three odd pixels separate the two rules: luminance selects opaque black but neither white
// nor the transparent pixel, while transparency selects the transparent pixel and not the black
// one.
TEST_F(PaperSelectionTest, LuminanceAndTransparencyMakeNewMasks) {
    setPixel(1, 1, 0xFF000000); // opaque black
    setPixel(2, 2, 0xFFFFFFFF); // opaque white
    setPixel(3, 3, 0x00000000); // transparent
    SelectionParams body;
    body.mode = kMaskNew;
    body.maskIndex = 1;
    Box rect;
    ASSERT_EQ(paper.maskFromLuminance(body, nullptr, ctx, rect), 1);
    ASSERT_EQ(paper.masks().count(), 2);
    EXPECT_EQ(rect, (Box{0, 0, kW, kH}));
    EXPECT_EQ(selected(1, 1, 1), 255);
    EXPECT_EQ(selected(1, 2, 2), 0);
    EXPECT_EQ(selected(1, 3, 3), 0);

    body.maskIndex = 2;
    ASSERT_EQ(paper.maskFromTransparent(body, nullptr, ctx, rect), 2);
    ASSERT_EQ(paper.masks().count(), 3);
    EXPECT_EQ(selected(2, 3, 3), 255);
    EXPECT_EQ(selected(2, 1, 1), 0);
}

// The layer's alpha becomes the mask value unchanged, so 0x80 stays 0x80. Even with kMaskNew the
// mask at index 0 is replaced and its former object handed to the caller, while an index with no
// mask gives -1.
TEST_F(PaperSelectionTest, OpacityReplacesTheMaskEvenAsNewMask) {
    setPixel(5, 6, 0x80123456);
    std::unique_ptr<Mask> replaced;
    Box rect;
    ASSERT_EQ(paper.maskFromLayerOpacity(0, kMaskNew, layer(), &replaced, rect), 0);
    EXPECT_EQ(paper.masks().count(), 1);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(paper.masks().at(0)->name(), "選択範囲");
    EXPECT_EQ(selected(0, 5, 6), 0x80);
    EXPECT_EQ(selected(0, 7, 7), 0xFF);
    EXPECT_EQ(paper.maskFromLayerOpacity(3, kMaskNew, layer(), nullptr, rect), -1);
}

TEST_F(PaperSelectionTest, SeedFillFindsTheConnectedHalfInsideTheSelection) {
    SeedFillSettings settings;
    Box search, filled;
    ASSERT_EQ(paper.SeedFill(0, Point{3 << 16, 3 << 16}, settings, ctx, nullptr, search, filled),
              1);
    EXPECT_EQ(search, (Box{0, 0, kW, kH}));
    // Red covers columns 0 to 31, so the filled box is 32 wide while the search box is the whole
    // paper.
    EXPECT_EQ(filled, (Box{0, 0, kW / 2, kH}));
    EXPECT_EQ(work(0, 0), 255);
    EXPECT_EQ(work(kW / 2, 0), 0);

    // Limited to a selected corner.
    ASSERT_EQ(selectRect({0, 0}, {8, 8}, kMaskReplace), 1);
    // Binding comes after the selection so that the fill reads the new mask. Pixel (20, 20) is red
    // and connected to the seed, and the mask alone keeps it out.
    ASSERT_TRUE(paper.maskRows().bindCurrentMask(true));
    ASSERT_EQ(paper.SeedFill(0, Point{3 << 16, 3 << 16}, settings, ctx, &paper.maskRows(), search,
                             filled),
              1);
    EXPECT_EQ(work(3, 3), 255);
    EXPECT_EQ(work(20, 20), 0);

    // A seed outside the layer fills nothing.
    EXPECT_EQ(paper.SeedFill(0, Point{500 << 16, 3 << 16}, settings, ctx, nullptr, search, filled),
              0);
}

TEST_F(PaperSelectionTest, ColorRangeMarksUnconnectedPixelsAndHonoursTheLimit) {
    setPixel(50, 40, kRed); // a red pixel inside the blue half
    SeedFillSettings settings;
    Box search, result;
    // The seed here is in whole pixels, unlike the 16.16 seed of SeedFill.
    ASSERT_EQ(paper.ColorRangeFill(0, Point{3, 3}, settings, ctx, search, result, nullptr), 1);
    EXPECT_EQ(work(50, 40), 255);
    EXPECT_EQ(work(49, 40), 0);
    // The lone red pixel at x = 50 stretches the box to columns 0 to 50, a width of 51, although
    // column 49 of its row is not marked.
    EXPECT_EQ(result, (Box{0, 0, 51, kH}));

    // A limit that misses the paper still returns 1, but nothing is marked, not even the seed.
    const Box away{1000, 1000, 5, 5};
    ASSERT_EQ(paper.ColorRangeFill(0, Point{3, 3}, settings, ctx, search, result, &away), 1);
    EXPECT_EQ(result, (Box{0, 0, 16, 16}));
    EXPECT_EQ(work(3, 3), 0);
    EXPECT_EQ(paper.ColorRangeFill(0, Point{3, 500}, settings, ctx, search, result, nullptr), -1);
}

TEST_F(PaperSelectionTest, RegionFillIsCutToTheSelection) {
    // A selected square with an unselected hole.
    ASSERT_TRUE(paper.masks().replaceAt(
        0,
        test::makeMask(paper.masks(), {0, 0, 12, 12},
                       [](auto x, auto y) { return std::uint8_t(x == 5 && y == 5 ? 0 : 255); }),
        nullptr));
    // The mask must be in place before it is bound, and the row callbacks are chosen after
    // binding.
    ASSERT_TRUE(paper.maskRows().bindCurrentMask(true));
    paper.maskRows().selectCallbacks();
    SeedFillSettings settings;
    Box rect;
    ASSERT_EQ(paper.regionFillArea(0, Point{3, 3}, settings, ctx, rect), 1);
    EXPECT_EQ(work(3, 3), 255);
    EXPECT_EQ(work(5, 5), 0);
    EXPECT_EQ(work(20, 20), 0); // red, but outside the selection
}

TEST_F(PaperSelectionTest, BucketFillPaintsTheRegionAndUndoPutsItBack) {
    std::vector<std::uint32_t> before;
    for (std::int32_t y = 0; y < kH; ++y)
        for (std::int32_t x = 0; x < kW; ++x)
            before.push_back(pixel(x, y));
    FillParams params;
    params.colour = 0xFF00FF00;
    SeedFillSettings settings;
    Box rect;
    // Filling and painting are two steps: this one leaves coverage in the cache and sets rect, and
    // paintWorkMask then colours the layer through both, so neither may change in between.
    ASSERT_EQ(paper.seedFillArea(params, Point{40 << 16, 3 << 16}, settings, ctx, rect), 1);
    FillUndoData undo;
    ASSERT_EQ(paper.paintWorkMask(params, ctx, nullptr, rect, &undo), 1);
    EXPECT_EQ(pixel(40, 3), 0xFF00FF00u);
    EXPECT_EQ(pixel(3, 3), kRed);
    // Undo is compared over the whole layer, so a pixel changed outside the filled half would show
    // as well.
    ASSERT_TRUE(paper.restoreFill(undo, &ctx));
    std::vector<std::uint32_t> after;
    for (std::int32_t y = 0; y < kH; ++y)
        for (std::int32_t x = 0; x < kW; ++x)
            after.push_back(pixel(x, y));
    EXPECT_EQ(after, before);
}

} // namespace
} // namespace morvane
