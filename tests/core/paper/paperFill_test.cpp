/*
 * Checks the ways of filling a paper's layer: whole-layer fill and erase, shapes, coverage images,
 * and a work mask left by a flood fill or written by hand. The fixture gives a 90 by 70 layer
 * varied pixels; tests narrow a fill with select(), pass flags and colour through params() and
 * compare pixels before and after. The fills take a layer cache, which also holds the work mask,
 * and can record undo data that restoreFill plays back. Results are 1 for done, 0 for nothing to
 * paint and -1 for refused, apart from the coverage image, which reports success or failure.
 */
#include "core/base/blkPlanes.h"
#include "core/base/paperLimits.h"
#include "core/base/planeArray.h"
#include "core/blend/blendDispatch.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/paper.h"
#include "core/paper/shapes/areaFill.h"
#include "core/paper/shapes/seedFill.h"
#include "platform/cpuLevel.h"
#include "support/maskFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace morvane {
namespace {

using test::Lcg;
using test::makeMask;

// A paper whose one layer holds varied pixels (some transparent), with a layer cache.
class PaperFillTest : public ::testing::Test {
protected:
    static constexpr std::int32_t kW = 90;
    static constexpr std::int32_t kH = 70;

    void SetUp() override {
        ASSERT_TRUE(paper.setup({kW, kH}, 72));
        Lcg lcg(7);
        std::vector<std::uint8_t> row(kW * 4);
        for (std::int32_t y = 0; y < kH; ++y) {
            for (auto &b : row)
                b = lcg.byte();
            // Columns 0, 5, 10 and so on get alpha 0 but keep their colour bytes. Later tests rely
            // on knowing that these columns are transparent.
            for (std::int32_t x = 0; x < kW; x += 5)
                row[std::size_t(x) * 4 + 3] = 0;
            layer().image()->writeRow(Point{0, y}, kW, row.data(), kW * 4);
        }
    }
    LayerBase &layer() { return *paper.layers().at(0); }
    std::vector<std::uint8_t> pixels(BlkPlanes &planes) {
        // Planes are stored one after another, so row y of plane p starts at (p * 70 + y) * 90,
        // and plane 3 at 18900. Taking planeCount from the argument lets this serve the extra
        // planes as well as the image.
        std::vector<std::uint8_t> out(std::size_t(kW) * kH * planes.planeCount);
        for (std::int32_t p = 0; p < planes.planeCount; ++p)
            for (std::int32_t y = 0; y < kH; ++y)
                planes.plane(p)->readRow(Point{0, y}, kW, &out[(std::size_t(p) * kH + y) * kW], kW);
        return out;
    }
    std::uint32_t pixel(std::int32_t x, std::int32_t y) {
        std::uint32_t v = 0;
        layer().getPixel(Point{x, y}, v);
        return v;
    }
    // Makes rect the selected area at full strength. A failed assertion in here leaves this helper
    // but not the calling test.
    void select(const Box &rect) {
        ASSERT_TRUE(paper.masks().replaceAt(
            0, makeMask(paper.masks(), rect, [](auto, auto) { return std::uint8_t{255}; }),
            nullptr));
        // The mask rows are bound after the mask has been replaced, so that they refer to the new
        // one.
        ASSERT_TRUE(paper.maskRows().bindCurrentMask(true));
        paper.maskRows().selectCallbacks();
    }
    FillParams params(std::uint16_t flags, std::uint32_t colour = 0xFF2040C0) {
        FillParams p;
        p.flags = flags;
        p.colour = colour;
        return p;
    }

