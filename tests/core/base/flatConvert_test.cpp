/*
 * Checks the routines that convert, copy and mix flat images: grey from colour, bounds of set
 * bytes, bitmaps of each depth, pasting and tinting, edge extension and scaled drawing. Most tests
 * fill small images with known values, run one routine and compare single pixels with results
 * worked out by hand or by a second formula. Several routines clip a position or box passed by
 * reference, so those are checked along with the pixels. makeBmp and bmpPixel describe the same
 * bitmap from two sides and must be changed together.
 */
#include "core/base/bmpifAdapters.h"
#include "core/base/flatConvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace morvane {
namespace {

// A failed ASSERT leaves only this helper, not the test that called it. The same holds for make8
// and makeBmp.
void make32(Dib32 &img, int w, int h, std::uint32_t fill, bool topDown = true) {
    ASSERT_TRUE(img.create(w, h, topDown));
    img.fillAll(fill);
}

void make8(Channel &img, int w, int h, std::uint8_t fill, bool topDown = true) {
    ASSERT_TRUE(img.create(w, h, topDown));
    img.fillAll(fill);
}

TEST(GreyFromDib32, WeightsAndCoverageOverWhite) {
    // The plain grey ignores alpha, so clear red still gives 76. Over white, alpha 0 gives 255,
    // and half-clear red gives 166: red is 179 darker than white, 179 * 128 / 255 = 89, and 255 -
    // 89 = 166.
    const struct {
        std::uint32_t pixel;
        int grey;
        int overWhite;
    } cases[] = {
        {0xFFFFFFFF, 255, 255}, {0xFFFF0000, 76, 76},  {0xFF00FF00, 149, 149},
        {0xFF0000FF, 29, 29},   {0xFF000000, 0, 0},    {0x00000000, 0, 255},
        {0x00FF0000, 76, 255},  {0x80FF0000, 76, 166}, {0x01000000, 0, 254},
    };
    for (const bool topDown : {true, false}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << c.pixel << (topDown ? " td" : " bu"));
            Dib32 src;
            make32(src, 2, 2, c.pixel, topDown);
            Channel plain;
            // The target starts at 7, which no case expects, so a pixel left unwritten fails. Its
            // row order is opposite to the source's.
            make8(plain, 2, 2, 7, !topDown);
            Channel white;
            make8(white, 2, 2, 7);
            ASSERT_TRUE(greyFromDib32(plain, src, false));
            ASSERT_TRUE(greyFromDib32(white, src, true));
            EXPECT_EQ(*plain.getPixelPtr(1, 1), c.grey);
            EXPECT_EQ(*white.getPixelPtr(1, 0), c.overWhite);
        }
    }
}

TEST(GreyFromDib32, ConvertsOnlyTheCommonArea) {
    Dib32 src;
    make32(src, 3, 2, 0xFFFFFFFF);
    *src.pixel32(1, 1) = 0xFF0000FF;
    Channel dst;
    make8(dst, 2, 3, 9);
    // The source is 3 x 2 and the target 2 x 3, so only 2 x 2 pixels are converted; row 2 of the
    // target must keep its 9.
    ASSERT_TRUE(greyFromDib32(dst, src, false));
    EXPECT_EQ(*dst.getPixelPtr(0, 0), 255);
    EXPECT_EQ(*dst.getPixelPtr(1, 1), 29);
    EXPECT_EQ(*dst.getPixelPtr(0, 2), 9);
    Channel empty;
    EXPECT_FALSE(greyFromDib32(empty, src, false));
    Dib32 noSource;
    EXPECT_FALSE(greyFromDib32(dst, noSource, false));
}

TEST(FindNonZeroBounds, BoundsOfTheSetBytes) {
    for (const bool topDown : {true, false}) {
        Channel img;
        make8(img, 12, 10, 0, topDown);
        Rect out{-1, -1, -1, -1};
        // With no byte set the result is false and the caller's rectangle keeps its old content.
        EXPECT_FALSE(findNonZeroBounds(img, out));
        EXPECT_EQ(out, (Rect{-1, -1, -1, -1}));
        *img.getPixelPtr(5, 7) = 1;
        ASSERT_TRUE(findNonZeroBounds(img, out));
        // Right and bottom lie one past the last set pixel, so a single pixel at (5, 7) gives 6
        // and 8.
        EXPECT_EQ(out, (Rect{5, 7, 6, 8}));
        *img.getPixelPtr(11, 2) = 200;
        *img.getPixelPtr(3, 9) = 3;
        ASSERT_TRUE(findNonZeroBounds(img, out));
        EXPECT_EQ(out, (Rect{3, 2, 12, 10}));
    }
}

