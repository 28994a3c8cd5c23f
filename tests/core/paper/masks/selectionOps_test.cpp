/*
 * Checks how selection shapes are rasterised into an 8-bit work mask, how pixel rows become
 * selection values, how shape codes map to kinds, and how a work mask is copied into a mask list.
 * The rasteriser takes points in 16.16 fixed point and returns 1 when it drew, 0 when there was
 * nothing to draw and -1 for an unknown code. Its mask is prefilled, so that a cleared mask can be
 * told from one left alone. The copying tests work on a list of two masks and look at its count,
 * index and names afterwards.
 */
#include "core/paper/masks/selectionOps.h"

#include "core/base/bmpifAdapters.h"
#include "core/base/channel.h"
#include "core/paper/masks/mask.h"
#include "core/paper/masks/maskList.h"
#include "core/paper/paperImageAdapters.h"

#include <gtest/gtest.h>

#include <set>

namespace morvane {
namespace {

constexpr std::int32_t kFix = 65536;

struct WorkMask {
    WorkMask() {
        mask.create(20, 20, true);
        mask.fillAll(7); // leftovers of an earlier use
    }
    std::uint8_t at(std::int32_t x, std::int32_t y) const { return *mask.getPixelPtr(x, y); }
    Channel mask;
    DibRefBMPIF image{&mask};
};

TEST(SelectionOps, AntialiasedRectangleHasPartialEdges) {
    WorkMask w;
    // The corners are (2.5, 3) and (8, 9.5). The bounds widen to whole pixels, x 2 to 8 and y 3 to
    // 10, which gives {2, 3, 6, 7}.
    const Point p[] = {{2 * kFix + kFix / 2, 3 * kFix}, {8 * kFix, 9 * kFix + kFix / 2}};
    Box bounds;
    ASSERT_EQ(rasterizeSelectionMask(16, w.image, {0, 0, 20, 20}, p, 2, true, bounds), 1);
    EXPECT_EQ(bounds, (Box{2, 3, 6, 7}));
    EXPECT_EQ(w.at(2, 5), 128); // half a column
    EXPECT_EQ(w.at(5, 5), 255);
    EXPECT_EQ(w.at(5, 9), 127); // half a row: weight 127
    EXPECT_EQ(w.at(0, 0), 0);   // cleared
}

TEST(SelectionOps, WithoutAntialiasTheShapeIsSolid) {
    for (std::int32_t code : {16, 17, 18}) {
        WorkMask w;
        // The corner at 2.33 cuts through pixels, which would give partial values if antialiasing
        // were still applied.
        const Point rect[] = {{2 * kFix + kFix / 3, 2 * kFix + kFix / 3}, {15 * kFix, 17 * kFix}};
        const Point tri[] = {{2 * kFix, 2 * kFix}, {17 * kFix, 4 * kFix}, {6 * kFix, 18 * kFix}};
        Box bounds;
        ASSERT_EQ(rasterizeSelectionMask(code, w.image, {0, 0, 20, 20}, code == 18 ? tri : rect,
                                         code == 18 ? 3 : 2, false, bounds),
                  1)
            << code;
        std::set<int> values;
        for (std::int32_t y = 0; y < 20; ++y)
            for (std::int32_t x = 0; x < 20; ++x)
                values.insert(w.at(x, y));
        // Set equality demands both values: 255 from the shape and 0 from the cleared rest, with
        // no leftover 7 and no partial coverage.
        EXPECT_EQ(values, (std::set<int>{0, 255})) << code;
    }
}

TEST(SelectionOps, NothingDrawnLeavesTheMaskAlone) {
    struct Case {
        const char *name;
        std::int32_t code;
        Rect limit;
        std::vector<Point> points;
        std::int32_t result;
    } cases[] = {
        {"outside the mask",
         16,
         {0, 0, 20, 20},
         {{30 * kFix, 30 * kFix}, {40 * kFix, 40 * kFix}},
         0},
        {"limit misses the mask",
         16,
         {30, 30, 40, 40},
         {{1 * kFix, 1 * kFix}, {4 * kFix, 4 * kFix}},
         0},
        {"polygon of two points", 18, {0, 0, 20, 20}, {{0, 0}, {5 * kFix, 5 * kFix}}, 0},
        {"unknown code", 20, {0, 0, 20, 20}, {{0, 0}, {5 * kFix, 5 * kFix}}, -1},
    };
    for (const Case &c : cases) {
        WorkMask w;
        Box bounds;
        EXPECT_EQ(rasterizeSelectionMask(c.code, w.image, c.limit, c.points.data(),
                                         std::int32_t(c.points.size()), true, bounds),
                  c.result)
            << c.name;
        // In the last three cases (3, 3) lies within the span of the points, so a 7 there shows
        // that the mask was neither cleared nor painted.
        EXPECT_EQ(w.at(3, 3), 7) << c.name;
    }
}

TEST(SelectionOps, LuminanceAndTransparentRows) {
    const std::uint32_t pixels[] = {0xFF000000, 0xFFFFFFFF, 0x00000000, 0x80000000, 0xFF808080};
    std::uint8_t out[5];
    luminanceToSelectionRow(out, reinterpret_cast<const std::uint8_t *>(pixels), 5);
    // The selection is 255 minus the luminance over white: opaque black is fully selected, white
    // and fully transparent pixels are not.
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 128); // black at alpha 128 over white: 127 grey
    EXPECT_EQ(out[4], 127);
    const std::uint8_t alpha[] = {0, 1, 255};
    std::uint8_t t[3];
    // This is a test for alpha 0 and not a ramp, so alpha 1 already gives 0.
    transparentToSelectionRow(t, alpha, 3);
    EXPECT_EQ(t[0], 255);
    EXPECT_EQ(t[1], 0);
    EXPECT_EQ(t[2], 0);
}

TEST(SelectionOps, ShapeCodes) {
    ShapeKind k;
    // Fill codes and selection codes go through separate lookups, and a code without a shape
    // returns false.
    EXPECT_TRUE(fillShapeKind(7, k));
    EXPECT_EQ(k, ShapeKind::Rectangle);
    EXPECT_TRUE(fillShapeKind(3, k));
    EXPECT_EQ(k, ShapeKind::Polygon);
    EXPECT_FALSE(fillShapeKind(4, k));
    EXPECT_TRUE(selectionShapeKind(17, k));
    EXPECT_EQ(k, ShapeKind::Ellipse);
    EXPECT_FALSE(selectionShapeKind(24, k));
}

// A list of the selection and one named mask, and a work mask with a filled square.
struct MaskFixture {
    // The accessor is given the vector's buffer, so pixels must be declared before work, and the
    // vector must not be resized afterwards.
    MaskFixture() : pixels(32 * 32, 0), work(32, 32, pixels.data()) {
        masks.setPaperSize({32, 32});
        masks.createSelectionMask();
        masks.addMask(1, nullptr);
        for (std::int32_t y = 4; y < 12; ++y)
            for (std::int32_t x = 4; x < 12; ++x)
                pixels[std::size_t(y * 32 + x)] = 255;
    }
    MaskList masks;
    std::vector<std::uint8_t> pixels;
    PaperRowAccessor work;
};

TEST(SelectionOps, CopyMaskAtReplacesOrInserts) {
    {
        MaskFixture f;
        const std::string name = f.masks.at(1)->name();
        std::int32_t index = 1;
        std::unique_ptr<Mask> old;
        // A replacement keeps the count and the mask's name, and hands the former mask out through
        // old.
        ASSERT_TRUE(copyMaskAt(f.masks, index, kMaskReplace, &old, f.work, {0, 0, 32, 32}));
        EXPECT_EQ(index, 1);
        ASSERT_TRUE(old);
        EXPECT_EQ(f.masks.count(), 2);
        EXPECT_EQ(f.masks.at(1)->name(), name);
        EXPECT_TRUE(f.masks.at(1)->hasImage());
    }
    {
        MaskFixture f;
        std::int32_t index = 2; // the tail
        std::unique_ptr<Mask> old;
        ASSERT_TRUE(copyMaskAt(f.masks, index, kMaskNew, &old, f.work, {0, 0, 32, 32}));
        EXPECT_EQ(index, 2);
        // Insertion displaces no mask, so old stays empty.
        EXPECT_FALSE(old);
        EXPECT_EQ(f.masks.count(), 3);
    }
}

TEST(SelectionOps, CopyMaskAtRefusesBadPlacesAndModes) {
    // The list holds two masks, so 2 is a place to insert at but not to replace, and 3 is neither.
    struct Case {
        const char *name;
        std::int32_t index;
        std::int32_t mode;
    } cases[] = {{"insert past the tail", 3, kMaskNew},
                 {"replace past the end", 2, kMaskReplace},
                 {"negative index", -1, kMaskReplace},
                 {"mode 0", 0, 0},
                 {"mode 6", 0, 6}};
    for (const Case &c : cases) {
        MaskFixture f;
        std::int32_t index = c.index;
        EXPECT_FALSE(copyMaskAt(f.masks, index, c.mode, nullptr, f.work, {0, 0, 32, 32})) << c.name;
        EXPECT_EQ(f.masks.count(), 2) << c.name;
    }
}

} // namespace
} // namespace morvane
