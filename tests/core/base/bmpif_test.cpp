/*
 * Exercises image adapters and row operations on small in-memory images whose pixel values reveal
 * their coordinates. Each test creates a pixel container, wraps it by pointer in an adapter, works
 * through the adapter, then checks the container's own pixels, so the two must refer to the same
 * storage. The tests cover row access and clipping, creation through an adapter, and row copying,
 * blending and bounds search. Containers are created before the operations that need pixels, and
 * both row orders appear because coordinates must mean the same in either.
 */
#include "core/base/bmpif.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/channel.h"
#include "core/base/dib32.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace morvane {
namespace {

// The adapter holds the address of dib, so dib has to be declared first: members are initialised
// in declaration order. GoogleTest builds a new fixture for each test, so one test's writes do not
// reach the next.
struct Dib32Fixture : ::testing::Test {
    void SetUp() override {
        // The false here and in the image member select bottom-up rows, which is why the stride is
        // expected to be negative.
        ASSERT_TRUE(dib.create(8, 4, false));
        // Each pixel carries x in bits 16 to 23, y in bits 8 to 15 and 0x11 in the low byte. Pixel
        // (3, 2) is 0x00030211, so a wrong column, row or channel shows up in the value.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                *dib.pixel32(x, y) = 0x00010000u * x + 0x100u * y + 0x11u;
    }
    Dib32 dib;
    DibBMPIF image{&dib, false};
};

TEST_F(Dib32Fixture, FlatAnswers) {
    EXPECT_EQ(image.getCaps(), 0x000Du);
    EXPECT_TRUE(image.isValid());
    EXPECT_EQ(image.getBpp(), 32);
    EXPECT_EQ(image.getRect(), (Box{0, 0, 8, 4}));
    EXPECT_FALSE(image.isTopDown());
    // Eight pixels of four bytes make 32; the sign says that the next image row lies at a lower
    // address. The row byte count stays positive, and four rows give 128.
    EXPECT_EQ(image.getStride(), -32);
    EXPECT_EQ(image.getRowBytes(), 32);
    EXPECT_EQ(image.getImageBytes(), 128u);
    EXPECT_EQ(image.rowAt(3, 2), dib.getPixelPtr(3, 2));
    EXPECT_TRUE(image.beginRows(5));
    EXPECT_TRUE(image.commitRow(0, 0, 8));
}

TEST_F(Dib32Fixture, ReadRowClipsAtRightEdgeAndMaxBytes) {
    std::array<std::uint8_t, 64> buf{};
    // From x = 5 an 8-pixel row has three pixels left, so a request for ten returns 3 * 4 = 12
    // bytes.
    EXPECT_EQ(image.readRow(5, 1, 10, buf.data(), 64), 12);
    EXPECT_EQ(std::memcmp(buf.data(), dib.getPixelPtr(5, 1), 12), 0);
    buf.fill(0xEE);
    // The byte limit may cut through a pixel: 6 bytes are one and a half pixels. The 0xEE fill
    // proves that nothing is written past the limit.
    EXPECT_EQ(image.readRow(0, 1, 8, buf.data(), 6), 6);
    EXPECT_EQ(buf[6], 0xEE);
    EXPECT_EQ(image.readRow(8, 1, 8, buf.data(), 64), 0);
    // Starts outside the image are refused instead of addressed.
    EXPECT_EQ(image.readRow(0, 4, 8, buf.data(), 64), 0);
    EXPECT_EQ(image.readRow(0, -1, 8, buf.data(), 64), 0);
    EXPECT_EQ(image.writeRow(-1, 0, 8, buf.data(), 64), 0);

    const std::array<std::uint8_t, 8> two{1, 2, 3, 4, 5, 6, 7, 8};
    // Clipping at the right edge leaves two pixels, so 8 bytes are taken from the 8-byte array
    // although the limit passed is 64. Bytes 5 to 8 land in pixel 7 and read back little-endian as
    // 0x08070605.
    EXPECT_EQ(image.writeRow(6, 3, 5, two.data(), 64), 8);
    EXPECT_EQ(*dib.pixel32(7, 3), 0x08070605u);
}

TEST(EmptyBMPIF, FailsEverything) {
    EmptyBMPIF e;
    std::uint8_t b[4];
    EXPECT_EQ(e.getSize(), Size{});
    EXPECT_EQ(e.getRect(), Box{});
    EXPECT_TRUE(e.isTopDown());
    EXPECT_EQ(e.getCaps(), 0u);
    EXPECT_FALSE(e.isValid());
    EXPECT_FALSE(e.create(4, 4, 32));
    EXPECT_FALSE(e.beginRows(1));
    EXPECT_FALSE(e.commitRow(0, 0, 1));
    EXPECT_EQ(e.readRow(0, 0, 1, b, 4), 0);
    EXPECT_EQ(e.writeRow(0, 0, 1, b, 4), 0);
}

TEST(DibBMPIF, CreateKeepsOrRebuildsByRowOrderAndDepth) {
    Dib32 d;
    ASSERT_TRUE(d.create(4, 4, true));
    const std::uint8_t *first = d.bits;
    DibBMPIF keep(&d, true);
    // Size, depth and row order already match, so the existing buffer must survive; pointers taken
    // earlier, such as first, stay usable.
    EXPECT_TRUE(keep.create(4, 4, 32));
    EXPECT_EQ(d.bits, first);
    // This image cannot change to another depth, so the request is refused.
    EXPECT_FALSE(keep.create(4, 4, 8));

    DibBMPIF flip(&d, false);
    // The size is the same but the adapter wants bottom-up rows, so the image is rebuilt in that
    // order.
    EXPECT_TRUE(flip.create(4, 4, 32));
    EXPECT_FALSE(d.isTopDown());

    DibRefBMPIF ref(&d);
    // The image is bottom-up at this point, which makes the later top-down result evidence that
    // this adapter sets the order itself.
    EXPECT_TRUE(ref.create(6, 2, 32));
    EXPECT_TRUE(d.isTopDown());
    EXPECT_EQ(d.size(), (Size{6, 2}));

    // An empty image answers through the adapter without touching its missing rows.
    Channel empty;
    DibBMPIF e(&empty, true);
    EXPECT_FALSE(e.isValid());
    EXPECT_EQ(e.rowAt(0, 0), nullptr);
    EXPECT_TRUE(e.create(3, 3, 8));
    EXPECT_TRUE(empty.isValid());
}

TEST(AlignedImageBMPIF, WorksInImageCoordinates) {
    AlignedImage img;
    ASSERT_TRUE(img.create({5, 3}));
    img.originX = -10;
    img.originY = 20;
    AlignedImageBMPIF a(&img);
    EXPECT_EQ(a.getRect(), (Box{-10, 20, 5, 3}));
    EXPECT_EQ(a.rowAt(-10, 20), img.data);
    // Both origins are subtracted before addressing: column -8 - (-10) = 2 gives 8 bytes, and row
    // 21 - 20 = 1 gives one rowStep.
    EXPECT_EQ(a.rowAt(-8, 21), img.data + img.rowStep + 8);
    EXPECT_EQ(a.getStride(), img.rowStep);
    EXPECT_FALSE(a.create(5, 3, 8));
    EXPECT_TRUE(a.create(5, 3, 32));
    EXPECT_NE(img.data, nullptr);

    AlignedImage grey(1);
    ASSERT_TRUE(grey.create8u({7, 2}));
    AlignedImageBMPIF g(&grey);
    EXPECT_EQ(g.getBpp(), 8);
    // Resizing through the adapter has to keep the one-byte format rather than fall back to 32
    // bits.
    EXPECT_TRUE(g.create(9, 4, 8));
    EXPECT_EQ(grey.bytesPerPixel, 1);
    EXPECT_EQ(grey.width, 9);
}

TEST_F(Dib32Fixture, SwapRB) {
    ASSERT_TRUE(BMPIF::swapRB(image));
    // The pixel was 0x00030211; exchanging its lowest byte with bits 16 to 23 moves 0x11 up and
    // 0x03 down, while the middle byte 0x02 stays.
    EXPECT_EQ(*dib.pixel32(3, 2), 0x00110203u);
    Channel c;
    ASSERT_TRUE(c.create(2, 2, true));
    DibBMPIF grey(&c, true);
    EXPECT_FALSE(BMPIF::swapRB(grey));
    EmptyBMPIF e;
    EXPECT_FALSE(BMPIF::swapRB(e));
}

TEST_F(Dib32Fixture, CopyRowsClipsAndCallsBack) {
    Dib32 out;
    ASSERT_TRUE(out.create(6, 6, true));
    out.fillAll(0);
    DibBMPIF dst(&out, true);
    struct Seen {
        std::vector<Point> rows;
    } seen;
    // A lambda without captures converts to a plain function pointer, so its state has to travel
    // through ctx. The count n is in pixels, hence the factor of four.
    auto fn = [](void *ctx, std::int32_t x, std::int32_t y, std::uint8_t *d, const std::uint8_t *s,
                 std::int32_t n) {
        static_cast<Seen *>(ctx)->rows.push_back({x, y});
        std::memcpy(d, s, static_cast<std::size_t>(n) * 4);
    };
    // Source box hangs off the source's left edge; destination point off the bottom.
    ASSERT_TRUE(BMPIF::copyRows(dst, {1, 3}, image, {-2, 0, 6, 4}, fn, &seen));
    // Dropping two source columns moves the destination from x = 1 to 3, where three of six
    // columns remain. From y = 3, three rows fit, so the transfer shrinks to 3 by 3.
    ASSERT_EQ(seen.rows.size(), 3u);
    // The callback receives clipped destination coordinates, not source ones.
    EXPECT_EQ(seen.rows[0], (Point{3, 3}));
    EXPECT_EQ(*out.pixel32(3, 3), *dib.pixel32(0, 0));
    EXPECT_EQ(*out.pixel32(5, 5), *dib.pixel32(2, 2));
    EXPECT_EQ(*out.pixel32(2, 3), 0u);

    // Clipped form on the same images: read-modify-write through plain rows.
    out.fillAll(0);
    // Adding instead of copying makes the number of passes over a pixel visible. The first pass
    // runs over zeros, so it must reproduce the source.
    auto plain = [](std::uint8_t *d, const std::uint8_t *s, std::int32_t n) {
        for (int i = 0; i < n * 4; ++i)
            d[i] = static_cast<std::uint8_t>(d[i] + s[i]);
    };
    ASSERT_TRUE(BMPIF::copyRowsClipped(dst, {0, 0}, image, {0, 0, 8, 8}, forwardRowFn,
                                       asRowContext(plain)));
    EXPECT_EQ(*out.pixel32(5, 3), *dib.pixel32(5, 3));
    // A second pass over the top-left 2 by 2 pixels doubles them: 0x00010111 becomes 0x00020222,
    // with no carry between bytes.
    EXPECT_TRUE(copyImageRect(dst, {0, 0}, image, {0, 0, 2, 2}, plain));
    EXPECT_EQ(*out.pixel32(1, 1), 2 * *dib.pixel32(1, 1));

    // Column 10 is beyond the 6-pixel width, so nothing is left to copy and the call reports
    // false.
    EXPECT_FALSE(BMPIF::copyRows(dst, {10, 0}, image, {0, 0, 2, 2}, fn, &seen));
}

// A source whose rows cannot always be read in full.
class ShortRows final : public BMPIF {
public:
    // Keeps a reference, so the wrapped adapter must outlive this object.
    explicit ShortRows(DibBMPIF &inner) : inner_(inner) {}
    std::uint32_t getCaps() const override { return inner_.getCaps(); }
    bool isValid() const override { return true; }
    std::int32_t getBpp() const override { return inner_.getBpp(); }
    std::int32_t getDpi() const override { return 0; }
    Size getSize() const override { return inner_.getSize(); }
    Box getRect() const override { return inner_.getRect(); }
    bool isTopDown() const override { return inner_.isTopDown(); }
    // Together with the null row pointers below, this leaves readRow as the way to obtain pixels.
    bool hasDirectRows() const override { return false; }
    std::int32_t getPaletteCount() const override { return 0; }
    const RgbQuad *getPalette() const override { return nullptr; }
    void setPalette(const RgbQuad *, std::int32_t) override {}
    bool create(std::int32_t, std::int32_t, std::int32_t) override { return false; }
    std::uint8_t *rowAt(std::int32_t, std::int32_t) override { return nullptr; }
    std::uint8_t *pixelAt(std::int32_t, std::int32_t) override { return nullptr; }
    std::uint8_t *getBits() override { return nullptr; }
    std::uint32_t getImageBytes() const override { return 0; }
    std::int32_t byteOffset(std::int32_t x) const override { return inner_.byteOffset(x); }
    std::int32_t getRowBytes() const override { return inner_.getRowBytes(); }
    std::int32_t getBytesPerPixel() const override { return inner_.getBytesPerPixel(); }
    std::int32_t readRow(std::int32_t x, std::int32_t y, std::int32_t n, void *d,
                         std::int32_t max) override {
        const std::int32_t got = inner_.readRow(x, y, n, d, max);
        // Row 1 reports one byte fewer than was read, 31 instead of 32 for a full row, while the
        // buffer itself is still filled.
        return y == 1 ? got - 1 : got;
    }

private:
    DibBMPIF &inner_;
};

TEST_F(Dib32Fixture, CopyRowsSkipsShortRows) {
    ShortRows src(image);
    Dib32 out;
    ASSERT_TRUE(out.create(8, 4, true));
    out.fillAll(0);
    DibBMPIF dst(&out, true);
    auto copy = [](void *, std::int32_t, std::int32_t, std::uint8_t *d, const std::uint8_t *s,
                   std::int32_t n) { std::memcpy(d, s, static_cast<std::size_t>(n) * 4); };
    ASSERT_TRUE(BMPIF::copyRows(dst, {0, 0}, src, {0, 0, 8, 4}, copy, nullptr));
    EXPECT_EQ(*out.pixel32(0, 0), *dib.pixel32(0, 0));
    // The short row is skipped as a whole and keeps its zero fill, yet the copy carries on with
    // row 2 and still returns true.
    EXPECT_EQ(*out.pixel32(0, 1), 0u);
    EXPECT_EQ(*out.pixel32(0, 2), *dib.pixel32(0, 2));
}

TEST(BMPIF, BlendRowsMasked) {
    Channel d, s, m;
    for (Channel *c : {&d, &s, &m})
        ASSERT_TRUE(c->create(4, 2, true));
    d.fillAll(0);
    s.fillAll(200);
    m.fillAll(0);
    *m.getPixelPtr(1, 0) = 255;
    *m.getPixelPtr(2, 0) = 128;
    DibBMPIF dst(&d, true), src(&s, true), mask(&m, true);
    ASSERT_TRUE(BMPIF::blendRowsMasked(dst, {0, 0}, src, {0, 0, 4, 2}, mask));
    EXPECT_EQ(*d.getPixelPtr(0, 0), 0);
    EXPECT_EQ(*d.getPixelPtr(1, 0), 200);
    // Over a zero destination the result is the source scaled by the mask: 25600 / 255 truncates
    // to 100.
    EXPECT_EQ(*d.getPixelPtr(2, 0), 128 * 200 / 255);
    // A mask narrower than the destination is refused rather than read past its rows.
    Channel narrow;
    ASSERT_TRUE(narrow.create(2, 2, true));
    DibBMPIF n(&narrow, true);
    EXPECT_FALSE(BMPIF::blendRowsMasked(dst, {0, 0}, src, {0, 0, 4, 2}, n));
}

TEST(BMPIF, FindNonZeroBounds) {
    // Both row orders must give the same bounds, since the coordinates are image coordinates and
    // not memory positions.
    for (bool topDown : {true, false}) {
        Channel c;
        ASSERT_TRUE(c.create(10, 8, topDown));
        c.fillAll(0);
        DibBMPIF img(&c, topDown);
        Rect r{-1, -1, -1, -1};
        EXPECT_FALSE(BMPIF::findNonZeroBounds(img, r));
        // When no pixel is set the output rectangle must keep its previous content.
        EXPECT_EQ(r, (Rect{-1, -1, -1, -1}));
        *c.getPixelPtr(2, 5) = 1;
        *c.getPixelPtr(7, 3) = 9;
        *c.getPixelPtr(4, 6) = 1;
        ASSERT_TRUE(BMPIF::findNonZeroBounds(img, r));
        // Right and bottom are exclusive: the largest set x is 7 and the largest y is 6, giving 8
        // and 7.
        EXPECT_EQ(r, (Rect{2, 3, 8, 7})) << topDown;
    }
    Dib32 wide;
    ASSERT_TRUE(wide.create(2, 2, true));
    DibBMPIF w(&wide, true);
    Rect r;
    EXPECT_FALSE(BMPIF::findNonZeroBounds(w, r));
}

} // namespace
} // namespace morvane
