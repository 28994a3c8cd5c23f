/*
 * Checks layer objects made by a list over a 100 x 50 paper: which channels may be written, how
 * folders answer pixel calls, when a canvas counts as outside, and how extra planes and thumbnails
 * come about. The blend mode table is set up and the paper size given before a test makes a layer
 * through make(). The test owns these layers, not the list.
 */
#include "core/base/blkPlanes.h"
#include "core/base/planeArray.h"
#include "core/cmd/paperLimits.h"
#include "core/paper/blendModeTable.h"
#include "core/paper/layerList.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

class LayerClasses : public ::testing::Test {
protected:
    void SetUp() override {
        BlendModeTable::init();
        list.setPaperSize({100, 50});
    }
    std::unique_ptr<LayerBase> make(std::int32_t type, const Box &rect) {
        auto layer = list.createLayer(0, rect, type, 0, 255);
        EXPECT_NE(layer, nullptr);
        return layer;
    }
    PaperLimits limits;
    LayerList list{&limits};
};

TEST_F(LayerClasses, TypeNamesAndWritableChannels) {
    EXPECT_STREQ(layerTypeName(2), "単色レイヤ");
    EXPECT_STREQ(layerTypeName(3), "レイヤフォルダ");
    EXPECT_STREQ(layerTypeName(7), "unknown LayerType");
    auto layer = make(kLayerTypeNormal, {0, 0, 100, 50});
    struct Case {
        std::uint8_t alphaProtect;
        std::uint8_t colorProtect;
        std::int32_t channels;
    };
    // Channels are bits: alpha protection takes away 8 and colour protection 7, so 15 becomes 7 or
    // 8, and 0 with both.
    for (const Case &c : {Case{0, 0, 15}, Case{1, 0, 7}, Case{0, 1, 8}, Case{1, 1, 0}}) {
        layer->attrs().alphaProtect = c.alphaProtect;
        layer->attrs().colorProtect = c.colorProtect;
        EXPECT_EQ(layer->writableChannels(), c.channels);
    }
}

TEST_F(LayerClasses, FoldersHaveNoPixels) {
    auto folder = make(kLayerTypeFolder, {0, 0, 100, 50});
    std::uint32_t v = 0;
    EXPECT_TRUE(folder->getPixel({5, 5}, v));
    // Reads succeed with white at alpha 0, and fills report success though no bytes are stored.
    EXPECT_EQ(v, 0xFFFFFFu);
    EXPECT_TRUE(folder->fill(0xFF000000));
    EXPECT_TRUE(folder->fillChannels({0, 0, 4, 4}, 0xFF000000, 15));
    EXPECT_FALSE(folder->createExtraPlanes());
    EXPECT_EQ(folder->image()->usedBytes(), 0u);
}

TEST_F(LayerClasses, OutsideThePaper) {
    EXPECT_FALSE(make(kLayerTypeNormal, {0, 0, 100, 50})->isOutsidePaper());
    // Sticking out at one edge is enough: -1..99 passes the left edge and 1..101 the right, while
    // the last canvas covers the whole paper and still counts.
    EXPECT_TRUE(make(kLayerTypeNormal, {-1, 0, 100, 50})->isOutsidePaper());
    EXPECT_TRUE(make(kLayerTypeNormal, {1, 0, 100, 50})->isOutsidePaper());
    EXPECT_TRUE(make(kLayerTypeNormal, {0, 0, 100, 51})->isOutsidePaper());
}

TEST_F(LayerClasses, ExtraPlanesAndThumbnail) {
    auto layer = make(kLayerTypeNormal, {0, 0, 100, 50});
    Box area{0, 0, 10, 10};
    std::unique_ptr<PlaneArrayN> flat;
    EXPECT_TRUE(layer->extractExtraPlanes(area, flat)) << "none: nothing to copy";
    EXPECT_EQ(flat, nullptr);
    ASSERT_TRUE(layer->createExtraPlanes());
    BlkPlaneGA8 *planes = layer->extraPlanes();
    EXPECT_TRUE(layer->createExtraPlanes());
    EXPECT_EQ(layer->extraPlanes(), planes) << "matching planes are kept";
    planes->fillBox({2, 3, 1, 1}, 0x2A00, 2);
    ASSERT_TRUE(layer->extractExtraPlanes(area, flat));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->planeCount, 2);

    ASSERT_TRUE(layer->resizeThumbnail({20, 10}));
    // Equal margins centre it: 6 + 20 + 6 and 11 + 10 + 11 both make 32.
    EXPECT_EQ(layer->thumbPlacement(), (Box{6, 11, 20, 10})) << "small papers stay unscaled";
    EXPECT_EQ(*layer->thumbnail().pixel32(10, 15), 0u);
}

} // namespace
} // namespace morvane
