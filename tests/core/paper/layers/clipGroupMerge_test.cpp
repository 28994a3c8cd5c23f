/*
 * Checks that baking a layer and the layers clipped to it into one layer leaves the paper's
 * composite unchanged, gives equal pixels on 1, 2, 3 and 8 threads, and is refused for unusable
 * input. A fixture owns one list, which the tests fill with random layers and then address by row.
 * The composite check composes the list, swaps the baked layer in for the group and composes
 * again. The last test covers the queries that count the layers in a range of rows or a folder and
 * find their bounds.
 */
#include "core/base/blkPlanes.h"
#include "core/base/paperLimits.h"
#include "core/base/xdib32.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendPixel.h"
#include "core/paper/layers/clipGroupMerge.h"
#include "core/paper/layers/compositor.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/layers/layerTextureAdapter.h"
#include "platform/cpuLevel.h"
#include "platform/workerPool.h"
#include "support/textureFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace morvane {
namespace {

class ClipGroupMergeTest : public ::testing::Test {
protected:
    // Adds a layer over rect with random pixels (alpha often 0 or 255); the row.
    std::int32_t add(const Box &rect, std::int32_t mode = 0, bool clipped = false,
                     std::int32_t type = kLayerTypeNormal, std::int32_t depth = 0,
                     bool visible = true) {
        auto layer = list.createLayer(list.count(), rect, type, mode, 255);
        EXPECT_NE(layer, nullptr);
        layer->attrs().clipping = clipped ? 1 : 0;
        layer->attrs().depth = depth;
        layer->attrs().visible = visible ? 1 : 0;
        if (type != kLayerTypeFolder) {
            std::vector<std::uint8_t> row(static_cast<std::size_t>(rect.w) * 4);
            for (std::int32_t y = rect.y; y < rect.y + rect.h; ++y) {
                // About one alpha byte in three is forced to 255 and the others are plain random
                // bytes. The fixed seed of rng repeats the same pictures on each run.
                for (std::size_t i = 0; i < row.size(); ++i)
                    row[i] = (i % 4 == 3 && rng() % 3 == 0) ? 255 : std::uint8_t(rng());
                layer->image()->writeRow({rect.x, y}, rect.w, row.data(), rect.w * 4);
            }
        }
        const std::int32_t row = list.count();
        list.addTail(std::move(layer));
        list.renumber();
        return row;
    }

    std::mt19937 rng{4};
    // The list is built with the address of limits, so limits must be declared first: members are
    // built in this order and destroyed in reverse.
    PaperLimits limits;
    LayerList list{&limits};
};

TEST_F(ClipGroupMergeTest, MergedLayerCompositesLikeTheGroup) {
    list.setPaperSize({90, 70});
    add({0, 0, 90, 70});
    const std::int32_t base = add({5, 3, 80, 60}, kBlendMultiply);
    list.at(base)->attrs().opacity = 160;
    ASSERT_TRUE(list.at(base)->createExtraPlanes());
    list.at(base)->extraPlanes()->plane(1)->fill(200);
    add({-4, 10, 70, 40}, kBlendScreen, true);
    add({30, 0, 60, 70}, kBlendHue, true);
    const std::int32_t rows[] = {2, 3};
    Box bounds;
    std::unique_ptr<LayerBase> merged = mergeClipGroup(list, base, rows, 2, bounds);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->name(), list.at(base)->name());
    // The bounds are the union of the base and both clipped layers: x runs from -4 to 30 + 60 = 90
    // and y from 0 to 70. They may reach past the paper, as the left edge does here.
    EXPECT_EQ(bounds, (Box{-4, 0, 94, 70}));

    XDib32 group, baked;
    ASSERT_TRUE(group.create(90, 70, true));
    ASSERT_TRUE(baked.create(90, 70, true));
    LayerCompositor compositor(list);
    Box r{0, 0, 90, 70};
    ASSERT_TRUE(compositor.composeRect(group, r));
    // The merged layer in the base's place, the clipped layers gone.
    std::unique_ptr<LayerBase> old;
    ASSERT_TRUE(list.replaceAt(base, std::move(merged), &old));
    // Row 3 goes before row 2, since removing row 2 first would shift the other clipped layer down
    // and leave it out of reach at index 3.
    list.removeAt(3);
    list.removeAt(2);
    list.renumber();
    ASSERT_TRUE(compositor.composeRect(baked, r));
    EXPECT_TRUE(group.equals(baked));
}

TEST_F(ClipGroupMergeTest, EveryThreadCountBakesTheSameLayer) {
    // Many tiles: the base's border is flattened and each clipped layer blended tile by tile
    // on the worker threads; one clipped layer is textured.
    list.setPaperSize({333, 290});
    const std::int32_t base = add({-20, 10, 340, 270}, kBlendMultiply);
    ASSERT_TRUE(list.at(base)->createExtraPlanes());
    list.at(base)->extraPlanes()->plane(1)->fill(170);
    list.at(base)->attrs().borderValue = 200;
    add({7, -5, 300, 250}, kBlendOverlay, true);
    const std::int32_t textured = add({40, 30, 293, 260}, kBlendColor, true);
    ASSERT_TRUE(list.at(textured)->setTexture(test::rampTexture(3), nullptr));
    const std::int32_t rows[] = {1, 2};
    const auto bytesOn = [&](std::size_t n) {
        const ScopedThreadCount threads(n);
        Box bounds;
        std::unique_ptr<LayerBase> merged =
            mergeClipGroup(list, base, rows, 2, bounds, layerTextureLookup());
        std::vector<std::uint32_t> pixels;
        EXPECT_NE(merged, nullptr);
        // EXPECT_NE does not stop the lambda, and an ASSERT cannot be used where a value is
        // returned, so a null result leaves here with an empty vector.
        if (merged == nullptr)
            return pixels;
        const Box r = merged->rect();
        for (std::int32_t y = r.y; y < r.y + r.h; ++y)
            for (std::int32_t x = r.x; x < r.x + r.w; ++x) {
                std::uint32_t v = 0;
                EXPECT_TRUE(merged->getPixel({x, y}, v));
                pixels.push_back(v);
            }
        return pixels;
    };
    const std::vector<std::uint32_t> one = bytesOn(1);
    for (const std::size_t n : {std::size_t{2}, std::size_t{3}, std::size_t{8}}) {
        SCOPED_TRACE(std::to_string(n) + " threads");
        EXPECT_EQ(bytesOn(n), one);
    }
}

