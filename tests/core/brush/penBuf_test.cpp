/*
 * Checks the buffers that hold the pixels under a brush dab: where they lie, how they load from
 * flat or block-stored planes, how rows are walked, and what the filters and blends write. For the
 * copying buffers the order is setup, allocate, load; the pass-through buffer is read straight
 * after setup. A row is chosen with rowX and rowY and opened with beginRow, and nextPixel and
 * nextRow move on from there. Sources are filled from a function of position, or copied before
 * filtering, so expected pixels can be worked out apart from the buffer.
 */
#include <gtest/gtest.h>

#include "core/base/blkPlanes.h"
#include "core/brush/penBufPlaneBGRA8BlkThru_p.h"
#include "core/brush/penBufPlaneBGRA8Flat_p.h"
#include "support/penTargetFixture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace morvane {
namespace {

// One pixel in 16.16 fixed point, the unit of dab centres, radii and extents; buffer rectangles
// and half extents are in whole pixels.
constexpr std::int32_t kOne = 0x10000;

// The B, G, R, A word every source pixel holds: different in every plane and position.
std::uint32_t sourceWord(std::int32_t x, std::int32_t y) {
    // The casts come before the products so that negative coordinates wrap as unsigned numbers
    // instead of risking signed overflow.
    const std::uint32_t h =
        static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
    return h * 2654435761u;
}

// Plane i receives byte i of the word. Pixels are addressed from the plane's own corner, but the
// word is taken from the absolute position, so a buffer that loads from the wrong offset shows
// wrong values.
void fillSource(PlaneArray4 &planes) {
    const Box &r = planes.rect;
    for (std::int32_t y = 0; y < r.h; ++y)
        for (std::int32_t x = 0; x < r.w; ++x)
            for (std::int32_t i = 0; i < 4; ++i)
                *planes.entryAt(i)->getPixelPtr(x, y) =
                    static_cast<std::uint8_t>(sourceWord(r.x + x, r.y + y) >> (8 * i));
}

// Writes the same words as the flat version, but as interleaved rows of four bytes per pixel.
// writeRow takes an absolute start point and must report the full row, r.w * 4 bytes, as written.
void fillSource(BlkPlanes &planes) {
    const Box &r = planes.box();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(r.w) * 4);
    for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
        for (std::int32_t x = 0; x < r.w; ++x) {
            const std::uint32_t w = sourceWord(r.x + x, y);
            std::memcpy(&row[static_cast<std::size_t>(x) * 4], &w, 4);
        }
        ASSERT_EQ(
            planes.writeRow(Point{r.x, y}, r.w, row.data(), static_cast<std::int32_t>(row.size())),
            r.w * 4);
    }
}

// Joins the current pixel's four plane bytes in the byte order of sourceWord. The last byte is
// widened to unsigned first, because shifting a promoted int left by 24 could reach its sign bit.
std::uint32_t wordAt(const std::uint8_t *const *rows) {
    return rows[0][0] | rows[1][0] << 8 | rows[2][0] << 16 | std::uint32_t{rows[3][0]} << 24;
}

