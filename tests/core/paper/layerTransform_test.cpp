/*
 * Checks moving layer pixels by a matrix with matching corner points, from canvas size and input
 * validation to whole folders. A transform draws from flat pixels into a working copy, and the
 * finished layer takes the row's place in the list. The fixtures put a few ink pixels at known
 * spots so that results can be located and counted. Their list can be told to run out of new
 * layers, which produces failures part-way; the stack must then be as before.
 */
#include "core/paper/layerTransform.h"

#include "core/base/blkPlanes.h"
#include "core/paper/paperLimits.h"
#include "core/paper/blendModeTable.h"
#include "core/paper/layerBase.h"
#include "core/paper/layerPtrList.h"
#include "rationedList.h"

#include <gtest/gtest.h>

#include <limits>

namespace morvane {
namespace {

// Corner points are 16.16 fixed point, so 0x10000 stands for one pixel.
constexpr std::int32_t kOne = 0x10000;

// The cast drops what is finer than 1/65536; the halves and quarters used here convert exactly.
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
    // Edges round outward and are then joined with the paper. In the second case -10.5 gives -11
    // and the paper's right edge 20 lies beyond 10, so the width is 31. In the third 100.25 gives
    // 101, 12.5 gives 13, and 13 - (-3) = 16 is the height.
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
    // Not-a-number, infinite and very large values are refused, and so is the last matrix: 1 * 4 -
    // 2 * 2 = 0, so it has no inverse.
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
        BlendModeTable::init();
        list.setPaperSize({20, 10});
        ASSERT_EQ(list.addLayer(0, {0, 0, 20, 10}, 0, 255, kLayerTypeNormal), 0);
        ASSERT_TRUE(list.at(0)->fillChannels({2, 3, 2, 2}, kInk, 15));
        // The flat source is taken after the ink is drawn, because the transforms read their
        // pixels from it.
        Box all = list.at(0)->rect();
        ASSERT_TRUE(list.at(0)->image()->extractPlanes(all, source));
        ASSERT_NE(source, nullptr);
    }
    // A shift by (dx, dy) as a matrix over the whole layer, corners at the moved paper.
    static LayerTransformGeometry shift(double dx, double dy) {
        // The move is stated twice and both must agree: matrix[2] and matrix[5] are in pixels, the
        // corners in 16.16 values. Corners run clockwise from the top left.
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
    // A duplicate of row 0 that the transform takes over; the row itself stays in the list until
    // the result replaces it.
    std::unique_ptr<LayerBase> work() { return list.duplicateLayerObject(list.at(0), 0, true); }
    static std::uint32_t px(const LayerBase &l, int x, int y) {
        std::uint32_t v = 0;
        EXPECT_TRUE(l.getPixel({x, y}, v)) << x << "," << y;
        return v;
    }
    // Walks the layer's own canvas, which can start at negative coordinates, and counts exact
    // matches only, so a blended ink pixel would lower the count.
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
    // The moved corners span -5..15 x 3..13; joined with the paper 0..20 x 0..10 this gives -5..20
    // x 0..13. The ink at (2, 3) lands on (-3, 6).
    EXPECT_EQ(moved.rect(), (Box{-5, 0, 25, 13}));
    EXPECT_EQ(px(moved, -3, 6), kInk);
    EXPECT_EQ(px(moved, -2, 7), kInk);
    EXPECT_EQ(px(moved, 2, 3) >> 24, 0u);
    EXPECT_EQ(inkCount(moved), 4);
    // The drawn area (the moved source rectangle) joined with the former content.
    EXPECT_EQ(dirty.x, -5);
    // The old ink begins at row 3 too, so joining it does not raise the top edge.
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
    // Four old pixels plus four moved ones, with no overlap since 2..4 moves to 12..14.
    EXPECT_EQ(inkCount(merged), 8);
}

TEST_F(LayerTransform, FailuresLeaveTheStackExactlyAsBefore) {
    const LayerBase *before = list.at(0);
    LayerTransformGeometry bad = shift(1, 1);
    bad.matrix[0] = std::numeric_limits<double>::quiet_NaN();
    // A recognisable value, to show that a failed call leaves the output box alone.
    Box dirty{7, 7, 7, 7};
    std::unique_ptr<LayerBase> old;
    EXPECT_FALSE(transformLayer(list, 0, work(), *source, nullptr, bad, true, dirty, &old));
    EXPECT_FALSE(transformLayer(list, 3, work(), *source, nullptr, shift(1, 1), true, dirty, &old));
    EXPECT_FALSE(
        transformLayer(list, 0, nullptr, *source, nullptr, shift(1, 1), true, dirty, &old));
    // Made before the ration drops to 0, as work() asks the same list for its copy.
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

} // namespace
} // namespace morvane

