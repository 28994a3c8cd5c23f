/*
 * Exercises sets of block planes, where a pixel is spread over one channel per component and
 * packed into an integer with plane 0 in the lowest byte. A set is unusable until create() gives
 * its planes a common box, after which blocks stay uniform until a write needs pixels. The tests
 * move data between sets, flat plane arrays, pictures of several depths and BMP files, and compare
 * packed pixels and allocated bytes. Two kinds differ: one keeps a single colour for the whole set
 * and stores just alpha, the other reads as a constant and drops writes. The adapters at the end
 * present a set as an ordinary image.
 */
#include "core/base/blkPlanes.h"
#include "core/base/blockAdapters.h"
#include "core/base/bmp.h"
#include "core/base/bmpifAdapters.h"

#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace morvane {
namespace {

std::uint32_t pixelOf(const BlkPlanes &s, std::int32_t x, std::int32_t y) {
    // The marker makes a pixel that was never filled in easy to recognise in a failure.
    std::uint32_t v = 0xDEADBEEF;
    EXPECT_TRUE(s.getPixel(Point{x, y}, v)) << x << "," << y;
    return v;
}

TEST(BlkPlanes, KindsAndPlaneImages) {
    const struct {
        std::unique_ptr<BlkPlanes> set;
        std::int32_t kind, planes, alphaIndex;
        const char *name;
    } cases[] = {
        {std::make_unique<BlkPlaneA8>(), 8, 1, 0, "BlkPlaneA8"},
        {std::make_unique<BlkPlaneBGRA8>(), 9, 4, 3, "BlkPlaneBGRA8"},
        {std::make_unique<BlkPlaneXXXA8>(), 10, 4, 3, "BlkPlaneXXXA8"},
        {std::make_unique<BlkPlaneDummyBGRA8>(), 11, 4, 3, "BlkPlaneDummyBGRA8"},
        {std::make_unique<BlkPlaneGA8>(), 12, 2, 1, "BlkPlaneGA8"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.set->kind(), c.kind);
        EXPECT_EQ(c.set->planeCount, c.planes);
        // In these kinds alpha is the last plane, so a mask with one plane has it at index 0.
        EXPECT_EQ(c.set->alphaIndex(), c.alphaIndex);
        EXPECT_STREQ(c.set->className(), c.name);
        EXPECT_FALSE(c.set->isValid());
        ASSERT_TRUE(c.set->create(Box{-20, 10, 300, 200}, true)) << c.name;
        // Creating a set allocates no pixels; the blocks begin uniform.
        EXPECT_EQ(c.set->usedBytes(), 0u);
        for (std::int32_t i = 0; i < c.planes; ++i)
            EXPECT_EQ(c.set->plane(i)->rect, (Box{-20, 10, 300, 200}));
    }
}

TEST(BlkPlanes, EmptyBoxCreatesNothing) {
    BlkPlaneBGRA8 s;
    // One side of zero is enough for a refusal, and the set stays invalid.
    EXPECT_FALSE(s.create(Box{0, 0, 0, 10}, true));
    EXPECT_FALSE(s.isValid());
    // A size beyond the block image limits is refused before anything is allocated.
    EXPECT_FALSE(s.create(Box{0, 0, 1 << 30, 1 << 30}, true));
    EXPECT_FALSE(s.isValid());
    // A refused create() leaves no planes behind, so plane() gives null and must be checked.
    EXPECT_EQ(s.plane(0), nullptr);
}

TEST(BlkPlanes, FillIsUniformPerPlaneAndAllocatesNothing) {
    BlkPlaneBGRA8 s;
    ASSERT_TRUE(s.create(Box{0, 0, 200, 100}, true));
    // The value is split by bytes: plane 0 gets 0x10, plane 1 0x20, plane 2 0x30 and alpha 0x40.
    ASSERT_TRUE(s.fill(0x40302010));
    EXPECT_EQ(s.usedBytes(), 0u);
    for (std::int32_t i = 0; i < 4; ++i)
        for (const auto &b : s.plane(i)->blocks)
            EXPECT_EQ(b.value, 0x10u * (i + 1));
    EXPECT_EQ(pixelOf(s, 150, 50), 0x40302010u);
    std::uint32_t v;
    // x 200 is the first column outside; this kind reports failure there instead of giving a
    // default.
    EXPECT_FALSE(s.getPixel(Point{200, 0}, v));

    BlkPlaneA8 mask;
    ASSERT_TRUE(mask.create(Box{0, 0, 10, 10}, true));
    ASSERT_TRUE(mask.fill(0x77));
    EXPECT_EQ(pixelOf(mask, 3, 3), 0x77u);
}

TEST(BlkPlanes, RowsCrossBlocksAndStopAtTheRange) {
    BlkPlaneBGRA8 s;
    ASSERT_TRUE(s.create(Box{0, 0, 128, 64}, true));
    ASSERT_TRUE(s.fill(0x01020304));
    const std::uint32_t px[2] = {0xAABBCCDD, 0x11223344};
    // Pixels 63 and 64 lie in different blocks. The last argument is the room in bytes, and the
    // result is the number of bytes handled, 8 for two pixels.
    ASSERT_EQ(s.writeRow(Point{63, 5}, 2, reinterpret_cast<const std::uint8_t *>(px), 8), 8);
    std::array<std::uint32_t, 4> row{};
    ASSERT_EQ(s.readRow(Point{62, 5}, 4, reinterpret_cast<std::uint8_t *>(row.data()), 16), 16);
    EXPECT_EQ(row, (std::array<std::uint32_t, 4>{0x01020304, 0xAABBCCDD, 0x11223344, 0x01020304}));
    // A row that starts left of the grid or runs past it reads nothing.
    EXPECT_EQ(s.readRow(Point{-1, 5}, 2, reinterpret_cast<std::uint8_t *>(row.data()), 16), 0);
    // The row would end at 130, past the width of 128. It is refused as a whole, not shortened to
    // the two pixels that exist.
    EXPECT_EQ(s.readRow(Point{126, 5}, 4, reinterpret_cast<std::uint8_t *>(row.data()), 16), 0);
}

// Rows written and read at every kind of start and length over a set whose blocks start left
// of the origin, some of them never written (uniform), against a flat copy of the pixels.
TEST(BlkPlanes, RowsMatchAFlatModel) {
    // The box spans x -70..129 and y -3..126, so the blocks at the left and top edges are only
    // partly inside the image.
    const Box box{-70, -3, 200, 130};
    BlkPlaneBGRA8 s;
    ASSERT_TRUE(s.create(box, true));
    ASSERT_TRUE(s.fill(0x05060708));
    std::vector<std::uint32_t> model(std::size_t(box.w) * box.h, 0x05060708);
    // Turns image coordinates into an index of the flat copy by taking off the box origin: (-70,
    // -3) is element 0.
    auto at = [&](std::int32_t x, std::int32_t y) -> std::uint32_t & {
        return model[std::size_t(y - box.y) * box.w + std::size_t(x - box.x)];
    };
    // The fixed seed gives the same rows on each run, so a failure can be repeated.
    std::mt19937 rng(4);
    std::vector<std::uint32_t> row(std::size_t(box.w));
    for (int trial = 0; trial < 300; ++trial) {
        const std::int32_t y = box.y + std::int32_t(rng() % 100); // the bottom blocks stay uniform
        const std::int32_t x = box.x + std::int32_t(rng() % std::uint32_t(box.w));
        // The length stops at the right edge, because a row that runs past it would be refused as
        // a whole.
        const std::int32_t n = 1 + std::int32_t(rng() % std::uint32_t(box.x + box.w - x));
        // Room for fewer pixels than asked (and a byte over) on some rows.
        const std::int32_t pixels = trial % 3 == 0 ? 1 + std::int32_t(rng() % std::uint32_t(n)) : n;
        // The odd byte cannot hold a pixel and must be ignored: room for 3 pixels is 13 bytes, and
        // 12 are reported as written.
        const std::int32_t room = trial % 3 == 0 ? 4 * pixels + 1 : 4 * n;
        for (std::int32_t i = 0; i < pixels; ++i) {
            row[std::size_t(i)] = rng();
            // The flat copy changes just for the pixels that fit, so a write beyond the given room
            // would show as a difference.
            at(x + i, y) = row[std::size_t(i)];
        }
        ASSERT_EQ(
            s.writeRow(Point{x, y}, n, reinterpret_cast<const std::uint8_t *>(row.data()), room),
            4 * pixels);
        // The read has its own start and length on the same row, so it mixes fresh, older and
        // never written pixels. The buffer can be reused because the flat copy already has the
        // written values.
        const std::int32_t rx = box.x + std::int32_t(rng() % std::uint32_t(box.w));
        const std::int32_t rn = 1 + std::int32_t(rng() % std::uint32_t(box.x + box.w - rx));
        ASSERT_EQ(s.readRow(Point{rx, y}, rn, reinterpret_cast<std::uint8_t *>(row.data()), 4 * rn),
                  4 * rn);
        for (std::int32_t i = 0; i < rn; ++i) {
            ASSERT_EQ(row[std::size_t(i)], at(rx + i, y)) << rx + i << "," << y;
        }
    }
    // The last pass compares the complete image and so finds writes that landed in a row other
    // than the one read back in their trial.
    for (std::int32_t y = box.y; y < box.y + box.h; ++y) {
        ASSERT_EQ(s.readRow(Point{box.x, y}, box.w, reinterpret_cast<std::uint8_t *>(row.data()),
                            4 * box.w),
                  4 * box.w);
        for (std::int32_t x = box.x; x < box.x + box.w; ++x) {
            ASSERT_EQ(row[std::size_t(x - box.x)], at(x, y)) << x << "," << y;
        }
    }
}

TEST(BlkPlanes, SingleColourSetStoresAlphaOnly) {
    BlkPlaneXXXA8 s;
    ASSERT_TRUE(s.create(Box{0, 0, 100, 100}, true));
    // The colour belongs to the set and not to its pixels, so setting it allocates nothing. The
    // alpha byte still comes from the plane, which is 0 here.
    s.setColor(0x00123456);
    EXPECT_EQ(s.usedBytes(), 0u);
    EXPECT_EQ(pixelOf(s, 10, 10), 0x00123456u);
    const std::uint32_t px = 0x80FFFFFF;
    ASSERT_EQ(s.writeRow(Point{10, 10}, 1, reinterpret_cast<const std::uint8_t *>(&px), 4), 4);
    // Of the written 0x80FFFFFF just the alpha 0x80 is kept; the white is dropped in favour of the
    // set's colour.
    EXPECT_EQ(pixelOf(s, 10, 10), 0x80123456u);
    s.setColor(0x00ABCDEF);
    // A new colour shows at once in pixels already written, and their alpha stays.
    EXPECT_EQ(pixelOf(s, 10, 10), 0x80ABCDEFu);
    // Only the alpha plane holds pixels.
    EXPECT_EQ(s.usedBytes(), 64u * 64u);
}

TEST(BlkPlanes, FolderSetReadsWhiteTransparent) {
    BlkPlaneDummyBGRA8 s;
    ASSERT_TRUE(s.create(Box{0, 0, 100, 100}, true));
    // The point is far outside the box and still reads successfully: white with alpha 0, unlike
    // the ordinary colour set, which fails there.
    EXPECT_EQ(pixelOf(s, 5000, -3), 0xFFFFFFu);
    const std::uint32_t px = 0x12345678;
    // The write reports its 4 bytes as done but leaves nothing behind, as the read below shows.
    EXPECT_EQ(s.writeRow(Point{0, 0}, 1, reinterpret_cast<const std::uint8_t *>(&px), 4), 4);
    std::uint32_t back = 0;
    EXPECT_EQ(s.readRow(Point{0, 0}, 1, reinterpret_cast<std::uint8_t *>(&back), 4), 4);
    EXPECT_EQ(back, 0xFFFFFFu);
    EXPECT_EQ(s.usedBytes(), 0u);
}

TEST(BlkPlanes, CompactGivesBackUniformBlocks) {
    BlkPlaneBGRA8 s;
    ASSERT_TRUE(s.create(Box{0, 0, 64, 64}, true));
    const std::vector<std::uint32_t> row(64, 0xFF00FF00);
    for (int y = 0; y < 64; ++y)
        s.writeRow(Point{0, y}, 64, reinterpret_cast<const std::uint8_t *>(row.data()), 256);
    // Writing rows allocates pixels even when they all have the same colour: one block of 64 * 64
    // bytes in each of the four planes.
    ASSERT_EQ(s.usedBytes(), 4u * 64u * 64u);
    // Blocks whose pixels are all equal go back to a single value. The result is the number of
    // bytes freed, here everything.
    EXPECT_EQ(s.compact(), 4u * 64u * 64u);
    EXPECT_EQ(s.usedBytes(), 0u);
    EXPECT_EQ(pixelOf(s, 33, 33), 0xFF00FF00u);
}

TEST(BlkPlanes, ReplacePlaneNeedsTheSameClassAndBox) {
    BlkPlaneBGRA8 s;
    ASSERT_TRUE(s.create(Box{0, 0, 100, 100}, true));
    const BlkImgChannel *before = s.plane(1);
    auto dummy = std::make_unique<BlkImgDummyChannel>();
    ASSERT_TRUE(dummy->create(Box{0, 0, 100, 100}, true));
    // A dummy channel has the right box but the wrong class, so the first attempt must fail.
    std::unique_ptr<BlkImgChannel> image = std::move(dummy);
    EXPECT_FALSE(s.replacePlane(1, image, nullptr));
    auto other = std::make_unique<BlkImgChannel>();
    // Now the class is right but the box starts one pixel further right, which is refused too.
    ASSERT_TRUE(other->create(Box{1, 0, 100, 100}, true));
    image = std::move(other);
    EXPECT_FALSE(s.replacePlane(1, image, nullptr));
    EXPECT_EQ(s.plane(1), before);
    // After a refusal the caller still owns the image, so it can be created again with the
    // matching box.
    ASSERT_TRUE(image->create(Box{0, 0, 100, 100}, true));
    std::unique_ptr<BlkImgChannel> old;
    // The address is noted first because the set takes over the image on success.
    const BlkImgChannel *fresh = image.get();
    ASSERT_TRUE(s.replacePlane(1, image, &old));
    EXPECT_EQ(s.plane(1), fresh);
    // The plane that was replaced is handed back to the caller through the last argument.
    EXPECT_EQ(old.get(), before);
}

class PlaneCopies : public ::testing::Test {
protected:
    // The source is opaque black except for row 70, where blue equals x and alpha is 0x80. A
    // copied pixel thus tells which column it came from, and x up to 199 fits in one byte.
    void SetUp() override {
        ASSERT_TRUE(src.create(Box{0, 0, 200, 130}, true));
        ASSERT_TRUE(dst.create(Box{0, 0, 200, 130}, true));
        ASSERT_TRUE(src.fill(0xFF000000));
        for (int x = 0; x < 200; ++x) {
            const std::uint32_t px = 0x80000000u | static_cast<std::uint32_t>(x);
            src.writeRow(Point{x, 70}, 1, reinterpret_cast<const std::uint8_t *>(&px), 4);
        }
    }
    BlkPlaneBGRA8 src, dst;
};

TEST_F(PlaneCopies, WholeBlockCopyMovesValuesAndPixels) {
    Point p{0, 0};
    Box r{0, 0, 200, 130};
    ASSERT_TRUE(dst.copyFrom(src, p, r));
    // Uniform blocks must arrive uniform: equal byte counts show that the copy allocated no more
    // than the source has.
    EXPECT_EQ(dst.usedBytes(), src.usedBytes());
    // Column 150 is 0x96 in the blue byte.
    EXPECT_EQ(pixelOf(dst, 150, 70), 0x80000096u);
    EXPECT_EQ(pixelOf(dst, 150, 10), 0xFF000000u);
    BlkPlaneA8 mask;
    ASSERT_TRUE(mask.create(Box{0, 0, 200, 130}, true));
    // A mask has one plane and the target four, so the sets do not match and the copy is refused.
    EXPECT_FALSE(dst.copyFrom(mask, p, r));
}

TEST_F(PlaneCopies, RectangleCopyIsPixelExact) {
    // The source rows 68..72 land in rows 3..7, so the marked row 70 arrives in row 5. Neither the
    // offset nor the size fits the blocks, so the copy has to be split at their borders.
    Point p{5, 3};
    Box b{100, 68, 70, 5};
    ASSERT_TRUE(dst.copyRectFrom(src, p, b));
    EXPECT_EQ(pixelOf(dst, 5, 5), 0x80000064u);
    // The last copied column is 100 + 69 = 169, or 0xA9, and lands at 5 + 69 = 74; column 75 keeps
    // its 0.
    EXPECT_EQ(pixelOf(dst, 74, 5), 0x800000A9u);
    EXPECT_EQ(pixelOf(dst, 75, 5), 0u);
    EXPECT_EQ(pixelOf(dst, 5, 4), 0xFF000000u);
    BlkPlaneXXXA8 single;
    ASSERT_TRUE(single.create(Box{0, 0, 200, 130}, true));
    // The single-colour set also counts four planes, but its kind differs, and that is enough for
    // a refusal.
    EXPECT_FALSE(single.copyRectFrom(src, p, b));
}

TEST_F(PlaneCopies, ExtractAndSwapWithFlatPlanes) {
    Box b{190, 60, 50, 20};
    std::unique_ptr<PlaneArrayN> flat;
    ASSERT_TRUE(src.extractPlanes(b, flat));
    ASSERT_TRUE(flat);
    // The box is cut to the image and handed back: of 50 columns from 190, ten remain before 200.
    // Callers must use the returned size with the array.
    EXPECT_EQ(b, (Box{190, 60, 10, 20}));
    // The array counts from the corner of the box, so (5, 10) is image pixel (195, 70), where blue
    // is 195.
    EXPECT_EQ(*flat->entryAt(0)->getPixelPtr(5, 10), 195);
    EXPECT_EQ(*flat->entryAt(3)->getPixelPtr(5, 0), 0xFF);
    Box outside{500, 500, 5, 5};
    std::unique_ptr<PlaneArrayN> none;
    // A box wholly outside is no error, but there is no array either, so a caller has to test the
    // pointer as well as the result.
    EXPECT_TRUE(src.extractPlanes(outside, none));
    EXPECT_FALSE(none);

    // Swapping twice gives both sides back.
    ASSERT_TRUE(flat->fill(0x01010101));
    ASSERT_TRUE(src.swapWithPlanes(Point{190, 60}, *flat, Box{190, 60, 10, 20}));
    EXPECT_EQ(pixelOf(src, 195, 70), 0x01010101u);
    // The array received what the set held before the swap, which is what makes a second swap an
    // undo.
    EXPECT_EQ(*flat->entryAt(0)->getPixelPtr(5, 10), 195);
    ASSERT_TRUE(src.swapWithPlanes(Point{190, 60}, *flat, Box{190, 60, 10, 20}));
    EXPECT_EQ(pixelOf(src, 195, 70), 0x800000C3u);
}

TEST_F(PlaneCopies, WriteBlockChecksBeforeWriting) {
    std::vector<std::uint8_t> block(64 * 64, 9);
    const std::uint8_t *buffers[4] = {block.data(), block.data(), block.data(), block.data()};
    // The refused calls have, in turn, too few buffers, a size that is not 64 * 64, and a block
    // beyond the four columns of the grid. None of them may allocate anything.
    EXPECT_FALSE(dst.writeBlock({0, 0}, buffers, 3, 4096, 0xF));
    EXPECT_FALSE(dst.writeBlock({0, 0}, buffers, 4, 4097, 0xF));
    EXPECT_FALSE(dst.writeBlock({4, 0}, buffers, 4, 4096, 0xF));
    EXPECT_EQ(dst.usedBytes(), 0u);
    // The mask picks planes 0 and 2, so 9 appears in the first and third byte while green and
    // alpha stay 0. Pixel (100, 100) lies in block {1, 1}.
    ASSERT_TRUE(dst.writeBlock({1, 1}, buffers, 4, 4096, 0b0101));
    EXPECT_EQ(pixelOf(dst, 100, 100), 0x00090009u);
}

TEST(BlkPlanesFromImage, DepthsAndAlpha) {
    Dib32 colour;
    ASSERT_TRUE(colour.create(70, 3, true));
    colour.fillAll(0x00102030);
    *colour.pixel32(69, 2) = 0x40FFFFFF;
    DibBMPIF image(&colour, true);

    BlkPlaneBGRA8 s;
    ASSERT_TRUE(s.create(Box{0, 0, 100, 100}, true));
    Point p{10, 10};
    Box b{0, 0, 70, 3};
    ASSERT_TRUE(s.copyFromImage(p, image, b));
    EXPECT_EQ(pixelOf(s, 10, 10), 0x00102030u);
    // The last source pixel (69, 2) lands at (79, 12) with its own alpha; for 32-bit pictures the
    // alpha byte is copied as it is.
    EXPECT_EQ(pixelOf(s, 79, 12), 0x40FFFFFFu);
    EXPECT_EQ(pixelOf(s, 80, 12), 0u);

    // Alpha from a picture: white is clear, black opaque, and the picture's own alpha counts.
    colour.fillAll(0xFF000000);
    *colour.pixel32(1, 0) = 0xFFFFFFFF;
    *colour.pixel32(2, 0) = 0x00000000;
    *colour.pixel32(3, 0) = 0x80000000;
    p = Point{0, 0};
    b = Box{0, 0, 4, 1};
    // A colour that the picture does not contain shows that just the alpha plane is written.
    ASSERT_TRUE(s.fill(0x00AABBCC));
    ASSERT_TRUE(s.alphaFromImage(p, image, b));
    EXPECT_EQ(pixelOf(s, 0, 0), 0xFFAABBCCu);
    EXPECT_EQ(pixelOf(s, 1, 0), 0x00AABBCCu);
    EXPECT_EQ(pixelOf(s, 2, 0), 0x00AABBCCu);
    // Black alone would give 255; weighted with the picture's alpha 0x80 it becomes 0x80. In the
    // same way the black pixel with alpha 0 above ends up clear.
    EXPECT_EQ(pixelOf(s, 3, 0), 0x80AABBCCu);

    AlignedImage sixteen(2);
    ASSERT_TRUE(sixteen.ensure16u(Size{4, 4}));
    AlignedImageBMPIF sixteenBit(&sixteen);
    // Sixteen bits per component are not supported as a source, and the call says so by failing.
    EXPECT_FALSE(s.copyFromImage(p, sixteenBit, b));
}

TEST(BlkPlanesFromImage, PaletteAndTwentyFourBitPictures) {
    BlkPlaneBGRA8 s;
    ASSERT_TRUE(s.create(Box{0, 0, 8, 1}, true));

    BMP rgb;
    ASSERT_TRUE(rgb.create(3, 1, 24));
    const std::uint8_t pixels[9] = {255, 255, 255, 0, 0, 0, 128, 128, 128};
    std::memcpy(rgb.rowAddress(0, 0), pixels, 9);
    BmpBMPIF rgbImage(&rgb);
    Point p{0, 0};
    Box b{0, 0, 3, 1};
    ASSERT_TRUE(s.copyFromImage(p, rgbImage, b));
    EXPECT_EQ(pixelOf(s, 1, 0), 0xFF000000u);
    // A 24-bit picture has no alpha, so its pixels arrive opaque: grey 128 becomes 0xFF808080.
    EXPECT_EQ(pixelOf(s, 2, 0), 0xFF808080u);
    p = Point{0, 0};
    b = Box{0, 0, 3, 1};
    ASSERT_TRUE(s.alphaFromImage(p, rgbImage, b));
    EXPECT_EQ(pixelOf(s, 0, 0) >> 24, 0u);
    EXPECT_EQ(pixelOf(s, 1, 0) >> 24, 255u);
    // Alpha is the inverse of the brightness: 255 - 128 = 127.
    EXPECT_EQ(pixelOf(s, 2, 0) >> 24, 127u);

    // Palette pictures take their colours from the palette, opaque.
    BMP indexed;
    ASSERT_TRUE(indexed.create(2, 1, 8));
    RgbQuad entries[2] = {{10, 20, 30, 0}, {0, 0, 0, 0}};
    BmpBMPIF indexedImage(&indexed);
    indexedImage.setPalette(entries, 2);
    // The palette has two entries, so index 250 points past it on purpose.
    const std::uint8_t indices[2] = {0, 250};
    std::memcpy(indexed.rowAddress(0, 0), indices, 2);
    p = Point{4, 0};
    b = Box{0, 0, 2, 1};
    ASSERT_TRUE(s.copyFromImage(p, indexedImage, b));
    // The palette entry is stored blue first: 10, 20, 30 become 0x0A, 0x14 and 0x1E, with full
    // alpha added.
    EXPECT_EQ(pixelOf(s, 4, 0), 0xFF1E140Au);
    EXPECT_EQ(pixelOf(s, 5, 0), 0xFF000000u);

    // Their alpha is 255 minus the palette colour's grey in the integer weights: R 30, G 20,
    // B 10 gives 21 (the weights of the direct pictures would round it to 22); an index past
    // the palette reads as black, fully opaque.
    p = Point{4, 0};
    b = Box{0, 0, 2, 1};
    ASSERT_TRUE(s.alphaFromImage(p, indexedImage, b));
    EXPECT_EQ(pixelOf(s, 4, 0) >> 24, 255u - 21u);
    EXPECT_EQ(pixelOf(s, 5, 0) >> 24, 255u);
}

TEST(BlkPlanesFromImage, MaskFromOneByteImages) {
    Channel grey;
    ASSERT_TRUE(grey.create(5, 5, true));
    grey.fillAll(200);
    DibBMPIF image(&grey, true);
    BlkPlaneA8 mask;
    ASSERT_TRUE(mask.create(Box{0, 0, 100, 100}, true));
    // From (62, 62) five pixels reach to 66 both ways, so the small image is spread over the four
    // blocks that meet at (64, 64).
    Point p{62, 62};
    Box b{0, 0, 5, 5};
    ASSERT_TRUE(mask.copyFromImage(p, image, b));
    EXPECT_EQ(pixelOf(mask, 66, 66), 200u);
    EXPECT_EQ(pixelOf(mask, 67, 66), 0u);

    // Through an image without a fixed stride (a block image) the rows are copied one by one.
    BlkImgChannel source;
    ASSERT_TRUE(source.create(Box{0, 0, 10, 10}, true));
    ASSERT_TRUE(source.fill(33));
    BlkImgBMPIF blockImage(&source);
    p = Point{0, 0};
    b = Box{0, 0, 10, 10};
    ASSERT_TRUE(mask.copyFromImage(p, blockImage, b));
    // The source block is uniform and has no pixel rows of its own to point to, yet its value 33
    // must arrive in the mask.
    EXPECT_EQ(pixelOf(mask, 9, 9), 33u);
}

TEST(BlkPlanesFromImage, FlatFourPlaneArray) {
    PlaneArray4 flat;
    ASSERT_TRUE(flat.create(Box{100, 100, 80, 4}, true));
    ASSERT_TRUE(flat.fill(0x11223344));
    BlkPlaneBGRA8 s;
    ASSERT_TRUE(s.create(Box{0, 0, 200, 200}, true));
    Point p{30, 62};
    // The box is given in the array's own coordinates, which start at (100, 100), while the point
    // is in the target's.
    Box b{100, 100, 80, 4};
    ASSERT_TRUE(s.copyFromPlanes(flat, p, b));
    EXPECT_EQ(pixelOf(s, 30, 62), 0x11223344u);
    // The last pixel is (30 + 79, 62 + 3); on the way the copy crosses the block border at 64 in
    // both directions.
    EXPECT_EQ(pixelOf(s, 109, 65), 0x11223344u);
    EXPECT_EQ(pixelOf(s, 110, 65), 0u);
}

TEST(BlkPlanes, BmpFilesOfSetsAndPlanesReadBack) {
    TempDir dir;
    BlkPlaneBGRA8 s;
    ASSERT_TRUE(s.create(Box{-70, -3, 130, 5}, true));
    ASSERT_TRUE(s.fill(0x80102030));
    const std::uint32_t px = 0xFF0000FF;
    // The corner of the box gets its own colour, so that a file that starts at the wrong pixel is
    // noticed.
    s.writeRow(Point{-70, -3}, 1, reinterpret_cast<const std::uint8_t *>(&px), 4);
    ASSERT_TRUE(s.saveAsBmp(dir.file("set.bmp")));
    BMP colour;
    ASSERT_TRUE(colour.loadFile(dir.file("set.bmp")));
    EXPECT_EQ(colour.bitCount(), 32);
    EXPECT_EQ(colour.width, 130);
    std::uint32_t first, last;
    std::memcpy(&first, colour.rowAddress(0, 0), 4);
    std::memcpy(&last, colour.rowAddress(129, 4), 4);
    // The file has no origin: image pixel (-70, -3) becomes its pixel (0, 0), and (59, 1) becomes
    // (129, 4).
    EXPECT_EQ(first, px);
    EXPECT_EQ(last, 0x80102030u);

    ASSERT_TRUE(s.savePlaneAsBmp(dir.file("red.bmp"), 2));
    BMP grey;
    ASSERT_TRUE(grey.loadFile(dir.file("red.bmp")));
    EXPECT_EQ(grey.bitCount(), 8);
    // Pixel 1 is read because pixel 0 was overwritten with a colour that has no red; the fill
    // 0x80102030 has 0x10 in plane 2.
    EXPECT_EQ(*grey.rowAddress(1, 0), 0x10);
    // The planes are numbered 0 to 3, so 4 is refused.
    EXPECT_FALSE(s.savePlaneAsBmp(dir.file("none.bmp"), 4));
}

TEST(BlkPlanes, ScalePlanesAveragesEveryPlane) {
    BlkPlaneBGRA8 src, dst;
    ASSERT_TRUE(src.create(Box{0, 0, 128, 100}, true));
    ASSERT_TRUE(dst.create(Box{0, 0, 64, 50}, true));
    ASSERT_TRUE(src.fill(0xFF000000));
    // Columns alternate blue 0 and 200: halving averages them to 100.
    std::vector<std::uint32_t> row(128);
    for (int x = 0; x < 128; ++x)
        row[static_cast<std::size_t>(x)] = 0xFF000000u | (x % 2 ? 200u : 0u);
    for (int y = 0; y < 100; ++y)
        src.writeRow(Point{0, y}, 128, reinterpret_cast<const std::uint8_t *>(row.data()), 512);
    // The result is the number of planes scaled. Each target pixel covers two columns and two
    // rows, so blue becomes (0 + 200) / 2 = 100, or 0x64.
    EXPECT_EQ(src.scalePlanesTo(dst, Box{0, 0, 128, 100}, Box{0, 0, 64, 50}), 4);
    EXPECT_EQ(pixelOf(dst, 0, 0), 0xFF000064u);
    EXPECT_EQ(pixelOf(dst, 63, 49), 0xFF000064u);
    BlkPlaneA8 mask;
    ASSERT_TRUE(mask.create(Box{0, 0, 64, 50}, true));
    // With a different number of planes nothing is scaled, and the result is 0.
    EXPECT_EQ(src.scalePlanesTo(mask, Box{0, 0, 128, 100}, Box{0, 0, 64, 50}), 0);
}

TEST(PlanarAdapters, AnswerForTheirImages) {
    BlkPlaneBGRA8 s;
    ASSERT_TRUE(s.create(Box{-8, 4, 100, 30}, true));
    BlkPlaneBMPIF plain(&s);
    EXPECT_EQ(plain.getCaps(), 0x0300u);
    EXPECT_EQ(plain.getBytesPerPixel(), 4);
    EXPECT_EQ(plain.getRowBytes(), 400);
    EXPECT_EQ(plain.getRect(), (Box{-8, 4, 100, 30}));
    // The components lie in separate planes, so the plain adapter has no packed row to point to;
    // its users have to cope with null.
    EXPECT_EQ(plain.rowAt(0, 4), nullptr);

    // The cached adapter hands out row pointers and writes changed rows back.
    BlkPlaneCachedBMPIF cached(&s);
    EXPECT_EQ(cached.getCaps(), 0x1300u);
    ASSERT_TRUE(cached.beginRows(1));
    // The order is beginRows, rowAt, commitRow. A commit without a row fetched first has nothing
    // to write back and fails.
    EXPECT_FALSE(cached.commitRow(0, 10, 1));
    std::uint8_t *row = cached.rowAt(0, 10);
    ASSERT_NE(row, nullptr);
    const std::uint32_t px = 0x7F010203;
    std::memcpy(row, &px, 4);
    // Changes to the row buffer reach the set through this call; one pixel is committed, the one
    // just altered.
    ASSERT_TRUE(cached.commitRow(0, 10, 1));
    EXPECT_EQ(pixelOf(s, 0, 10), 0x7F010203u);
    // The box ends at -8 + 100 = 92, so this is the first column outside.
    EXPECT_EQ(cached.rowAt(92, 10), nullptr);

    PlaneArray1 one;
    ASSERT_TRUE(one.create(Box{10, 10, 4, 4}, true));
    BMPIFProxy grey(&one);
    EXPECT_EQ(grey.getPaletteCount(), 256);
    // A single plane is shown as an 8-bit picture with a grey palette, where entry 200 is grey
    // 200.
    EXPECT_EQ(grey.getPalette()[200], (RgbQuad{200, 200, 200, 0}));
    // With one plane no packing is needed, so the pointer leads straight into the plane's memory,
    // less the origin (10, 10).
    EXPECT_EQ(grey.rowAt(10, 10), one.entryAt(0)->getPixelPtr(0, 0));
    EXPECT_EQ(grey.rowAt(14, 10), nullptr);
}

} // namespace
} // namespace morvane