// The half extent is the radius rounded up to whole pixels plus 3, and the rectangle starts that
// far before the floor of the centre. For centre 10.75 and radius 2 the half extent is 5, the left
// edge 10 - 5 = 5, the width 10, and 0.75 is left as the fraction. A negative radius counts as 0,
// and the largest one as 32767 pixels.
TEST(PenBufGeometry, SetupCentresTheBufferThreePixelsBeyondTheRadius) {
    const struct {
        Point centre;
        std::int32_t rx, ry;
        Box rect;
        Size half;
        Point fraction;
    } rows[] = {
        {{0, 0}, 0, 0, {-3, -3, 6, 6}, {3, 3}, {0, 0}},
        {{0, 0}, kOne, kOne, {-4, -4, 8, 8}, {4, 4}, {0, 0}},
        {{0, 0}, kOne + kOne / 2, kOne + kOne / 2, {-5, -5, 10, 10}, {5, 5}, {0, 0}},
        {{10 * kOne + 3 * kOne / 4, 20 * kOne + kOne / 4},
         2 * kOne,
         2 * kOne,
         {5, 15, 10, 10},
         {5, 5},
         {3 * kOne / 4, kOne / 4}},
        // Negative positions take the floor: -0.25 lies in pixel -1.
        {{-kOne / 4, -3 * kOne}, 2 * kOne, kOne, {-6, -7, 10, 8}, {5, 4}, {3 * kOne / 4, 0}},
        // Far positions and radii neither wrap nor overflow.
        {{INT32_MIN, INT32_MAX},
         INT32_MAX,
         -5,
         {-32768 - 32767 - 3, 32767 - 3, 2 * (32767 + 3), 6},
         {32767 + 3, 3},
         {0, 0xFFFF}},
    };
    for (const auto &row : rows) {
        PenBufPlaneBGRA8Flat buffer(kPenBufFlat, nullptr);
        // The qualified name runs the geometry of PenBufCore itself, so a buffer without a source
        // can be measured.
        buffer.PenBufCore::setup(row.centre, row.rx, row.ry);
        EXPECT_EQ(buffer.rect, row.rect) << row.centre.x << "," << row.centre.y;
        EXPECT_EQ(buffer.halfExtents, row.half);
        EXPECT_EQ(buffer.fraction, row.fraction);
    }
}

// The half extents are 5, and the offset is 5 less the rounded-up distance from the centre pixel
// to the dab's edge: 5 - 2 = 3 on both axes, then 5 - 5 = 0 and 5 - 1 = 4. An extent of exactly
// 5.0 still fits, while one fixed-point unit more is refused.
TEST(PenBufGeometry, FitOffsetPlacesTheDabInsideTheBuffer) {
    PenBufPlaneBGRA8Flat buffer(kPenBufFlat, nullptr);
    buffer.PenBufCore::setup({10 * kOne + 3 * kOne / 4, 20 * kOne + kOne / 4}, 2 * kOne, 2 * kOne);
    Point out{-1, -1};
    EXPECT_FALSE(buffer.fitOffset({6 * kOne, kOne}, out));
    EXPECT_FALSE(buffer.fitOffset({kOne, 5 * kOne + 1}, out));
    ASSERT_TRUE(buffer.fitOffset({2 * kOne, 2 * kOne}, out));
    // ceil(2.0 - 0.75) = 2 and ceil(2.0 - 0.25) = 2.
    EXPECT_EQ(out, (Point{3, 3}));
    ASSERT_TRUE(buffer.fitOffset({5 * kOne, kOne / 2}, out));
    // ceil(5.0 - 0.75) = 5 and ceil(0.5 - 0.25) = 1.
    EXPECT_EQ(out, (Point{0, 4}));
}

TEST(PenBufTypes, NamesAndUnknownTypes) {
    EXPECT_STREQ(PenBufCore::typeName(0), "PenBufPlaneBGRA8Flat");
    EXPECT_STREQ(PenBufCore::typeName(1), "PenBufPlaneBGRA8Blk");
    EXPECT_STREQ(PenBufCore::typeName(2), "PenBufPlaneBGRA8BlkThru");
    EXPECT_STREQ(PenBufCore::typeName(7), "unknown");
    EXPECT_STREQ(PenBufCore::typeName(-1), "unknown");
    PenBufPlaneBGRA8BlkThru thru(2, nullptr, nullptr);
    EXPECT_STREQ(thru.className(), "PenBufPlaneBGRA8BlkThru");
}

// A flat source at a position of its own and the buffers loaded from it.
class PenBufLoadTest : public ::testing::Test {
protected:
    // Both sources share one rectangle and one fill, so a single model checks either kind of
    // buffer. The rectangle starts at x = -20 so that negative positions are covered too.
    void SetUp() override {
        ASSERT_TRUE(flat.create(Box{-20, 10, 50, 40}, true));
        fillSource(flat);
        ASSERT_TRUE(blocks.create(Box{-20, 10, 50, 40}, true));
        fillSource(blocks);
    }

