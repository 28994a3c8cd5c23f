/*
 * Checks integer and 16.16 fixed-point rectangle arithmetic with hand-worked values. A Box holds
 * position and size while a Rect holds edges with exclusive right and bottom, so the same four
 * numbers mean different areas and mixed calls are tested on purpose. Several functions change
 * their first argument in place and return whether anything is left, so inputs are set up afresh
 * where the old value matters. The transfer tests also check that a destination point and a source
 * box move together when either is clipped.
 */
#include "core/base/box.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace morvane {
namespace {

TEST(Box, FromFixedFloorsPositionAndRoundsSizeUp) {
    // In 16.16 form the position is (1.5, -0.5), which floors to (1, -1) and not towards zero. A
    // width just above 1.0 rounds up to 2, while exactly 1.0 stays 1.
    EXPECT_EQ(Box::fromFixed({0x18000, -0x8000}, {0x10001, 0x10000}), (Box{1, -1, 2, 1}));
    // A size near the integer limit does not overflow while rounding up.
    EXPECT_EQ(Box::fromFixed({0, 0}, {0x7FFFFFFF, 0}).w, 0x8000);
}

TEST(Box, HiWordSignExtends) {
    EXPECT_EQ(hiWord(0x80000000u), -32768);
    EXPECT_EQ(hiWord(0x0001FFFFu), 1);
}

TEST(Box, IntersectionsAndClips) {
    Box a{0, 0, 10, 10};
    EXPECT_TRUE(intersectBox(a, {5, -3, 10, 6}));
    // The columns 0 to 10 and 5 to 15 share 5 to 10, and the rows 0 to 10 and -3 to 3 share 0 to
    // 3.
    EXPECT_EQ(a, (Box{5, 0, 5, 3}));
    Box far{20, 0, 5, 5};
    EXPECT_FALSE(intersectBox(far, {0, 0, 10, 10}));

    Box b{-4, 2, 10, 10};
    EXPECT_TRUE(clipBoxToSize(b, {5, 8}));
    // Columns -4 to 6 become 0 to 5 and rows 2 to 12 become 2 to 8, so the size shrinks at both
    // ends.
    EXPECT_EQ(b, (Box{0, 2, 5, 6}));

    Rect r{0, 0, 10, 10};
    EXPECT_TRUE(clipRect(r, {2, 3, 20, 8}));
    EXPECT_EQ(r, (Rect{2, 3, 10, 8}));
    Rect disjoint{0, 0, 10, 10};
    // The rectangles share the edge x = 10, which belongs to neither interior, so touching counts
    // as no overlap.
    EXPECT_FALSE(clipRect(disjoint, {10, 0, 20, 10}));

    Rect out{1, 1, 1, 1};
    EXPECT_FALSE(intersectRect(out, {0, 0, 5, 5}, {5, 5, 9, 9}));
    // A failed intersection resets the output instead of leaving the earlier value.
    EXPECT_EQ(out, Rect{});

    Box c{0, 0, 10, 10};
    EXPECT_TRUE(intersectBoxRect(c, {3, 4, 6, 50}));
    // The second argument is a Rect: its 6 is a right edge, so the width is 6 - 3 = 3, and the
    // bottom stops at 10.
    EXPECT_EQ(c, (Box{3, 4, 3, 6}));

    // Boxes whose edges lie beyond the 32-bit range are clipped, not wrapped.
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    Box huge{big - 5, 0, big, 10};
    EXPECT_TRUE(intersectBox(huge, {0, 0, big, 10}));
    EXPECT_EQ(huge, (Box{big - 5, 0, 5, 10}));
}

TEST(Box, UnionGrowsRect) {
    Rect r{0, 0, 4, 4};
    unionRectBox(r, {-2, 3, 10, 5});
    // The box ends at x = -2 + 10 = 8 and y = 3 + 5 = 8, and these become the new right and bottom
    // edges.
    EXPECT_EQ(r, (Rect{-2, 0, 8, 8}));
    EXPECT_EQ(unionOfRects({0, 0, 4, 4}, {-2, 3, 8, 8}), (Rect{-2, 0, 8, 8}));
    EXPECT_EQ(unionOfBoxes({0, 0, 4, 4}, {-2, 3, 10, 5}), (Box{-2, 0, 10, 8}));
}

// The remainder comes as at most four pieces in a fixed order: full-width strips above and below,
// then the left and right parts beside the hole. The order matters because pieces are compared by
// index.
TEST(Box, SubtractRectPieces) {
    struct Case {
        const char *name;
        Rect a, b;
        std::vector<Rect> pieces;
    };
    const std::vector<Case> cases = {
        {"covered", {2, 2, 5, 5}, {0, 0, 10, 10}, {}},
        {"disjoint below", {0, 0, 10, 10}, {0, 20, 10, 30}, {{0, 0, 10, 10}}},
        {"disjoint above", {0, 20, 10, 30}, {0, 0, 10, 10}, {{0, 20, 10, 30}}},
        {"inside",
         {0, 0, 10, 10},
         {3, 4, 6, 7},
         {{0, 0, 10, 4}, {0, 7, 10, 10}, {0, 4, 3, 7}, {6, 4, 10, 7}}},
        {"left half covered", {0, 0, 10, 10}, {-5, -5, 5, 20}, {{5, 0, 10, 10}}},
    };
    for (const auto &c : cases) {
        Rect out[4];
        const int n = subtractRect(c.a, c.b, out);
        ASSERT_EQ(n, static_cast<int>(c.pieces.size())) << c.name;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(out[i], c.pieces[i]) << c.name << " piece " << i;
    }
}

TEST(Box, FitBox) {
    Box out;
    // The width limits the scale to 4, so 100 by 50 becomes 400 by 200, centred with (400 - 200) /
    // 2 = 100 above.
    EXPECT_TRUE(fitBox(out, {400, 400}, {100, 50}));
    EXPECT_EQ(out, (Box{0, 100, 400, 200}));
    EXPECT_TRUE(fitBox(out, {400, 400}, {50, 100}));
    EXPECT_EQ(out, (Box{100, 0, 200, 400}));
    EXPECT_TRUE(fitBox(out, {400, 200}, {40, 20}));
    EXPECT_EQ(out, (Box{0, 0, 400, 200}));
    // Zero heights do not divide by zero.
    EXPECT_TRUE(fitBox(out, {400, 200}, {40, 0}));
    EXPECT_TRUE(fitBox(out, {400, 0}, {40, 20}));

    // False means that no shrinking was needed. The output is still written: the original size,
    // centred at (150, 175).
    EXPECT_FALSE(fitBoxNoEnlarge(out, {400, 400}, {100, 50}));
    EXPECT_EQ(out, (Box{150, 175, 100, 50}));
    EXPECT_TRUE(fitBoxNoEnlarge(out, {40, 40}, {100, 50}));
    EXPECT_EQ(out, (Box{0, 10, 40, 20}));
}

TEST(Box, ClipTransfer) {
    struct Case {
        const char *name;
        Point p;
        Box b;
        bool ok;
        Point wantP;
        Box wantB;
    };
    // The destination is 100 by 100 and the source 50 by 50. In the third case the source has 5
    // columns left from x = 45 and the destination 10, so the smaller width wins.
    const std::vector<Case> cases = {
        {"source left of 0", {10, 10}, {-5, 0, 20, 10}, true, {15, 10}, {0, 0, 15, 10}},
        {"destination left of 0", {-3, 0}, {0, 0, 10, 10}, true, {0, 0}, {3, 0, 7, 10}},
        {"past both right edges", {90, 0}, {45, 0, 20, 10}, true, {90, 0}, {45, 0, 5, 10}},
        {"outside source", {0, 0}, {50, 0, 5, 5}, false, {}, {}},
        {"outside destination", {100, 0}, {0, 0, 5, 5}, false, {}, {}},
    };
    for (const auto &c : cases) {
        Point p = c.p;
        Box b = c.b;
        ASSERT_EQ(clipTransfer({100, 100}, {50, 50}, p, b), c.ok) << c.name;
        // Point and box are compared after a successful clip; their content after a failure is not
        // part of this test.
        if (c.ok) {
            EXPECT_EQ(p, c.wantP) << c.name;
            EXPECT_EQ(b, c.wantB) << c.name;
        }
    }
}

TEST(Box, ClipTransferRectAgreesWithSizes) {
    // Against rectangles at the origin, both clippers give the same transfer.
    for (int px = -12; px <= 12; px += 4)
        for (int bx = -8; bx <= 8; bx += 4) {
            Point p1{px, px / 2}, p2 = p1;
            Box b1{bx, -bx, 14, 9}, b2 = b1;
            const bool ok1 = clipTransfer({20, 16}, {12, 10}, p1, b1);
            const bool ok2 = clipTransferRect({0, 0, 20, 16}, {0, 0, 12, 10}, p2, b2);
            ASSERT_EQ(ok1, ok2) << px << "," << bx;
            if (ok1) {
                EXPECT_EQ(p1, p2) << px << "," << bx;
                EXPECT_EQ(b1, b2) << px << "," << bx;
            }
        }
    // A source rectangle with another origin.
    Point p{0, 0};
    Box b{5, 5, 10, 10};
    ASSERT_TRUE(clipTransferRect({0, 0, 100, 100}, {8, 0, 30, 30}, p, b));
    // Clipping the source from x = 5 to 8 moves the destination by the same 3 and cuts the width
    // from 10 to 7.
    EXPECT_EQ(p, (Point{3, 0}));
    EXPECT_EQ(b, (Box{8, 5, 7, 10}));
}

TEST(Box, FixedBoxAndOffset) {
    FixedBox f{0x8000, 0, 0x40000, 0x20000};
    EXPECT_TRUE(intersectFixedBox(f, {1, 0, 10, 1}));
    // The fixed box spans 0.5 to 4.5 across; starting at 1.0 leaves 3.5, or 0x38000. The clipping
    // box is in whole units.
    EXPECT_EQ(f, (FixedBox{0x10000, 0, 0x38000, 0x10000}));
    FixedBox untouched{0, 0, 0x10000, 0x10000};
    EXPECT_FALSE(intersectFixedBox(untouched, {5, 5, 1, 1}));
    EXPECT_EQ(untouched, (FixedBox{0, 0, 0x10000, 0x10000}));
    // The offset is in whole units and is added to both coordinates: 1.5 + 2 = 3.5 and -1 + 2 = 1.
    EXPECT_EQ(addFixedOffset({0x18000, -0x10000}, 2), (Point{0x38000, 0x10000}));
}

} // namespace
} // namespace morvane