namespace morvane {
namespace {

// A folder holding two shown layers with ink and one hidden one.
class FolderTransform : public ::testing::Test {
protected:
    void SetUp() override {
        BlendModeTable::init();
        list.setPaperSize({20, 10});
        ASSERT_EQ(list.addLayer(0, {0, 0, 20, 10}, 0, 255, kLayerTypeNormal), 0);
        ASSERT_GE(list.addFolder(0, 255, true, 0, nullptr), 0);
        for (int i = 0; i < 3; ++i) {
            // Inserted on top each time, so row 0 is the base, row 1 the folder and rows 2 to 4
            // its layers, with ink at x = 2, 3 and 4.
            const std::int32_t row =
                list.addLayer(list.count() - 1, {0, 0, 20, 10}, 0, 255, kLayerTypeNormal);
            ASSERT_GE(row, 0);
            list.at(row)->setDepth(1);
            ASSERT_TRUE(list.at(row)->fillChannels({2 + i, 3, 1, 1}, 0xFF112233, 15));
        }
        list.at(4)->attrs().visible = 0;
        list.renumber();
        // Recorded once the stack is final, so a later comparison tells kept rows from replaced
        // ones.
        for (int i = 0; i < list.count(); ++i)
            before.push_back(list.at(i));
    }
    static LayerTransformGeometry shiftRight(int dx) {
        LayerTransformGeometry g;
        g.srcRect = {0, 0, 20, 10};
        g.hasMatrix = true;
        g.matrix[2] = dx;
        g.corners[0] = fx(dx, 0);
        g.corners[1] = fx(20 + dx, 0);
        g.corners[2] = fx(20 + dx, 10);
        g.corners[3] = fx(dx, 10);
        g.interpolation = 1;
        return g;
    }
    PaperLimits limits;
    test::RationedList list{&limits};
    std::vector<const LayerBase *> before;
};

TEST_F(FolderTransform, MovesEveryShownLayerOfTheFolder) {
    Box rect;
    LayerPtrList old;
    // The range 1..4 includes its last row; row 4 is hidden and skipped, so 2 is returned. The ink
    // at x = 2 and 3 moves by 5 to 7 and 8.
    ASSERT_EQ(transformFolder(list, 1, 4, shiftRight(5), rect, &old), 2);
    ASSERT_EQ(old.count(), 2);
    EXPECT_EQ(old.at(0), before[2]);
    EXPECT_EQ(old.at(1), before[3]);
    EXPECT_EQ(list.at(0), before[0]) << "outside the range";
    EXPECT_EQ(list.at(1), before[1]) << "the folder itself";
    EXPECT_EQ(list.at(4), before[4]) << "hidden";
    std::uint32_t v = 0;
    ASSERT_TRUE(list.at(2)->getPixel({7, 3}, v));
    EXPECT_EQ(v, 0xFF112233u);
    ASSERT_TRUE(list.at(3)->getPixel({8, 3}, v));
    EXPECT_EQ(v, 0xFF112233u);
    // The replacement keeps its depth and so its place in the folder.
    EXPECT_EQ(list.at(2)->depth(), 1);
}

TEST_F(FolderTransform, APartWayFailureLeavesEveryRowInPlace) {
    Box rect{1, 1, 1, 1};
    LayerPtrList old;
    // The first layer's copies can be made, the second's not.
    list.ration(3);
    // The finished result for row 2 must be dropped as well, or the folder would be left half
    // moved.
    EXPECT_EQ(transformFolder(list, 1, 4, shiftRight(-3), rect, &old), -1);
    for (int i = 0; i < list.count(); ++i)
        EXPECT_EQ(list.at(i), before[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(old.count(), 0);
    EXPECT_EQ(rect, (Box{1, 1, 1, 1}));
    // Rows run from 0 to 4, so an end of 5 is refused.
    EXPECT_EQ(transformFolder(list, 3, 5, shiftRight(1), rect, &old), -1) << "beyond the list";
}

} // namespace
} // namespace morvane
