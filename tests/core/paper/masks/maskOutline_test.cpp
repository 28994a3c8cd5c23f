/*
 * Follows a selection outline from pixels to the screen. Tracing turns an 8-bit image into four
 * point lists, one for the starts and one for the ends of runs along rows and along columns.
 * Drawing puts a short segment at each point into a view image, with a cache slot per view that
 * holds a marching pattern. The last tests load a mask through the mask list, which joins both
 * parts and reports the points in paper coordinates. Non-zero pixels count as set throughout.
 */
#include "core/paper/masks/maskOutline.h"

#include "core/base/bmpifAdapters.h"
#include "core/base/channel.h"
#include "core/base/dib32.h"
#include "core/paper/layers/layerCache.h"
#include "support/maskFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace morvane {
namespace {

using test::Lcg;
using test::makeMask;

// Starts out all 0, so a test sets just the pixels that matter; set does no range check of its
// own.
struct Grey {
    Channel image;
    explicit Grey(Size s) {
        image.create(s.w, s.h, true);
        image.fillAll(0);
    }
    void set(std::int32_t x, std::int32_t y, std::uint8_t v) { image.getPixelPtr(x, y)[0] = v; }
};

using Pts = std::vector<Point>;

TEST(OutlineTrace, ASinglePixelHasFourEdges) {
    Grey g({10, 10});
    g.set(5, 7, 255);
    DibBMPIF image(&g.image, true);
    OutlinePoints p;
    ASSERT_TRUE(p.traceRowEdges(image, nullptr));
    ASSERT_TRUE(p.traceColumnEdges(image, nullptr));
    // Ends are exclusive: the run in row 7 starts at x = 5 and ends at 6, and the one in column 5
    // ends at y = 8.
    EXPECT_EQ(p.rowStarts, (Pts{{5, 7}}));
    EXPECT_EQ(p.rowEnds, (Pts{{6, 7}}));
    EXPECT_EQ(p.columnStarts, (Pts{{5, 7}}));
    EXPECT_EQ(p.columnEnds, (Pts{{5, 8}}));
}

TEST(OutlineTrace, RunsTouchingTheEdgesAndGreyNeighbours) {
    Grey g({12, 4});
    for (std::int32_t x = 0; x < 12; ++x)
        g.set(x, 1, x == 6 ? 128 : 255); // one run, no edge between 255 and 128
    // Overwrites (3, 1) with 9. Row 1 stays one run, since the trace looks at zero against
    // non-zero and not at the level.
    for (std::int32_t y = 0; y < 4; ++y)
        g.set(3, y, 9); // a column from top to bottom
    DibBMPIF image(&g.image, true);
    OutlinePoints p;
    ASSERT_TRUE(p.traceRowEdges(image, nullptr));
    ASSERT_TRUE(p.traceColumnEdges(image, nullptr));
    EXPECT_EQ(p.rowStarts, (Pts{{3, 0}, {0, 1}, {3, 2}, {3, 3}}));
    // A run that reaches the right border ends at x = 12, the width itself, one past the last
    // pixel. In the same way the column ends at y = 4.
    EXPECT_EQ(p.rowEnds, (Pts{{4, 0}, {12, 1}, {4, 2}, {4, 3}}));
    EXPECT_EQ(std::count(p.columnEnds.begin(), p.columnEnds.end(), Point{3, 4}), 1);
    EXPECT_EQ(std::count(p.columnStarts.begin(), p.columnStarts.end(), Point{3, 0}), 1);
}

// Every transition found the slow way, in both directions, for random masks whose runs
// cross the eight-byte steps of the scan.
TEST(OutlineTrace, FindsEveryTransitionOfRandomMasks) {
    Lcg r(11);
    for (int round = 0; round < 20; ++round) {
        const Size s{1 + static_cast<std::int32_t>(r.next() % 70),
                     1 + static_cast<std::int32_t>(r.next() % 30)};
        Grey g(s);
        for (std::int32_t y = 0; y < s.h; ++y) {
            std::int32_t x = 0;
            while (x < s.w) {
                const std::int32_t run = 1 + static_cast<std::int32_t>(r.next() % 20);
                // The | 1 keeps a set run from drawing the value 0. Two set runs may follow each
                // other with different levels, which must not produce an edge.
                const std::uint8_t v = r.next() % 2 ? r.byte() | 1 : 0;
                for (std::int32_t i = 0; i < run && x < s.w; ++i, ++x)
                    g.set(x, y, v);
            }
        }
        DibBMPIF image(&g.image, true);
        OutlinePoints p;
        ASSERT_TRUE(p.traceRowEdges(image, nullptr));
        ASSERT_TRUE(p.traceColumnEdges(image, nullptr));
        // Positions outside the image count as unset, so runs touching a border get a start or an
        // end there.
        auto on = [&](std::int32_t x, std::int32_t y) {
            return x >= 0 && y >= 0 && x < s.w && y < s.h && g.image.getPixelPtr(x, y)[0] != 0;
        };
        Pts rs, re, cs, ce;
        // Goes one past the last row and column, because exclusive ends of runs at the border lie
        // there.
        for (std::int32_t y = 0; y <= s.h; ++y)
            for (std::int32_t x = 0; x <= s.w; ++x) {
                if (on(x, y) && !on(x - 1, y))
                    rs.push_back({x, y});
                if (!on(x, y) && on(x - 1, y) && y < s.h)
                    re.push_back({x, y});
                if (on(x, y) && !on(x, y - 1))
                    cs.push_back({x, y});
                if (!on(x, y) && on(x, y - 1) && x < s.w)
                    ce.push_back({x, y});
            }
        // The reference lists its points row by row. Row edges must arrive in that order and are
        // compared as they are; column edges may come in another order and are sorted by y, then
        // x.
        auto sorted = [](Pts v) {
            std::sort(v.begin(), v.end(),
                      [](Point a, Point b) { return std::pair(a.y, a.x) < std::pair(b.y, b.x); });
            return v;
        };
        EXPECT_EQ(p.rowStarts, rs);
        EXPECT_EQ(p.rowEnds, re);
        EXPECT_EQ(sorted(p.columnStarts), cs);
        EXPECT_EQ(sorted(p.columnEnds), ce);
    }
}

TEST(OutlineTrace, RefusesImagesWithoutDirectBytes) {
    Dib32 colour;
    colour.create(4, 4, true);
    // A 32-bit image does not offer one byte per pixel, and both traces must say so rather than
    // read it.
    DibBMPIF image(&colour, true);
    OutlinePoints p;
    EXPECT_FALSE(p.traceRowEdges(image, nullptr));
    EXPECT_FALSE(p.traceColumnEdges(image, nullptr));
}

class OutlineDraw : public ::testing::Test {
protected:
    void SetUp() override {
        target.create(20, 20, true);
        target.fillAll(0xFF808080);
        // Set directly, without tracing, so the drawing tests know exactly where segments begin.
        outline.points().rowStarts = {{5, 5}};
    }
    std::set<std::pair<int, int>> changed() {
        std::set<std::pair<int, int>> out;
        for (std::int32_t y = 0; y < 20; ++y)
            for (std::int32_t x = 0; x < 20; ++x)
                if (target.getPixelPtr(x, y)[0] != 0x80)
                    out.insert({x, y});
        return out;
    }
    Dib32 target;
    MaskOutline outline;
};

TEST_F(OutlineDraw, SegmentLengthSetsPixelsPerPoint) {
    // Lengths are 16.16 fixed point: 0x10000 is one pixel. Halves go up, so 1.5 gives 2 pixels,
    // 2.5 gives 3 and 0.5 still gives 1.
    const std::pair<std::int32_t, std::size_t> cases[] = {
        {0x8000, 1}, {0x10000, 1}, {0x18000, 2}, {0x28000, 3}};
    for (auto [length, pixels] : cases) {
        // The cases share one target and one slot. Clearing the target and asking for a rebuild
        // keeps the previous length out of the count.
        target.fillAll(0xFF808080);
        OutlineDrawParams params;
        params.rebuild = true;
        params.segmentLength = length;
        ASSERT_TRUE(outline.drawToView(0, target, {0, 0, 20, 20}, params));
        EXPECT_EQ(changed().size(), pixels) << length;
    }
}

TEST_F(OutlineDraw, PixelsOutsideTheClipAndImageAreNeverWritten) {
    outline.points().rowStarts = {{5, 18}, {19, 5}};
    OutlineDrawParams params;
    params.segmentLength = 0x50000; // five pixels down from each point
    ASSERT_TRUE(outline.drawToView(1, target, {0, 0, 20, 20}, params));
    for (auto [x, y] : changed())
        EXPECT_TRUE(x < 20 && y < 20);
    // From (5, 18) only rows 18 and 19 fit, while (19, 5) has room for rows 5 to 9 in the last
    // column.
    EXPECT_EQ(changed().size(), 2u + 5u);
    target.fillAll(0xFF808080);
    // Slot 1 was just drawn with the full clip; the rebuild makes it take up the smaller one.
    params.rebuild = true;
    ASSERT_TRUE(outline.drawToView(1, target, {0, 0, 20, 8}, params));
    EXPECT_EQ(changed().size(), 3u); // (19, 5) to (19, 7)
    // Bounds enclose the outline points with exclusive right and bottom: x from 5 to 19, y from 5
    // to 18. Neither the clip nor the segment length changes them.
    EXPECT_EQ(params.outBounds, (Rect{5, 5, 20, 19}));
}

TEST_F(OutlineDraw, EmptyOutlinesAndBadSlotsDrawNothing) {
    OutlineDrawParams params;
    // The point from SetUp is still there, so the slot number alone causes these two refusals.
    // After clear, a valid slot fails for lack of points.
    EXPECT_FALSE(outline.drawToView(6, target, {0, 0, 20, 20}, params));
    EXPECT_FALSE(outline.drawToView(-1, target, {0, 0, 20, 20}, params));
    outline.clear();
    EXPECT_FALSE(outline.drawToView(0, target, {0, 0, 20, 20}, params));
    EXPECT_TRUE(changed().empty());
}

TEST_F(OutlineDraw, AntsMarchAndComeBackAfterEightSteps) {
    EXPECT_TRUE(outline.tick(2));
    // The pattern is a byte rotated right by one bit per tick: 0xF0 becomes 0x78, and eight ticks
    // bring 0xF0 back.
    EXPECT_EQ(outline.cache(2)->pattern, 0x78);
    for (int i = 0; i < 7; ++i)
        outline.tick(-1);
    EXPECT_EQ(outline.cache(2)->pattern, 0xF0);
    EXPECT_EQ(outline.cache(0)->pattern, 0xE1); // slot 0 moved seven steps
    EXPECT_FALSE(outline.tick(6));
}

class OutlineLoad : public ::testing::Test {
protected:
    void SetUp() override {
        list.setPaperSize({40, 30});
        list.createSelectionMask();
    }
    MaskList list;
    LayerCacheCtx ctx;
};

// Three ways to end up without an outline: no image, an image of zeros, and content that the limit
// box misses. The last mask does have content, so there the box is the cause.
TEST_F(OutlineLoad, EmptyMasksAndMissedLimitsLeaveNoOutline) {
    EXPECT_FALSE(list.loadDrawMask(0, ctx, nullptr));
    EXPECT_FALSE(list.tickOutline(0));
    list.replaceAt(0, makeMask(list, {0, 0, 40, 30}, [](auto, auto) { return 0; }), nullptr);
    EXPECT_FALSE(list.loadDrawMask(0, ctx, nullptr));
    list.replaceAt(0, makeMask(list, {0, 0, 40, 30}, [](auto x, auto) { return x < 4 ? 1 : 0; }),
                   nullptr);
    const Box away{100, 100, 5, 5};
    EXPECT_FALSE(list.loadDrawMask(0, ctx, &away));
    EXPECT_EQ(list.outlineIndex(), -1);
    EXPECT_EQ(list.outline().points().total(), 0u);
    EXPECT_FALSE(list.tickOutline(-1));
}

TEST_F(OutlineLoad, ContentOnTheRectangleEdgeGetsEdgePoints) {
    // The content fills columns -5 to -1 of rows 10 and 11, right against the left side of the
    // mask's rectangle. Points must still appear there, at x = -5 and not at a mask-relative 0.
    list.replaceAt(0,
                   makeMask(list, {-5, 0, 45, 30},
                            [](auto x, auto y) { return x < 0 && y >= 10 && y < 12 ? 255 : 0; }),
                   nullptr);
    ASSERT_TRUE(list.loadDrawMask(0, ctx, nullptr));
    EXPECT_EQ(list.outlineIndex(), 0);
    const OutlinePoints &p = list.outline().points();
    EXPECT_EQ(p.rowStarts, (Pts{{-5, 10}, {-5, 11}}));
    EXPECT_EQ(p.rowEnds, (Pts{{0, 10}, {0, 11}}));
    // One end per content column, five in all.
    EXPECT_EQ(p.columnEnds.size(), 5u);
    EXPECT_TRUE(list.tickOutline(0));
    // The scratch slot keeps the copied mask.
    EXPECT_EQ(ctx.slot(0)->rect, (Box{-5, 0, 45, 30}));
}

} // namespace
} // namespace morvane
