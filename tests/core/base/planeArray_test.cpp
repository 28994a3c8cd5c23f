/*
 * Exercises arrays of 8-bit planes that share one rectangle, together with the row conversions
 * between planes and packed pixels. Boxes and points are given in the coordinates of that
 * rectangle, while a plane counts its own pixels from zero. Packed colours map their lowest byte
 * to plane 0 and their highest to plane 3, which serves as alpha. The cases follow an array from
 * creation and reuse of its memory through fills, row access, copies and colour operations to
 * arrays that only borrow their planes.
 */
#include "core/base/bmpifAdapters.h"
#include "core/base/planarRows.h"
#include "core/base/planeArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace morvane {
namespace {

// Takes coordinates of the array's rectangle: with rect at (50, 60), the point (50, 60) is pixel
// (0, 0) of the plane.
std::uint8_t at(const PlaneArrayN &a, std::int32_t plane, std::int32_t x, std::int32_t y) {
    return *a.entryAt(plane)->getPixelPtr(x - a.rect.x, y - a.rect.y);
}

TEST(PlanarRows, InterleaveAndSplitKeepChannelOrder) {
    // 37 pixels: two vector steps and a tail.
    constexpr int n = 37;
    std::vector<std::uint8_t> planes[4];
    // Values stay within a byte (at most 3 * 64 + 36 = 228), and the planes' ranges do not overlap
    // because i stays below 64. A swapped channel or a shifted pixel therefore shows up as a wrong
    // value.
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < n; ++i)
            planes[c].push_back(static_cast<std::uint8_t>(c * 64 + i));
    const std::uint8_t *in[4] = {planes[0].data(), planes[1].data(), planes[2].data(),
                                 planes[3].data()};
    std::vector<std::uint8_t> packed(4 * n);
    interleave4(in, packed.data(), n);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c)
            ASSERT_EQ(packed[static_cast<std::size_t>(4 * i + c)], c * 64 + i) << i << "," << c;
    std::vector<std::uint8_t> back[4];
    std::uint8_t *out[4];
    for (int c = 0; c < 4; ++c) {
        back[c].assign(n, 0);
        out[c] = back[c].data();
    }
    deinterleave4(packed.data(), out, n);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(back[c], planes[c]);
}

