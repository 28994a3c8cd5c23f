/*
 * Cuts an image out of a paper under a mask: colours come from the composite or from one layer,
 * alpha is scaled by the mask and, for a layer, by its texture. The fixture gives composite and
 * layer different colours and a half-covering mask that reaches off the paper, so size, colour and
 * alpha of the result show which source was read and how the area was clipped. The texture step is
 * also called directly on a grey image.
 */
#include "core/paper/maskedExtract_p.h"

#include "core/base/channel.h"
#include "core/base/paperLimits.h"
#include "core/blend/blendDispatch.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/masks/maskList.h"
#include "core/paper/paper.h"
#include "platform/cpuLevel.h"
#include "support/maskFixture.h"
#include "support/textureFixture.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using test::makeMask;
using test::rampTexture;

TEST(MaskAlphaRow, ScalesAlphaByTheMaskWithFloorDivision) {
    std::uint8_t pixels[12] = {1, 2, 3, 255, 4, 5, 6, 254, 7, 8, 9, 200};
    const std::uint8_t mask[3] = {128, 1, 255};
    // 255 * 128 / 255 stays 128, but 254 * 1 / 255 is just below 1 and falls to 0. The colour
    // bytes are not weighted.
    maskAlphaRow(pixels, mask, 3);
    EXPECT_EQ(pixels[3], 128);
    EXPECT_EQ(pixels[7], 0);
    EXPECT_EQ(pixels[11], 200);
    EXPECT_EQ(pixels[4], 4);
}

class MaskedExtract : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(paper.setup({60, 40}, 72));
        paper.composite()->fillAll(0xFF102030);
        masks.createSelectionMask();
        // Content from (-10, 5) to (20, 15): it reaches left of the paper.
        masks.replaceAt(0,
                        makeMask(masks, {-20, 0, 100, 40},
                                 [](auto x, auto y) -> std::uint8_t {
                                     // The mask's rectangle is larger than its content. Extraction
                                     // has to go by the nonzero pixels, not by the rectangle.
                                     return x >= -10 && x < 20 && y >= 5 && y < 15 ? 128 : 0;
                                 }),
                        nullptr);
        paper.layers().at(0)->fill(0xFF405060);
    }
    PaperLimits limits;
    Paper paper{&limits};
    MaskList masks{[this] { return paper.size(); }};
};

TEST_F(MaskedExtract, CopiesTheMaskedContentClippedToTheSource) {
    Dib32 out;
    ASSERT_TRUE(extractMaskedImage(paper, masks, -1, 0, out, nullptr));
    // Index -1 reads the composite, 0 the layer. The content spans x -10..19, of which 0..19 lies
    // on the paper, and y 5..14.
    EXPECT_EQ(out.size(), (Size{20, 10}));
    const std::uint8_t *p = out.getPixelPtr(3, 4);
    EXPECT_EQ(p[0], 0x30);
    EXPECT_EQ(p[3], 128);
    ASSERT_TRUE(extractMaskedImage(paper, masks, 0, 0, out, nullptr));
    EXPECT_EQ(out.getPixelPtr(0, 0)[1], 0x50);
    EXPECT_EQ(out.getPixelPtr(0, 0)[3], 128);
}

TEST_F(MaskedExtract, ALimitCutsTheAreaAndAFittingImageKeepsItsMemory) {
    Dib32 out;
    // Already the size the limit will give, so the extraction can write into it without a new
    // allocation.
    ASSERT_TRUE(out.create(5, 5, true));
    const std::uint8_t *memory = out.getPixelPtr(0, 0);
    const Box limit{2, 6, 5, 5};
    ASSERT_TRUE(extractMaskedImage(paper, masks, -1, 0, out, &limit));
    EXPECT_EQ(out.getPixelPtr(0, 0), memory);
    const Box empty{2, 6, 0, 5};
    EXPECT_FALSE(extractMaskedImage(paper, masks, -1, 0, out, &empty));
    // On the paper but beyond the mask's content, so nothing is left to copy.
    const Box away{40, 30, 5, 5};
    EXPECT_FALSE(extractMaskedImage(paper, masks, -1, 0, out, &away));
}

