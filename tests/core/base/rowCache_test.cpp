/*
 * Pins down how rows of an image are cached: when a row is read from the source, which one leaves
 * when the cache is full and what a change of settings discards. A source that logs its row reads
 * makes hits and misses visible, and pixel values that encode their position show that the right
 * bytes come back. The core cache is also tested without a source, by inserting rows directly. The
 * last case covers four-byte pixels, where columns and lengths count pixels.
 */
#include "core/base/bmpifAdapters.h"
#include "core/base/channel.h"
#include "core/base/dib32.h"
#include "core/base/rowCache.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

// A flat image that records which rows were read through readRow.
class CountingSource final : public DibBMPIF {
public:
    explicit CountingSource(DibCore *image) : DibBMPIF(image, true) {}
    std::int32_t readRow(std::int32_t x, std::int32_t y, std::int32_t count, void *dst,
                         std::int32_t maxBytes) override {
        // Logged before the read is passed on, so the list gives the order of requests whatever
        // their result.
        reads.push_back(y);
        return DibBMPIF::readRow(x, y, count, dst, maxBytes);
    }
    std::vector<std::int32_t> reads;
};

struct RowCacheFixture : ::testing::Test {
    void SetUp() override {
        // Each pixel holds 16 * y + x, at most 95, so one byte identifies both its row and its
        // column.
        ASSERT_TRUE(grey.create(16, 6, true));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 16; ++x)
                *grey.getPixelPtr(x, y) = static_cast<std::uint8_t>(16 * y + x);
        cache.setSource(&source);
    }
    // The order of these members matters: the source needs the address of grey, and destruction in
    // reverse removes the cache before the source it points to.
    Channel grey;
    CountingSource source{&grey};
    RowCache cache;
};

TEST_F(RowCacheFixture, ReadsEachRowOnceAndServesBytes) {
    ASSERT_TRUE(cache.configure(3, 0, 5));
    ASSERT_NE(cache.bytesAt(4, 2), nullptr);
    EXPECT_EQ(*cache.bytesAt(4, 2), 36);
    EXPECT_EQ(*cache.bytesAt(15, 2), 47);
    // Three accesses led to one read; the later two were served from the cached row.
    EXPECT_EQ(source.reads, std::vector<std::int32_t>{2});
    // Columns outside the row give null; the row stays cached.
    EXPECT_EQ(cache.bytesAt(-1, 2), nullptr);
    EXPECT_EQ(cache.bytesAt(16, 2), nullptr);
    EXPECT_EQ(cache.cachedCount(), 1);
    EXPECT_EQ(cache.bytesAt(0, 6), nullptr);
}

TEST_F(RowCacheFixture, EvictsInInsertionOrder) {
    struct Case {
        std::int32_t capacity;
        std::vector<std::int32_t> accesses;
        std::vector<std::int32_t> reads;
    };
    // Rows leave in the order they were loaded, however often they are used. In the last case 0, 1
    // and 2 are read, 0 is a hit, 3 pushes out 0, 1 is a hit, and 0 must be read again.
    const std::vector<Case> cases = {
        // Capacity 1: each new row evicts the previous one.
        {1, {0, 1, 0}, {0, 1, 0}},
        // Capacity 2: a hit on row 1 does not refresh it, so row 3 evicts it.
        {2, {1, 2, 1, 3, 2, 1}, {1, 2, 3, 1}},
        // Capacity 3, rows 0..2 loaded, row 0 used, row 3 loaded: row 0 leaves.
        {3, {0, 1, 2, 0, 3, 1, 0}, {0, 1, 2, 3, 0}},
    };
    for (const auto &c : cases) {
        RowCache fresh;
        // The source is shared by all cases, so its log is cleared, while the cache is new for
        // each one.
        source.reads.clear();
        fresh.setSource(&source);
        ASSERT_TRUE(fresh.configure(c.capacity, 0, 5));
        for (std::int32_t y : c.accesses) {
            const std::uint8_t *p = fresh.bytesAt(3, y);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(*p, 16 * y + 3);
            EXPECT_LE(fresh.cachedCount(), c.capacity);
        }
        EXPECT_EQ(source.reads, c.reads) << "capacity " << c.capacity;
    }
}

