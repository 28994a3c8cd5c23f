#include "core/paper/layers/layerTransform.h"

#include "core/base/blkPlanes.h"
#include "core/base/planeArray.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/paperLimits.h"
#include "platform/cpuLevel.h"
#include "support/rationedList.h"

#include <gtest/gtest.h>

#include <limits>

namespace morvane {
namespace {

constexpr std::int32_t kOne = 0x10000;

Point fx(double x, double y) {
    return {static_cast<std::int32_t>(x * kOne), static_cast<std::int32_t>(y * kOne)};
}

TEST(TransformCanvas, CoversTheCornersAndThePaper) {
    struct Case {
        Point corners[4];
        Box canvas;
    } cases[] = {
        {{fx(1, 1), fx(10, 1), fx(10, 8), fx(1, 8)}, {0, 0, 20, 10}},
        {{fx(-10.5, 2), fx(10, 2), fx(10, 8), fx(-10.5, 8)}, {-11, 0, 31, 10}},
        {{fx(2, -3), fx(100.25, 2), fx(10, 12.5), fx(2, 8)}, {0, -3, 101, 16}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(transformCanvas(c.corners, {20, 10}), c.canvas);
}

TEST(TransformGeometry, RefusesRecordedNonsense) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double m[6];
        bool valid;
    } cases[] = {
        {{1, 0, 0, 0, 1, 0}, true},     {{0.5, -0.5, 3, 0.5, 0.5, -2}, true},
        {{nan, 0, 0, 0, 1, 0}, false},  {{1, 0, inf, 0, 1, 0}, false},
        {{1e12, 0, 0, 0, 1, 0}, false}, {{1, 0, 0, 0, 1, 1e9}, false},
        {{1, 2, 0, 2, 4, 0}, false}, // singular
    };
    for (const Case &c : cases) {
        LayerTransformGeometry g;
        g.srcRect = {0, 0, 4, 4};
        g.hasMatrix = true;
        std::copy(std::begin(c.m), std::end(c.m), g.matrix);
        EXPECT_EQ(transformGeometryValid(g), c.valid) << c.m[0] << " " << c.m[2];
    }
    LayerTransformGeometry empty;
    EXPECT_FALSE(transformGeometryValid(empty));
}

constexpr std::uint32_t kInk = 0xFF112233;

// A 20 x 10 paper; row 0 holds ink at 2..4 x 3..5.
class LayerTransform : public ::testing::Test {
protected:
    void SetUp() override {
        list.setPaperSize({20, 10});
        ASSERT_EQ(list.addLayer(0, {0, 0, 20, 10}, 0, 255, kLayerTypeNormal), 0);
        ASSERT_TRUE(list.at(0)->fillChannels({2, 3, 2, 2}, kInk, 15));
        Box all = list.at(0)->rect();
        ASSERT_TRUE(list.at(0)->image()->extractPlanes(all, source));
        ASSERT_NE(source, nullptr);
    }
    // A shift by (dx, dy) as a matrix over the whole layer, corners at the moved paper.
    static LayerTransformGeometry shift(double dx, double dy) {
        LayerTransformGeometry g;
        g.srcRect = {0, 0, 20, 10};
        g.hasMatrix = true;
        g.matrix[2] = dx;
        g.matrix[5] = dy;
        g.corners[0] = fx(dx, dy);
        g.corners[1] = fx(20 + dx, dy);
        g.corners[2] = fx(20 + dx, 10 + dy);
        g.corners[3] = fx(dx, 10 + dy);
        g.interpolation = 1;
        return g;
    }
    std::unique_ptr<LayerBase> work() { return list.duplicateLayerObject(list.at(0), 0, true); }
    static std::uint32_t px(const LayerBase &l, int x, int y) {
        std::uint32_t v = 0;
        EXPECT_TRUE(l.getPixel({x, y}, v)) << x << "," << y;
        return v;
    }
    static int inkCount(const LayerBase &l) {
        int n = 0;
        const Box r = l.rect();
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                n += px(l, x, y) == kInk;
        return n;
    }
    PaperLimits limits;
    test::RationedList list{&limits};
    std::unique_ptr<PlaneArrayN> source;
};

TEST_F(LayerTransform, IdentityKeepsEveryPixel) {
    Box dirty;
    auto r = renderTransform(list, 0, work(), *source, nullptr, shift(0, 0), dirty);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rect(), (Box{0, 0, 20, 10}));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(px(*r, x, y) >> 24, px(*list.at(0), x, y) >> 24) << x << "," << y;
    EXPECT_EQ(px(*r, 2, 3), kInk);
}

TEST_F(LayerTransform, CutOutReplacesTheRowWithTheMovedPixels) {
    Box dirty;
    std::unique_ptr<LayerBase> old;
    const LayerBase *before = list.at(0);
    ASSERT_TRUE(transformLayer(list, 0, work(), *source, nullptr, shift(-5, 3), true, dirty, &old));
    EXPECT_EQ(old.get(), before);
    const LayerBase &moved = *list.at(0);
    EXPECT_EQ(moved.rect(), (Box{-5, 0, 25, 13}));
    EXPECT_EQ(px(moved, -3, 6), kInk);
    EXPECT_EQ(px(moved, -2, 7), kInk);
    EXPECT_EQ(px(moved, 2, 3) >> 24, 0u);
    EXPECT_EQ(inkCount(moved), 4);
    // The drawn area (the moved source rectangle) joined with the former content.
    EXPECT_EQ(dirty.x, -5);
    EXPECT_EQ(dirty.y, 3);
    EXPECT_GE(dirty.x + dirty.w, 15);
    EXPECT_GE(dirty.y + dirty.h, 13);
}

TEST_F(LayerTransform, WithoutCutOutTheMovedCopyJoinsTheLayer) {
    Box dirty;
    ASSERT_TRUE(
        transformLayer(list, 0, work(), *source, nullptr, shift(10, 0), false, dirty, nullptr));
    const LayerBase &merged = *list.at(0);
    EXPECT_EQ(px(merged, 2, 3), kInk);
    EXPECT_EQ(px(merged, 12, 3), kInk);
    EXPECT_EQ(inkCount(merged), 8);
}

TEST_F(LayerTransform, AJoinedCopyKeepsWhatWentBeyondTheCanvasAndTheLayerLooksTheSame) {
    list.at(0)->attrs().opacity = 128;
    Box dirty;
    // The ink lands at -18..-17: left of the paper and of the layer's canvas.
    ASSERT_TRUE(
        transformLayer(list, 0, work(), *source, nullptr, shift(-20, 0), false, dirty, nullptr));
    const LayerBase &merged = *list.at(0);
    EXPECT_EQ(merged.rect().x, -18) << "the canvas grew to hold the ink";
    EXPECT_EQ(inkCount(merged), 0) << "the layer's opacity went into its alpha";
    EXPECT_EQ(merged.attrs().opacity, 255);
    EXPECT_EQ(px(merged, 2, 3) >> 24, 128u);
    EXPECT_EQ(px(merged, -18, 3) >> 24, 128u);
    EXPECT_EQ(px(merged, -18, 3) & 0xFFFFFF, kInk & 0xFFFFFF);
}

TEST_F(LayerTransform, FailuresLeaveTheStackExactlyAsBefore) {
    const LayerBase *before = list.at(0);
    LayerTransformGeometry bad = shift(1, 1);
    bad.matrix[0] = std::numeric_limits<double>::quiet_NaN();
    Box dirty{7, 7, 7, 7};
    std::unique_ptr<LayerBase> old;
    EXPECT_FALSE(transformLayer(list, 0, work(), *source, nullptr, bad, true, dirty, &old));
    EXPECT_FALSE(transformLayer(list, 3, work(), *source, nullptr, shift(1, 1), true, dirty, &old));
    EXPECT_FALSE(
        transformLayer(list, 0, nullptr, *source, nullptr, shift(1, 1), true, dirty, &old));
    auto w = work();
    list.ration(0); // the moved canvas cannot be made
    EXPECT_FALSE(
        transformLayer(list, 0, std::move(w), *source, nullptr, shift(-4, 0), true, dirty, &old));
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0), before);
    EXPECT_EQ(old, nullptr);
    EXPECT_EQ(dirty, (Box{7, 7, 7, 7}));
    EXPECT_EQ(inkCount(*before), 4);
}

