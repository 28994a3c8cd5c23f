/*
 * Attaches ramp textures to layers of a two-layer stack and checks what they do to the picture.
 * The sampler is first read on its own. Then the composite with a live texture serves as the
 * reference for the two operations that write the texture into pixels: baking the tone, which must
 * match it exactly, and merging down, which may differ by rounding.
 */
#include "support/compositeFixture.h"

#include "core/base/blkPlanes.h"
#include "core/base/channel.h"
#include "core/base/paperLimits.h"
#include "core/base/xdib32.h"
#include "core/blend/blendDispatch.h"
#include "core/materials/materialItem.h"
#include "core/materials/textureMaterial.h"
#include "core/paper/layers/compositor.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/layers/layerTextureAdapter.h"
#include "platform/cpuLevel.h"
#include "support/textureFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace morvane {
namespace {

using test::rampTexture;

class LayerTextures : public ::testing::Test {
protected:
    static constexpr Size kPaper{70, 40};

    void SetUp() override {
        list.setPaperSize(kPaper);
        // The lower layer is opaque and the upper one has alpha 0xC0, so what the texture takes
        // from the upper alpha shows as more of the lower colour.
        for (std::uint32_t colour : {0xFF204080u, 0xC0E0A010u}) {
            std::unique_ptr<LayerBase> layer = list.createLayer(
                list.count(), {0, 0, kPaper.w, kPaper.h}, kLayerTypeNormal, 0, 255);
            ASSERT_NE(layer, nullptr);
            ASSERT_TRUE(layer->fill(colour));
            list.addTail(std::move(layer));
        }
        list.renumber();
    }

    std::vector<std::uint32_t> composite() const { return test::compositeOf(list, kPaper); }

    static std::uint8_t alphaAt(const LayerBase &layer, std::int32_t x, std::int32_t y) {
        std::uint32_t v = 0;
        EXPECT_TRUE(layer.getPixel({x, y}, v));
        return static_cast<std::uint8_t>(v >> 24);
    }

    PaperLimits limits;
    LayerList list{&limits};
};

TEST_F(LayerTextures, RowsFollowTheOffsetAndInversion) {
    const struct {
        std::int32_t offsetX;
        bool inverted;
    } cases[] = {{0, false}, {5, false}, {0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offsetX);
        LayerBase &layer = *list.at(1);
        ASSERT_TRUE(layer.setTexture(rampTexture(c.offsetX, c.inverted), nullptr));
        const LayerTextureSource *source = layer.textureSource();
        ASSERT_NE(source, nullptr);
        EXPECT_TRUE(source->enabled());
        EXPECT_TRUE(source->ready());
        std::uint8_t row[4];
        // Reading at offsetX + 3 cancels the offset, so each case meets the ramp at column 3, row
        // 2: 3 * 17 + 2 * 2 = 55, or 255 - 55 = 200 when inverted.
        ASSERT_TRUE(source->readRow(c.offsetX + 3, 2, 4, row));
        const std::uint8_t plain = static_cast<std::uint8_t>(3 * 17 + 2 * 2);
        EXPECT_EQ(row[0], c.inverted ? 255 - plain : plain);
    }
}

TEST_F(LayerTextures, CompositedTextureEqualsTheBakedTone) {
    const std::vector<std::uint32_t> plain = composite();
    LayerBase &top = *list.at(1);
    ASSERT_TRUE(top.setTexture(rampTexture(3), nullptr));
    const std::vector<std::uint32_t> textured = composite();
    EXPECT_NE(textured, plain);

    // Baking the texture into the alpha and dropping it shows the same picture.
    std::unique_ptr<LayerBase> old;
    ASSERT_TRUE(list.fixLayerTone(1, &old));
    // The row now holds a new layer; top remains valid only because old keeps the replaced one
    // alive.
    EXPECT_EQ(old.get(), &top);
    EXPECT_FALSE(list.at(1)->hasTexture());
    EXPECT_EQ(alphaAt(*list.at(1), 3, 0), 0xC0 * 0 / 255);
    // With offset 3, x 13 is ramp column 10, so the tone is 10 * 17 + 2 = 172 and the alpha 192 *
    // 172 / 255 = 129, rounded down. At x 3 the tone is 0 and the pixel vanishes.
    EXPECT_EQ(alphaAt(*list.at(1), 13, 1), 0xC0 * (10 * 17 + 2) / 255);
    EXPECT_EQ(composite(), textured);
    EXPECT_FALSE(list.fixLayerTone(1, nullptr)) << "no texture left";
}

TEST_F(LayerTextures, AttachDetachAndCopy) {
    LayerBase &a = *list.at(0);
    LayerBase &b = *list.at(1);
    EXPECT_FALSE(b.copyTextureFrom(a)) << "nothing to copy";
    ASSERT_TRUE(a.setTexture(rampTexture(2, true), nullptr));
    ASSERT_TRUE(b.copyTextureFrom(a));
    ASSERT_TRUE(b.hasTexture());
    // The copy is an object of its own with equal settings, so replacing the texture of a later
    // leaves b's alone.
    EXPECT_NE(b.texture(), a.texture());
    EXPECT_TRUE(b.texture()->equals(*a.texture()));

    // Replacing hands the old texture out; none deletes both texture and sampler.
    PatternParams *first = a.texture();
    std::unique_ptr<PatternParams> previous;
    ASSERT_TRUE(a.setTexture(rampTexture(), &previous));
    EXPECT_EQ(previous.get(), first);
    ASSERT_TRUE(a.setTexture(nullptr, &previous));
    EXPECT_FALSE(a.hasTexture());
    EXPECT_EQ(a.activeTexture(), nullptr);
    EXPECT_EQ(a.textureSource(), nullptr);
    EXPECT_NE(previous, nullptr);
    EXPECT_FALSE(a.applyTexture(nullptr)) << "no texture";
}

TEST_F(LayerTextures, MergeDownKeepsTheTexturedLook) {
    ASSERT_TRUE(list.at(1)->setTexture(rampTexture(1), nullptr));
    const std::vector<std::uint32_t> before = composite();
    ASSERT_EQ(list.mergeDown(1, 0, 0, nullptr, nullptr), 0);
    ASSERT_EQ(list.count(), 1);
    // The merged pixels are rounded to 8 bits before they are composited, so a small difference
    // per channel is allowed where the baked tone had to match exactly.
    EXPECT_LE(test::maxChannelDiff(composite(), before), 2);
}

} // namespace
} // namespace morvane
