#include "core/paper/layers/layerRotate.h"

#include "core/base/paperLimits.h"
#include "core/blend/blendModeTable.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/layers/layerQuarterTurn.h"
#include "support/rationedList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morvane {
namespace {

TEST(RotationSinCos, FixedPointAndRefusals) {
    struct Case {
        float angle;
        std::int32_t sine, cosine;
    } cases[] = {
        {0.0f, 0, 65536},       {90.0f, -65536, 0},  {-90.0f, 65536, 0},
        {180.0f, 0, -65536},    {450.0f, -65536, 0}, // whole turns drop out
        {30.0f, -32767, 56755},
    };
    for (const Case &c : cases) {
        std::int32_t s = 1, co = 1;
        ASSERT_TRUE(rotationSinCos(c.angle, s, co)) << c.angle;
        EXPECT_EQ(s, c.sine) << c.angle;
        EXPECT_EQ(co, c.cosine) << c.angle;
    }
    std::int32_t s = 0, co = 0;
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()})
        EXPECT_FALSE(rotationSinCos(bad, s, co));
}

constexpr std::uint32_t kInk = 0xFF112233;

// A 20 x 20 paper; row 0 a normal layer with ink at 14..17 x 9..10 (right of the centre),
// row 1 a single-colour layer.
class LayerRotate : public ::testing::Test {
protected:
    void SetUp() override {
        list.setPaperSize({20, 20});
        ASSERT_EQ(list.addLayer(0, {0, 0, 20, 20}, 0, 255, kLayerTypeNormal), 0);
        ASSERT_TRUE(list.at(0)->fillChannels({14, 9, 4, 2}, kInk, 15));
        ASSERT_EQ(list.addLayer(0, {0, 0, 20, 20}, 0, 255, kLayerTypeSingleColor), 1);
        list.renumber();
    }
    static std::uint32_t px(const LayerBase &l, int x, int y) {
        std::uint32_t v = 0;
        EXPECT_TRUE(l.getPixel({x, y}, v)) << x << "," << y;
        return v;
    }
    PaperLimits limits;
    test::RationedList list{&limits};
};

TEST_F(LayerRotate, ZeroTurnIsTheIdentity) {
    auto same = makeRotatedLayer(list, 0.0f, *list.at(0));
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->rect(), (Box{0, 0, 20, 20}));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(px(*same, x, y), px(*list.at(0), x, y)) << x << "," << y;
}

TEST_F(LayerRotate, QuarterClockwiseMovesContentFromRightToBelow) {
    const LayerBase *before = list.at(0);
    Box changed;
    std::unique_ptr<LayerBase> old;
    ASSERT_TRUE(rotateLayer(list, 0, 90.0f, changed, nullptr, &old));
    EXPECT_EQ(old.get(), before);
    const LayerBase &turned = *list.at(0);
    EXPECT_EQ(turned.index(), 0);
    EXPECT_EQ(turned.rect(), (Box{0, 0, 20, 20}));
    // (14..17, 9..10) about (10, 10) clockwise: (9..10, 14..17).
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool ink = x >= 9 && x < 11 && y >= 14 && y < 18;
            ASSERT_EQ(px(turned, x, y) >> 24, ink ? 0xFFu : 0u) << x << "," << y;
        }
    EXPECT_EQ(px(turned, 10, 15), kInk);
    EXPECT_EQ(changed, (Box{9, 9, 9, 9}));
}

TEST_F(LayerRotate, ContentTurnedPastThePaperWidensTheCanvas) {
    // Ink in the lower right corner turns by 45 degrees to below the paper.
    ASSERT_TRUE(list.at(0)->fillChannels({18, 18, 2, 2}, kInk, 15));
    auto turned = makeRotatedLayer(list, 45.0f, *list.at(0));
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->rect(), (Box{0, 0, 20, 25}));
    EXPECT_GT(px(*turned, 9, 23) >> 24, 0u);
    EXPECT_EQ(px(*turned, 18, 18) >> 24, 0u);
}

