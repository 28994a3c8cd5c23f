/*
 * Checks that a mask list rebuilds its masks for a changed paper size, a changed resolution or a
 * transform drawn by a renderer. Resizing and resolution change return a set of new masks, which
 * the resize test then hands to the list with exchangeAll. The tests paint masks with makeMask,
 * run the operation and read the pixels back with maskAt in paper coordinates. The transform gets
 * a stub renderer, so its rectangle arithmetic is tested apart from any resampling.
 */
#include "core/paper/masks/maskTransform_p.h"

#include "core/base/progressSink.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/masks/maskList.h"
#include "support/maskFixture.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using test::makeMask;
using test::maskAt;

// Records what is reported, so a test can compare the number of steps with the number of masks.
struct RecordedProgress : ProgressSink {
    void setText(const std::string &text) override { texts.push_back(text); }
    void step() override { ++steps; }
    std::vector<std::string> texts;
    int steps = 0;
};

TEST(MaskResize, MovesPixelsWithTheOffset) {
    struct Case {
        Size oldSize, newSize;
        Box rect;
        Point offset;
        Box expect;
    };
    // The expected rectangle is the new paper joined with the moved mask. In the second case {0,
    // 0, 100, 100} moves by -30 to {-30, 0, 100, 100}, which already covers the 70 wide paper, so
    // pixels left of the paper survive. The third case starts from such a mask and must not lose
    // them.
    const Case cases[] = {
        {{100, 100}, {200, 200}, {0, 0, 100, 100}, {50, 50}, {0, 0, 200, 200}},
        {{100, 100}, {70, 100}, {0, 0, 100, 100}, {-30, 0}, {-30, 0, 100, 100}},
        {{70, 100}, {70, 100}, {-30, 0, 100, 100}, {0, 0}, {-30, 0, 100, 100}},
    };
    for (const Case &c : cases) {
        MaskList list;
        list.setPaperSize(c.oldSize);
        list.createSelectionMask();
        auto pixel = [](std::int32_t x, std::int32_t y) {
            // Values run from 1 to 128, so a 0 can only mean a pixel that the source did not
            // cover.
            return static_cast<std::uint8_t>(1 + ((x * 13 + y * 7) & 0x7F));
        };
        list.replaceAt(0, makeMask(list, c.rect, pixel), nullptr);
        RecordedProgress progress;
        auto result = list.resizeAll(c.newSize, c.offset, &progress);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->count(), 1);
        const Mask &m = *result->masks[0];
        EXPECT_EQ(m.rect(), c.expect);
        EXPECT_EQ(m.name(), "選択範囲");
        EXPECT_EQ(progress.texts, (std::vector<std::string>{"選択範囲 をサイズ変更しています"}));
        EXPECT_EQ(progress.steps, 1);
        const Box r = m.rect();
        for (std::int32_t y = r.y; y < r.y + r.h; ++y)
            for (std::int32_t x = r.x; x < r.x + r.w; ++x) {
                // Goes back from the new position to the old one: with offset 50, x = 50 reads
                // source column 0, while x = 49 gives -1, which is outside and must be 0.
                const std::int32_t sx = x - c.offset.x, sy = y - c.offset.y;
                const bool inside = sx >= c.rect.x && sx < c.rect.x + c.rect.w && sy >= c.rect.y &&
                                    sy < c.rect.y + c.rect.h;
                ASSERT_EQ(maskAt(m, x, y), inside ? pixel(sx, sy) : 0) << x << "," << y;
            }
        ASSERT_TRUE(list.exchangeAll(*result));
        EXPECT_EQ(list.at(0)->rect(), c.expect);
    }
}

TEST(MaskResolution, ScalesRectanglesAndAveragesPixels) {
    MaskList list;
    list.setPaperSize({100, 50});
    list.createSelectionMask();
    list.replaceAt(
        0, makeMask(list, {0, 0, 100, 50}, [](auto x, auto) { return x < 50 ? 255 : 0; }), nullptr);
    // A flat 90 has to stay 90 under averaging. The rectangle shows that positions off the paper
    // scale too: -10 * 1.5 = -15 and 110 * 1.5 = 165.
    list.insertAt(1, makeMask(list, {-10, 0, 110, 50}, [](auto, auto) { return 90; }));
    // No pixels are put into this mask, so it must come through without an image and still count
    // as a progress step.
    list.insertAt(2, list.createMask(2, 1, nullptr));
    RecordedProgress progress;
    auto result = list.changeResolutionAll({150, 75}, &progress);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->count(), 3);
    EXPECT_EQ(result->masks[0]->rect(), (Box{0, 0, 150, 75}));
    EXPECT_EQ(result->masks[1]->rect(), (Box{-15, 0, 165, 75}));
    EXPECT_FALSE(result->masks[2]->hasImage());
    EXPECT_EQ(progress.steps, 3);
    const Mask &m = *result->masks[0];
    EXPECT_EQ(maskAt(m, 10, 10), 255);
    EXPECT_EQ(maskAt(m, 140, 10), 0);
    EXPECT_NEAR(maskAt(m, 74, 10), 255, 1); // the old edge at 50 maps to 75
    EXPECT_NEAR(maskAt(*result->masks[1], 100, 40), 90, 1);
}

