/*
 * Checks that an edit target prepared for a cut or a copy can be switched to the other by
 * bindEditTarget. A target names a layer row and, for the mask kind, a mask as well; preparing
 * sets up its working layers and binding adjusts them. The cases run in a table on one shared
 * paper, so the selection is put back after a refused case. For a mask cut the working layer is
 * compared pixel by pixel with the alpha that sideOf predicts.
 */
#include "core/paper/layers/editTarget.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/masks/maskList.h"
#include "support/maskFixture.h"
#include "support/paperFixture.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using test::makeMask;

constexpr std::int32_t kW = 40;
constexpr std::int32_t kH = 30;
// The alpha 0xC0 is 192, so partly transparent ink meets a partial selection.
constexpr std::uint32_t kInk = 0xC0112233;

// The selection: fully selected left of x = 10, selected at 100 up to x = 14, not beyond.
std::uint32_t selectionAt(std::int32_t x) {
    return x < 10 ? 255 : x < 14 ? 100 : 0;
}

// The pixel of the side of the selection that a cut-out working layer holds.
std::uint32_t sideOf(std::uint32_t pixel, std::uint32_t m, bool inside) {
    const std::uint32_t a = pixel >> 24;
    std::uint32_t left = 0;
    // For alpha 192 and selection 100 the inside gets 192 * 100 / 255 = 75 and the outside 155 *
    // 192 * 255 / (65025 - 19200) = 165. Stacking the two gives back about 192, which a plain 192
    // - 75 would not. Leaving out m = 255 keeps the divisor above 0, as a and m both at 255 would
    // make it 0.
    if (inside)
        left = a * m / 255;
    else if (a != 0 && m != 255)
        left = (255 - m) * a * 255 / (65025 - m * a);
    // The colour stays even where the alpha drops to 0.
    return (pixel & 0xFFFFFF) | (left << 24);
}

// Rows: 0 a layer inked over {4, 4, 20, 20}, 1 a folder holding 2, a layer inked the same way.
class PaperEditTarget : public test::PaperTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(paper.setup({kW, kH}, 72));
        LayerList &layers = paper.layers();
        ASSERT_EQ(layers.addFolder(0, 255, true, 0, nullptr), 1);
        ASSERT_EQ(layers.addLayer(1, Box{0, 0, kW, kH}, 0, 255, 1), 2);
        // Depth 1 puts the layer inside the folder, and the rows are built after that is set.
        layers.at(2)->setDepth(1);
        layers.buildRows();
        for (std::int32_t row : {0, 2})
            ASSERT_TRUE(layers.at(row)->fillChannels(Box{4, 4, 20, 20}, kInk, 15));
    }
    void selectLeft() {
        ASSERT_TRUE(paper.masks().replaceAt(
            0,
            makeMask(paper.masks(), {0, 0, kW, kH},
                     [](auto x, auto) { return static_cast<std::uint8_t>(selectionAt(x)); }),
            nullptr));
    }
};

// Each target is prepared the other way round and then bound; what it holds afterwards is
// compared with what a cut or a copy must leave, and a refused binding leaves it as it was.
TEST_F(PaperEditTarget, BindingSwitchesBetweenCutAndCopy) {
    enum class MaskState { Selected, NoImage };
    const struct Case {
        std::uint32_t kind;
        std::int32_t row;
        MaskState mask;
        std::uint8_t inside;
        bool cut;
        bool bound;
    } cases[] = {
        {EditTarget::kLayer, 0, MaskState::Selected, 0, true, true},
        {EditTarget::kLayer, 0, MaskState::Selected, 0, false, true},
        {EditTarget::kLayer, 1, MaskState::Selected, 0, true, true},
        {EditTarget::kLayer, 1, MaskState::Selected, 0, false, true},
        {EditTarget::kMask, 0, MaskState::Selected, 0, true, true},
        {EditTarget::kMask, 0, MaskState::Selected, 1, true, true},
        {EditTarget::kMask, 0, MaskState::Selected, 1, false, true},
        {EditTarget::kMask, 0, MaskState::NoImage, 1, true, false},
        {EditTarget::kLayerWithMargin, 0, MaskState::Selected, 0, true, false},
    };
    selectLeft();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " row " << c.row << " inside "
                                        << int(c.inside) << " cut " << c.cut);
        EditTarget t;
        t.kind = c.kind;
        t.layerIndex = c.row;
        t.maskIndex = c.kind == EditTarget::kMask ? 0 : -1;
        t.shiftOption = c.inside;
        // The option starts as the opposite of what binding must leave: 0 before a cut and 1 after
        // it.
        t.copyOption = c.cut ? 0 : 1;
        t.wholeImage = true;
        if (c.kind != EditTarget::kLayerWithMargin) {
            ASSERT_TRUE(paper.prepareEditTarget(t));
        }
        // The image is removed after preparing, so the refusal has to come from the binding.
        if (c.mask == MaskState::NoImage)
            paper.masks().at(0)->freeImage();
        const LayerBase *copyBefore = t.layerCopy.layer;
        const LayerBase *behindBefore = t.backLayer;
        const LayerBase *secondBefore = t.secondLayer.layer;

        EXPECT_EQ(paper.bindEditTarget(t, c.cut), c.bound);
        EXPECT_EQ(t.secondLayer.layer, secondBefore);
        if (!c.bound) {
            EXPECT_EQ(t.copyOption, c.cut ? 0 : 1);
            EXPECT_EQ(t.layerCopy.layer, copyBefore);
            EXPECT_EQ(t.backLayer, behindBefore);
            // Puts back the mask image that the NoImage case freed, for the cases that follow.
            selectLeft();
            continue;
        }
        EXPECT_EQ(t.copyOption, c.cut ? 1 : 0);
        LayerBase *row = paper.layers().at(c.row);
        if (c.kind == EditTarget::kLayer) {
            EXPECT_EQ(t.layerCopy.layer, copyBefore) << "the moving copy stays";
            // After binding a copy, the row itself lies behind, or for a folder its layer copy;
            // after a cut nothing does.
            const LayerBase *behind = row->isFolder() ? t.layerCopy.layer : row;
            EXPECT_EQ(t.backLayer, c.cut ? nullptr : behind);
            continue;
        }
        // For a mask copy the target borrows the paper's own layer and so must not own it.
        if (!c.cut) {
            EXPECT_EQ(t.layerCopy.layer, row);
            EXPECT_FALSE(t.layerCopy.owns());
            continue;
        }
        ASSERT_TRUE(t.layerCopy.owns());
        for (std::int32_t y = 0; y < kH; ++y)
            for (std::int32_t x = 0; x < kW; ++x) {
                std::uint32_t source = 0, part = 0;
                ASSERT_TRUE(row->getPixel({x, y}, source));
                ASSERT_TRUE(t.layerCopy.layer->getPixel({x, y}, part));
                // On the ink at x = 12 this expects alpha 75 with inside set and 165 without.
                ASSERT_EQ(part, sideOf(source, selectionAt(x), c.inside != 0)) << x << "," << y;
            }
    }
}

} // namespace
} // namespace morvane
