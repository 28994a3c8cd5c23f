/*
 * Checks the paper's operations between masks and layers: turning one into the other, intersecting
 * them, selecting, clearing, inverting, deleting and binding a mask for drawing. The fixture's
 * painted areas and selection overlap only in part, so a result taken from the wrong source shows
 * up in its pixels or rectangle. Replaced objects are handed out through unique_ptr arguments, and
 * tests compare their addresses with those seen before. Several refused calls are bracketed by
 * snapshots, which must come out equal.
 */
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/masks/maskList.h"
#include "support/maskFixture.h"
#include "support/paperFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

using test::makeMask;
using test::maskAt;

constexpr std::int32_t kW = 80;
constexpr std::int32_t kH = 70;
constexpr std::uint32_t kTeal = 0x00408080;

// An 80 x 70 paper (its blocks cross 64-pixel edges) with a painted layer, a single-colour
// layer above it and a selection of 10..69 x 20..29 at 200; a second mask follows it.
class PaperMaskOps : public test::PaperTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(paper.setup({kW, kH}, 72));
        ASSERT_TRUE(layer(0).fillChannels({5, 5, 60, 60}, 0xFF102030, 15));
        // The new layer goes above row 0 and becomes row 1. Its paint, 60..74 x 30..59, starts
        // just below the selection's last row 29, so the two never share a pixel.
        ASSERT_EQ(paper.layers().addLayer(0, {0, 0, kW, kH}, 0, 255, kLayerTypeSingleColor), 1);
        layer(1).setColor(kTeal);
        ASSERT_TRUE(layer(1).fillChannels({60, 30, 15, 30}, 0xFF000000, 8));
        paper.masks().replaceAt(0, makeMask(paper.masks(), {0, 0, kW, kH}, selection), nullptr);
        // This second mask gets no image, which the tests use as the case of a mask that can't be
        // copied or inverted.
        ASSERT_EQ(paper.masks().addMask(0, nullptr), 1);
        paper.setCurrentLayer(1, false);
    }
    // Also serves as the expected value when a mask is read back pixel by pixel, so a change here
    // moves both sides of that comparison.
    static std::uint8_t selection(std::int32_t x, std::int32_t y) {
        return x >= 10 && x < 70 && y >= 20 && y < 30 ? 200 : 0;
    }
    LayerBase &layer(std::int32_t row) { return *paper.layers().at(row); }
    // Starts from 0, so a pixel that can't be read counts as transparent.
    std::uint8_t alpha(std::int32_t row, std::int32_t x, std::int32_t y) {
        std::uint32_t v = 0;
        layer(row).getPixel({x, y}, v);
        return static_cast<std::uint8_t>(v >> 24);
    }
    // Layers and masks by object: a failure must leave every one of them in its place.
    struct Snapshot {
        // Layer addresses first, then mask addresses, both in row order. Equality therefore
        // notices replaced, added or reordered objects, but not changed pixels inside them; tests
        // that care about those read them separately.
        std::vector<const void *> objects;
        std::int32_t current, currentMask, secondMask;
        friend bool operator==(const Snapshot &, const Snapshot &) = default;
    };
    Snapshot snapshot() {
        Snapshot s{{}, paper.currentLayer(), paper.currentMask(), paper.secondMask()};
        for (std::int32_t i = 0; i < paper.layers().count(); ++i)
            s.objects.push_back(paper.layers().at(i));
        for (std::int32_t i = 0; i < paper.masks().count(); ++i)
            s.objects.push_back(paper.masks().at(i));
        return s;
    }
};