TEST(MaskResolution, EmptyListsGiveNothingAndASelectionWithoutImageStaysEmpty) {
    MaskList list;
    list.setPaperSize({10, 10});
    EXPECT_FALSE(list.resizeAll({20, 20}, {0, 0}, nullptr));
    EXPECT_FALSE(list.changeResolutionAll({20, 20}, nullptr));
    list.createSelectionMask();
    auto a = list.resizeAll({20, 20}, {1, 1}, nullptr);
    auto b = list.changeResolutionAll({20, 20}, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->masks[0]->hasImage());
    EXPECT_EQ(b->masks[0]->name(), "選択範囲");
}

// A renderer that copies the source unchanged and reports its own rectangle.
struct CopyRenderer : MaskRenderer {
    bool renderByMatrix(BlkPlanes &dst, PlaneArrayN &src, const Box &, Box &out, const double m[9],
                        std::int32_t) override {
        // The caller passes six matrix values; here they must arrive widened to nine, with 0 at
        // index 6 and 1 at index 8.
        matrixSeen = m[8] == 1.0 && m[6] == 0.0;
        return copy(dst, src, out);
    }
    bool renderByCorners(BlkPlanes &dst, PlaneArrayN &src, const Box &, Box &out, const Point *,
                         std::int32_t) override {
        return copy(dst, src, out);
    }
    bool copy(BlkPlanes &dst, PlaneArrayN &src, Box &out) {
        Point to = src.rect.position();
        Box from = src.rect;
        out = src.rect;
        return fail ? false : dst.copyFromPlanes(src, to, from);
    }
    bool fail = false;
    bool matrixSeen = false;
};

TEST(MaskTransformTest, BuildsOverThePaperFromTheTargetsWorkingImage) {
    MaskList list;
    list.setPaperSize({40, 30});
    list.createSelectionMask();
    list.replaceAt(0, makeMask(list, {0, 0, 40, 30}, [](auto x, auto) { return x < 10 ? 200 : 0; }),
                   nullptr);
    LayerCacheCtx ctx;
    // Corners are in 16.16 fixed point, so 2 << 16 means x = 2.
    const Point corners[4] = {
        {2 << 16, 3 << 16}, {20 << 16, 3 << 16}, {20 << 16, 9 << 16}, {2 << 16, 9 << 16}};
    CopyRenderer renderer;
    Box out;
    EXPECT_FALSE(list.transformMask(0, nullptr, renderer, 0, {0, 0, 40, 30}, corners, nullptr, out))
        << "no working image";
    PlaneArray1 *slot[1] = {nullptr};
    const Box rect{0, 0, 40, 30};
    ASSERT_TRUE(ctx.fetchSlots(list.at(0)->image(), 0, slot, 1, &rect));
    PlaneArray1 *image = slot[0];
    auto mask = list.transformMask(0, image, renderer, 0, rect, corners, nullptr, out);
    ASSERT_TRUE(mask);
    // The corners span just x 2 to 20 and y 3 to 9, yet the new mask covers the whole paper.
    EXPECT_EQ(mask->rect(), (Box{0, 0, 40, 30}));
    EXPECT_EQ(maskAt(*mask, 5, 5), 200);
    EXPECT_EQ(mask->name(), "選択範囲");
    const double matrix[6] = {1, 0, 0, 0, 1, 0};
    // x spans -5 to 50, which gives the width 55. The lowest corner lies 1/65536 below 31, so the
    // bottom rounds up to 32, beyond the paper's 30.
    const Point wide[4] = {{-5 << 16, 0}, {50 << 16, 0}, {50 << 16, (31 << 16) + 1}, {0, 0}};
    auto moved = list.transformMask(0, image, renderer, 0, rect, wide, matrix, out);
    ASSERT_TRUE(moved);
    EXPECT_TRUE(renderer.matrixSeen);
    EXPECT_EQ(moved->rect(), (Box{-5, 0, 55, 32}));
    renderer.fail = true;
    EXPECT_FALSE(list.transformMask(0, image, renderer, 0, rect, corners, nullptr, out));
    renderer.fail = false;
    EXPECT_FALSE(list.transformMask(3, image, renderer, 0, rect, corners, nullptr, out))
        << "no mask there";
}

} // namespace
} // namespace morvane
