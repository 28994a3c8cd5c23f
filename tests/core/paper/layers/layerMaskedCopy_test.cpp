/*
 * Checks how a selection mask cuts, copies, fills and moves layer contents. The byte rules come
 * first, then whole-layer copies and cuts on a small paper, then loading a mask into a layer's
 * coverage, and at the end moving the selected part of one layer or of a whole folder. Later
 * fixtures build on earlier ones: each adds paint or rows to the list set up by its base. Refused
 * or failed operations are checked by comparing object addresses, output arguments and pixels with
 * their state before the call.
 */
#include "core/paper/layers/layerMaskedCopy.h"

#include "core/base/blkImgChannel.h"
#include "core/base/blkPlanes.h"
#include "core/base/paperLimits.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/masks/maskList.h"
#include "core/paper/paper.h"
#include "platform/cpuLevel.h"
#include "support/layerStackFixture.h"
#include "support/maskFixture.h"
#include "support/rationedList.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

using test::makeMask;

// Keeping scales the alpha: 200 * 128 / 255 = 100. Removing isn't the plain difference: the
// expected bytes are those that give the old alpha back when the kept part is laid over the rest.
// For 200 and 128 that is (200 - 100) * 255 / (255 - 100) = 164, and for 255 and 128 it is 127 *
// 255 / 127 = 255.
TEST(CoverageRules, KeepAndRemoveInside) {
    struct Case {
        std::uint8_t a, m, keep, remove;
    } cases[] = {
        {200, 128, 100, 164}, // partial selection of a partly opaque pixel
        {200, 255, 200, 0},   // fully selected: removing clears it
        {200, 0, 0, 200},     // unselected: removing keeps it
        {0, 128, 0, 0},       // nothing to cut
        {255, 254, 254, 255}, // an opaque pixel stays opaque outside a full mask
        {255, 128, 128, 255},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(keepInsideByte(c.a, c.m), c.keep) << int{c.a} << " " << int{c.m};
        EXPECT_EQ(removeInsideByte(c.a, c.m), c.remove) << int{c.a} << " " << int{c.m};
    }
}

// A 40 x 30 paper whose bottom layer is opaque 0x80402010 over its own canvas; the selection
// is the square 10..20 x 5..15 at 255 with one pixel (12, 7) at 128, inside a mask image
// that covers only 5..25 x 0..20.
class MaskedCopy : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(paper.setup({40, 30}, 72));
        // The alpha byte is 0xC8, or 200, so the half-selected pixel splits into the 100 and 164
        // of the byte rules.
        list().at(0)->fill(0xC8402010);
        list().at(0)->setName("下絵");
        mask = makeMask(masks, {5, 0, 20, 20}, [](auto x, auto y) -> std::uint8_t {
            // The exception has to come before the square's test, since the pixel lies inside the
            // square.
            if (x == 12 && y == 7)
                return 128;
            return x >= 10 && x < 20 && y >= 5 && y < 15 ? 255 : 0;
        });
        ASSERT_NE(mask, nullptr);
    }
    LayerList &list() { return paper.layers(); }
    // A fatal assertion can't be used in a function that returns a value, so a failed read is
    // recorded and gives 0.
    static std::uint32_t px(const LayerBase &l, int x, int y) {
        std::uint32_t v = 0;
        EXPECT_TRUE(l.getPixel({x, y}, v)) << x << "," << y;
        return v;
    }
    PaperLimits limits;
    Paper paper{&limits};
    // The size is asked for through a callable, because the paper gets its real size only in
    // SetUp, after this member is built.
    MaskList masks{[this] { return paper.size(); }};
    std::unique_ptr<Mask> mask;
};

