/*
 * Checks moving layers, masked parts of layers and folder ranges by a matrix or by four corners,
 * and the preparing of edit targets. A small helper builds the parameters, corners and matrix of a
 * shift, and the fixtures pass them to the paper's transform calls. A successful transform puts
 * new objects into the lists and hands the former ones to the caller, which is what undo needs. A
 * failed one must leave objects, pixels and output arguments untouched, so the failure tests
 * compare snapshots taken before and after.
 */
#include "core/paper/layers/editTarget.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/layers/layerPtrList.h"
#include "core/paper/masks/maskList.h"
#include "core/paper/transformParams.h"
#include "support/maskFixture.h"
#include "support/paperFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace morvane {
namespace {

using test::makeMask;
using test::maskAt;

constexpr std::int32_t kW = 80;
constexpr std::int32_t kH = 70;
constexpr std::uint32_t kInk = 0xFF112233;
// One whole pixel in the 16.16 fixed point used for corners.
constexpr std::int32_t kOne = 0x10000;

Point fx(std::int32_t x, std::int32_t y) {
    return {x * kOne, y * kOne};
}

// An 80 x 70 paper with a layer cache; the bottom layer holds ink over 20..29 x 20..29 and a
// half-covered red pixel at (25, 25).
class PaperTransform : public test::PaperTest {
protected:
    // The order matters: the half-covered pixel is written over the ink and would be lost if the
    // ink came second.
    void SetUp() override {
        ASSERT_TRUE(paper.setup({kW, kH}, 72));
        ASSERT_TRUE(layer(0).fillChannels({20, 20, 10, 10}, kInk, 15));
        ASSERT_TRUE(layer(0).fillChannels({25, 25, 1, 1}, 0x80FF0000, 15));
    }
    LayerBase &layer(std::int32_t row) { return *paper.layers().at(row); }
    // Reads 0 when the layer delivers no pixel, which keeps snapshots comparable even for a layer
    // whose images were freed.
    std::uint32_t px(std::int32_t row, std::int32_t x, std::int32_t y) {
        std::uint32_t v = 0;
        layer(row).getPixel({x, y}, v);
        return v;
    }
    // The body's fields for a shift of src by (dx, dy): a matrix and the corners of the moved
    // rectangle (matrix form), or the corners of its first and last pixels (corner form).
    struct Shift {
        TransformParams params;
        Point corners[4];
        // Two rows of three: x' = m[0]x + m[1]y + m[2] and y' = m[3]x + m[4]y + m[5]. The default
        // is the identity, so a shift sets only elements 2 and 5.
        double matrix[6] = {1, 0, 0, 0, 1, 0};
    };
    // Builds the same move in either form. The corners run clockwise from the top left.
    static Shift shift(Box src, std::int32_t dx, std::int32_t dy, bool matrixForm,
                       std::uint8_t keepRest = 0, std::int16_t mask = -1) {
        Shift s;
        s.params.srcRect = src;
        s.params.matrixForm = matrixForm;
        s.params.keepRest = keepRest;
        s.params.maskIndex = mask;
        s.params.margin = 2;
        s.params.interpolation = 1;
        s.matrix[2] = dx;
        s.matrix[5] = dy;
        // The matrix form names the far edge and the corner form the last pixel. Moving {20, 20,
        // 10, 10} by (30, 5) gives x from 50 to 60 and y from 25 to 35 in the matrix form, but 50
        // to 59 and 25 to 34 in the corner form.
        const std::int32_t in = matrixForm ? 0 : 1;
        const std::int32_t l = src.x + dx, t = src.y + dy;
        const std::int32_t r = l + src.w - in, b = t + src.h - in;
        s.corners[0] = fx(l, t);
        s.corners[1] = fx(r, t);
        s.corners[2] = fx(r, b);
        s.corners[3] = fx(l, b);
        return s;
    }
    // The matrix pointer has to agree with params.matrixForm, so the corner form passes null. With
    // old set to null the caller does not ask for the former layer.
    bool transform(std::int32_t row, const Shift &s, Box &rect, std::unique_ptr<LayerBase> *old) {
        return paper.transformLayer(ctx, row, s.params.maskIndex, s.params, s.corners,
                                    s.params.matrixForm ? s.matrix : nullptr, rect, old);
    }
    // Every layer and mask object and every pixel of the paper's layers.
    struct Snapshot {
        // Objects are compared by address, so a layer replaced by an identical copy still counts
        // as a change. Mask pixels are not recorded, only which mask objects are in the list.
        std::vector<const void *> objects;
        std::vector<std::uint32_t> pixels;
        friend bool operator==(const Snapshot &, const Snapshot &) = default;
    };
    // Walks the paper area of each row, so pixels a layer may hold outside the paper are not
    // covered.
    Snapshot snapshot() {
        Snapshot s;
        for (std::int32_t i = 0; i < paper.layers().count(); ++i) {
            s.objects.push_back(paper.layers().at(i));
            for (std::int32_t y = 0; y < kH; ++y)
                for (std::int32_t x = 0; x < kW; ++x)
                    s.pixels.push_back(px(i, x, y));
        }
        for (std::int32_t i = 0; i < paper.masks().count(); ++i)
            s.objects.push_back(paper.masks().at(i));
        return s;
    }
    LayerCacheCtx ctx;
};

TEST_F(PaperTransform, ReplacingMovesTheSourceAndKeepsColoursOfPartlyCoveredPixels) {
    const LayerBase *before = &layer(0);
    Box rect;
    std::unique_ptr<LayerBase> old;
    ASSERT_TRUE(transform(0, shift({20, 20, 10, 10}, 30, 5, true), rect, &old));
    // The former layer object itself comes out, not a copy, and the caller now owns it.
    EXPECT_EQ(old.get(), before);
    EXPECT_EQ(layer(0).rect(), (Box{0, 0, kW, kH}));
    EXPECT_EQ(px(0, 50, 25), kInk);
    // The last pixel of the moved square: 29 + 30 = 59 and 29 + 5 = 34. A corner taken one pixel
    // short would leave it empty.
    EXPECT_EQ(px(0, 59, 34), kInk);
    EXPECT_EQ(px(0, 22, 22) >> 24, 0u) << "the whole layer was replaced";
    // The half-covered pixel at (25, 25) lands on (55, 30). The shift is by whole pixels, so its
    // colour and alpha must come back exactly.
    EXPECT_EQ(px(0, 55, 30), 0x80FF0000u) << "the colour is resampled weighted, not kept so";
    // The former content and the drawn area.
    EXPECT_EQ(rect.position(), (Point{20, 20}));
    // The area must span both places, since the old one was cleared and the new one drawn: from 20
    // up to at least 60 across and 35 down.
    EXPECT_GE(rect.x + rect.w, 60);
    EXPECT_GE(rect.y + rect.h, 35);
}

TEST_F(PaperTransform, ResamplingASoftEdgeKeepsItsColour) {
    // One colour under a ramp of coverage, moved by half a pixel with linear sampling: the
    // coverage is resampled, the colour must stay the colour wherever anything is left.
    LayerBase &l = layer(0);
    // Clears the ink of the fixture, whose other colours would break the single-colour check
    // below.
    ASSERT_TRUE(l.fillChannels({0, 0, kW, kH}, 0x00000000, 15));
    // Sixteen columns with alpha 0, 16, 32 and so on up to 240, all with the colour 0xC04020.
    for (std::int32_t x = 0; x < 16; ++x)
        ASSERT_TRUE(
            l.fillChannels({20 + x, 20, 1, 16}, (std::uint32_t(x * 16) << 24) | 0xC04020, 15));
    Shift s = shift({20, 20, 16, 16}, 10, 3, true);
    s.params.interpolation = 2;
    // Replaces the whole-pixel shift with a fractional one, so that neighbouring columns of
    // different alpha are really mixed.
    s.matrix[2] = 10.5;
    s.matrix[5] = 3.25;
    Box rect;
    ASSERT_TRUE(transform(0, s, rect, nullptr));
    std::int32_t seen = 0;
    for (std::int32_t y = 0; y < kH; ++y)
        for (std::int32_t x = 0; x < kW; ++x) {
            const std::uint32_t v = px(0, x, y);
            // A pixel without coverage has no meaningful colour, so it is left out.
            if ((v >> 24) == 0)
                continue;
            ++seen;
            // Weighted colours have 8 bits, so dividing by a small alpha magnifies their
            // rounding: one level of a weighted byte is 255 / alpha levels of the colour.
            const int slack = static_cast<int>(255 / (v >> 24)) + 1;
            // At alpha 16 the slack is 255 / 16 + 1 = 16 levels, at alpha 255 it is 2. A fixed
            // tolerance would be too strict for faint pixels or too loose for solid ones.
            for (int shiftBits : {0, 8, 16}) {
                const int got = static_cast<int>((v >> shiftBits) & 0xFF);
                const int want = static_cast<int>((0xC04020u >> shiftBits) & 0xFF);
                ASSERT_NEAR(got, want, slack) << x << "," << y << " " << std::hex << v;
            }
        }
    // Keeps the loop from passing on an empty result. The source has 15 columns of 16 pixels with
    // some coverage, 240 in all.
    EXPECT_GT(seen, 100);
}

TEST_F(PaperTransform, TheCornerFormDrawsWithoutWeightingAndKeepingTheRestMerges) {
    Box rect;
    // With keepRest set the moved pixels are merged into the old content, so the source square is
    // still there, and no layer is added to the list.
    ASSERT_TRUE(transform(0, shift({20, 20, 10, 10}, 30, 5, false, 1), rect, nullptr));
    EXPECT_EQ(px(0, 22, 22), kInk) << "the rest is kept";
    EXPECT_EQ(px(0, 52, 27), kInk);
    EXPECT_EQ(px(0, 55, 30), 0x80FF0000u);
    EXPECT_EQ(paper.layers().count(), 1);
}

TEST_F(PaperTransform, FailuresLeaveThePaperAsItWas) {
    // Gives mask 0 zero coverage for the last case below, and does so before the snapshot because
    // that records the mask object.
    paper.masks().replaceAt(
        0, makeMask(paper.masks(), {0, 0, kW, kH}, [](auto, auto) { return 0; }), nullptr);
    const Snapshot before = snapshot();
    const Box src{20, 20, 10, 10};
    Shift nan = shift(src, 1, 1, true);
    nan.matrix[0] = std::numeric_limits<double>::quiet_NaN();
    Shift far = shift(src, 1, 1, false);
    // Far outside an 80-pixel paper, yet 30000 * 65536 = 1966080000 still fits a signed 32-bit
    // value, so the refusal is not caused by overflow here.
    far.corners[2].x = 30000 * kOne;
    Shift noMatrix = shift(src, 1, 1, true);
    struct Case {
        const char *what;
        std::int32_t row;
        Shift s;
        // Kept apart from the parameters so that one case can announce the matrix form and still
        // pass no matrix.
        bool withMatrix;
    } cases[] = {
        {"a matrix that is not a number", 0, nan, true},
        {"the matrix form without a matrix", 0, noMatrix, false},
        {"corners far beyond the paper", 0, far, false},
        {"no such row", 3, shift(src, 1, 1, true), true},
        {"no such mask", 0, shift(src, 1, 1, true, 0, 4), true},
        {"a mask without content", 0, shift(src, 1, 1, true, 0, 0), true},
    };
    for (const Case &c : cases) {
        // Odd starting values show whether a failing call wrote to the box. A box that began empty
        // could hide that.
        Box rect{7, 7, 7, 7};
        std::unique_ptr<LayerBase> old;
        EXPECT_FALSE(paper.transformLayer(ctx, c.row, c.s.params.maskIndex, c.s.params, c.s.corners,
                                          c.withMatrix ? c.s.matrix : nullptr, rect, &old))
            << c.what;
        EXPECT_EQ(old, nullptr) << c.what;
        EXPECT_EQ(rect, (Box{7, 7, 7, 7})) << c.what;
        EXPECT_EQ(snapshot(), before) << c.what;
    }
}

// The layer is inked over 10..49 x 10..29; the selection covers 10..29 x 10..29.
class PaperMaskedTransform : public PaperTransform {
protected:
    // Half of the inked area is selected, so each test can see both a part that moves and a part
    // that must stay.
    void SetUp() override {
        ASSERT_TRUE(paper.setup({kW, kH}, 72));
        ASSERT_TRUE(layer(0).fillChannels({10, 10, 40, 20}, kInk, 15));
        paper.masks().replaceAt(0, makeMask(paper.masks(), {0, 0, kW, kH}, selected), nullptr);
    }
    static std::uint8_t selected(std::int32_t x, std::int32_t y) {
        return x >= 10 && x < 30 && y >= 10 && y < 30 ? 255 : 0;
    }
    // Works on row 0. The old mask pointer does more than return an object: passing null leaves
    // the selection where it is.
    bool transformWithMask(const Shift &s, Box &rect, std::unique_ptr<LayerBase> *old,
                           std::unique_ptr<Mask> *oldMask) {
        return paper.transformLayerWithMask(ctx, 0, s.params.maskIndex, s.params, s.corners,
                                            s.params.matrixForm ? s.matrix : nullptr, rect, old,
                                            oldMask);
    }
};

TEST_F(PaperMaskedTransform, TheSelectedPartMovesWithItsMask) {
    // All four combinations of keeping the rest and of form run on the same paper, so each pass
    // has to start from the same state.
    for (std::uint8_t keepRest : {0, 1}) {
        for (bool matrixForm : {true, false}) {
            SCOPED_TRACE(testing::Message() << int(keepRest) << matrixForm);
            const Mask *selection = paper.masks().at(0);
            const LayerBase *before = &layer(0);
            Box rect;
            std::unique_ptr<LayerBase> old;
            std::unique_ptr<Mask> oldMask;
            // The selected square 10..29 x 10..29 lands on 55..74 x 40..59, so (60, 45) comes from
            // (15, 15).
            ASSERT_TRUE(transformWithMask(shift({10, 10, 20, 20}, 45, 30, matrixForm, keepRest, 0),
                                          rect, &old, &oldMask));
            EXPECT_EQ(old.get(), before);
            EXPECT_EQ(oldMask.get(), selection);
            EXPECT_EQ(px(0, 60, 45), kInk);
            EXPECT_EQ(px(0, 40, 15), kInk) << "outside the selection";
            // At the source the ink is gone when the rest is dropped and still solid when it is
            // kept. The unselected ink at (40, 15) stays either way.
            EXPECT_EQ(px(0, 15, 15) >> 24, keepRest ? 0xFFu : 0u);
            const Mask &moved = *paper.masks().at(0);
            EXPECT_EQ(moved.name(), MaskList::kSelectionName);
            EXPECT_EQ(maskAt(moved, 60, 45), 255);
            // The mask leaves its old place even when keepRest left the pixels there.
            EXPECT_EQ(maskAt(moved, 15, 15), 0);
            EXPECT_EQ(rect, layer(0).rect());
            // Puts the selection and the ink back for the next pass. The layer is cleared first,
            // or the ink moved to 55..74 would remain and satisfy the next check by itself.
            paper.masks().replaceAt(0, makeMask(paper.masks(), {0, 0, kW, kH}, selected), nullptr);
            ASSERT_TRUE(layer(0).fill(0));
            ASSERT_TRUE(layer(0).fillChannels({10, 10, 40, 20}, kInk, 15));
        }
    }
}

// The layer part still moves when no old mask is asked for, but the same mask object stays with
// its coverage in place.
TEST_F(PaperMaskedTransform, WithoutAskingForTheMaskItStays) {
    const Mask *selection = paper.masks().at(0);
    Box rect;
    ASSERT_TRUE(
        transformWithMask(shift({10, 10, 20, 20}, 45, 30, true, 0, 0), rect, nullptr, nullptr));
    EXPECT_EQ(paper.masks().at(0), selection);
    EXPECT_EQ(maskAt(*selection, 15, 15), 255);
    EXPECT_EQ(px(0, 60, 45), kInk);
}

TEST_F(PaperMaskedTransform, AFailedTransformKeepsLayerAndMask) {
    const Snapshot before = snapshot();
    Shift s = shift({10, 10, 20, 20}, 45, 30, true, 0, 0);
    // The determinant becomes 1 * 0 - 0 * 0 = 0, so the matrix has no inverse to find source
    // pixels with.
    s.matrix[4] = 0; // singular
    Box rect;
    std::unique_ptr<Mask> oldMask;
    EXPECT_FALSE(transformWithMask(s, rect, nullptr, &oldMask));
    Shift noMask = shift({10, 10, 20, 20}, 45, 30, true, 0, -1);
    EXPECT_FALSE(transformWithMask(noMask, rect, nullptr, &oldMask)) << "no mask to cut by";
    EXPECT_EQ(oldMask, nullptr);
    EXPECT_EQ(snapshot(), before);
}

// Row 0 background; row 1 a folder holding rows 2 and 3 (inked, shown) and row 4 (hidden).
class PaperFolderTransform : public PaperTransform {
protected:
    // Each layer goes in above the one before, and its depth must be set before renumber, which
    // makes the three rows count as descendants of the folder. The ink starts at x = 10, 20 and
    // 30, so rows can be told apart by position.
    void SetUp() override {
        ASSERT_TRUE(paper.setup({kW, kH}, 72));
        ASSERT_EQ(paper.layers().addFolder(0, 255, true, 0, nullptr), 1);
        for (std::int32_t i = 0; i < 3; ++i) {
            const std::int32_t row =
                paper.layers().addLayer(1 + i, {0, 0, kW, kH}, 0, 255, kLayerTypeNormal);
            ASSERT_EQ(row, 2 + i);
            layer(row).setDepth(1);
            ASSERT_TRUE(layer(row).fillChannels({10 + 10 * i, 10, 5, 5}, kInk, 15));
        }
        layer(4).attrs().visible = 0;
        paper.layers().renumber();
        ASSERT_EQ(paper.layers().descendantCount(1), 3);
    }
    // The range starts at row 2, so the folder row itself is not part of it. The sign of the mask
    // index picks the plain or the masked call, and the old mask matters only to the latter.
    std::int32_t transformFolder(const Shift &s, Box &rect, std::unique_ptr<LayerPtrList> *out,
                                 std::unique_ptr<Mask> *oldMask = nullptr) {
        const double *m = s.params.matrixForm ? s.matrix : nullptr;
        return s.params.maskIndex < 0
                   ? paper.transformFolder(ctx, 2, 3, s.params, s.corners, m, rect, out)
                   : paper.transformFolderWithMask(ctx, 2, 3, s.params, s.corners, m, rect, out,
                                                   oldMask);
    }
};

TEST_F(PaperFolderTransform, EveryShownLayerMovesAndHandsItsFormerSelfOut) {
    std::vector<const LayerBase *> before;
    for (std::int32_t i = 0; i < paper.layers().count(); ++i)
        before.push_back(&layer(i));
    Box rect;
    std::unique_ptr<LayerPtrList> out;
    // The result is the number of layers moved: 2, since row 4 is hidden.
    ASSERT_EQ(transformFolder(shift({0, 0, kW, kH}, 0, 40, true), rect, &out), 2);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->count(), 2);
    EXPECT_EQ(out->at(0), before[2]);
    EXPECT_EQ(out->at(1), before[3]);
    // A layer handed out keeps its row number, which tells where it belongs.
    EXPECT_EQ(out->at(1)->index(), 3);
    EXPECT_EQ(&layer(4), before[4]) << "hidden";
    EXPECT_EQ(&layer(1), before[1]) << "the folder itself";
    // Ink from y = 12 is found at 12 + 40 = 52, in each layer at its own x.
    EXPECT_EQ(px(2, 12, 52), kInk);
    EXPECT_EQ(px(3, 22, 52), kInk);
    EXPECT_EQ(layer(3).depth(), 1);
    // The union of the source, y 0 to 69, and its moved place, y 40 to 109, gives a height of 110.
    // It is not clipped to the paper.
    EXPECT_EQ(rect, (Box{0, 0, kW, kH + 40}));
}

