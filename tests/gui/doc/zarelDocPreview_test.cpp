// Previews show the paper as if a change were made, without a command and without making the
// document modified.
#include "docTestSupport.h"

#include "core/blend/blendPixel.h"
#include "core/paper/layers/layerBase.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using PreviewTest = DocFixture;

// The command count is taken after newPaper, which records commands of its own, so an equal count
// at the end shows that neither starting nor ending the preview sent one.
TEST_F(PreviewTest, AttributePreviewStartsAndEndsWithoutACommand) {
    ASSERT_TRUE(doc->newPaper({32, 32}));
    const std::uint32_t count = doc->cmdMngr().commandCount();
    Box rect{0, 0, 8, 8};
    doc->previewLayerAttr(0, 64, &rect);
    EXPECT_EQ(doc->preview.layerIndex, 0);
    EXPECT_EQ(doc->preview.attrOn, 1);
    EXPECT_EQ(doc->preview.attrValue, 64);
    // A layer index of -1 ends the preview, and the box may then be null.
    doc->previewLayerAttr(-1, 0, nullptr);
    EXPECT_EQ(doc->preview.attrOn, 0);
    EXPECT_EQ(doc->cmdMngr().commandCount(), count);
    EXPECT_FALSE(doc->IsModified());
}

// setPreviewImage takes the layer index from the target only when the target pointer changes. The
// 5 written by hand would turn back into 0 if the second call with the same pointer stored the
// index again. A null target resets it to -1.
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
    // The box is both input and result: it comes back clipped to the visible area. This one starts
    // at 20, past the 16 pixels in view, so it comes back empty.
    Box outside{20, 20, 4, 4};
    EXPECT_FALSE(doc->previewText(0, layer, nullptr, 0, 0, outside));
    EXPECT_TRUE(outside.isEmpty());
    // Spans 8 to 28 and is cut at 16, which leaves 8 by 8. The clipping shows even though the
    // stroked layer makes the call fail.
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

// The window image of the view with all drawing done, as idle time would finish it.
QImage shownImage(CZarelView &view) {
    view.redrawNow(true, false, false);
    // The bound keeps the test from hanging if the pending painting never runs out.
    for (int i = 0; i < 100000 && view.paintPendingSmooth(); ++i) {
    }
    return view.grabDisplay();
}

TEST_F(PreviewTest, TemporaryLayerIsShownAboveItsLayerUntilCleared) {
    CZarelView::settings().useAntiAlias = false;
    ASSERT_TRUE(doc->newPaper({32, 32}));
    view->show();
    view->refreshLayout();
    // An opaque red square, as the text tool's layer holds the typed text.
    const Box square{4, 4, 8, 8};
    // The test owns this layer and the document gets the bare pointer, so the layer must outlive
    // the preview.
    std::unique_ptr<LayerBase> temp =
        doc->paper()->layers().createLayer(0, square, kLayerTypeNormal, kBlendNormal, 255);
    ASSERT_NE(temp, nullptr);
    std::vector<std::uint8_t> row(std::size_t(square.w) * 4, 0);
    for (std::int32_t x = 0; x < square.w; ++x) {
        // Pixels are stored blue, green, red, alpha, so bytes 2 and 3 make opaque red.
        row[4 * x + 2] = 255;
        row[4 * x + 3] = 255;
    }
    for (std::int32_t y = square.y; y < square.y + square.h; ++y)
        temp->image()->writeRow({square.x, y}, square.w, row.data(), square.w * 4);

    const QImage plain = shownImage(*view);
    const Rect paper = view->renderer.visibleWindowRect();
    const auto at = [&](const QImage &image, int x, int y) {
        return image.pixel(paper.left + x, paper.top + y) & 0xFFFFFF;
    };
    Box rect{0, 0, 32, 32};
    ASSERT_TRUE(doc->previewTempLayer(0, temp.get(), rect));
    const QImage previewed = shownImage(*view);
    // The square covers 4 to 11 both ways: 11 is its last pixel, and 20 lies outside and must look
    // as before.
    EXPECT_EQ(at(previewed, 6, 6), 0xFF0000u);
    EXPECT_EQ(at(previewed, 11, 11), 0xFF0000u);
    EXPECT_EQ(at(previewed, 20, 20), at(plain, 20, 20));
    EXPECT_FALSE(doc->IsModified());

    // The next refresh without the record, as after a command, draws the plain stack again.
    Box all{0, 0, 32, 32};
    ASSERT_TRUE(doc->previewTempLayer(-1, nullptr, all));
    EXPECT_EQ(shownImage(*view), plain);
}

} // namespace
} // namespace morvane