    // Every pixel of the buffer reads the source's pixel, or 0 outside the source.
    void expectLoaded(PenBufPlaneBGRA8 &buffer, const Box &source) {
        const Box &r = buffer.rect;
        for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
            // beginRow reads the start position from these two fields, so they must be set before
            // each call.
            buffer.rowX = r.x;
            buffer.rowY = y;
            std::uint8_t **rows = buffer.beginRow();
            ASSERT_NE(rows, nullptr);
            for (std::int32_t x = r.x; x < r.x + r.w; ++x) {
                const bool inside = x >= source.x && y >= source.y && x < source.x + source.w &&
                                    y < source.y + source.h;
                ASSERT_EQ(wordAt(rows), inside ? sourceWord(x, y) : 0u) << x << "," << y;
                std::uint32_t viaPixel;
                // pixel() gives the current pixel as four interleaved bytes, which must agree with
                // the separate plane pointers. The pointer array fetched once from beginRow keeps
                // following the cursor as nextPixel advances.
                std::memcpy(&viaPixel, buffer.pixel(), 4);
                ASSERT_EQ(viaPixel, wordAt(rows));
                if (x + 1 < r.x + r.w) {
                    ASSERT_NE(buffer.nextPixel(), nullptr);
                }
            }
            // The last pixel of the row stops the cursor where it is.
            std::uint8_t *const last = rows[0];
            EXPECT_EQ(buffer.nextPixel(), nullptr);
            EXPECT_EQ(rows[0], last);
        }
    }

    PlaneArray4 flat;
    BlkPlaneBGRA8 blocks{16};
};

TEST_F(PenBufLoadTest, CopyingBuffersLoadTheRectangleUnderTheDab) {
    // The half extents are 6 and 5. The first rectangle lies wholly inside the source, the second
    // starts at (-25, 6) and hangs over the left and top edges, and the third starts at (22, 43)
    // and ends at (34, 53), past the right and bottom edges at 30 and 50.
    const Point centres[] = {{0, 20 * kOne}, {-19 * kOne, 11 * kOne}, {28 * kOne + 5, 48 * kOne}};
    for (const Point centre : centres) {
        PenBufPlaneBGRA8Flat fromFlat(kPenBufFlat, &flat);
        PenBufPlaneBGRA8Blk fromBlocks(kPenBufBlk, &blocks);
        for (PenBufPlaneBGRA8 *buffer : {static_cast<PenBufPlaneBGRA8 *>(&fromFlat),
                                         static_cast<PenBufPlaneBGRA8 *>(&fromBlocks)}) {
            // A first load somewhere else leaves pixels that the next load must not show.
            ASSERT_TRUE(buffer->setup({0, 30 * kOne}, 3 * kOne, 2 * kOne));
            ASSERT_TRUE(buffer->allocate());
            ASSERT_TRUE(buffer->load());
            ASSERT_TRUE(buffer->setup(centre, 3 * kOne, 2 * kOne));
            ASSERT_TRUE(buffer->allocate());
            ASSERT_TRUE(buffer->load());
            expectLoaded(*buffer, flat.rect);
        }
    }
}

TEST_F(PenBufLoadTest, LoadFailsForWrongSourcesAndUnreadyPlanes) {
    PenBufPlaneBGRA8Flat flatOnBlocks(kPenBufFlat, &blocks);
    // A source of the wrong storage kind is already refused by setup, before any planes are
    // allocated.
    EXPECT_FALSE(flatOnBlocks.setup({0, 20 * kOne}, kOne, kOne));
    PenBufPlaneBGRA8Blk blocksOnFlat(kPenBufBlk, &flat);
    EXPECT_FALSE(blocksOnFlat.setup({0, 20 * kOne}, kOne, kOne));
    PenBufPlaneBGRA8Flat notAllocated(kPenBufFlat, &flat);
    ASSERT_TRUE(notAllocated.setup({0, 20 * kOne}, kOne, kOne));
    EXPECT_FALSE(notAllocated.load());
    // Moved after allocation: the planes no longer cover the buffer rectangle.
    ASSERT_TRUE(notAllocated.allocate());
    // The move shifts the rectangle by 5 pixels but keeps its size, so matching dimensions alone
    // are not enough for load.
    ASSERT_TRUE(notAllocated.setup({5 * kOne, 20 * kOne}, kOne, kOne));
    EXPECT_FALSE(notAllocated.load());
}