// A bitmap whose pixel (x, y) has the colour table entry or value (x + 3 * y) mod the depth.
void makeBmp(BMP &bmp, int w, int h, int bits) {
    ASSERT_TRUE(bmp.create(w, h, bits));
    RgbQuad table[256];
    // Blue, green and red differ for nearly every entry, so swapped channels show. The fourth
    // byte, 0x55, must not reach the result, which expects alpha 0xFF.
    for (int i = 0; i < 256; ++i)
        table[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                    static_cast<std::uint8_t>(i * 7), 0x55};
    bmp.copyPalette(table, 256);
    for (int y = 0; y < h; ++y) {
        std::uint8_t *row = bmp.rowAddress(0, y);
        for (int x = 0; x < w; ++x) {
            const int v = x + 3 * y;
            switch (bits) {
            case 1:
                // Pixels are packed from the high bit down and merged with |=, which needs rows
                // that start out zero. The 4-bit case does the same, with the even pixel in the
                // high half.
                row[x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8));
                break;
            case 4:
                row[x / 2] |= static_cast<std::uint8_t>((v & 15) << (x % 2 ? 0 : 4));
                break;
            case 8:
                row[x] = static_cast<std::uint8_t>(v);
                break;
            // Green straddles the two bytes, low three bits in the first. For v = 5 the fields are
            // blue 5, green 10, red 26 and the bytes 0x45, 0xD1. Needs v of at most 31; the 9 x 5
            // bitmap reaches 20.
            case 16: // 5-6-5: blue v, green 2v, red 31 - v
                row[2 * x] = static_cast<std::uint8_t>((v & 31) | ((2 * v & 7) << 5));
                row[2 * x + 1] = static_cast<std::uint8_t>((2 * v >> 3 & 7) | (31 - v) << 3);
                break;
            default:
                for (int c = 0; c < bits / 8; ++c)
                    row[x * bits / 8 + c] = static_cast<std::uint8_t>(v * (c + 1));
            }
        }
    }
}

// The B, G, R, A pixel that makeBmp's pixel (x, y) converts to.
std::uint32_t bmpPixel(int bits, int x, int y) {
    const std::uint32_t v = static_cast<std::uint32_t>(x + 3 * y);
    const auto entry = [](std::uint32_t i) {
        return 0xFF000000u | ((i * 7) & 0xFF) << 16 | (255 - i) << 8 | i;
    };
    switch (bits) {
    case 1:
        return entry(v & 1);
    case 4:
        return entry(v & 15);
    case 8:
        return entry(v);
    case 16: {
        // 5-6-5 fields widen by repeating their high bits.
        const std::uint32_t r = 31 - v, g = 2 * v, b = v;
        // For v = 5: red 26 widens to 214, green 10 to 40, blue 5 to 41.
        return 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
    }
    case 24:
        return 0xFF000000u | (3 * v) << 16 | (2 * v) << 8 | v;
    default:
        // Only 32-bit pixels bring their own alpha, here 4 * v; the other depths come out opaque.
        return (4 * v) << 24 | (3 * v) << 16 | (2 * v) << 8 | v;
    }
}

TEST(CopyFromBmp, ConvertsEveryPixelTypeAndClips) {
    for (const int bits : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(testing::Message() << bits << " bits");
        BMP bmp;
        makeBmp(bmp, 9, 5, bits);
        Dib32 dst;
        make32(dst, 6, 4, 0x12345678);
        // Three columns fall off the left, so the copy starts at bitmap column 3 and fills all 6
        // target columns. Of the four bitmap rows from row 1 on, only three fit below target row
        // 1. Target (x, y) is therefore bitmap (x + 3, y), and row 0 stays untouched.
        Point p{-3, 1};
        Box box{0, 1, 9, 9};
        ASSERT_TRUE(copyFromBmp(dst, p, bmp, box));
        EXPECT_EQ(p, (Point{0, 1}));
        EXPECT_EQ(box, (Box{3, 1, 6, 3}));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(*dst.pixel32(x, y), y == 0 ? 0x12345678u : bmpPixel(bits, x + 3, y))
                    << x << "," << y;
        // A box starting inside a byte of a packed row.
        p = {0, 0};
        box = {5, 0, 1, 1};
        ASSERT_TRUE(copyFromBmp(dst, p, bmp, box));
        EXPECT_EQ(*dst.pixel32(0, 0), bmpPixel(bits, 5, 0));
    }
}