TEST_F(ClipGroupMergeTest, RefusalsAndRowsThatDoNotCount) {
    list.setPaperSize({64, 64});
    const std::int32_t base = add({0, 0, 64, 64});
    const std::int32_t plain = add({0, 0, 64, 64});
    const std::int32_t hidden = add({0, 0, 64, 64}, 0, true, kLayerTypeNormal, 0, false);
    // Neither row joins the merge: plain is visible but not clipped, hidden is clipped but not
    // visible. The result then holds the base's pixels, which the loop below samples.
    const std::int32_t rows[] = {plain, hidden};
    Box bounds{1, 1, 1, 1};
    std::unique_ptr<LayerBase> copy = mergeClipGroup(list, base, rows, 2, bounds);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(bounds, (Box{0, 0, 8, 8}));
    for (std::int32_t y = 0; y < 64; y += 7)
        for (std::int32_t x = 0; x < 64; x += 5) {
            std::uint32_t a = 0, b = 0;
            ASSERT_TRUE(copy->getPixel({x, y}, a));
            ASSERT_TRUE(list.at(base)->getPixel({x, y}, b));
            EXPECT_EQ(a, b);
        }
    EXPECT_EQ(mergeClipGroup(list, base, nullptr, 2, bounds), nullptr);
    EXPECT_EQ(mergeClipGroup(list, base, rows, 0, bounds), nullptr);
    list.at(base)->attrs().visible = 0;
    EXPECT_EQ(mergeClipGroup(list, base, rows, 2, bounds), nullptr);
    // This layer is visible, so its type is what gets it refused, not the visibility that stopped
    // the base above.
    const std::int32_t single = add({0, 0, 8, 8}, 0, false, kLayerTypeSingleColor);
    EXPECT_EQ(mergeClipGroup(list, single, rows, 2, bounds), nullptr) << "not four planes";
}

TEST_F(ClipGroupMergeTest, RangeQueries) {
    list.setPaperSize({50, 40});
    add({-10, 0, 20, 20});                                     // 0
    add({0, 0, 80, 10}, 0, true);                              // 1 clipped: skipped with its base
    add({0, 0, 50, 40}, 0, false, kLayerTypeFolder);           // 2 folder
    add({0, 30, 50, 20}, 0, false, kLayerTypeNormal, 1);       // 3
    add({0, 0, 50, 40}, 0, false, kLayerTypeFolder, 0, false); // 4 hidden folder
    add({0, -5, 50, 10}, 0, false, kLayerTypeNormal, 1);       // 5
    add({0, 0, 10, 10}, kBlendScreen, false, kLayerTypeNormal, 0, false); // 6 hidden

    Box out;
    // Rows 0 and 3 count: x runs from -10 to 50 and y from 0 to 30 + 20 = 50, not cut to the
    // paper. With the last argument false the hidden rows 5 and 6 join in, and row 5 moves the top
    // to -5.
    EXPECT_EQ(rangeBounds(list, 0, 7, out, true), 2);
    EXPECT_EQ(out, (Box{-10, 0, 60, 50}));
    EXPECT_EQ(rangeBounds(list, 0, 7, out, false), 4);
    EXPECT_EQ(out, (Box{-10, -5, 60, 55}));
    // Row 6 is hidden, so nothing counts and the bounds fall back to the paper.
    EXPECT_EQ(rangeBounds(list, 6, 1, out, true), 0);
    EXPECT_EQ(out, (Box{0, 0, 50, 40}));

    std::int32_t first = -1;
    EXPECT_EQ(countVisibleInRange(list, 2, 5, first), 1);
    EXPECT_EQ(first, 2) << "a folder's row stands for its children";
    first = 5;
    // The three are rows 0, 1 and 2: a clipped row counts here, though rangeBounds skips it, and
    // row 3 is covered by its folder.
    EXPECT_EQ(countVisibleInRange(list, 0, 7, first), 3);
    EXPECT_EQ(first, 5) << "kept when already set";

    EXPECT_EQ(folderVisibleCount(list, 0, first), -1);
    EXPECT_EQ(folderVisibleCount(list, 2, first), 0) << "one child";
    add({0, 0, 8, 8}, kBlendScreen, false, kLayerTypeFolder); // 7 folder
    add({0, 0, 8, 8}, kBlendScreen, false, kLayerTypeNormal, 1);
    add({0, 0, 8, 8}, 0, false, kLayerTypeNormal, 1);
    EXPECT_EQ(folderVisibleCount(list, 7, first), 0) << "first visible child in mode 4";
    // With the first child in mode 0 both children count, and first becomes that child's row.
    list.at(8)->attrs().blendMode = 0;
    EXPECT_EQ(folderVisibleCount(list, 7, first), 2);
    EXPECT_EQ(first, 8);
}

} // namespace
} // namespace morvane