TEST_F(MaskedCopy, KeepsOnlyTheInsideOrOnlyTheOutside) {
    const LayerBase &src = *list().at(0);
    auto inside = maskedCopy(list(), src, *mask, true, false);
    auto outside = maskedCopy(list(), src, *mask, false, false);
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(inside->name(), "下絵");
    // Pixels that are cut away lose their alpha but keep their colour, hence 0x00402010 and not 0.
    // At (12, 7) the two parts hold 0x64 = 100 and 0xA4 = 164.
    struct Probe {
        int x, y;
        std::uint32_t in, out;
    } probes[] = {
        {15, 10, 0xC8402010, 0x00402010}, {12, 7, 0x64402010, 0xA4402010},
        {7, 10, 0x00402010, 0xC8402010},  // inside the mask image, unselected
        {30, 25, 0x00402010, 0xC8402010}, // outside the mask image altogether
        {0, 0, 0x00402010, 0xC8402010},
    };
    for (const Probe &p : probes) {
        EXPECT_EQ(px(*inside, p.x, p.y), p.in) << p.x << "," << p.y;
        EXPECT_EQ(px(*outside, p.x, p.y), p.out) << p.x << "," << p.y;
    }
    // The source is untouched.
    EXPECT_EQ(px(src, 15, 10), 0xC8402010u);
}

TEST_F(MaskedCopy, GrowCoversThePaperAndASelectionBeyondIt) {
    // The mask spans -10..10 x 20..40, and its selected corner lies entirely off the 40 x 30
    // paper.
    auto wide = makeMask(masks, {-10, 20, 20, 20},
                         [](auto x, auto y) -> std::uint8_t { return x < 0 && y >= 35 ? 255 : 0; });
    ASSERT_NE(wide, nullptr);
    auto copy = maskedCopy(list(), *list().at(0), *wide, true, true);
    ASSERT_NE(copy, nullptr);
    // The result is the union of paper and selection: x from -10 to 40 is 50 wide, y from 0 to 40
    // is 40 high.
    EXPECT_EQ(copy->rect(), (Box{-10, 0, 50, 40}));
    EXPECT_EQ(px(*copy, 5, 5) >> 24, 0u);
}

TEST_F(MaskedCopy, AnEmptyMaskGivesNothing) {
    auto empty = makeMask(masks, {0, 0, 8, 8}, [](auto, auto) -> std::uint8_t { return 0; });
    // Even keeping the outside, where nothing would be cut, gives null when no pixel is selected.
    EXPECT_EQ(maskedCopy(list(), *list().at(0), *empty, false, false), nullptr);
    const Mask bare(0, &masks); // no image: selects nothing
    EXPECT_EQ(maskedCopy(list(), *list().at(0), bare, true, false), nullptr);
}

TEST_F(MaskedCopy, SingleColourLayersCutTheirCoverage) {
    const std::int32_t row = list().addLayer(0, {0, 0, 40, 30}, 0, 255, kLayerTypeSingleColor);
    ASSERT_GE(row, 0);
    LayerBase &layer = *list().at(row);
    layer.setColor(0x0000FF);
    // Coverage starts at 255, so the cut passes the mask byte through: 255 * 128 / 255 = 128 at
    // (12, 7).
    ASSERT_TRUE(layer.fillChannels(layer.rect(), 0xFF000000, 8));
    auto inside = maskedCopy(list(), layer, *mask, true, false);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(px(*inside, 12, 7) >> 24, 128u);
    EXPECT_EQ(px(*inside, 7, 7) >> 24, 0u);
}

TEST_F(MaskedCopy, CutLeavesTheRestBelowAndThePartAbove) {
    std::unique_ptr<LayerBase> old;
    // Row 0 is replaced by what the cut leaves, the selected part goes in at row 1, and the
    // original object is handed out through old.
    const std::int32_t at = cutMaskedToNewLayer(list(), 0, *mask, &old, false);
    ASSERT_EQ(at, 1);
    ASSERT_EQ(list().count(), 2);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(px(*old, 15, 10), 0xC8402010u);
    EXPECT_EQ(list().at(0)->name(), "下絵");
    EXPECT_EQ(list().at(1)->name(), "下絵");
    EXPECT_EQ(px(*list().at(0), 15, 10) >> 24, 0u);
    EXPECT_EQ(px(*list().at(1), 15, 10) >> 24, 0xC8u);
    EXPECT_EQ(list().at(0)->index(), 0);
    EXPECT_EQ(list().at(1)->index(), 1);
}