TEST_F(PenBufLoadTest, RowsStopAtTheBufferEdgesAndReadInterleaved) {
    PenBufPlaneBGRA8Flat buffer(kPenBufFlat, &flat);
    ASSERT_TRUE(buffer.setup({0, 20 * kOne}, kOne, kOne));
    ASSERT_TRUE(buffer.allocate() && buffer.load());
    const Box r = buffer.rect;
    // One pixel left of the rectangle is outside it, and beginRow answers with null instead of
    // moving to the edge.
    buffer.rowX = r.x - 1;
    buffer.rowY = r.y;
    EXPECT_EQ(buffer.beginRow(), nullptr);
    buffer.rowX = r.x + 2;
    // Two rows remain from here, so nextRow succeeds once and then fails, leaving the cursor on
    // the last row for the read below.
    buffer.rowY = r.y + r.h - 2;
    ASSERT_NE(buffer.beginRow(), nullptr);
    ASSERT_NE(buffer.nextRow(), nullptr);
    EXPECT_EQ(buffer.nextRow(), nullptr);
    std::vector<std::uint32_t> words(20, 0xDEADBEEF);
    // The rectangle is 8 pixels wide and the row starts 2 in, so a request for 20 pixels returns
    // 6, and the seventh word keeps its marker value.
    EXPECT_EQ(buffer.readRow(20, reinterpret_cast<std::uint8_t *>(words.data())), r.w - 2);
    for (std::int32_t i = 0; i < r.w - 2; ++i)
        EXPECT_EQ(words[static_cast<std::size_t>(i)], sourceWord(r.x + 2 + i, r.y + r.h - 1));
    EXPECT_EQ(words[static_cast<std::size_t>(r.w - 2)], 0xDEADBEEFu);
}

TEST_F(PenBufLoadTest, FillPlanesFillsTheMaskedPlanes) {
    PenBufPlaneBGRA8Flat buffer(kPenBufFlat, &flat);
    ASSERT_TRUE(buffer.setup({0, 20 * kOne}, kOne, kOne));
    ASSERT_TRUE(buffer.allocate() && buffer.load());
    // The result is false for mask 0x5 although planes 0 and 2 are filled, as the word read below
    // shows; with all four bits set it is true. A caller cannot take false to mean that nothing
    // was written.
    EXPECT_FALSE(buffer.fillPlanes(0x44332211, 0x5));
    buffer.rowX = buffer.rect.x + 1;
    buffer.rowY = buffer.rect.y + 1;
    std::uint8_t **rows = buffer.beginRow();
    const std::uint32_t before = sourceWord(buffer.rowX, buffer.rowY);
    EXPECT_EQ(wordAt(rows), (before & 0xFF00FF00u) | 0x00330011u);
    // The pointers from beginRow point into the buffer's planes, so the new fill can be read
    // through them without opening the row again.
    EXPECT_TRUE(buffer.fillPlanes(0x44332211, 0xF));
    EXPECT_EQ(wordAt(rows), 0x44332211u);
}

