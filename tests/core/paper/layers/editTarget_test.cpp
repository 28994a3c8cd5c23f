/*
 * Checks how an EditTarget recognises the layer it was made for, builds its working and mask
 * images, and gives up its copies. The fixture supplies one layer, a mask list and a cache, tied
 * together by an EditTargetSource. A layer copy is either owned by the target or borrowed from the
 * list, and the tests follow that difference through reset and release.
 */
#include "core/paper/layers/editTarget.h"

#include "core/base/paperLimits.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/masks/maskList.h"
#include "support/maskFixture.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

class EditTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The layer reaches 5 pixels past the 50 pixel wide paper on both sides, so its rectangle
        // differs from the paper's and the tests can tell them apart.
        layers.setPaperSize({50, 40});
        masks.setPaperSize({50, 40});
        masks.createSelectionMask();
        layers.addTail(layers.createLayer(0, {-5, 0, 60, 40}, kLayerTypeNormal, 0, 255));
        layers.renumber();
        layers.at(0)->fill(0x80112233);
        // The source points at the fixture's own members, so changes to them are seen through it.
        source = {&layers, &masks, &cache, {50, 40}};
    }
    PaperLimits limits;
    LayerList layers{&limits};
    MaskList masks;
    LayerCacheCtx cache;
    EditTargetSource source;
};

TEST_F(EditTargetTest, MatchesOnlyTheSameLayerKindMarginAndRect) {
    EditTarget t;
    t.layerIndex = 0;
    t.kind = EditTarget::kLayer;
    t.margin = 2;
    t.rect = {-5, 0, 60, 40};
    t.layerCopy.own(layers.cloneLayer(0));
    EXPECT_TRUE(t.matches(source, 0, -1));
    EXPECT_FALSE(t.matches(source, 0, 0)); // a mask index wants kind 2
    t.margin = 3;
    EXPECT_FALSE(t.matches(source, 0, -1));
    // The margin is put back so that the rectangle is the one thing that differs.
    t.margin = 2;
    t.rect = {0, 0, 50, 40};
    EXPECT_FALSE(t.matches(source, 0, -1));
}

TEST_F(EditTargetTest, ResetDeletesOwnedCopiesOnly) {
    EditTarget t;
    t.margin = 4;
    t.layerCopy.borrow(layers.at(0));
    // reset() reports whether an owned copy was deleted. A borrowed layer is just let go and stays
    // in the list, and the margin survives.
    EXPECT_FALSE(t.reset());
    EXPECT_EQ(t.layerCopy.layer, nullptr);
    EXPECT_NE(layers.at(0), nullptr);
    EXPECT_EQ(t.margin, 4);
    t.layerCopy.own(layers.cloneLayer(0));
    EXPECT_TRUE(t.reset());
}

TEST_F(EditTargetTest, WorkingImageCoversTheMarginOnlyWhenThereIsOne) {
    for (std::int32_t margin : {0, 3}) {
        EditTarget t;
        t.kind = EditTarget::kLayerWithMargin;
        t.margin = margin;
        t.layerCopy.borrow(layers.at(0));
        ASSERT_TRUE(t.visitImage(source, false));
        ASSERT_NE(t.workImage, nullptr);
        // The margin is added on all four sides: 3 turns {-5, 0, 60, 40} into {-8, -3, 66, 46},
        // and 0 leaves the layer's rectangle.
        EXPECT_EQ(t.workImage->rect, (Box{-5 - margin, -margin, 60 + 2 * margin, 40 + 2 * margin}));
        EXPECT_EQ(t.maskImage, nullptr);
    }
}

TEST_F(EditTargetTest, AMaskTargetGetsTheMaskImageInSlotZero) {
    // The mask's value is its x position, so reading 33 at (33, 1) proves that this mask was
    // copied to the right place.
    masks.replaceAt(0, test::makeMask(masks, {0, 0, 50, 40}, [](auto x, auto) { return x; }),
                    nullptr);
    EditTarget t;
    t.kind = EditTarget::kLayer;
    t.maskIndex = 0;
    t.rect = {0, 0, 50, 40};
    t.layerCopy.borrow(layers.at(0));
    ASSERT_TRUE(t.visitImage(source, false));
    ASSERT_EQ(t.maskImage, cache.slot(0));
    EXPECT_EQ(t.maskImage->entryAt(0)->getPixelPtr(33, 1)[0], 33);

    Channel *planes[2] = {nullptr, nullptr};
    EXPECT_FALSE(planeArrayFromImagePair(t, planes, 1));
    EXPECT_FALSE(planeArrayFromImagePair(t, planes, 2)); // no extra-plane images
}

TEST_F(EditTargetTest, TheSecondLayerAndAMaskCopyShareOnePlace) {
    EditTarget t;
    t.ownedMask = masks.createMask(0, 1, nullptr);
    t.maskCopy = t.ownedMask.get();
    // Setting the second layer frees the owned mask, so maskCopy, which pointed at it, must be
    // cleared too.
    t.setSecondLayer(layers.cloneLayer(0));
    EXPECT_EQ(t.ownedMask, nullptr);
    EXPECT_EQ(t.maskCopy, nullptr);
    EXPECT_TRUE(t.secondLayer.owns());
    EXPECT_TRUE(t.releaseSecond());
    EXPECT_EQ(t.secondLayer.layer, nullptr);
    EXPECT_FALSE(t.releaseSecond());
}

} // namespace
} // namespace morvane