TEST_F(PaperFolderTransform, AHiddenFolderHidesTheWholeRange) {
    // Rows 2..4 become a hidden folder holding rows 3 and 4.
    std::unique_ptr<LayerBase> removed;
    // Removing row 2 moves the two layers above it down, and the new folder at row 2 pushes them
    // back to rows 3 and 4.
    ASSERT_TRUE(paper.removeLayer(2, &removed));
    ASSERT_EQ(paper.layers().addFolder(1, 255, false, 1, nullptr), 2);
    layer(3).setDepth(2);
    layer(4).setDepth(2);
    // Row 4 is now shown by its own flag, so just the hidden folder above it in the hierarchy can
    // keep it out.
    layer(4).attrs().visible = 1;
    paper.layers().renumber();
    const Snapshot before = snapshot();
    Box rect;
    std::unique_ptr<LayerPtrList> out;
    const Shift s = shift({20, 20, 10, 10}, 5, 5, true);
    // Nothing to move is not a failure: the result is 0 with an empty list, where a failure gives
    // -1 and no list.
    EXPECT_EQ(transformFolder(s, rect, &out), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->count(), 0);
    EXPECT_EQ(rect, s.params.srcRect);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PaperFolderTransform, APartWayFailurePutsEveryRowBack) {
    // Row 2 comes first and can be transformed, so the failure at row 3 tests that finished work
    // is taken back. The snapshot follows the freeing, so the missing images belong to the
    // expected state.
    layer(3).freeImages(); // the second shown layer cannot be prepared
    const Snapshot before = snapshot();
    Box rect{1, 1, 1, 1};
    std::unique_ptr<LayerPtrList> out;
    EXPECT_EQ(transformFolder(shift({0, 0, kW, kH}, 0, 40, true), rect, &out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(rect, (Box{1, 1, 1, 1}));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(paper.transformFolder(ctx, 3, 5, shift({0, 0, kW, kH}, 0, 1, true).params,
                                    shift({0, 0, kW, kH}, 0, 1, true).corners, nullptr, rect, &out),
              -1)
        << "beyond the list";
}

TEST_F(PaperFolderTransform, WithTheMaskEveryPartMovesAndTheMaskOnce) {
    paper.masks().replaceAt(0,
                            makeMask(paper.masks(), {0, 0, kW, kH},
                                     [](auto x, auto) { return std::uint8_t(x < 20 ? 255 : 0); }),
                            nullptr);
    const Mask *selection = paper.masks().at(0);
    Box rect;
    std::unique_ptr<LayerPtrList> out;
    std::unique_ptr<Mask> oldMask;
    // The selection covers x below 20, so it holds the ink of row 2 and none of row 3. Row 3 still
    // counts among the 2 layers. One mask serves both and must move just once: x = 5 goes to 45,
    // not to 85.
    ASSERT_EQ(transformFolder(shift({0, 0, 20, kH}, 40, 0, true, 0, 0), rect, &out, &oldMask), 2);
    EXPECT_EQ(oldMask.get(), selection);
    EXPECT_EQ(px(2, 52, 12), kInk) << "the selected part moved";
    EXPECT_EQ(px(2, 12, 12) >> 24, 0u);
    EXPECT_EQ(px(3, 22, 12), kInk) << "outside the selection";
    EXPECT_EQ(maskAt(*paper.masks().at(0), 45, 5), 255);
    EXPECT_EQ(maskAt(*paper.masks().at(0), 5, 5), 0);
}

TEST_F(PaperTransform, EditTargetsFollowTheMaskAndTheFirstOption) {
    // The mask edge at x = 25 cuts through the ink at 20..29, giving inked pixels on both sides of
    // it.
    paper.masks().replaceAt(0,
                            makeMask(paper.masks(), {0, 0, kW, kH},
                                     [](auto x, auto) { return std::uint8_t(x < 25 ? 255 : 0); }),
                            nullptr);
    LayerBase *row = &layer(0);
    {
        EditTarget t;
        t.layerIndex = 0;
        t.kind = EditTarget::kLayer;
        t.margin = 3;
        ASSERT_TRUE(paper.prepareEditTarget(t));
        // Without a mask the target owns a copy of the layer, and there is no second layer.
        EXPECT_TRUE(t.layerCopy.owns());
        EXPECT_EQ(t.secondLayer.layer, nullptr);
        EXPECT_EQ(t.rect, row->rect());
    }
    // Option 0 lets the target refer to the paper's own layer, option 1 gives it a copy that it
    // owns. The second layer is owned in both cases and holds the selected part.
    for (std::uint8_t cut : {0, 1}) {
        EditTarget t;
        t.layerIndex = 0;
        t.maskIndex = 0;
        t.kind = EditTarget::kMask;
        t.copyOption = cut;
        ASSERT_TRUE(paper.prepareEditTarget(t));
        EXPECT_EQ(t.layerCopy.owns(), cut == 1);
        EXPECT_EQ(t.layerCopy.layer == row, cut == 0);
        ASSERT_TRUE(t.secondLayer.owns());
        std::uint32_t v = 0;
        ASSERT_TRUE(t.secondLayer.layer->getPixel({22, 22}, v));
        EXPECT_EQ(v, kInk) << "the inside moves";
        // This pixel is inked in the source, so the mask is what empties it.
        ASSERT_TRUE(t.secondLayer.layer->getPixel({27, 22}, v));
        EXPECT_EQ(v >> 24, 0u);
    }
    EditTarget none;
    none.layerIndex = 0;
    none.maskIndex = 1;
    none.kind = EditTarget::kMask;
    EXPECT_FALSE(paper.prepareEditTarget(none)) << "no such mask";
    // With the mask index back at -1, this kind is refused as well.
    none.kind = EditTarget::kLayerWithMargin;
    none.maskIndex = -1;
    EXPECT_FALSE(paper.prepareEditTarget(none));
}

} // namespace
} // namespace morvane