TEST_F(PaperMaskOps, ASingleColorLayerBecomesTheMaskAndLeaves) {
    const Snapshot before = snapshot();
    Box rect;
    std::unique_ptr<LayerBase> oldLayer;
    std::unique_ptr<Mask> oldMask;
    // Row 0 is refused for its type; the next call has a fitting layer but a mask row that doesn't
    // exist. Neither may move anything.
    EXPECT_EQ(paper.maskFromSingleColorLayer(0, 0, 2, rect, &oldLayer, &oldMask), -1)
        << "a normal layer";
    EXPECT_EQ(paper.maskFromSingleColorLayer(1, 7, 2, rect, &oldLayer, &oldMask), -1)
        << "no such mask";
    EXPECT_EQ(snapshot(), before);
    const Mask *selection = paper.masks().at(0);
    const LayerBase *single = &layer(1);
    ASSERT_EQ(paper.maskFromSingleColorLayer(1, 0, 2, rect, &oldLayer, &oldMask), 0);
    // The rectangle is the layer's painted box, not the whole paper.
    EXPECT_EQ(rect, (Box{60, 30, 15, 30}));
    // The layer leaves the paper as the same object, now owned by the caller, which an undo would
    // need to put it back.
    EXPECT_EQ(oldLayer.get(), single);
    EXPECT_EQ(oldMask.get(), selection);
    EXPECT_EQ(paper.layers().count(), 1);
    EXPECT_EQ(paper.currentLayer(), 0);
    const Mask &made = *paper.masks().at(0);
    EXPECT_EQ(made.name(), MaskList::kSelectionName);
    EXPECT_EQ(maskAt(made, 65, 40), 255);
    // (15, 25) was selected at 200 before, so 0 here shows that the old selection was dropped.
    EXPECT_EQ(maskAt(made, 15, 25), 0) << "replaced, not added";
}

TEST_F(PaperMaskOps, TheOnlyLayerNeverBecomesAMask) {
    std::unique_ptr<LayerBase> removed;
    // Removing the normal layer leaves the single-colour one alone in row 0. Its type would be
    // accepted, so the refusal comes from its being the last layer.
    ASSERT_TRUE(paper.removeLayer(0, &removed));
    const Snapshot before = snapshot();
    Box rect;
    EXPECT_EQ(paper.maskFromSingleColorLayer(0, 0, 2, rect, nullptr, nullptr), -1);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PaperMaskOps, MovingAMaskToALayerEmptiesItAndMakesTheLayerCurrent) {
    const Mask *selection = paper.masks().at(0);
    std::unique_ptr<Mask> old;
    // The new layer takes row 1 and pushes the fixture's single-colour layer to row 2. The
    // selection value 200 becomes the layer's alpha, while the mask stays in the list under its
    // name but without an image.
    ASSERT_EQ(paper.moveMaskToLayer(0, 0, 255, 0x00FF0000, 0, &old), 1);
    EXPECT_EQ(old.get(), selection);
    EXPECT_EQ(paper.currentLayer(), 1);
    EXPECT_EQ(paper.layers().count(), 3);
    EXPECT_EQ(layer(1).type(), kLayerTypeSingleColor);
    EXPECT_EQ(alpha(1, 15, 25), 200);
    EXPECT_EQ(alpha(1, 15, 35), 0);
    const Mask &emptied = *paper.masks().at(0);
    EXPECT_FALSE(emptied.hasImage());
    EXPECT_EQ(emptied.name(), MaskList::kSelectionName);
}