// Through the current-layer cache the turn reads the flat copy, whose transparent pixels
// in and around the content first take the content's colour: edge pixels keep the ink's colour
// instead of mixing in the white that transparency hides.
TEST_F(LayerRotate, TheCachePathBleedsColourAndLeavesTheCacheStale) {
    // A second spot puts transparent pixels inside the content's bounds.
    ASSERT_TRUE(list.at(0)->fillChannels({4, 3, 2, 2}, kInk, 15));
    LayerCacheCtx cache;
    Box changed;
    std::unique_ptr<LayerBase> old;
    ASSERT_TRUE(rotateLayer(list, 0, 30.0f, changed, &cache, &old));
    EXPECT_EQ(cache.state(), LayerCacheCtx::kStale);
    const LayerBase &turned = *list.at(0);
    int edges = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const std::uint32_t v = px(turned, x, y);
            if ((v >> 24) == 0 || (v >> 24) == 0xFF)
                continue;
            ++edges;
            EXPECT_EQ(v & 0xFFFFFF, kInk & 0xFFFFFF) << x << "," << y;
        }
    EXPECT_GT(edges, 0);
    // Without a cache that can load the layer the turn reads the blocks and still succeeds.
    ASSERT_TRUE(rotateLayer(list, 0, -30.0f, changed, nullptr, &old));
}

// A layer with nothing to turn, whatever its canvas, turns into a blank layer over the paper
// by any angle and by quarter turns: turning its canvas would spread it over the turned
// bounds for nothing (a 20 x 2000 canvas by 45 degrees would cover 1428 x 1428).
TEST_F(LayerRotate, AnEmptyLayerTurnsIntoABlankLayerOverThePaper) {
    ASSERT_EQ(list.addLayer(1, {-30, 0, 20, 2000}, 0, 255, kLayerTypeNormal), 2);
    list.at(2)->attrs().opacity = 77;
    const auto expectBlank = [&](const LayerBase *turned) {
        ASSERT_NE(turned, nullptr);
        EXPECT_EQ(turned->rect(), (Box{0, 0, 20, 20}));
        EXPECT_EQ(turned->attrs().opacity, 77);
        Rect content;
        EXPECT_FALSE(turned->contentBounds(content));
    };
    for (const float angle : {45.0f, -130.0f, 90.0f})
        expectBlank(makeRotatedLayer(list, angle, *list.at(2)).get());
    for (const std::int32_t turns : {1, 2, 3})
        expectBlank(makeQuarterTurnedLayer(list, 2, turns, nullptr).get());
}

TEST_F(LayerRotate, RefusalsLeaveTheStackAsItWas) {
    const LayerBase *rows[2] = {list.at(0), list.at(1)};
    Box changed{1, 2, 3, 4};
    std::unique_ptr<LayerBase> old;
    EXPECT_FALSE(rotateLayer(list, 0, 0.0f, changed, nullptr, &old));
    EXPECT_FALSE(rotateLayer(list, 2, 30.0f, changed, nullptr, &old));
    EXPECT_FALSE(rotateLayer(list, -1, 30.0f, changed, nullptr, &old));
    EXPECT_FALSE(rotateLayer(list, 1, 30.0f, changed, nullptr, &old))
        << "single-colour layers stay";
    EXPECT_FALSE(
        rotateLayer(list, 0, std::numeric_limits<float>::quiet_NaN(), changed, nullptr, &old));
    list.ration(0);
    EXPECT_FALSE(rotateLayer(list, 0, 30.0f, changed, nullptr, &old)) << "no layer could be made";
    EXPECT_EQ(list.at(0), rows[0]);
    EXPECT_EQ(list.at(1), rows[1]);
    EXPECT_EQ(old, nullptr);
    EXPECT_EQ(changed, (Box{1, 2, 3, 4}));
}

} // namespace
} // namespace morvane
