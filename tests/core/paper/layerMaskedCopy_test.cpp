/*
 * Checks copying and cutting a layer through a selection mask, from the arithmetic on one coverage
 * byte up to the changed layer stack. The fixture joins a one-layer paper with a mask that has
 * full, half and unselected pixels, and px() reads the results in paper coordinates. maskedCopy()
 * hands back a separate layer or null, while the two functions that make a new layer put it into
 * the list and return its row or -1.
 */
#include "core/paper/layerMaskedCopy.h"

#include "core/paper/paperLimits.h"
#include "core/paper/blendModeTable.h"
#include "core/paper/layerBase.h"
#include "core/paper/maskList.h"
#include "core/paper/paper.h"
#include "maskFixture.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using test::makeMask;

// The kept part is a * m / 255; the remainder is such that the kept part laid over it gives the
// old coverage back. For 200 and 128 that is 100 kept and (200 - 100) * 255 / (255 - 100) = 164
// left, not the plain difference of 100. This is why an opaque pixel stays 255 under a mask of
// 254.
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
        BlendModeTable::init();
        ASSERT_TRUE(paper.setup({40, 30}, 72));
        // Alpha 0xC8 is 200, so the half-selected pixel repeats the 200 and 128 case above: 0x64
        // is 100 and 0xA4 is 164.
        list().at(0)->fill(0xC8402010);
        list().at(0)->setName("下絵");
        // The function is asked in paper coordinates, not from the image's corner at (5, 0).
        mask = makeMask(masks, {5, 0, 20, 20}, [](auto x, auto y) -> std::uint8_t {
            if (x == 12 && y == 7)
                return 128;
            return x >= 10 && x < 20 && y >= 5 && y < 15 ? 255 : 0;
        });
        ASSERT_NE(mask, nullptr);
    }
    LayerList &list() { return paper.layers(); }
    static std::uint32_t px(const LayerBase &l, int x, int y) {
        std::uint32_t v = 0;
        EXPECT_TRUE(l.getPixel({x, y}, v)) << x << "," << y;
        return v;
    }
    PaperLimits limits;
    Paper paper{&limits};
    MaskList masks{&paper};
    std::unique_ptr<Mask> mask;
};

TEST_F(MaskedCopy, KeepsOnlyTheInsideOrOnlyTheOutside) {
    const LayerBase &src = *list().at(0);
    auto inside = maskedCopy(list(), src, *mask, true, false);
    auto outside = maskedCopy(list(), src, *mask, false, false);
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(inside->name(), "下絵");
    struct Probe {
        int x, y;
        std::uint32_t in, out;
    } probes[] = {
        {15, 10, 0xC8402010, 0x00402010}, {12, 7, 0x64402010, 0xA4402010},
        {7, 10, 0x00402010, 0xC8402010},  // inside the mask image, unselected
        {30, 25, 0x00402010, 0xC8402010}, // outside the mask image altogether
        {0, 0, 0x00402010, 0xC8402010},
    };
    // Colour bytes stay 402010 even where alpha drops to 0, so whole pixels can be compared.
    for (const Probe &p : probes) {
        EXPECT_EQ(px(*inside, p.x, p.y), p.in) << p.x << "," << p.y;
        EXPECT_EQ(px(*outside, p.x, p.y), p.out) << p.x << "," << p.y;
    }
    // The source is untouched.
    EXPECT_EQ(px(src, 15, 10), 0xC8402010u);
}

TEST_F(MaskedCopy, GrowCoversThePaperAndASelectionBeyondIt) {
    auto wide = makeMask(masks, {-10, 20, 20, 20},
                         [](auto x, auto y) -> std::uint8_t { return x < 0 && y >= 35 ? 255 : 0; });
    ASSERT_NE(wide, nullptr);
    auto copy = maskedCopy(list(), *list().at(0), *wide, true, true);
    ASSERT_NE(copy, nullptr);
    // The mask box spans -10..10 x 20..40 and the paper 0..40 x 0..30; together they give -10..40
    // x 0..40.
    EXPECT_EQ(copy->rect(), (Box{-10, 0, 50, 40}));
    EXPECT_EQ(px(*copy, 5, 5) >> 24, 0u);
}

TEST_F(MaskedCopy, AnEmptyMaskGivesNothing) {
    auto empty = makeMask(masks, {0, 0, 8, 8}, [](auto, auto) -> std::uint8_t { return 0; });
    // Null even when the outside is kept, where a copy would equal the source.
    EXPECT_EQ(maskedCopy(list(), *list().at(0), *empty, false, false), nullptr);
    const Mask bare(0, &masks); // no image: selects nothing
    EXPECT_EQ(maskedCopy(list(), *list().at(0), bare, true, false), nullptr);
}

TEST_F(MaskedCopy, SingleColourLayersCutTheirCoverage) {
    const std::int32_t row = list().addLayer(0, {0, 0, 40, 30}, 0, 255, kLayerTypeSingleColor);
    ASSERT_GE(row, 0);
    LayerBase &layer = *list().at(row);
    layer.setColor(0x0000FF);
    // Channel 8 writes alpha alone, since the colour comes from setColor(); with coverage 255 the
    // mask value 128 then passes straight through.
    ASSERT_TRUE(layer.fillChannels(layer.rect(), 0xFF000000, 8));
    auto inside = maskedCopy(list(), layer, *mask, true, false);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(px(*inside, 12, 7) >> 24, 128u);
    EXPECT_EQ(px(*inside, 7, 7) >> 24, 0u);
}

TEST_F(MaskedCopy, CutLeavesTheRestBelowAndThePartAbove) {
    std::unique_ptr<LayerBase> old;
    const std::int32_t at = cutMaskedToNewLayer(list(), 0, *mask, &old, false);
    ASSERT_EQ(at, 1);
    ASSERT_EQ(list().count(), 2);
    ASSERT_NE(old, nullptr);
    // The replaced layer comes back unchanged through old, while row 0 now holds the remainder.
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
    // Comparing the pointer shows that a refused cut did not even swap the row for an equal copy.
    const LayerBase *before = list().at(0);
    EXPECT_EQ(cutMaskedToNewLayer(list(), 0, *empty, &old, false), -1);
    EXPECT_EQ(copyMaskedToNewLayer(list(), 5, *mask, false), -1);
    EXPECT_EQ(list().count(), 1);
    EXPECT_EQ(list().at(0), before);
    EXPECT_EQ(old, nullptr);
    EXPECT_EQ(copyMaskedToNewLayer(list(), 0, *mask, false), 1);
    EXPECT_EQ(px(*list().at(1), 12, 7) >> 24, 0x64u);
}

} // namespace
} // namespace morvane