// The pass-through buffer fetches whole 16-pixel groups from the group boundary at or left of
// the row start (a floor, also left of 0) unless that lies left of the layer.
TEST_F(PenBufLoadTest, PassThroughRowsFetchWholeGroups) {
    PenBufPlaneBGRA8BlkThru thru(kPenBufBlkThru, &blocks, nullptr);
    // Even with a dab of size 0 the rectangle becomes the layer's whole box. Its width of 50
    // rounded up to whole groups of 16 is 64.
    ASSERT_TRUE(thru.setup({}, 0, 0));
    EXPECT_EQ(thru.rect, blocks.box());
    EXPECT_EQ(thru.paddedWidth(), 64);
    const struct {
        std::int32_t x, length;
    } rows[] = {{-20, 5}, {-19, 30}, {-16, 1}, {-15, 7}, {-1, 3}, {5, 20}, {17, 13}, {29, 1}};
    // The starts cover the cases of the group rule: the group of -19 would begin at -32, left of
    // the layer's edge at -20, the group of -15 begins at -16, where rounding toward 0 would give
    // 0, and the row from -1 crosses into the group that begins at 0.
    for (const auto &row : rows) {
        thru.rowX = row.x;
        thru.rowY = 12;
        // This buffer also needs the row length before beginRow, as it has to know how many pixels
        // to fetch.
        thru.rowLength = row.length;
        std::uint8_t **at = thru.beginRow();
        ASSERT_NE(at, nullptr) << row.x;
        for (std::int32_t i = 0; i < row.length; ++i) {
            ASSERT_EQ(wordAt(at), sourceWord(row.x + i, 12)) << row.x << " + " << i;
            if (i + 1 < row.length) {
                ASSERT_NE(thru.nextPixel(), nullptr);
            }
        }
        ASSERT_NE(thru.nextRow(), nullptr);
    }
    // The layer spans x from -20 to 29 and y from 10 to 49, so 30 and 50 are the first positions
    // beyond it.
    thru.rowX = 30;
    EXPECT_EQ(thru.beginRow(), nullptr);
    thru.rowX = 0;
    thru.rowY = 50;
    EXPECT_EQ(thru.beginRow(), nullptr);
    // Blurring and filling are refused on this type, though reading rows from the same layer
    // works.
    EXPECT_FALSE(thru.boxBlur({0, 12, 2, 14}, 1, 0xF));
    EXPECT_FALSE(thru.fillPlanes(0, 0xF));
    PenBufPlaneBGRA8BlkThru onFlat(kPenBufBlkThru, &flat, nullptr);
    EXPECT_FALSE(onFlat.setup({}, 0, 0));
}

// ---- filters against plain per-pixel models ---------------------------------------------

class PenBufFilterTest : public ::testing::Test {
protected:
    // Centre 20 and radius 8 give both buffers the rectangle {9, 9, 22, 22}, well inside the
    // source, so every pixel is loaded. Both hold the same pixels, and copy keeps them as they
    // were, because the filters overwrite a.
    void SetUp() override {
        ASSERT_TRUE(source.create(Box{0, 0, 40, 40}, true));
        TestRandom random(11);
        fillPlanesRandom(source, random);
        for (PenBufPlaneBGRA8Flat *b : {&a, &b2}) {
            ASSERT_TRUE(b->setup({20 * kOne, 20 * kOne}, 8 * kOne, 8 * kOne));
            ASSERT_TRUE(b->allocate() && b->load());
        }
        copy.create(a.rect, true);
        copy.copyFrom(a.rect.position(), a.planes(), a.rect);
    }

    // Takes absolute coordinates, as the filter rectangles do, and shifts them to the plane's own
    // corner.
    std::uint8_t before(std::int32_t i, std::int32_t x, std::int32_t y) const {
        return *copy.entryAt(i)->getPixelPtr(x - copy.rect.x, y - copy.rect.y);
    }
    std::uint8_t after(const PenBufPlaneBGRA8 &b, std::int32_t i, std::int32_t x,
                       std::int32_t y) const {
        return *b.planes().entryAt(i)->getPixelPtr(x - b.rect.x, y - b.rect.y);
    }

    // Checks every plane of b against model inside r (planes outside mask, and pixels
    // outside r, unchanged).
    template <class Model>
    void expectFiltered(const PenBufPlaneBGRA8 &b, const Rect &r, std::uint32_t mask, Model model) {
        // Walks the whole buffer and not just r, so that a write outside the rectangle or into an
        // unmasked plane is caught as well.
        for (std::int32_t i = 0; i < 4; ++i)
            for (std::int32_t y = b.rect.y; y < b.rect.y + b.rect.h; ++y)
                for (std::int32_t x = b.rect.x; x < b.rect.x + b.rect.w; ++x) {
                    const bool in = ((mask >> i) & 1) && x >= r.left && x < r.right && y >= r.top &&
                                    y < r.bottom;
                    ASSERT_EQ(after(b, i, x, y), in ? model(i, x, y) : before(i, x, y))
                        << "plane " << i << " at " << x << "," << y;
                }
    }

