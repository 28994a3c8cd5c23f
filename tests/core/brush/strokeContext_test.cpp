/*
 * Draws strokes on a 64 by 48 paper with one layer and checks the pixels that reach it. A stroke
 * opens with begin on its first point, takes the later points through drawPoints with the last one
 * flagged as final, and lands on the layer through commitRect. The tests build their own fixtures,
 * so none sees the paint of another.
 */
#include "core/base/paperLimits.h"
#include "core/brush/strokeContext.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/paper.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

// Pixels to 16.16 fixed point, cut towards zero: 5.3 x 65536 is 347340.8 and becomes 347340.
constexpr std::int32_t px(double v) {
    return static_cast<std::int32_t>(v * 65536.0);
}

// A paper of one layer with a stroke engine whose brush is a built-in mode with a round tip.
struct StrokePaper {
    // The context takes pointers to the paper and the cache, so they are declared before it and
    // outlive it.
    PaperLimits limits;
    Paper paper{&limits};
    LayerCacheCtx cache;
    StrokeContext context{&paper, &cache};

    explicit StrokePaper(std::int32_t mode = 1, std::int32_t radius = 4) {
        EXPECT_TRUE(paper.setup({64, 48}, 72));
        PenMethodObj &m = context.penMethod();
        m.loadBuiltin(mode);
        m.valid = 1;
        m.tip.valid = 1;
        m.tip.params.shape = {radius * 100, 1000, 0, 0};
        m.tip.params.curve = {3, 0, 0};
    }
    // Draws the points as one stroke of the given interpolation and commits it.
    bool stroke(const std::vector<StrokePoint> &points,
                StrokeInterpSettings settings = {0, 0, 0, 0, 0}) {
        // The list must hold at least one point, as front() makes no check.
        if (!context.begin(0, points.front(), settings))
            return false;
        for (std::size_t i = 1; i < points.size(); ++i)
            if (context.drawPoints(0, points[i], i + 1 == points.size()) < 0)
                return false;
        return context.commitRect(0);
    }
    std::uint32_t pixel(std::int32_t x, std::int32_t y) {
        std::uint32_t v = 0;
        paper.layers().at(0)->getPixel({x, y}, v);
        return v;
    }
    std::vector<std::uint32_t> pixels() {
        std::vector<std::uint32_t> all;
        for (std::int32_t y = 0; y < 48; ++y)
            for (std::int32_t x = 0; x < 64; ++x)
                all.push_back(pixel(x, y));
        return all;
    }
};

TEST(StrokeContext, StrokeLandsOnTheLayerAlongItsPath) {
    StrokePaper p;
    const auto before = p.pixels();
    ASSERT_TRUE(p.stroke({{px(10), px(20), 0x10000}, {px(50), px(20), 0x10000}}));
    EXPECT_FALSE(p.context.isOpen());
    for (std::int32_t x = 12; x <= 48; x += 4)
        EXPECT_GT(p.pixel(x, 20) >> 24, 0u) << x;
    // Both probes lie 18 or more rows from the path at y = 20, far beyond the radius of 4.
    EXPECT_EQ(p.pixel(30, 40), before[40 * 64 + 30]);
    EXPECT_EQ(p.pixel(30, 2), before[2 * 64 + 30]);
    const Box area = p.context.strokeUpdateRect();
    EXPECT_EQ(area.x % 2, 0);
    EXPECT_EQ(area.w % 2, 0);
    EXPECT_LE(area.x, 10 - 4);
    EXPECT_GE(area.x + area.w, 50 + 4);
}

TEST(StrokeContext, ReplayedStrokeIsBitIdentical) {
    const std::vector<StrokePoint> path{{px(5.3), px(7.1), 0x6000},
                                        {px(20.7), px(15.2), 0x9000},
                                        {px(33.1), px(9.9), 0xC000},
                                        {px(47.5), px(30.4), 0x10000},
                                        {px(40.2), px(41.6), 0x8000}};
    StrokePaper first;
    StrokePaper second;
    for (StrokePaper *p : {&first, &second}) {
        PenMethodParams &m = p->context.penMethod().params;
        // With radius and position jitter on, two separate engines agree only if the jitter
        // repeats exactly.
        m.pressureRadius = 1;
        m.radiusJitter = 40;
        m.positionJitter = 30;
        ASSERT_TRUE(p->stroke(path, {4, 3, 0, 0, 0}));
    }
    EXPECT_EQ(first.pixels(), second.pixels());
    // Without this check two blank papers would also count as identical.
    EXPECT_NE(first.pixels(), StrokePaper().pixels());
}

TEST(StrokeContext, BeginFailsWithoutALayerOrADrawer) {
    StrokePaper p;
    EXPECT_FALSE(p.context.begin(-1, {px(5), px(5), 0x10000}, {0, 0, 0, 0, 0}));
    EXPECT_FALSE(p.context.begin(7, {px(5), px(5), 0x10000}, {0, 0, 0, 0, 0}));
    EXPECT_FALSE(p.context.isOpen());
    // The stroke buffer serves the pen, bleed and border-pen kinds only.
    StrokePaper blur(6);
    blur.context.penMethod().params.penFlag = 1;
    EXPECT_FALSE(blur.context.begin(0, {px(5), px(5), 0x10000}, {0, 0, 0, 0, 0}));
}

TEST(StrokeContext, CommitAreaIsRoundedOutToEvenPixels) {
    StrokePaper p;
    ASSERT_TRUE(p.context.begin(0, {px(5), px(5), 0x10000}, {0, 0, 0, 0, 0}));
    // The rectangle holds left, top, right and bottom edges. Left 3 and top 5 drop to 2 and 4,
    // right 8 stays and bottom 9 rises to 10, which gives a box of 6 by 6.
    p.context.pipeline().state().strokeRect = {3, 5, 8, 9};
    EXPECT_EQ(p.context.strokeUpdateRect(), (Box{2, 4, 6, 6}));
    // The refused commit must leave the stroke open, or the commit to layer 0 after it could not
    // succeed.
    EXPECT_FALSE(p.context.commitRect(1));
    EXPECT_TRUE(p.context.commitRect(0));
}

TEST(StrokeContext, ClickPlacesOneDabForEveryInterpolation) {
    for (std::int32_t type = 0; type <= 5; ++type) {
        StrokePaper p;
        // Types 2 and up get order 3. Of these, 3 and 5 also get distance 4 and count 3, while
        // type 1 is odd but keeps zeros.
        const StrokeInterpSettings s{type, type >= 2 ? 3 : 0, type % 2 && type > 2 ? 4 : 0,
                                     type % 2 && type > 2 ? 3 : 0, 0};
        ASSERT_TRUE(p.context.begin(0, {px(20), px(20), 0x10000}, s)) << type;
        EXPECT_EQ(p.context.drawPoints(0, {px(20), px(20), 0x10000}, true), 1) << type;
        ASSERT_TRUE(p.context.commitRect(0));
        EXPECT_GT(p.pixel(20, 20) >> 24, 0u) << type;
    }
}

} // namespace
} // namespace morvane