TEST_F(PaperMaskOps, AFailedLayerPutsTheMaskBack) {
    const Snapshot before = snapshot();
    std::unique_ptr<Mask> old;
    // The blend mode 300 makes the layer fail. The mask must end up as the same object with its
    // pixels intact, and old must stay null so that the caller doesn't own it as well.
    EXPECT_EQ(paper.moveMaskToLayer(0, 300, 255, 0, 0, &old), -1) << "no such blend mode";
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(old, nullptr);
    EXPECT_EQ(maskAt(*paper.masks().at(0), 15, 25), 200);
    // Here the first argument is the layer row and the second the mask row, so it is the mask
    // without an image that is asked for.
    EXPECT_EQ(paper.copyMaskToLayer(0, 1, 0, 255, 0), -1) << "the mask has no image";
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PaperMaskOps, CopyingAMaskToALayerLeavesTheMask) {
    const Mask *selection = paper.masks().at(0);
    ASSERT_EQ(paper.copyMaskToLayer(1, 0, 0, 128, kTeal), 2);
    EXPECT_EQ(paper.currentLayer(), 2);
    EXPECT_EQ(paper.masks().at(0), selection);
    // (69, 29) is the selection's last pixel, past the block edge at 64. Its alpha stays 200
    // because the opacity of 128 is kept as a layer attribute and not multiplied in.
    EXPECT_EQ(alpha(2, 69, 29), 200);
    EXPECT_EQ(layer(2).attrs().opacity, 128);
}

TEST_F(PaperMaskOps, LayerMaskRectIsWherePaintAndSelectionMeet) {
    // Clears the single-colour layer's paint, so that the third case has a layer that exists but
    // holds nothing.
    ASSERT_TRUE(layer(1).fillChannels({0, 0, kW, kH}, 0, 8));
    paper.masks().replaceAt(
        1, makeMask(paper.masks(), {0, 0, kW, kH}, [](auto, auto) { return std::uint8_t{0}; }),
        nullptr);
    struct Case {
        std::int32_t layer, mask;
        bool result;
        Rect rect;
    } cases[] = {
        {0, 0, true, {10, 20, 65, 30}}, // paint 5..64 x 5..64, selection 10..69 x 20..29
        {0, 1, true, {0, 0, 8, 8}},     // an image without content
        {1, 0, false, {0, 0, 8, 8}},    // a layer without paint
        {2, 0, false, {0, 0, 8, 8}},    // no layer
        {0, 2, false, {0, 0, 8, 8}},    // no mask
    };
    for (const Case &c : cases) {
        // Filled with other values first, so the 8 x 8 fallback must really be written, on failure
        // too. Since an empty mask image gives the same rectangle with true, callers have to look
        // at the result.
        Rect out{1, 2, 3, 4};
        EXPECT_EQ(paper.layerMaskRect(c.layer, c.mask, out), c.result) << c.layer << c.mask;
        EXPECT_EQ(out, c.rect) << c.layer << c.mask;
    }
    // The selection now covers columns 71..79 and the paint ends at 64, so both have content but
    // no pixel in common.
    paper.masks().replaceAt(0,
                            makeMask(paper.masks(), {0, 0, kW, kH},
                                     [](auto x, auto) { return std::uint8_t(x > 70 ? 9 : 0); }),
                            nullptr);
    Rect out;
    EXPECT_FALSE(paper.layerMaskRect(0, 0, out)) << "they do not meet";
    EXPECT_EQ(out, (Rect{0, 0, 8, 8}));
}