TEST_F(MaskedCopy, CopyAndCutRefuseWithoutChangingTheStack) {
    auto empty = makeMask(masks, {0, 0, 8, 8}, [](auto, auto) -> std::uint8_t { return 0; });
    std::unique_ptr<LayerBase> old;
    // The address is kept because a replaced row could look the same and still be another object.
    const LayerBase *before = list().at(0);
    EXPECT_EQ(cutMaskedToNewLayer(list(), 0, *empty, &old, false), -1);
    EXPECT_EQ(copyMaskedToNewLayer(list(), 5, *mask, false), -1);
    EXPECT_EQ(list().count(), 1);
    EXPECT_EQ(list().at(0), before);
    EXPECT_EQ(old, nullptr);
    // The same call with a valid row succeeds, so the refusals above come from their arguments and
    // not from the fixture.
    EXPECT_EQ(copyMaskedToNewLayer(list(), 0, *mask, false), 1);
    EXPECT_EQ(px(*list().at(1), 12, 7) >> 24, 0x64u);
}

// ---- Loading a mask into a layer's coverage and moving masked contents -------------------

std::uint8_t alphaOf(const LayerBase &layer, std::int32_t x, std::int32_t y) {
    return static_cast<std::uint8_t>(test::pixelAt(layer, x, y) >> 24);
}

// A 100 x 80 paper (it crosses block edges) with a list whose layer factory can run dry.
class MaskIntoLayers : public ::testing::Test {
protected:
    static constexpr Size kPaper{100, 80};
    void SetUp() override {
        list.setPaperSize(kPaper);
        masks.setPaperSize(kPaper);
    }
    // Lets a loop start each case afresh, with its layer at row 0 again.
    void clearList() {
        while (list.count() > 0)
            list.removeAt(0);
    }
    // A layer of the type over rect whose alpha is fn.
    LayerBase &addLayer(std::int32_t type, const Box &rect, const test::PixelFn &fn) {
        // The new layer goes on top of the stack; the row is taken from the result because an
        // empty list passes -1 here.
        const std::int32_t row = list.addLayer(list.count() - 1, rect, 0, 255, type);
        EXPECT_GE(row, 0);
        LayerBase &layer = *list.at(row);
        layer.setColor(0x00336699);
        std::vector<std::uint8_t> line(static_cast<std::size_t>(rect.w));
        for (std::int32_t y = rect.y; y < rect.y + rect.h; ++y) {
            for (std::int32_t x = 0; x < rect.w; ++x)
                line[static_cast<std::size_t>(x)] = fn(rect.x + x, y);
            // Only plane 3, the alpha, is written, so a normal layer keeps the colours it was
            // created with.
            layer.image()->plane(3)->writeRow({rect.x, y}, rect.w, line.data(),
                                              static_cast<std::uint32_t>(rect.w));
        }
        return layer;
    }
    PaperLimits limits;
    test::RationedList list{&limits};
    MaskList masks;
};