TEST(ApplyAlphaPlane, WeightsColoursByTheirCoverageInsideTheRectOnly) {
    PlaneArray4 planes;
    ASSERT_TRUE(planes.create({-2, 1, 6, 3}, true));
    ASSERT_TRUE(planes.fill(0x80C8FF10)); // B 0x10, G 0xFF, R 0xC8, A 0x80
    ASSERT_TRUE(applyAlphaPlane(planes, {0, 0, 3, 3}));
    std::uint8_t *at[4];
    ASSERT_TRUE(planes.getPixelPtrs({0, 1}, at, 4, nullptr));
    EXPECT_EQ(*at[0], 0x10 * 0x80 / 255);
    EXPECT_EQ(*at[1], 0xFF * 0x80 / 255);
    EXPECT_EQ(*at[2], 0xC8 * 0x80 / 255);
    EXPECT_EQ(*at[3], 0x80) << "the alpha itself stays";
    ASSERT_TRUE(planes.getPixelPtrs({-1, 1}, at, 4, nullptr));
    EXPECT_EQ(*at[1], 0xFF) << "left of the rect";
    ASSERT_TRUE(planes.getPixelPtrs({2, 2}, at, 4, nullptr));
    EXPECT_EQ(*at[1], 0x80);
    ASSERT_TRUE(planes.getPixelPtrs({2, 3}, at, 4, nullptr));
    EXPECT_EQ(*at[1], 0xFF) << "below the rect";
    EXPECT_FALSE(applyAlphaPlane(planes, {10, 10, 2, 2}));
}

} // namespace
} // namespace morvane