TEST_F(RowCacheFixture, ReconfigureKeepsOrDropsRows) {
    ASSERT_TRUE(cache.configure(4, 0, 5));
    for (int y = 0; y < 4; ++y)
        ASSERT_NE(cache.bytesAt(0, y), nullptr);
    // Repeating the same settings must keep the cached rows.
    ASSERT_TRUE(cache.configure(4, 0, 5));
    EXPECT_EQ(cache.cachedCount(), 4);
    // Lowering the capacity evicts the oldest rows at once.
    ASSERT_TRUE(cache.configure(2, 0, 5));
    EXPECT_EQ(cache.cachedCount(), 2);
    source.reads.clear();
    // The surviving rows 3 and 2 are asked for first, because reading row 1 into the full cache
    // pushes out row 2.
    cache.bytesAt(0, 3);
    cache.bytesAt(0, 2);
    cache.bytesAt(0, 1);
    EXPECT_EQ(source.reads, std::vector<std::int32_t>{1});
    // Another range drops every row.
    ASSERT_TRUE(cache.configure(2, 1, 5));
    EXPECT_EQ(cache.cachedCount(), 0);
    // Both ends of the range count: rows 1 to 5 make five slots.
    EXPECT_EQ(cache.slotCount(), 5);
}

TEST_F(RowCacheFixture, OneRowRangeWorksAndReversedRangeIsRefused) {
    // A one-row image must stay readable through a row cache.
    ASSERT_TRUE(cache.configure(1, 4, 4));
    ASSERT_NE(cache.bytesAt(1, 4), nullptr);
    EXPECT_EQ(*cache.bytesAt(1, 4), 65);
    EXPECT_EQ(cache.bytesAt(1, 3), nullptr);
    // A refused range also empties the cache and ends the earlier one, so row 4 can no longer be
    // read afterwards.
    EXPECT_FALSE(cache.configure(1, 5, 4));
    EXPECT_EQ(cache.cachedCount(), 0);
    EXPECT_EQ(cache.bytesAt(1, 4), nullptr);
}

TEST_F(RowCacheFixture, MemoNeverOutlivesItsRow) {
    ASSERT_TRUE(cache.configure(1, 0, 5));
    ASSERT_NE(cache.bytesAt(0, 2), nullptr);
    *grey.getPixelPtr(0, 2) = 200;
    // The image changed behind the cache, which does not notice by itself. Evicting the row forces
    // a new read; a remembered pointer to the old row would still give 32 instead of 200.
    ASSERT_TRUE(cache.evictRow(2));
    EXPECT_FALSE(cache.evictRow(2));
    EXPECT_EQ(cache.findRow(2), nullptr);
    EXPECT_EQ(*cache.bytesAt(0, 2), 200);
}

TEST(RowCacheCore, InsertReplacesAndBoundsTheRange) {
    RowCacheCore core;
    ASSERT_TRUE(core.configure(2, 10, 11));
    const std::uint8_t a[3] = {1, 2, 3}, b[2] = {7, 8};
    EXPECT_TRUE(core.insertRow({5, 10}, a, 3));
    EXPECT_TRUE(core.insertRow({0, 11}, a, 3));
    // Re-inserting row 10 replaces its bytes and makes it the newest.
    EXPECT_TRUE(core.insertRow({4, 10}, b, 2));
    // Replacing row 10 does not push out row 11, although the cache was already full with two
    // rows.
    EXPECT_EQ(core.cachedCount(), 2);
    CachedRow *r = core.findRow(10);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->x, 4);
    EXPECT_EQ(r->length, 2);
    EXPECT_EQ(r->bytes.data()[1], 8);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r->bytes.data()) % 16, 0u);
    // Rows 12 and 9 lie just outside the range 10 to 11. Refusing them must not evict anything, as
    // the count below confirms.
    EXPECT_FALSE(core.insertRow({0, 12}, a, 3));
    EXPECT_FALSE(core.insertRow({0, 9}, a, 3));
    EXPECT_EQ(core.cachedCount(), 2);
}

TEST(PlaneRowCache, FourBytePixelsInSourceCoordinates) {
    Dib32 img;
    ASSERT_TRUE(img.create(5, 3, true));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            *img.pixel32(x, y) = 0x100u * y + x;
    DibBMPIF src(&img, true);
    PlaneRowCache cache;
    cache.setOwner(&src);
    ASSERT_TRUE(cache.prepare(1, 0, 2));
    // The column counts pixels, so x = 3 is 12 bytes into the row.
    const std::uint8_t *p = cache.rowAddress(3, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*reinterpret_cast<const std::uint32_t *>(p), 0x103u);
    EXPECT_EQ(cache.rowAddress(5, 1), nullptr);
    // The length is in pixels too: 5, not 20 bytes.
    EXPECT_EQ(cache.findRow(1)->length, 5);
}

} // namespace
} // namespace morvane