// The canvas spans -20..130 x 0..80 and the mask -10..90 x 5..75, so every side of the canvas has
// a strip the mask doesn't reach. There, replacing and intersecting must give 0 while adding and
// subtracting keep the layer's byte.
TEST_F(MaskIntoLayers, EveryModeAgainstAPerPixelReference) {
    const Box canvas{-20, 0, 150, 80};
    const Box maskRect{-10, 5, 100, 70};
    const auto layerAlpha = [](std::int32_t x, std::int32_t y) -> std::uint8_t {
        // The cast wraps modulo 256, which spreads values over the whole byte range. At (20, 10)
        // the layer has 140 + 130 = 270, stored as 14, and the mask has 170: replace and add give
        // 170, subtract 0, intersect 14 * 170 / 255 = 9.
        return static_cast<std::uint8_t>(x * 7 + y * 13);
    };
    const auto maskByte = [](std::int32_t x, std::int32_t y) -> std::uint8_t {
        return static_cast<std::uint8_t>(x * 5 + y * 3 + 40);
    };
    auto mask = test::makeMask(masks, maskRect, maskByte);
    ASSERT_NE(mask, nullptr);
    const auto inMask = [&](std::int32_t x, std::int32_t y) {
        return x >= maskRect.x && x < maskRect.x + maskRect.w && y >= maskRect.y &&
               y < maskRect.y + maskRect.h;
    };
    const struct {
        std::int32_t mode;
        std::uint8_t (*rule)(std::uint8_t d, std::uint8_t m);
    } modes[] = {
        {kMaskReplace, [](std::uint8_t, std::uint8_t m) { return m; }},
        {kMaskAdd, [](std::uint8_t d, std::uint8_t m) { return std::max(d, m); }},
        {kMaskSubtract,
         [](std::uint8_t d, std::uint8_t m) {
             return static_cast<std::uint8_t>(d > m ? d - m : 0);
         }},
        {kMaskIntersect,
         [](std::uint8_t d, std::uint8_t m) { return static_cast<std::uint8_t>(d * m / 255); }},
    };
    for (const auto &c : modes) {
        SCOPED_TRACE(c.mode);
        clearList();
        LayerBase &layer = addLayer(kLayerTypeSingleColor, canvas, layerAlpha);
        Box changed;
        std::unique_ptr<BlkImgChannel> old;
        ASSERT_TRUE(loadMaskIntoLayer(list, 0, *mask, c.mode, changed, &old));
        ASSERT_NE(old, nullptr);
        // Mismatches are counted, so a broken mode reports one number and not a failure for each
        // of 12,000 pixels.
        int wrong = 0;
        for (std::int32_t y = canvas.y; y < canvas.y + canvas.h; ++y) {
            for (std::int32_t x = canvas.x; x < canvas.x + canvas.w; ++x) {
                const std::uint8_t d = layerAlpha(x, y);
                // Outside its rectangle the mask reads as 0.
                const std::uint8_t want = c.rule(d, inMask(x, y) ? maskByte(x, y) : 0);
                wrong += alphaOf(layer, x, y) != want ? 1 : 0;
                // The channel handed back must hold the coverage from before the load, at the same
                // paper coordinates.
                wrong += *old->pixelAddress(Point{x, y}) != d ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(changed, canvas) << "the content before covered the whole canvas";
    }
}

TEST_F(MaskIntoLayers, EqualBytesSubtractToNothingAndTheLargerByteIsKept) {
    const auto flat = [](std::uint8_t v) {
        return [v](std::int32_t, std::int32_t) -> std::uint8_t { return v; };
    };
    const struct {
        std::int32_t mode;
        std::uint8_t layer, mask, want;
    } cases[] = {
        {kMaskSubtract, 90, 90, 0},
        {kMaskAdd, 90, 60, 90},
        {kMaskAdd, 60, 90, 90},
        {kMaskIntersect, 200, 128, 100},
    };
    for (const auto &c : cases) {
        clearList();
        LayerBase &layer = addLayer(kLayerTypeNormal, Box::fromSize(kPaper), flat(c.layer));
        auto mask = test::makeMask(masks, Box::fromSize(kPaper), flat(c.mask));
        Box changed;
        // Passing null for the old coverage is allowed when the caller doesn't need it.
        ASSERT_TRUE(loadMaskIntoLayer(list, 0, *mask, c.mode, changed, nullptr));
        EXPECT_EQ(alphaOf(layer, 70, 70), c.want) << c.mode;
        // This layer type ignores the colour set by addLayer and reads white; loading a mask must
        // leave that alone.
        EXPECT_EQ(test::pixelAt(layer, 70, 70) & 0xFFFFFF, 0xFFFFFFu) << "colours stay";
    }
}

TEST_F(MaskIntoLayers, ReplacingTakesOnlyTheMasksRectangle) {
    // A filled mask is uniform in whole blocks, beyond its rectangle too.
    auto mask = test::makeMask(masks, {10, 10, 20, 20}, [](auto, auto) { return 0; });
    ASSERT_TRUE(mask->fill(255));
    LayerBase &layer = addLayer(kLayerTypeSingleColor, Box::fromSize(kPaper),
                                [](auto, auto) -> std::uint8_t { return 0; });
    Box changed;
    ASSERT_TRUE(loadMaskIntoLayer(list, 0, *mask, kMaskReplace, changed, nullptr));
    // The rectangle ends before 30 on both axes, so 29 is the last row and column to change and 30
    // must stay 0.
    EXPECT_EQ(alphaOf(layer, 10, 10), 255);
    EXPECT_EQ(alphaOf(layer, 29, 29), 255);
    EXPECT_EQ(alphaOf(layer, 30, 29), 0);
    EXPECT_EQ(alphaOf(layer, 40, 40), 0);
    // The reported box takes in content from before and after the load; with a layer that was
    // empty, only the mask's rectangle is left.
    EXPECT_EQ(changed, (Box{10, 10, 20, 20})) << "no content before: the content after";
}

TEST_F(MaskIntoLayers, RefusalsLeaveTheLayerAsItWas) {
    // Alpha equals x, so the byte 20 at (20, 20) shows at the end that nothing was written.
    LayerBase &layer = addLayer(kLayerTypeNormal, Box::fromSize(kPaper),
                                [](auto x, auto) -> std::uint8_t { return x; });
    ASSERT_EQ(list.addFolder(0, 255, true, 0, nullptr), 1);
    auto mask = test::makeMask(masks, {0, 0, 50, 50}, [](auto, auto) { return 255; });
    const Mask bare(0, &masks);
    // An unlikely box that would show any write to the output by a refused call.
    Box changed{1, 2, 3, 4};
    EXPECT_FALSE(loadMaskIntoLayer(list, 0, bare, kMaskReplace, changed, nullptr));
    EXPECT_FALSE(loadMaskIntoLayer(list, 1, *mask, kMaskReplace, changed, nullptr))
        << "a folder has no coverage plane";
    // The layer is row 0 and the folder row 1, so row 2 doesn't exist.
    EXPECT_FALSE(loadMaskIntoLayer(list, 2, *mask, kMaskReplace, changed, nullptr));
    EXPECT_EQ(changed, (Box{1, 2, 3, 4}));
    EXPECT_EQ(alphaOf(layer, 20, 20), 20);
}

TEST_F(MaskIntoLayers, SingleColourLayersFromMasks) {
    // A selection reaching past the paper's left and bottom edges.
    auto mask = test::makeMask(masks, {-30, 40, 60, 50}, [](auto x, auto y) -> std::uint8_t {
        // Blanking the corner doesn't shrink the selection's bounds: rows 40 to 84 still reach x =
        // -30, and columns from 0 up still reach y = 89.
        return x < 0 && y >= 85 ? 0 : static_cast<std::uint8_t>(x + y + 30);
    });
    const std::int32_t row = list.addSingleColorLayerFromMask(0, 3, 200, 0x00112233, mask.get());
    ASSERT_EQ(row, 0);
    const LayerBase &layer = *list.at(row);
    EXPECT_EQ(layer.type(), kLayerTypeSingleColor);
    // Paper and selection together: x from -30 to 100 is 130 wide, y from 0 to 90 is 90 high.
    EXPECT_EQ(layer.rect(), (Box{-30, 0, 130, 90}));
    EXPECT_EQ(layer.attrs().blendMode, 3);
    EXPECT_EQ(layer.attrs().opacity, 200);
    EXPECT_EQ(layer.attrs().colorProtect, 255);
    EXPECT_EQ(test::pixelAt(layer, -20, 50), 0x3C112233u); // alpha -20 + 50 + 30 = 60
    EXPECT_EQ(alphaOf(layer, 10, 10), 0) << "outside the selection";

    // Without a mask: an empty layer over the paper, named like any new layer.
    const std::int32_t plain = list.addSingleColorLayerFromMask(5, 0, 255, 0, nullptr);
    ASSERT_EQ(plain, 1);
    EXPECT_EQ(list.at(plain)->rect(), Box::fromSize(kPaper));
    EXPECT_EQ(list.at(plain)->name(), "レイヤ 2");
    Rect content;
    EXPECT_FALSE(list.at(plain)->contentBounds(content));
    test::expectConsistent(list);
}

TEST_F(MaskIntoLayers, SingleColourLayerFromAMaskInsideAFolder) {
    ASSERT_EQ(list.addLayer(0, Box::fromSize(kPaper), 0, 255, kLayerTypeNormal), 0);
    ASSERT_EQ(list.addFolder(0, 255, true, 0, nullptr), 1);
    ASSERT_EQ(list.addLayer(1, Box::fromSize(kPaper), 0, 255, kLayerTypeNormal), 2);
    // A folder's contents are the rows directly above it with a greater depth, so depth 1 puts row
    // 2 inside the folder at row 1. The list is renumbered after the depth is changed by hand.
    list.at(2)->setDepth(1);
    list.renumber();
    auto mask = test::makeMask(masks, {0, 0, 8, 8}, [](auto, auto) { return 255; });
    // Directly above the folder row: the new layer joins the folder.
    const std::int32_t row = list.addSingleColorLayerFromMask(1, 0, 255, 0, mask.get());
    ASSERT_EQ(row, 2);
    EXPECT_EQ(list.at(row)->depth(), 1);
    test::expectConsistent(list);
}

TEST_F(MaskIntoLayers, AFailedSingleColourLayerLeavesNothingBehind) {
    addLayer(kLayerTypeNormal, Box::fromSize(kPaper), [](auto, auto) { return 0; });
    auto mask = test::makeMask(masks, {0, 0, 8, 8}, [](auto, auto) { return 255; });
    const auto before = test::objects(list);
    const std::int32_t names = list.nameCounter();
    // With a ration of 0 the list can't create any layer, so the call fails at its first
    // allocation.
    list.ration(0);
    EXPECT_EQ(list.addSingleColorLayerFromMask(0, 0, 255, 0, mask.get()), -1);
    // The ration is lifted so that the next refusal can come only from the blend mode.
    list.ration(-1);
    EXPECT_EQ(list.addSingleColorLayerFromMask(0, 99, 255, 0, mask.get()), -1) << "no such mode";
    EXPECT_EQ(test::objects(list), before);
    // A failed call must not use up a default name either.
    EXPECT_EQ(list.nameCounter(), names);
}

// An opaque red square (12..16 x 8..12) inside the selection 10..20 x 5..15 and an opaque blue
// one (25..29 x 20..24) outside it, on a transparent layer over the paper.
class MaskedMoves : public MaskIntoLayers {
protected:
    static constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
    void SetUp() override {
        // The base sets the paper size of both lists, which the layer and the mask below depend
        // on.
        MaskIntoLayers::SetUp();
        ASSERT_EQ(list.addLayer(0, Box::fromSize(kPaper), 0, 255, kLayerTypeNormal), 0);
        paint(*list.at(0));
        mask = test::makeMask(masks, {10, 5, 10, 10}, [](auto, auto) { return 255; });
    }
    static void paint(LayerBase &layer) {
        layer.setName("線画");
        ASSERT_TRUE(layer.fillChannels({12, 8, 4, 4}, kRed, 15));
        ASSERT_TRUE(layer.fillChannels({25, 20, 4, 4}, kBlue, 15));
    }
    std::unique_ptr<Mask> mask;
};

TEST_F(MaskedMoves, WhatMovesAndWhatStays) {
    const struct {
        const char *what;
        // The first flag picks the part that moves, the selection or the rest; the second says
        // whether that part also disappears from its old place.
        bool outside, cut;
        Point offset;
        struct {
            std::int32_t x, y;
            std::uint32_t colour; // of an opaque pixel; 0: transparent
        } probes[4];
    } cases[] = {
        {"the selection cut and moved",
         false,
         true,
         {20, 0},
         {{13, 9, 0}, {33, 9, kRed}, {26, 21, kBlue}, {46, 21, 0}}},
        {"a copy of the selection moved",
         false,
         false,
         {20, 0},
         {{13, 9, kRed}, {33, 9, kRed}, {26, 21, kBlue}, {46, 21, 0}}},
        {"the rest cut and moved",
         true,
         true,
         {-20, 0},
         {{13, 9, kRed}, {26, 21, 0}, {6, 21, kBlue}, {9, 21, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Box rect;
        // The moved content comes back as a new layer that the caller owns; the row in the list
        // isn't replaced. With offset (20, 0) the red pixel at (13, 9) turns up at (33, 9), while
        // blue at (26, 21) lies outside the selection and stays.
        std::unique_ptr<LayerBase> moved =
            moveMaskedContent(list, 0, c.offset, *mask, c.outside, c.cut, 1, rect);
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved->name(), "線画");
        EXPECT_EQ(rect, moved->rect());
        EXPECT_EQ(moved->attrs().opacity, 255);
        for (const auto &p : c.probes) {
            const std::uint32_t v = test::pixelAt(*moved, p.x, p.y);
            // Colour under zero alpha carries no meaning here, so only the alpha is compared for
            // transparent pixels.
            if (p.colour == 0)
                EXPECT_EQ(v >> 24, 0u) << p.x << "," << p.y;
            else
                EXPECT_EQ(v, p.colour) << p.x << "," << p.y;
        }
    }
    EXPECT_EQ(test::pixelAt(*list.at(0), 33, 9) >> 24, 0u) << "the row itself is untouched";
}

// A selection over no paint cuts out an empty part; moved past the paper, nothing lands, which
// is no failure, and the paint outside the selection stays.
TEST_F(MaskedMoves, AnEmptyPartMovesPastThePaper) {
    auto empty = test::makeMask(masks, {0, 0, 8, 4}, [](auto, auto) { return 255; });
    Box rect;
    // The offset takes the selected box to -30..-22 x 500..504, wholly off the 100 x 80 paper.
    std::unique_ptr<LayerBase> moved =
        moveMaskedContent(list, 0, {-30, 500}, *empty, false, true, 1, rect);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(test::pixelAt(*moved, 13, 9), kRed);
    EXPECT_EQ(test::pixelAt(*moved, 26, 21), kBlue);
}

// Folder F (row 1) holding a layer, a folder G with a layer, and a layer; a layer above it.
class MaskedFolderMoves : public MaskedMoves {
protected:
    void SetUp() override {
        MaskedMoves::SetUp();
        ASSERT_EQ(list.addFolder(0, 255, true, 0, nullptr), 1);
        // Rows are listed from the bottom up, since each is inserted above the row before it.
        // Depth 2 puts row 4 inside the inner folder at row 3, and depth 0 at row 6 ends the outer
        // folder.
        const struct {
            std::int32_t row, depth;
            bool folder;
        } rows[] = {{2, 1, false}, {3, 1, true}, {4, 2, false}, {5, 1, false}, {6, 0, false}};
        for (const auto &[row, depth, folder] : rows) {
            const std::int32_t at =
                folder ? list.addFolder(row - 1, 255, true, depth, nullptr)
                       : list.addLayer(row - 1, Box::fromSize(kPaper), 0, 255, kLayerTypeNormal);
            ASSERT_EQ(at, row);
            // addLayer takes no depth, so it is set afterwards; the numbering is refreshed once,
            // after the last row.
            list.at(at)->setDepth(depth);
            if (!folder)
                paint(*list.at(at));
        }
        list.renumber();
        test::expectConsistent(list);
    }
};

TEST_F(MaskedFolderMoves, EveryLayerInsideMovesAndTheRestStays) {
    // Addresses are recorded first, because the moved rows get new objects while the old ones go
    // to out.
    const auto before = test::objects(list);
    Box rect;
    LayerPtrList out;
    // The count of 4 covers rows 2 to 5, the inner folder included. The offset (0, 30) takes red
    // from (13, 9) to (13, 39).
    ASSERT_EQ(moveMaskedFolderContents(list, 1, {0, 30}, *mask, false, true, 1, rect, &out), 4);
    ASSERT_EQ(out.count(), 4);
    for (std::int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(out.at(k), before[static_cast<std::size_t>(2 + k)]) << "in row order";
    }
    EXPECT_EQ(list.at(0), before[0]);
    EXPECT_EQ(list.at(1), before[1]) << "the folder row stays";
    EXPECT_EQ(list.at(6), before[6]);
    EXPECT_EQ(list.at(3)->name(), before[3]->name()) << "folders are copied as they are";
    EXPECT_TRUE(list.at(3)->isFolder());
    // Row 3 is the inner folder and has no pixels to probe.
    for (std::int32_t row : {2, 4, 5}) {
        EXPECT_EQ(test::pixelAt(*list.at(row), 13, 39), kRed) << row;
        EXPECT_EQ(test::pixelAt(*list.at(row), 13, 9) >> 24, 0u) << row;
        EXPECT_EQ(test::pixelAt(*list.at(row), 26, 21), kBlue) << row;
    }
    EXPECT_EQ(test::pixelAt(*list.at(6), 13, 9), kRed) << "outside the folder";
    EXPECT_EQ(rect, Box::fromSize(kPaper));
    test::expectConsistent(list);

    const std::int32_t empty = list.addFolder(6, 255, true, 0, nullptr);
    // An empty folder is a success with 0 rows replaced, unlike the -1 for row 0, which isn't a
    // folder.
    EXPECT_EQ(moveMaskedFolderContents(list, empty, {1, 1}, *mask, false, true, 1, rect, &out), 0);
    EXPECT_EQ(rect, (Box{0, 0, 8, 8}));
    EXPECT_EQ(moveMaskedFolderContents(list, 0, {1, 1}, *mask, false, true, 1, rect, &out), -1);
}

TEST_F(MaskedFolderMoves, AFailurePartWayLeavesTheStackAsItWas) {
    const auto before = test::objects(list);
    // The layer factory runs dry at once, after 3 layers or after 7, so the move also fails when
    // part of its work is already done.
    for (std::int32_t ration : {0, 3, 7}) {
        SCOPED_TRACE(ration);
        list.ration(ration);
        Box rect{1, 1, 1, 1};
        LayerPtrList out;
        EXPECT_EQ(moveMaskedFolderContents(list, 1, {0, 30}, *mask, false, true, 1, rect, &out),
                  -1);
        list.ration(-1);
        // No original may have been handed over: the stack must still hold the very same objects,
        // with their paint in place.
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(test::objects(list), before);
        EXPECT_EQ(test::pixelAt(*list.at(2), 13, 9), kRed);
        test::expectConsistent(list);
    }
}

} // namespace
} // namespace morvane