    PlaneArray4 source;
    PenBufPlaneBGRA8Flat a{kPenBufFlat, &source};
    PenBufPlaneBGRA8Flat b2{kPenBufFlat, &source};
    PlaneArray4 copy;
};

// A radius of 2 averages 25 pixels, and adding 12 before dividing rounds to nearest: a sum of 37
// gives 1 and 38 gives 2. The model reads the saved copy, so a blur that picked up its own results
// would fail.
TEST_F(PenBufFilterTest, BoxBlurInPlaceIsTheRoundedMean) {
    const Rect r{16, 14, 25, 23};
    ASSERT_TRUE(a.boxBlur(r, 2, 0x6));
    expectFiltered(a, r, 0x6, [&](std::int32_t i, std::int32_t x, std::int32_t y) {
        std::uint32_t sum = 0;
        for (std::int32_t dy = -2; dy <= 2; ++dy)
            for (std::int32_t dx = -2; dx <= 2; ++dx)
                sum += before(i, x + dx, y + dy);
        return static_cast<std::uint8_t>((sum + 12) / 25);
    });
}

TEST_F(PenBufFilterTest, FiltersRefuseRectanglesTheyCannotReach) {
    // The buffer is {9, 9, 22, 22}: a radius of 2 from the edge reaches outside.
    EXPECT_FALSE(a.boxBlur({10, 10, 20, 20}, 2, 0xF));
    // The square around this rectangle covers 9 to 30, exactly the buffer, so it is accepted; with
    // mask 0 it changes no pixel.
    EXPECT_TRUE(a.boxBlur({11, 11, 29, 29}, 2, 0));
    EXPECT_FALSE(a.boxBlur({11, 11, 20, 20}, -1, 0xF));
    EXPECT_FALSE(a.medianFrom(b2, {10, 10, 20, 20}, 2, 0xF));
    const std::int32_t kernel[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    // The divisor is 0 here, and in the next call the anchor column 3 lies outside a kernel of
    // width 3.
    EXPECT_FALSE(a.convolveFrom(b2, {12, 12, 20, 20}, kernel, {3, 3}, {1, 1}, 0, 0xF));
    EXPECT_FALSE(a.convolveFrom(b2, {12, 12, 20, 20}, kernel, {3, 3}, {3, 1}, 9, 0xF));
    // With an empty rectangle and mask 0 each pixel is expected to be as loaded, which shows that
    // none of the calls above wrote anything.
    expectFiltered(a, {}, 0, [](std::int32_t, std::int32_t, std::int32_t) { return 0; });
}

TEST_F(PenBufFilterTest, MedianIsTheMiddleOfTheSortedSquare) {
    const Rect r{12, 13, 27, 26};
    for (PenBufPlaneBGRA8Flat *from : {&b2, &a}) {
        // The first pass changes a, so the buffers and the saved copy are rebuilt before each one.
        // The second pass filters a from itself and must give the same result as reading from a
        // separate buffer.
        SetUp();
        ASSERT_TRUE(a.medianFrom(*from, r, 1, 0xB));
        expectFiltered(a, r, 0xB, [&](std::int32_t i, std::int32_t x, std::int32_t y) {
            std::vector<std::uint8_t> values;
            for (std::int32_t dy = -1; dy <= 1; ++dy)
                for (std::int32_t dx = -1; dx <= 1; ++dx)
                    values.push_back(before(i, x + dx, y + dy));
            std::sort(values.begin(), values.end());
            return values[4];
        });
    }
}

// The anchor {1, 0} is the kernel cell that lies over the output pixel, so the sum covers x - 1 to
// x + 1 and y to y + 1. With divisor 7, a sum of 10 gives 1 and 11 gives 2. The weights allow sums
// from -255 to 2550, so the result can need clamping at both ends.
TEST_F(PenBufFilterTest, ConvolutionWeighsTheNeighbourhoodInRowOrder) {
    const std::int32_t kernel[6] = {1, 2, 0, -1, 3, 4};
    const Rect r{12, 12, 26, 27};
    ASSERT_TRUE(a.convolveFrom(b2, r, kernel, {3, 2}, {1, 0}, 7, 0xF));
    expectFiltered(a, r, 0xF, [&](std::int32_t i, std::int32_t x, std::int32_t y) {
        std::int32_t sum = 0;
        for (std::int32_t j = 0; j < 2; ++j)
            for (std::int32_t k = 0; k < 3; ++k)
                sum += kernel[j * 3 + k] * before(i, x - 1 + k, y + j);
        // Rounded to nearest, halves away from zero, then saturated.
        const std::int32_t q = (sum >= 0 ? 2 * sum + 7 : 2 * sum - 7) / 14;
        return static_cast<std::uint8_t>(std::clamp(q, 0, 255));
    });
}

TEST_F(PenBufFilterTest, RowFunctionsGetBothBuffersAtTheRectangle) {
    // The callback captures nothing, so it passes out what it saw through a static variable. The
    // Rect merely carries four numbers: a byte from each buffer at the top left corner, then 7 +
    // 100 and 10 + 200.
    static Rect seen;
    const auto fn = [](std::uint8_t *const *rows, const std::int32_t *, std::uint8_t *const *other,
                       const std::int32_t *, Size size, std::int32_t first, std::int32_t second) {
        seen = {rows[0][0], other[3][0], size.w + first, size.h + second};
        return true;
    };
    ASSERT_TRUE(a.applyRowFunction({13, 14, 20, 24}, b2, 3, fn, 100, 200));
    EXPECT_EQ(seen, (Rect{before(0, 13, 14), before(3, 13, 14), 107, 210}));
    EXPECT_FALSE(a.applyRowFunction({13, 14, 20, 24}, b2, 5, fn, 0, 0));
}

} // namespace
} // namespace morvane