    PaperLimits limits;
    Paper paper{&limits};
    LayerCacheCtx ctx;
};

TEST_F(PaperFillTest, SetupMakesTheSelectionAndClampsTheSecondMask) {
    ASSERT_EQ(paper.masks().count(), 1);
    EXPECT_STREQ(paper.masks().at(0)->name().c_str(), "選択範囲");
    // An index out of range moves to the nearest mask: with one mask both 5 and -3 give 0, and
    // with two masks 5 gives 1.
    EXPECT_EQ(paper.setSecondMask(5), 0);
    EXPECT_EQ(paper.setSecondMask(-3), 0);
    EXPECT_GE(paper.masks().addMask(1, nullptr), 0);
    EXPECT_EQ(paper.setSecondMask(5), 1);
    EXPECT_EQ(paper.masks().at(1)->name(), "マスク 1");
}

TEST_F(PaperFillTest, PlainFillPaintsEverythingAndUndoRestoresTheLayer) {
    const auto before = pixels(*layer().image());
    Box changed;
    FillUndoData undo;
    ASSERT_EQ(paper.fillLayerArea(params(FillParams::kPlain), false, nullptr, ctx, changed, &undo),
              1);
    EXPECT_EQ(changed, (Box{0, 0, kW, kH}));
    // Column 0 was transparent before the fill and columns 4 and 89 were not cleared by SetUp, so
    // both sorts of pixel must end up opaque in the fill colour.
    for (auto [x, y] : {std::pair{0, 0}, {4, 9}, {kW - 1, kH - 1}})
        EXPECT_EQ(pixel(x, y), 0xFF2040C0u) << x << "," << y;
    ASSERT_TRUE(paper.restoreFill(undo, &ctx));
    EXPECT_EQ(pixels(*layer().image()), before);
}

TEST_F(PaperFillTest, SelectionLimitsTheFillAndUndoRestoresTheLayer) {
    select({10, 20, 30, 15});
    const auto before = pixels(*layer().image());
    const std::uint32_t outside = pixel(50, 50);
    Box changed;
    FillUndoData undo;
    ASSERT_EQ(paper.fillLayerArea(params(0), false, nullptr, ctx, changed, &undo), 1);
    // The reported area is the selection and not the whole layer.
    EXPECT_EQ(changed, (Box{10, 20, 30, 15}));
    EXPECT_EQ(pixel(12, 22), 0xFF2040C0u);
    EXPECT_EQ(pixel(50, 50), outside);
    ASSERT_TRUE(paper.restoreFill(undo, &ctx));
    EXPECT_EQ(pixels(*layer().image()), before);
}

TEST_F(PaperFillTest, EraseUnderSelectionClearsAlphaKeepsColour) {
    select({0, 0, 20, 20});
    const std::uint32_t before = pixel(3, 3);
    Box changed;
    ASSERT_EQ(paper.fillLayerArea(params(0), true, nullptr, ctx, changed, nullptr), 1);
    // Erasing clears the alpha byte and leaves the colour, so 0x80112233 would become 0x00112233.
    EXPECT_EQ(pixel(3, 3), before & 0x00FFFFFF);
}

TEST_F(PaperFillTest, RefusalsAndProtectionsChangeNothing) {
    // Taken once for the three calls below, since none of them may touch the layer.
    const auto before = pixels(*layer().image());
    Box changed;
    // The transparent-part fill under a selection is refused.
    select({0, 0, 20, 20});
    EXPECT_EQ(paper.fillLayerArea(params(FillParams::kTransparentPart), false, nullptr, ctx,
                                  changed, nullptr),
              -1);
    // A mask index that names no mask.
    FillParams bad = params(0);
    bad.maskIndex = 4;
    EXPECT_EQ(paper.fillLayerArea(bad, false, nullptr, ctx, changed, nullptr), -1);
    // Both protections: done, without change.
    layer().attrs().alphaProtect = 1;
    layer().attrs().colorProtect = 1;
    EXPECT_EQ(paper.fillLayerArea(params(0), false, nullptr, ctx, changed, nullptr), 1);
    EXPECT_EQ(pixels(*layer().image()), before);
}

TEST_F(PaperFillTest, EveryFillKeepsWhatTheLayersProtectionsGuard) {
    // Each way a fill reaches the layer, on a layer of varied pixels (some transparent).
    const Point corners[2] = {{10 << 16, 10 << 16}, {60 << 16, 50 << 16}};
    // One byte for each pixel of the 40 by 30 image placed below, at 200 so that it covers partly.
    const std::vector<std::uint8_t> cover(std::size_t(40) * 30, 200);
    const struct Tool {
        const char *name;
        std::function<std::int32_t(LayerCacheCtx &, Box &)> run;
    } tools[] = {
        {"whole-layer fill",
         [&](LayerCacheCtx &cache, Box &c) {
             return paper.fillLayerArea(params(0), false, nullptr, cache, c, nullptr);
         }},
        {"whole-layer erase",
         [&](LayerCacheCtx &cache, Box &c) {
             return paper.fillLayerArea(params(0), true, nullptr, cache, c, nullptr);
         }},
        {"shape fill",
         [&](LayerCacheCtx &cache, Box &c) {
             return paper.fillShape(0, params(0), corners, 2, nullptr, cache, c, nullptr);
         }},
        {"shape erase",
         [&](LayerCacheCtx &cache, Box &c) {
             return paper.fillShape(1, params(FillParams::kShapeErase), corners, 2, nullptr, cache,
                                    c, nullptr);
         }},
        {"coverage image",
         [&](LayerCacheCtx &cache, Box &c) {
             CoverageImageParams cp;
             cp.bitsPerPixel = 8;
             cp.place = {5, 6, 40, 30};
             cp.colour = 0xFF2040C0;
             cp.alpha = 255;
             // The bool becomes the 1 or -1 that the other tools return, so one assertion serves
             // them all.
             return paper.fillCoverageImage(cp, cover.data(), nullptr, cache, c, nullptr) ? 1 : -1;
         }},
        {"flood fill",
         [&](LayerCacheCtx &cache, Box &c) {
             SeedFillSettings settings;
             settings.tolerance = 255;
             // The search fills the work mask, which is then painted.
             if (paper.seedFillArea(params(0), {30 << 16, 30 << 16}, settings, cache, c) != 1)
                 return -1;
             // The search left its result in the cache and its area in c, so painting has to be
             // given the same two.
             return paper.paintWorkMask(params(0), cache, nullptr, c, nullptr);
         }},
    };
    const struct Guard {
        std::uint8_t alpha;
        std::uint8_t colour;
    } guards[] = {{0, 0}, {1, 0}, {0, 255}, {1, 255}};
    // This is the state that each case starts from and is compared with.
    const auto original = pixels(*layer().image());
    const std::size_t planeSize = std::size_t(kW) * kH;
    for (const Tool &tool : tools)
        for (const Guard g : guards) {
            SCOPED_TRACE(testing::Message() << tool.name << ", alpha " << int(g.alpha)
                                            << ", colour " << int(g.colour));
            // The tools run without undo data, so the original planes are written back before each
            // case. The offsets follow the layout made by pixels().
            for (std::int32_t y = 0; y < kH; ++y)
                for (std::int32_t p = 0; p < 4; ++p)
                    layer().image()->plane(p)->writeRow(
                        Point{0, y}, kW, &original[(std::size_t(p) * kH + y) * kW], kW);
            layer().attrs().alphaProtect = g.alpha;
            layer().attrs().colorProtect = g.colour;
            // A fresh cache, so that no copy of the layer from the case before is used.
            LayerCacheCtx cache;
            Box changed;
            ASSERT_EQ(tool.run(cache, changed), 1);
            const auto after = pixels(*layer().image());
            // Planes 0 to 2 hold the colour and plane 3 the alpha, 6300 bytes each.
            const bool colourSame =
                std::equal(after.begin(), after.begin() + 3 * planeSize, original.begin());
            const bool alphaSame = std::equal(after.begin() + 3 * planeSize, after.end(),
                                              original.begin() + 3 * planeSize);
            if (g.alpha != 0) {
                EXPECT_TRUE(alphaSame) << "the alpha changed";
            }
            if (g.colour != 0) {
                EXPECT_TRUE(colourSame) << "the colour changed";
            }
            // Without protection the fill must change something, or the protected cases would also
            // pass for a tool that does nothing.
            if (g.alpha == 0 && g.colour == 0) {
                EXPECT_FALSE(colourSame && alphaSame) << "the fill changed nothing";
            }
        }
}

TEST_F(PaperFillTest, TransparentPartFillColoursOnlyTransparentPixels) {
    const std::uint32_t painted = pixel(1, 0);
    Box changed;
    ASSERT_EQ(paper.fillLayerArea(params(FillParams::kPlain | FillParams::kIgnoreSelection |
                                         FillParams::kTransparentPart),
                                  false, nullptr, ctx, changed, nullptr),
              1);
    // The colour is written while the alpha stays 0. Column 1 is not among the columns SetUp
    // cleared and must keep its pixel.
    EXPECT_EQ(pixel(0, 0), 0x002040C0u);
    EXPECT_EQ(pixel(1, 0), painted);
}

TEST_F(PaperFillTest, BorderPlaneIsReducedAndRestoredByUndo) {
    ASSERT_TRUE(layer().createExtraPlanes());
    std::vector<std::uint8_t> border(kW, 200);
    // A border of 200 everywhere gives the fill something to reduce.
    for (std::int32_t y = 0; y < kH; ++y)
        layer().extraPlanes()->plane(1)->writeRow(Point{0, y}, kW, border.data(), kW);
    const auto before = pixels(*layer().image());
    // The border lies in planes of its own, so undo has to restore it in addition to the image.
    const auto beforeBorder = pixels(*layer().extraPlanes());
    Box changed;
    FillUndoData undo;
    ASSERT_EQ(paper.fillLayerArea(params(FillParams::kPlain), false, nullptr, ctx, changed, &undo),
              1);
    ASSERT_NE(undo.border, nullptr);
    std::uint8_t b = 0;
    layer().extraPlanes()->plane(1)->readRow(Point{5, 5}, 1, &b, 1);
    EXPECT_EQ(b, 0); // a full-opacity fill leaves no border
    ASSERT_TRUE(paper.restoreFill(undo, &ctx));
    EXPECT_EQ(pixels(*layer().image()), before);
    EXPECT_EQ(pixels(*layer().extraPlanes()), beforeBorder);
}

TEST_F(PaperFillTest, ShapeFillPaintsInsideAndRespectsProtection) {
    const Point corners[2] = {{10 << 16, 10 << 16}, {20 << 16, 30 << 16}};
    const auto before = pixels(*layer().image());
    const std::uint32_t outside = pixel(40, 40);
    Box changed;
    FillUndoData undo;
    ASSERT_EQ(paper.fillShape(0, params(0), corners, 2, nullptr, ctx, changed, &undo), 1);
    EXPECT_EQ(pixel(15, 20), 0xFF2040C0u);
    EXPECT_EQ(pixel(40, 40), outside);
    ASSERT_TRUE(paper.restoreFill(undo, &ctx));
    EXPECT_EQ(pixels(*layer().image()), before);

    // An alpha-protected layer takes colour only, also when asked to erase.
    layer().attrs().alphaProtect = 1;
    // Column 15 is one that SetUp made transparent, so after the erase request the pixel has to be
    // 0x002040C0: the new colour with the old alpha 0.
    const std::uint32_t kept = pixel(15, 20);
    ASSERT_EQ(paper.fillShape(0, params(FillParams::kShapeErase), corners, 2, nullptr, ctx, changed,
                              nullptr),
              1);
    EXPECT_EQ(pixel(15, 20), (kept & 0xFF000000) | 0x2040C0);

    // Unknown codes and shapes outside the layer.
    EXPECT_EQ(paper.fillShape(9, params(0), corners, 2, nullptr, ctx, changed, nullptr), -1);
    const Point away[2] = {{500 << 16, 500 << 16}, {600 << 16, 600 << 16}};
    // A known shape that misses the 90 by 70 layer gives 0, unlike the -1 for an unknown code.
    EXPECT_EQ(paper.fillShape(0, params(0), away, 2, nullptr, ctx, changed, nullptr), 0);
}

TEST_F(PaperFillTest, ShapeFillWithoutProcessorKeepsToTheSelection) {
    // The selection covers x 0 to 14 and the shape x 10 to 19, so column 12 lies in both and
    // column 17 in the shape alone. The selection is also taller than the layer, which must do no
    // harm.
    select({0, 0, 15, 90});
    const Point corners[2] = {{10 << 16, 10 << 16}, {20 << 16, 30 << 16}};
    const std::uint32_t outside = pixel(17, 20);
    Box changed;
    ASSERT_EQ(paper.fillShape(0, params(0), corners, 2, nullptr, ctx, changed, nullptr), 1);
    EXPECT_EQ(pixel(12, 20), 0xFF2040C0u);
    EXPECT_EQ(pixel(17, 20), outside);
}

TEST_F(PaperFillTest, CoverageImageIsPaintedAtItsPlace) {
    std::uint8_t cover[2 * 2] = {255, 0, 0, 255};
    CoverageImageParams image;
    // At x = -1 the image has its left column off the layer. Its right column lands on x = 0, with
    // coverage 0 at y = 5 and 255 at y = 6, so the first pixel stays and the second is painted.
    // The reported area is cut down to that column.
    image.place = {-1, 5, 2, 2};
    image.colour = 0xFF2040C0;
    image.alpha = 255;
    const std::uint32_t untouched = pixel(0, 5);
    Box changed;
    ASSERT_TRUE(paper.fillCoverageImage(image, cover, nullptr, ctx, changed, nullptr));
    EXPECT_EQ(changed, (Box{0, 5, 1, 2}));
    EXPECT_EQ(pixel(0, 5), untouched);
    EXPECT_EQ(pixel(0, 6), 0xFF2040C0u);
}

TEST_F(PaperFillTest, WorkMaskIsPaintedThroughItsCoverage) {
    ASSERT_TRUE(ctx.cacheLayer(0, &layer()));
    // Slot 0 of the cache serves as the work mask, and the layer is cached before the slot is
    // opened. The slot is then cleared, so that the pixel written at (7, 8) is the sole coverage.
    ASSERT_TRUE(ctx.openSlot(0, 0, &layer(), nullptr));
    PlaneArray1 &work = *ctx.slot(0);
    ASSERT_TRUE(work.fill(0));
    const std::uint8_t full = 255;
    work.writeRow(Point{7, 8}, 1, &full, 1);
    const auto before = pixels(*layer().image());
    const std::uint32_t beside = pixel(8, 8);
    FillUndoData undo;
    // The area given is the whole layer, so the coverage alone decides what is painted.
    ASSERT_EQ(paper.paintWorkMask(params(0), ctx, nullptr, {0, 0, kW, kH}, &undo), 1);
    EXPECT_EQ(pixel(7, 8), 0xFF2040C0u);
    EXPECT_EQ(pixel(8, 8), beside);
    ASSERT_TRUE(paper.restoreFill(undo, &ctx));
    EXPECT_EQ(pixels(*layer().image()), before);
}

} // namespace
} // namespace morvane