TEST(CopyFromBmp, NothingLeftOrNothingToCopy) {
    BMP bmp;
    makeBmp(bmp, 4, 4, 24);
    Dib32 dst;
    make32(dst, 4, 4, 0);
    const struct {
        Point p;
        Box box;
    } misses[] = {{{0, 0}, {4, 0, 2, 2}},  {{0, 0}, {-2, 0, 2, 2}}, {{4, 0}, {0, 0, 2, 2}},
                  {{-2, 0}, {0, 0, 2, 2}}, {{0, 0}, {0, 0, 0, 2}},  {{0, -3}, {0, 0, 2, 3}}};
    // Works on a copy of each case, because the routine takes point and box by reference. A miss
    // must leave the point as it was.
    for (auto m : misses) {
        const Point p0 = m.p;
        EXPECT_FALSE(copyFromBmp(dst, m.p, bmp, m.box));
        EXPECT_EQ(m.p, p0);
    }
    EXPECT_EQ(*dst.pixel32(0, 0), 0u);
    BMP empty;
    Point p{0, 0};
    Box box{0, 0, 2, 2};
    EXPECT_FALSE(copyFromBmp(dst, p, empty, box));
}

// Each test gets its own pair of images: a half-clear 6 x 4 target and a 3 x 2 source whose alpha
// is 0.
class Transfer : public ::testing::Test {
protected:
    void SetUp() override {
        make32(dst, 6, 4, 0x80102030);
        make32(src, 3, 2, 0x00F0E0D0);
    }
    Dib32 dst;
    Dib32 src;
};

TEST_F(Transfer, PasteImageAlphaClipsAndMixes) {
    *src.pixel32(0, 0) = 0x11AABBCC;
    // Source column 0 falls left of the target and source row 1 below it, so just two pixels are
    // written, at (0, 3) and (1, 3). The odd pixel set above must not appear.
    Point p{-1, 3};
    ASSERT_TRUE(pasteImageAlpha(dst, p, src, 255));
    EXPECT_EQ(p, (Point{0, 3}));
    EXPECT_EQ(*dst.pixel32(0, 3), 0x00F0E0D0u); // a copy, source alpha included
    EXPECT_EQ(*dst.pixel32(2, 3), 0x80102030u);
    EXPECT_EQ(*dst.pixel32(0, 2), 0x80102030u);

    p = {4, 0};
    // Divisions round down. Red at (4, 0): (100 * 170 + 155 * 16) / 255 = 76, or 0x4C.
    ASSERT_TRUE(pasteImageAlpha(dst, p, src, 100));
    // Each channel (100 * source + 155 * destination) / 255; the destination keeps its alpha.
    EXPECT_EQ(*dst.pixel32(4, 0), 0x804C5C6Du);
    EXPECT_EQ(*dst.pixel32(5, 1), 0x80676B6Eu);
    EXPECT_EQ(*dst.pixel32(3, 0), 0x80102030u);

    Dib32 before;
    ASSERT_TRUE(before.copyFrom(dst));
    p = {1, 1};
    // Opacity 0 still counts as success when the images overlap, though no pixel changes; a
    // position wholly outside is what gives false.
    EXPECT_TRUE(pasteImageAlpha(dst, p, src, 0));
    EXPECT_TRUE(dst.equals(before));
    for (Point out : {Point{6, 0}, Point{-3, 0}, Point{0, 4}, Point{0, -2}}) {
        EXPECT_FALSE(pasteImageAlpha(dst, out, src, 255));
    }
    EXPECT_TRUE(dst.equals(before));
}