TEST_F(PaperMaskOps, SelectAllAndDeselectReplaceTheMaskUnderItsName) {
    ASSERT_TRUE(layer(0).fillChannels({0, 0, 1, 1}, 0, 8));
    std::unique_ptr<Mask> old;
    Box rect;
    const Mask *selection = paper.masks().at(0);
    ASSERT_TRUE(paper.selectLayerArea(0, 0, &old, rect));
    EXPECT_EQ(old.get(), selection);
    // The whole layer area is selected, not just its paint: (0, 0) lies outside the painted 5..64
    // and still becomes 255.
    EXPECT_EQ(rect, (Box{0, 0, kW, kH}));
    const Mask &all = *paper.masks().at(0);
    EXPECT_EQ(all.name(), MaskList::kSelectionName);
    EXPECT_EQ(all.rect(), rect);
    EXPECT_EQ(maskAt(all, 0, 0), 255);
    EXPECT_EQ(maskAt(all, kW - 1, kH - 1), 255);
    EXPECT_EQ(all.index(), 0);

    ASSERT_TRUE(paper.clearMask(0, &old, rect));
    // Clearing swaps in a new mask without an image; the full selection made above is handed out,
    // and old gives up the mask it held.
    EXPECT_EQ(old.get(), &all);
    EXPECT_EQ(rect, (Box{0, 0, kW, kH}));
    EXPECT_FALSE(paper.masks().at(0)->hasImage());
    EXPECT_EQ(paper.masks().at(0)->name(), MaskList::kSelectionName);

    const Snapshot before = snapshot();
    EXPECT_FALSE(paper.clearMask(0, &old, rect)) << "already empty";
    EXPECT_FALSE(paper.selectLayerArea(5, 0, &old, rect)) << "no layer";
    EXPECT_FALSE(paper.selectLayerArea(0, 4, &old, rect)) << "no mask";
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PaperMaskOps, DeletingKeepsTheLastMaskAndClampsTheIndices) {
    paper.setSecondMask(1);
    std::unique_ptr<Mask> out;
    const Mask *second = paper.masks().at(1);
    ASSERT_TRUE(paper.deleteMask(1, &out));
    EXPECT_EQ(out.get(), second);
    // The second mask pointed at the deleted row 1 and must fall back to a row that exists.
    EXPECT_EQ(paper.secondMask(), 0);
    EXPECT_FALSE(paper.deleteMask(0, &out)) << "only the selection is left";
    // A refused deletion leaves the caller's pointer alone, so it still owns the mask deleted
    // before.
    EXPECT_EQ(out.get(), second);
    EXPECT_EQ(paper.masks().count(), 1);
}

TEST_F(PaperMaskOps, InvertingTwiceGivesTheMaskBack) {
    Box rect;
    ASSERT_TRUE(paper.invertMask(0, rect));
    EXPECT_EQ(rect, (Box{0, 0, kW, kH}));
    const Mask &mask = *paper.masks().at(0);
    // Each value v becomes 255 - v: 200 gives 55 and 0 gives 255. A second pass turns 55 back into
    // 200, so nothing is lost.
    EXPECT_EQ(maskAt(mask, 15, 25), 55);
    EXPECT_EQ(maskAt(mask, 0, 0), 255);
    const Box thumb = mask.thumbBox();
    EXPECT_EQ(mask.thumbnail().getPixelPtr(thumb.x, thumb.y)[0], 255) << "the thumbnail follows";
    // The reference taken above is read after this call, so the test relies on the inversion
    // working on the same mask object.
    ASSERT_TRUE(paper.invertMask(0, rect));
    for (std::int32_t y = 0; y < kH; ++y)
        for (std::int32_t x = 0; x < kW; ++x)
            ASSERT_EQ(maskAt(mask, x, y), selection(x, y)) << x << "," << y;
    EXPECT_FALSE(paper.invertMask(1, rect)) << "no image";
}

TEST_F(PaperMaskOps, LoadingTheDrawMaskBindsTheRowSource) {
    LayerCacheCtx ctx;
    EXPECT_TRUE(paper.loadDrawMask(0, ctx, nullptr));
    EXPECT_EQ(paper.masks().outlineIndex(), 0);
    EXPECT_EQ(paper.maskRows().boundMask(), paper.masks().at(0));
    ASSERT_NE(paper.maskRows().row({15, 25}), nullptr);
    // The row pointer starts at the requested point, so element 0 is the pixel (15, 25) itself.
    EXPECT_EQ(paper.maskRows().row({15, 25})[0], 200);
    Box rect;
    ASSERT_TRUE(paper.clearMask(0, nullptr, rect));
    // Loading an empty mask succeeds but unbinds the row source, so true doesn't mean that a mask
    // is bound.
    EXPECT_TRUE(paper.loadDrawMask(0, ctx, nullptr)) << "nothing selected";
    EXPECT_EQ(paper.maskRows().boundMask(), nullptr);
}

} // namespace
} // namespace morvane