TEST(PlaneArray, CreateWithTheSameSizeOnlyMovesTheRectangle) {
    PlaneArray4 a;
    ASSERT_TRUE(a.create(Box{0, 0, 8, 4}, true));
    ASSERT_TRUE(a.fill(0x04030201));
    // The address is kept to show that the second create reuses the plane object; the pixel checks
    // after it show that the contents survive too.
    const Channel *before = a.entryAt(2);
    ASSERT_TRUE(a.create(Box{50, 60, 8, 4}, true));
    EXPECT_EQ(a.entryAt(2), before);
    EXPECT_EQ(a.rect, (Box{50, 60, 8, 4}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(at(a, i, 50, 60), i + 1);
    // Another row order rebuilds every plane.
    ASSERT_TRUE(a.create(Box{50, 60, 8, 4}, false));
    EXPECT_FALSE(a.entryAt(0)->isTopDown());
}

TEST(PlaneArray, FitWithinReusesMemoryMadeForAtLeastTheSize) {
    PlaneArray4 a;
    ASSERT_TRUE(a.create(Box{0, 0, 70, 30}, true));
    const Channel *plane = a.entryAt(1);
    const std::uint8_t *bits = plane->bits;
    // Width and height are judged separately against the allocated 70 x 30, not by area: 71 x 2 is
    // refused although it has far fewer pixels. An empty box is refused as well.
    struct Case {
        Box box;
        bool fits;
    };
    // Narrower and taller than the last size but within the first: still fits.
    const Case cases[] = {{{5, 5, 20, 10}, true}, {{-3, 0, 10, 30}, true}, {{0, 0, 70, 30}, true},
                          {{0, 0, 71, 2}, false}, {{0, 0, 2, 31}, false},  {{0, 0, 0, 4}, false}};
    for (const Case &c : cases) {
        const Box before = a.rect;
        EXPECT_EQ(a.fitWithin(c.box), c.fits) << c.box.w << "x" << c.box.h;
        // A refused box must leave the array as it was, including its rectangle.
        EXPECT_EQ(a.rect, c.fits ? c.box : before);
        EXPECT_EQ(a.entryAt(1), plane);
        EXPECT_EQ(plane->bits, bits) << "the same memory";
        // The allocated size does not shrink with the fitted one, which is why 70 x 30 fits again
        // after 20 x 10.
        EXPECT_EQ(a.allocated(), (Size{70, 30}));
    }
    // After a fit every plane is a plain image of the new size.
    ASSERT_TRUE(a.fitWithin(Box{0, 0, 9, 7}));
    EXPECT_EQ(plane->size(), (Size{9, 7}));
    // Rows are packed anew for the fitted width, so a row address computed before the fit no
    // longer holds even though the memory is the same.
    EXPECT_EQ(plane->stride, 9);
    ASSERT_TRUE(a.fill(0x04030201));
    // Writes only the last pixel of the 9 x 7 area. Its left neighbour must keep the 4 from the
    // fill, which a wrong stride or offset would disturb.
    ASSERT_TRUE(a.fillBox(Box{8, 6, 1, 1}, 0x40302010, 0xF));
    EXPECT_EQ(at(a, 3, 8, 6), 0x40);
    EXPECT_EQ(at(a, 3, 7, 6), 4);
    // A new size by create makes memory of exactly that size again.
    ASSERT_TRUE(a.create(Box{0, 0, 4, 4}, true));
    EXPECT_EQ(a.allocated(), (Size{4, 4}));
    EXPECT_FALSE(a.fitWithin(Box{0, 0, 9, 7}));
    BorrowedPlaneArray borrowed(1);
    EXPECT_FALSE(borrowed.fitWithin(Box{0, 0, 1, 1}));
}

TEST(PlaneArray, FillBoxPerPlaneAndClipping) {
    PlaneArray4 a;
    ASSERT_TRUE(a.create(Box{10, 10, 8, 8}, true));
    ASSERT_TRUE(a.fill(0));
    // An empty plane mask is a success that writes nothing. The result tells whether the box meets
    // the rectangle, so the last call here fails although it names a plane.
    EXPECT_TRUE(a.fillBox(Box{0, 0, 100, 100}, 0xFFFFFFFF, 0));
    EXPECT_EQ(at(a, 0, 10, 10), 0);
    // The rectangle ends before 18, so only the 2 x 2 corner from (16, 16) is filled. Mask 0b1001
    // selects planes 0 and 3, which take the bytes 0x07 and 0x09; plane 1 keeps its zero.
    EXPECT_TRUE(a.fillBox(Box{16, 16, 10, 10}, 0x09000007, 0b1001));
    EXPECT_EQ(at(a, 0, 17, 17), 7);
    EXPECT_EQ(at(a, 1, 17, 17), 0);
    EXPECT_EQ(at(a, 3, 17, 17), 9);
    EXPECT_EQ(at(a, 3, 15, 15), 0);
    EXPECT_FALSE(a.fillBox(Box{100, 100, 4, 4}, 1, 1));
}

TEST(PlaneArray, RowsAreClippedToTheRectangle) {
    PlaneArray4 a;
    ASSERT_TRUE(a.create(Box{-5, 0, 20, 2}, true));
    ASSERT_TRUE(a.fill(0x44332211));
    std::vector<std::uint8_t> row(400, 0);
    // Columns run from -5 to 14, so two of the ten pixels asked for exist from x = 13 on. The
    // result counts bytes: 2 * 4 = 8.
    EXPECT_EQ(a.readRow(Point{13, 1}, 10, row.data(), 400), 8);
    EXPECT_EQ(row[0], 0x11);
    EXPECT_EQ(row[7], 0x44);
    EXPECT_EQ(a.readRow(Point{20, 1}, 10, row.data(), 400), 0);
    const std::uint8_t px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(a.writeRow(Point{-5, 0}, 2, px, 8), 8);
    // Byte 6 of the input belongs to plane 2 of the second pixel, which lies at x = -4.
    EXPECT_EQ(at(a, 2, -4, 0), 7);

    PlaneArray1 one;
    ASSERT_TRUE(one.create(Box{0, 0, 20, 1}, true));
    // The byte limit cuts the read too: ten one-byte pixels are asked for, but the buffer is
    // declared as 3 bytes.
    EXPECT_EQ(one.readRow(Point{0, 0}, 10, row.data(), 3), 3);

    PlaneArrayN none(2);
    Size s;
    // No plane has been created yet, so there is no size to report.
    EXPECT_FALSE(none.getPlaneSize(s));
}

TEST(PlaneArray, PlaneCopiesNeedTheSameKind) {
    PlaneArray1 one;
    PlaneArray4 four, other;
    ASSERT_TRUE(one.create(Box{0, 0, 4, 4}, true));
    ASSERT_TRUE(four.create(Box{0, 0, 4, 4}, true));
    ASSERT_TRUE(other.create(Box{100, 100, 4, 4}, true));
    EXPECT_FALSE(four.copyFrom(Point{0, 0}, one, Box{0, 0, 4, 4}));
    ASSERT_TRUE(other.fill(0x01020304));
    ASSERT_TRUE(four.fill(0));
    // The source box is clipped to the source's rectangle and the point moves with it.
    ASSERT_TRUE(four.copyFrom(Point{0, 0}, other, Box{98, 98, 4, 4}));
    // The source box shrinks to the 2 x 2 pixels from (100, 100), two columns and two rows in, so
    // the target moves from (0, 0) to (2, 2). Pixel (1, 1) stays untouched.
    EXPECT_EQ(at(four, 0, 1, 1), 0);
    EXPECT_EQ(at(four, 0, 2, 2), 4);
    EXPECT_EQ(at(four, 3, 3, 3), 1);
}

TEST(PlaneArray, LoadFromImageSplitsPixels) {
    Dib32 image;
    // The image and the array are created with opposite row orders, so rows must be matched by
    // their y coordinate and not by their position in memory.
    ASSERT_TRUE(image.create(3, 2, false));
    image.fillAll(0xA0B0C0D0);
    *image.pixel32(1, 1) = 0x01020304;
    PlaneArray4 a;
    ASSERT_TRUE(a.create(Box{10, 10, 3, 2}, true));
    ASSERT_TRUE(a.loadFromImage(Point{10, 10}, image, Box{0, 0, 3, 2}));
    EXPECT_EQ(at(a, 0, 11, 11), 0x04);
    EXPECT_EQ(at(a, 3, 11, 11), 0x01);
    EXPECT_EQ(at(a, 2, 10, 10), 0xB0);
    EXPECT_FALSE(a.loadFromImage(Point{50, 50}, image, Box{0, 0, 3, 2}));
}

TEST(PlaneArray, ReplaceColourMatchesColourBytesOnly) {
    PlaneArray4 a;
    ASSERT_TRUE(a.create(Box{0, 0, 2, 1}, true));
    ASSERT_TRUE(a.fill(0x80102030));
    *a.entryAt(0)->getPixelPtr(1, 0) = 0x31;
    // Pixel 0 matches although its alpha is 0x80 and the searched colour has 0, and it receives
    // the new alpha as well. Pixel 1 differs in one colour byte (0x31 against 0x30) and keeps
    // everything.
    ASSERT_TRUE(a.replaceColour(Box{0, 0, 2, 1}, 0x00102030, 0xFF010203, true));
    EXPECT_EQ(at(a, 0, 0, 0), 0x03);
    EXPECT_EQ(at(a, 3, 0, 0), 0xFF);
    EXPECT_EQ(at(a, 0, 1, 0), 0x31);
    EXPECT_EQ(at(a, 3, 1, 0), 0x80);
}

TEST(PlaneArray, ExtendEdgesAllRepeatsTheInnerBoxInEveryPlane) {
    PlaneArray4 a;
    ASSERT_TRUE(a.create(Box{10, 10, 4, 3}, true));
    ASSERT_TRUE(a.fill(0));
    for (int p = 0; p < 4; ++p)
        *a.entryAt(p)->getPixelPtr(1, 1) = std::uint8_t(p + 5);
    // A box that does not meet the rectangle leaves no edge pixels to repeat, so the call fails.
    EXPECT_FALSE(a.extendEdgesAll(Box{0, 0, 5, 5}));
    // The inner box is the single pixel (11, 11), given partly outside rect on neither side.
    ASSERT_TRUE(a.extendEdgesAll(Box{11, 11, 1, 1}));
    // The corners must be filled too, so the value has to spread both along the row and to the
    // rows above and below.
    for (int p = 0; p < 4; ++p)
        for (int y = 10; y < 13; ++y)
            for (int x = 10; x < 14; ++x)
                ASSERT_EQ(at(a, p, x, y), p + 5) << p << " " << x << "," << y;
}

// A 3 x 3 plane with an alpha mask: the fixture of the colour bleed cases.
struct BleedCase {
    // Colour, alpha and expected hold the plane row by row, three bytes to a row. Box is the area
    // that may change.
    const char *name;
    std::uint8_t colour[9];
    std::uint8_t alpha[9];
    Box box;
    std::uint8_t expected[9];
};

TEST(ColourBleed, TransparentPixelsTakeTheMeanOfOpaqueNeighbours) {
    // The mean rounds down: (100 + 51) / 2 gives 75, and the pixel's own 7 does not count. In the
    // last case the opaque 30 at (0, 2) reaches (0, 1) and, diagonally, (1, 1). Pixel (2, 1) stays
    // 0 because a freshly filled neighbour is still transparent and is no source.
    const BleedCase cases[] = {
        {"left 100 and right 51",
         {0, 0, 0, 100, 7, 51, 0, 0, 0},
         {0, 0, 0, 1, 0, 1, 0, 0, 0},
         {1, 1, 1, 1},
         {0, 0, 0, 100, 75, 51, 0, 0, 0}},
        {"no opaque neighbour",
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 3, 3},
         {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"one row only; neighbours outside the box count",
         {9, 9, 9, 0, 0, 0, 30, 0, 0},
         {0, 0, 0, 0, 0, 0, 1, 0, 0},
         {0, 1, 3, 1},
         {9, 9, 9, 30, 30, 0, 30, 0, 0}},
    };
    for (const auto &t : cases) {
        Channel plane, alpha;
        ASSERT_TRUE(plane.create(3, 3, true));
        ASSERT_TRUE(alpha.create(3, 3, true));
        // Copying nine bytes at once relies on rows of width 3 having no padding between them.
        std::memcpy(plane.getBits(), t.colour, 9);
        std::memcpy(alpha.getBits(), t.alpha, 9);
        ASSERT_TRUE(bleedChannelColour(plane, alpha, t.box)) << t.name;
        EXPECT_EQ(std::vector<std::uint8_t>(plane.getBits(), plane.getBits() + 9),
                  std::vector<std::uint8_t>(t.expected, t.expected + 9))
            << t.name;
    }
}

TEST(ColourBleed, ArrayBleedsEveryColourPlane) {
    PlaneArray4 a;
    ASSERT_TRUE(a.create(Box{0, 0, 2, 1}, true));
    ASSERT_TRUE(a.fill(0));
    *a.entryAt(0)->getPixelPtr(0, 0) = 10;
    *a.entryAt(2)->getPixelPtr(0, 0) = 30;
    *a.entryAt(3)->getPixelPtr(0, 0) = 255;
    ASSERT_TRUE(a.bleedColour(Box{0, 0, 2, 1}));
    EXPECT_EQ(at(a, 0, 1, 0), 10);
    EXPECT_EQ(at(a, 2, 1, 0), 30);
    // Alpha decides which pixels take colour but is not spread itself, so the filled pixel stays
    // transparent.
    EXPECT_EQ(at(a, 3, 1, 0), 0);
    // An array without an alpha plane cannot bleed.
    PlaneArrayN n(3);
    ASSERT_TRUE(n.create(Box{0, 0, 2, 2}, true));
    EXPECT_FALSE(n.bleedColour(Box{0, 0, 2, 2}));
}

TEST(BorrowedPlaneArray, BorrowsPlanesWithoutOwningThem) {
    PlaneArray4 owner;
    ASSERT_TRUE(owner.create(Box{0, 0, 10, 10}, true));
    Channel *planes[4] = {owner.entryAt(0), owner.entryAt(1), owner.entryAt(2), owner.entryAt(3)};
    {
        // The inner scope destroys the borrowing array before the owner's planes are looked at
        // again.
        BorrowedPlaneArray b(4);
        // The rectangle may be smaller than the 10 x 10 planes but not larger, and the number of
        // planes must match the array's own.
        EXPECT_FALSE(b.replacePlanes(Box{0, 0, 11, 10}, planes, 4));
        EXPECT_FALSE(b.replacePlanes(Box{0, 0, 10, 10}, planes, 3));
        ASSERT_TRUE(b.replacePlanes(Box{5, 5, 4, 4}, planes, 4));
        // On borrowed planes create can only choose a rectangle that fits in them. It cannot
        // obtain memory, so a width of 20 fails.
        EXPECT_TRUE(b.create(Box{0, 0, 6, 6}, true));
        EXPECT_FALSE(b.create(Box{0, 0, 20, 6}, true));
        EXPECT_FALSE(b.createPlane(0));
    }
    // The borrowed planes outlive the borrowing array.
    EXPECT_TRUE(owner.entryAt(3)->isValid());
}

} // namespace
} // namespace morvane