TEST_F(Transfer, BlendKeyedSkipsTheKeyColourWhateverItsAlpha) {
    *src.pixel32(1, 0) = 0xFF00FF00; // the key colour, opaque
    *src.pixel32(2, 1) = 0x0000FF00; // the key colour, clear
    // The key's top byte is 0x12 while the two key pixels have 0xFF and 0x00, so only the low
    // three bytes may be compared. Those pixels land on (3, 1) and (4, 2), which must keep the
    // target's value.
    ASSERT_TRUE(blendKeyed(dst, {2, 1}, src, {0, 0, 3, 2}, 0x1200FF00, 100));
    EXPECT_EQ(*dst.pixel32(3, 1), 0x80102030u);
    EXPECT_EQ(*dst.pixel32(4, 2), 0x80102030u);
    // Alpha 100 + 128 - 128 * 100 / 255 = 178, colour as pasting with 100.
    EXPECT_EQ(*dst.pixel32(2, 1), 0xB2676B6Eu);
    EXPECT_EQ(*dst.pixel32(4, 1), 0xB2676B6Eu);
    EXPECT_EQ(*dst.pixel32(1, 1), 0x80102030u);
    // Clipped at both images; nothing left is a false result.
    ASSERT_TRUE(blendKeyed(dst, {5, 3}, src, {0, 0, 3, 2}, 0x00FF00, 255));
    EXPECT_EQ(*dst.pixel32(5, 3), 0xFFF0E0D0u);
    EXPECT_FALSE(blendKeyed(dst, {0, 0}, src, {3, 0, 2, 2}, 0x00FF00, 255));
}

TEST_F(Transfer, TintByChannel) {
    Channel m;
    make8(m, 3, 2, 0);
    *m.getPixelPtr(1, 0) = 255;
    *m.getPixelPtr(2, 0) = 128;
    // The channel byte scales the opacity pixel by pixel, and the tint is always magenta. For the
    // byte 128, red becomes (128 * 255 + 127 * 16) / 255 = 135, or 0x87.
    ASSERT_TRUE(tintByChannel(dst, {0, 0}, m, {0, 0, 3, 2}, 255));
    EXPECT_EQ(*dst.pixel32(0, 0), 0x80102030u); // zero channel: unchanged
    EXPECT_EQ(*dst.pixel32(1, 0), 0xFFFF00FFu);
    // d = 255 * 128 / 255 = 128: alpha 128 + 128 - 64 = 192, colour half way to magenta.
    EXPECT_EQ(*dst.pixel32(2, 0), 0xC0870F97u);
    // Starts at column 3, which the first call did not reach, so the mix again begins from
    // 0x80102030.
    ASSERT_TRUE(tintByChannel(dst, {3, 0}, m, {0, 0, 3, 2}, 200));
    // d = 200 * 255 / 255 = 200: alpha 200 + 128 - 100 = 228.
    EXPECT_EQ(*dst.pixel32(4, 0), 0xE4CB06D2u);
    EXPECT_FALSE(tintByChannel(dst, {6, 0}, m, {0, 0, 3, 2}, 255));
}

// Value of a pattern image at (x, y): distinct in every position.
std::uint8_t pattern(int x, int y) {
    // Starts at 1, so no pattern pixel can be mistaken for an empty one. Positions stay distinct
    // while x is below 16.
    return static_cast<std::uint8_t>(1 + x + 16 * y);
}

void fillPattern(Channel &img) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            *img.getPixelPtr(x, y) = pattern(x, y);
}

TEST(ExtendEdges, RepeatsTheNearestEdgePixel) {
    // Among these are a box touching two edges, a single row, and the whole image, where nothing
    // is left to extend.
    const Box boxes[] = {{2, 1, 2, 2}, {0, 0, 3, 2}, {3, 2, 3, 3}, {1, 3, 4, 1}, {0, 0, 6, 5}};
    for (const bool topDown : {true, false}) {
        for (const Box &box : boxes) {
            SCOPED_TRACE(testing::Message()
                         << box.x << "," << box.y << " " << box.w << "x" << box.h);
            Channel img;
            make8(img, 6, 5, 0, topDown);
            fillPattern(img);
            // Pixels inside the box keep their value and the rest take the closest box pixel. With
            // the box {2, 1, 2, 2}, pixel (5, 4) becomes the old (3, 2), which is 36.
            ASSERT_TRUE(extendEdges(img, box));
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 6; ++x)
                    EXPECT_EQ(*img.getPixelPtr(x, y),
                              pattern(std::clamp(x, box.x, box.x + box.w - 1),
                                      std::clamp(y, box.y, box.y + box.h - 1)))
                        << x << "," << y;
        }
    }
    Channel img;
    make8(img, 6, 5, 0);
    // Zero width, a negative start, then one column and one row too many: a box must be non-empty
    // and lie wholly inside the image.
    for (const Box &bad : {Box{0, 0, 0, 2}, Box{-1, 0, 2, 2}, Box{5, 0, 2, 2}, Box{0, 4, 2, 2}})
        EXPECT_FALSE(extendEdges(img, bad));
}