TEST_F(MaskedExtract, RefusesMissingMasksLayersAndContent) {
    Dib32 out;
    EXPECT_FALSE(extractMaskedImage(paper, masks, -1, 3, out, nullptr));
    EXPECT_FALSE(extractMaskedImage(paper, masks, 7, 0, out, nullptr));
    // Has a rectangle over the whole paper but no nonzero pixel, which counts as no content.
    masks.replaceAt(0, makeMask(masks, {0, 0, 60, 40}, [](auto, auto) { return 0; }), nullptr);
    EXPECT_FALSE(extractMaskedImage(paper, masks, -1, 0, out, nullptr));
}

// Reads the texture at a paper position straight from the layer, as a reference apart from the
// extraction.
std::uint8_t textureAt(const LayerBase &layer, std::int32_t x, std::int32_t y) {
    std::uint8_t t = 0;
    EXPECT_TRUE(layer.textureSource()->readRow(x, y, 1, &t));
    return t;
}

TEST_F(MaskedExtract, ALayerTextureThinsTheExtractedLayerButNotTheComposite) {
    LayerBase &layer = *paper.layers().at(0);
    ASSERT_TRUE(layer.setTexture(rampTexture(), nullptr));
    Dib32 out;
    const Box limit{3, 6, 50, 50};
    ASSERT_TRUE(extractMaskedImage(paper, masks, 0, 0, out, &limit));
    // From x 3 to the content's end at 20 and from y 6 to 15. Pixel (0, 0) of the image is
    // therefore paper (3, 6), where the texture has to be read.
    ASSERT_EQ(out.size(), (Size{17, 9}));
    for (std::int32_t y = 0; y < 9; ++y)
        for (std::int32_t x = 0; x < 17; ++x)
            ASSERT_EQ(out.getPixelPtr(x, y)[3], textureAt(layer, 3 + x, 6 + y) * 128 / 255)
                << x << "," << y;
    EXPECT_EQ(out.getPixelPtr(0, 0)[1], 0x50) << "colours stay";
    ASSERT_TRUE(extractMaskedImage(paper, masks, -1, 0, out, &limit));
    EXPECT_EQ(out.getPixelPtr(4, 4)[3], 128);
}

TEST_F(MaskedExtract, TextureStepClipsToTheImageAndKeepsThePaperPosition) {
    LayerBase &layer = *paper.layers().at(0);
    Channel grey;
    ASSERT_TRUE(grey.create(6, 4, true));
    // White, so that after the step a pixel equals the texture value itself.
    grey.fillAll(255);
    EXPECT_FALSE(Paper::applyLayerTexture(grey, {0, 0, 6, 4}, {0, 0}, layer)) << "no texture";
    ASSERT_TRUE(layer.setTexture(rampTexture(), nullptr));
    // The rectangle starts left of the image: its first column lands on paper x 21.
    ASSERT_TRUE(Paper::applyLayerTexture(grey, {-1, 1, 5, 2}, {20, 30}, layer));
    for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 6; ++x) {
            // The rectangle spans x -1..3 and y 1..2, and its own top left stands at paper (20,
            // 30). Image column 0 is its second column, hence 21 + x; row 1 is its first, hence 29
            // + y.
            const bool inside = x < 4 && y >= 1 && y < 3;
            EXPECT_EQ(*grey.getPixelPtr(x, y), inside ? textureAt(layer, 21 + x, 29 + y) : 255)
                << x << "," << y;
        }
    EXPECT_FALSE(Paper::applyLayerTexture(grey, {6, 0, 2, 2}, {0, 0}, layer)) << "outside";
}

} // namespace
} // namespace morvane