namespace morvane {
namespace {

// The first two points are opposite corners of the common rectangle and the other two lie one
// pixel outside it. At strength 255 the colour of b replaces that of a completely, while the alpha
// 0x11 of b is not taken over.
TEST(PenBufBlends, BuffersBlendOverTheirCommonRectangle) {
    PlaneArray4 source;
    ASSERT_TRUE(source.create(Box{0, 0, 40, 40}, true));
    fillSource(source);
    PenBufPlaneBGRA8Flat a(kPenBufFlat, &source), b(kPenBufFlat, &source);
    ASSERT_TRUE(a.setup({10 * kOne, 10 * kOne}, 2 * kOne, 2 * kOne) && a.allocate() && a.load());
    ASSERT_TRUE(b.setup({14 * kOne, 12 * kOne}, 2 * kOne, 2 * kOne) && b.allocate() && b.load());
    ASSERT_TRUE(b.fillPlanes(0x11223344, 0xF));
    ASSERT_TRUE(a.blendFrom(b, 255));
    // a covers {5..14} x {5..14}, b {9..18} x {7..16}: colour taken where both lie, alpha kept.
    for (const Point p : {Point{9, 7}, Point{14, 14}, Point{8, 7}, Point{9, 6}}) {
        a.rowX = p.x;
        a.rowY = p.y;
        const bool both = p.x >= 9 && p.y >= 7;
        const std::uint32_t was = sourceWord(p.x, p.y);
        EXPECT_EQ(wordAt(a.beginRow()), both ? (was & 0xFF000000u) | 0x223344u : was)
            << p.x << "," << p.y;
    }
    PenBufPlaneBGRA8Flat otherType(kPenBufBlk, &source);
    EXPECT_FALSE(a.blendFrom(otherType, 255));
    EXPECT_FALSE(a.blendByAlphaFrom(otherType, 255));
    // A union with full alpha is full whatever was there before, so the expected value needs no
    // source pixel.
    ASSERT_TRUE(a.unionAlpha(Box{5, 5, 1, 1}, 255));
    a.rowX = a.rowY = 5;
    EXPECT_EQ(wordAt(a.beginRow()) >> 24, 255u);
}

} // namespace
} // namespace morvane