TEST(CopyClamped, WindowsOutsideTheSourceTakeTheNearestEdge) {
    // Top left corners, in source coordinates, of 4 x 3 windows that miss the 8 x 5 source
    // entirely. {-4, 0} ends at column -1 and {8, 1} starts at column 8, so both only touch its
    // edge.
    const Point windows[] = {
        {-9, -9}, {-2, -6}, {3, -4},  {-7, 2}, {-4, 0}, {8, 1},   {9, -9},
        {3, 7},   {-6, 9},  {10, 12}, {0, 5},  {5, -3}, {-4, -4},
    };
    for (const bool srcTopDown : {true, false}) {
        Channel src;
        make8(src, 8, 5, 0, srcTopDown);
        fillPattern(src);
        for (const Point p : windows) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y << (srcTopDown ? "" : " bu"));
            Channel dst;
            make8(dst, 4, 3, 0);
            ASSERT_TRUE(copyClampedFrom(dst, p, src));
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x)
                    EXPECT_EQ(*dst.getPixelPtr(x, y),
                              pattern(std::clamp(p.x + x, 0, 7), std::clamp(p.y + y, 0, 4)))
                        << x << "," << y;
        }
    }
}

TEST(CopyClamped, OverlappingWindowsAndWrongSourcesAreRefused) {
    Channel src;
    make8(src, 8, 5, 1);
    Channel dst;
    make8(dst, 4, 3, 0);
    // Each of these windows shares at least one pixel with the source; {-3, -2} reaches only (0,
    // 0). Even that is refused, and the target stays zero.
    for (const Point p : {Point{-3, -2}, Point{2, 1}, Point{6, 4}, Point{-1, 4}})
        EXPECT_FALSE(copyClampedFrom(dst, p, src)) << p.x << "," << p.y;
    EXPECT_EQ(*dst.getPixelPtr(3, 2), 0);
    Dib32 wide;
    make32(wide, 8, 5, 1);
    DibBMPIF wideView(&wide, true);
    // The window is the one accepted below, so the refusal comes from the pixel size: four bytes
    // in the source against one in the target.
    EXPECT_FALSE(copyClampedFromImage(dst, {-9, -9}, wideView));
    DibBMPIF byteView(&src, true);
    EXPECT_TRUE(copyClampedFromImage(dst, {-9, -9}, byteView));
    EXPECT_EQ(*dst.getPixelPtr(3, 2), 1);
}

TEST(MaskChannel, RowsAreAlwaysTopDown) {
    MaskChannel mask;
    // Asks for bottom-up rows and must get top-down ones all the same.
    ASSERT_TRUE(mask.create(5, 3, false));
    EXPECT_TRUE(mask.isTopDown());
    EXPECT_STREQ(mask.className(), "MaskChannel");
}

} // namespace
} // namespace morvane

namespace morvane {
namespace {

TEST(BlitDib, FitsTheWholeSourceKeepingItsShape) {
    Dib32 src;
    ASSERT_TRUE(src.create(200, 100, true));
    src.fillAll(0xFF204060);
    for (bool shrink : {false, true}) {
        Dib32 dst;
        ASSERT_TRUE(dst.create(100, 100, true));
        dst.fillAll(0x01010101);
        // Fitting 200 x 100 into 100 x 100 halves both sides to 100 x 50. With shrink the target
        // itself takes that size; without it the target stays square.
        ASSERT_TRUE(blitDib(dst, Size{100, 100}, src, shrink));
        if (shrink) {
            EXPECT_EQ(dst.size(), (Size{100, 50}));
            EXPECT_EQ(*dst.pixel32(0, 0), 0xFF204060u);
            EXPECT_EQ(*dst.pixel32(99, 49), 0xFF204060u);
            continue;
        }
        ASSERT_EQ(dst.size(), (Size{100, 100}));
        // The 50 spare rows are split evenly, so the picture fills rows 25 to 74. Rows 24 and 75,
        // just outside, must not have its colour.
        EXPECT_EQ(*dst.pixel32(50, 25), 0xFF204060u);
        EXPECT_EQ(*dst.pixel32(99, 74), 0xFF204060u);
        EXPECT_NE(*dst.pixel32(50, 24), 0xFF204060u);
        EXPECT_NE(*dst.pixel32(50, 75), 0xFF204060u);
    }
    Dib32 invalid, dst;
    EXPECT_FALSE(blitDib(dst, Size{10, 10}, invalid, false));
}

} // namespace
} // namespace morvane
