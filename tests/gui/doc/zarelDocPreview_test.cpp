// Previews show the paper as if a change were made, without a command and without making the
// document modified.
#include "docTestSupport.h"

namespace morvane {
namespace {

using PreviewTest = DocFixture;

TEST_F(PreviewTest, AttributePreviewStartsAndEndsWithoutACommand) {
    ASSERT_TRUE(doc->newPaper({32, 32}));
    const std::uint32_t count = doc->cmdMngr().commandCount();
    Box rect{0, 0, 8, 8};
    doc->previewLayerAttr(0, 64, &rect);
    EXPECT_EQ(doc->preview.layerIndex, 0);
    EXPECT_EQ(doc->preview.attrOn, 1);
    EXPECT_EQ(doc->preview.attrValue, 64);
    doc->previewLayerAttr(-1, 0, nullptr);
    EXPECT_EQ(doc->preview.attrOn, 0);
    EXPECT_EQ(doc->cmdMngr().commandCount(), count);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(PreviewTest, SameEditTargetLeavesTheLayerIndex) {
    ASSERT_TRUE(doc->newPaper({32, 32}));
    EditTarget target;
    target.layerIndex = 0;
    doc->setPreviewImage(&target, nullptr);
    EXPECT_EQ(doc->preview.layerIndex, 0);
    doc->preview.layerIndex = 5;
    doc->setPreviewImage(&target, nullptr);
    EXPECT_EQ(doc->preview.layerIndex, 5);
    doc->setPreviewImage(nullptr, nullptr);
    EXPECT_EQ(doc->preview.layerIndex, -1);
    EXPECT_EQ(doc->preview.editTarget, nullptr);
}

TEST_F(PreviewTest, TextPreviewIsRefusedOutsideTheViewAndOnTheStrokedLayer) {
    ASSERT_TRUE(doc->newPaper({32, 32}));
    const LayerBase *layer = doc->paper()->layers().at(0);
    frame.visible = {0, 0, 16, 16};
    Box outside{20, 20, 4, 4};
    EXPECT_FALSE(doc->previewText(0, layer, nullptr, 0, 0, outside));
    EXPECT_TRUE(outside.isEmpty());
    Box inside{8, 8, 20, 20};
    doc->preview.strokeLayer = layer;
    EXPECT_FALSE(doc->previewText(0, layer, nullptr, 0xFF0000, 100, inside));
    EXPECT_EQ(inside, (Box{8, 8, 8, 8}));
    EXPECT_EQ(doc->preview.tempLayer, nullptr);
    doc->preview.strokeLayer = nullptr;
    EXPECT_TRUE(doc->previewTempLayer(0, layer, inside));
    EXPECT_EQ(doc->preview.tempIndex, 0);
    EXPECT_EQ(doc->preview.tempLayer, layer);
}

} // namespace
} // namespace morvane
