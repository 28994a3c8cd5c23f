/*
 * Checks how pen dabs become 32-bit cache keys, how a bounded cache fills and evicts, and how a
 * holder lends prebuilt stamps to other caches. The key tests configure a cache, pass a dab to
 * keyOf, then read the key's bit fields and the rounded values that keyOf writes back into the
 * dab. The fill tests insert entries and follow who owns them after success, refusal, eviction and
 * removal. The holder tests bind an engine before prebuild can do any work, and check that a lent
 * entry outlives its eviction from the borrowing cache.
 */
#include "core/brush/penShapeCache.h"

#include "core/brush/penDabShape.h"
#include "core/brush/penShapeCacheHolder.h"
#include "core/brush/penShapeEntry.h"
#include "core/brush/penShapeObj.h"
#include "core/brush/penTipEngine.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

#include <set>

namespace morvane {
namespace {

// Converts to 16.16 fixed point, so 0.5 becomes 32768. The cast cuts toward zero: px(0.3) is
// 19660, not 19661, which matters because the tests compare exact integers.
constexpr std::int32_t px(double v) {
    return static_cast<std::int32_t>(v * 65536.0);
}

PenDabShape dab(double radius, double x, double y, double degrees = 0, std::uint8_t rotation = 0,
                std::uint8_t dir = 0) {
    const Point at{px(x), px(y)};
    return PenDabShape(px(radius), px(degrees), &at, rotation, dir, nullptr);
}

// A cache that counts the entries it releases and deletes them itself.
struct CountingCache : PenShapeCache {
    explicit CountingCache(std::int32_t capacity) : PenShapeCache(capacity) {}
    // Clearing must happen here, while the set and the override still exist. A virtual call made
    // from the base destructor would reach PenShapeCache's own releaseEntry and record nothing.
    ~CountingCache() override { clear(); }
    void releaseEntry(PenShapeEntry *entry) override {
        // The key is read first because the base call may delete the entry.
        released.insert(entry->key);
        PenShapeCache::releaseEntry(entry);
    }
    std::set<std::uint32_t> released;
};

// Leaves curve, shape and options at their defaults and passes -1 for the image tip, so the
// precision mode is the only setting that differs between the key tests.
PenShapeCache &withMode(PenShapeCache &cache, std::int32_t mode) {
    cache.configure({}, {}, {}, -1, mode);
    return cache;
}

TEST(PenShapeCacheKey, StandardShapeOfRadius20) {
    PenShapeCache cache(10);
    withMode(cache, 3);
    PenDabShape shape = dab(20, 0.5, 0.5, 0, 0, 1);
    const std::uint32_t key = cache.keyOf(shape);
    // Key of a generated tip: the radius in sixteenths of a pixel from bit 17 up, dir in bit 16,
    // the angle in bits 8 to 15, and one offset in each of the two low nibbles. Radius 20 gives
    // 320, and an offset of 0.5 gives 8.
    EXPECT_EQ(key >> 17, 20u * 16);
    EXPECT_EQ((key >> 16) & 1, 1u);
    EXPECT_EQ((key >> 8) & 0xFF, 0u);
    EXPECT_EQ(key & 0xF, 8u);
    EXPECT_EQ((key >> 4) & 0xF, 8u);
}

TEST(PenShapeCacheKey, GeneratedTipsAreQuantisedByPrecision) {
    // Radius and offsets are cut down to steps that widen as the radius grows: in mode 0, 12.3
    // becomes 12.0 and 63.7 becomes 63.0. Higher modes keep finer steps, such as 15.99 to 15.875
    // in mode 2. The largest tips take 0.5 for both offsets, so 0.3 rises to 0.5 at radius 20.9.
    // Small tips get no key: in mode 0 radius 3.0 yields 0, while 1/65536 more is cached as 3.0.
    struct Case {
        std::int32_t mode;
        double r, x, y;
        std::int32_t radius, qx, qy; // 16.16 after quantising; radius 0: not cached
        std::uint8_t dir;
    };
    const Case cases[] = {
        {0, 3.0, 0.3, 0.3, 0, 0, 0, 0},
        {0, 3.0 + 1 / 65536.0, 0.3, 0.7, px(3.0), px(0.25), px(0.5), 0},
        {0, 12.3, 1.3, 0.7, px(12.0), px(1.0), px(0.5), 1},
        {0, 20.9, 0.3, 0.7, px(20.5), px(0.5), px(0.5), 1},
        {0, 63.7, 0.3, 0.7, px(63.0), px(0.5), px(0.5), 1},
        {0, 65.7, 0.3, 0.7, px(64.0), px(0.5), px(0.5), 1},
        {1, 5.0, 0.3, 0.3, 0, 0, 0, 0},
        {1, 19.9, 0.3, 0.7, px(19.75), px(0.25), px(0.5), 1},
        {1, 101.5, 0.3, 0.7, px(100.0), px(0.5), px(0.5), 1},
        {2, 15.99, 0.3, 0.9, px(15.875), px(0.25), px(0.875), 1},
        {2, 61.3, 0.3, 0.7, px(61.0), px(0.5), px(0.5), 1},
        {3, 16.0, 0.3, 0.7, 0, 0, 0, 0},
        {3, 40.3, 0.3, 0.7, px(40.25), px(0.25), px(0.5), 1},
        {3, 119.7, 0.3, 0.7, px(119.0), px(0.5), px(0.5), 1},
        {3, 121.7, 0.3, 0.7, px(120.0), px(0.5), px(0.5), 1},
        {7, 5.0, 0.3, 0.7, px(5.0), px(0.25), px(0.5), 0}, // unknown modes act as mode 0
    };
    for (const Case &c : cases) {
        PenShapeCache cache(10);
        withMode(cache, c.mode);
        PenDabShape shape = dab(c.r, c.x, c.y);
        const std::uint32_t key = cache.keyOf(shape);
        if (c.radius == 0) {
            EXPECT_EQ(key, 0u) << c.mode << " " << c.r;
            // Key 0 means the dab is not cached, so the table holds no quantised values to compare
            // for it.
            continue;
        }
        EXPECT_EQ(shape.radius, c.radius) << c.mode << " " << c.r;
        EXPECT_EQ(shape.x, c.qx) << c.mode << " " << c.r;
        EXPECT_EQ(shape.y, c.qy) << c.mode << " " << c.r;
        EXPECT_EQ(shape.dir, c.dir) << c.mode << " " << c.r;
        // Shifting 16.16 right by 12 leaves sixteenths: 12.0 pixels is 786432, which gives 192.
        // The mask matches the 15 bits that remain of a 32-bit key above bit 17.
        EXPECT_EQ(key >> 17, static_cast<std::uint32_t>(c.radius >> 12) & 0x7FFF);
    }
}

TEST(PenShapeCacheKey, TheTipsOwnRadiusStaysExact) {
    PenShapeCache cache(10);
    PenShapeValues shape;
    shape.radius = 1234; // 12.34 px
    cache.configure({}, shape, {}, -1, 0);
    // 1234 hundredths of a pixel come to 808714 in 16.16. That exact radius passes unrounded
    // although 12.34 lies on no step of mode 0.
    const auto exact = static_cast<std::int32_t>(1234.0f * 0.01f * 65536.0f);
    PenDabShape d(exact, 0, nullptr, 0, 0, nullptr);
    cache.keyOf(d);
    EXPECT_EQ(d.radius, exact);
    // A single unit more is no longer the tip's own radius, so the usual half-pixel step applies
    // and gives 12.0.
    PenDabShape other(exact + 1, 0, nullptr, 0, 0, nullptr);
    cache.keyOf(other);
    EXPECT_EQ(other.radius, px(12.0));
}

TEST(PenShapeCacheKey, TurningTipsKeepCoarserAngles) {
    PenShapeCache cache(10);
    withMode(cache, 0);
    // Angles are compared as 1/65536 turns. 100 degrees is 0x471C; with rotation set it drops to
    // 0x4600 at radius 10 and to 0x4400 at radius 50, so the larger tip takes the coarser step
    // here. Without rotation the key keeps the high byte, 0x47. Negative angles wrap: -90 becomes
    // 0xC000, three quarters of a turn.
    struct Case {
        double r, degrees;
        std::uint8_t rotation;
        std::int32_t turn; // 1/65536 turn after quantising
    };
    for (const Case c :
         {Case{10, 45, 1, 0x2000}, Case{10, 1, 1, 0}, Case{10, 100, 1, 0x4600},
          Case{50, 100, 1, 0x4400}, Case{10, 100, 0, 0x471C}, Case{10, -90, 1, 0xC000}}) {
        PenDabShape shape = dab(c.r, 0.5, 0.5, c.degrees, c.rotation);
        const std::uint32_t key = cache.keyOf(shape);
        EXPECT_EQ((key >> 8) & 0xFF, static_cast<std::uint32_t>(c.turn >> 8)) << c.degrees;
        if (c.rotation) {
            // A full turn is 360 degrees in 16.16, so one 1/65536 turn equals 360 units: 0x2000 *
            // 360 is 45 << 16.
            EXPECT_EQ(shape.angle, c.turn * 360) << c.degrees;
        }
    }
}

TEST(PenShapeCacheKey, ImageTipsUseTheirZoom) {
    PenShapeObj tip(nullptr);
    ASSERT_TRUE(tip.image.create(100, 60, true));
    tip.image.fillAll(0);
    ASSERT_TRUE(tip.makeImageTip());
    // The smaller side must stay about 2 pixels wide: 2 / 60 is 3.33 percent, cut to 3.
    ASSERT_EQ(tip.zoomMin, 3);
    ASSERT_EQ(tip.zoomMax, 500);
    PenShapeCache cache(10);
    struct Case {
        std::int32_t zoom, keyZoom, offset;
    };
    // Sides of 50 pixels and more round zooms to even percents; small drawn tips keep half
    // pixels of the offset.
    for (const Case c :
         {Case{100, 100, 0}, Case{77, 76, 0}, Case{1, 3, px(0.5)}, Case{900, 500, 0}}) {
        const Point at{px(0.7), px(2.7)};
        // For an image tip the radius argument carries the zoom percentage in 16.16. The dab also
        // starts with dir 1, so the check for 0 below shows that keyOf resets it.
        PenDabShape shape(c.zoom << 16, 0, &at, 0, 1, &tip);
        const std::uint32_t key = cache.keyOf(shape);
        // Image tips use another key layout, with the whole zoom percentage from bit 21 up. Zooms
        // outside the tip's range are clamped first: 1 becomes 3 and 900 becomes 500.
        EXPECT_EQ(key >> 21, static_cast<std::uint32_t>(c.keyZoom)) << c.zoom;
        EXPECT_EQ(shape.radius, c.keyZoom << 16);
        EXPECT_EQ(shape.x, c.offset) << c.zoom;
        EXPECT_EQ(shape.dir, 0);
    }
}

struct CacheFill : ::testing::Test {
    PenTipEngine engine;
    PenShapeEntry *entry(std::uint32_t key) {
        return makePenShapeEntry(key, &engine, {}, nullptr, 0, 1);
    }
};

TEST_F(CacheFill, EvictsInInsertionOrder) {
    CountingCache cache(500);
    for (std::uint32_t k = 1; k <= 500; ++k)
        ASSERT_TRUE(cache.insert(k << 4, entry(k << 4)));
    // Looking the first key up does not save it.
    ASSERT_NE(cache.findKey(1u << 4), nullptr);
    // The cache is full at 500 entries, so this insert pushes out the oldest key, 0x10, and the
    // count stays the same.
    ASSERT_TRUE(cache.insert(501u << 4, entry(501u << 4)));
    EXPECT_EQ(cache.count(), 500);
    EXPECT_EQ(cache.released, std::set<std::uint32_t>{1u << 4});
    EXPECT_EQ(cache.findKey(1u << 4), nullptr);
    EXPECT_NE(cache.findKey(2u << 4), nullptr);
    // Key 0x20 was the last one looked up, yet it is now the oldest and goes next. The lookup
    // below must not answer from what the previous one remembered.
    ASSERT_TRUE(cache.insert(502u << 4, entry(502u << 4)));
    EXPECT_EQ(cache.findKey(2u << 4), nullptr);
}

TEST_F(CacheFill, RefusesADuplicateKey) {
    PenShapeCache cache(5);
    PenShapeEntry *first = entry(0x100);
    ASSERT_TRUE(cache.insert(0x100, first));
    PenShapeEntry *second = entry(0x100);
    EXPECT_FALSE(cache.insert(0x100, second));
    // A refused insert leaves ownership with the caller, so the test has to delete the entry
    // itself.
    delete second;
    // Besides showing that the first entry survived, this lookup loads the memo that the last
    // check of the test depends on.
    EXPECT_EQ(cache.findKey(0x100), first);
    EXPECT_TRUE(cache.remove(0x100));
    EXPECT_FALSE(cache.remove(0x100));
    EXPECT_EQ(cache.findKey(0x100), nullptr); // the memo let the entry go too
}

TEST_F(CacheFill, ConfigureClearsOnlyForANewShape) {
    PenShapeCache cache(5);
    ASSERT_TRUE(cache.insert(0x100, entry(0x100)));
    PenShapeValues shape;
    shape.radius = 2000; // a new radius keeps the stamps
    EXPECT_FALSE(cache.configure({}, shape, {}, -1, 0));
    EXPECT_EQ(cache.count(), 1);
    shape.angle = 100;
    EXPECT_TRUE(cache.configure({}, shape, {}, -1, 0));
    EXPECT_EQ(cache.count(), 0);
    // The cache is filled again with the shape unchanged, so that the next clearing can only come
    // from the image tip number going from -1 to 7.
    ASSERT_TRUE(cache.insert(0x100, entry(0x100)));
    EXPECT_TRUE(cache.configure({}, shape, {}, 7, 0)); // a new image tip
    EXPECT_EQ(cache.count(), 0);
}

TEST_F(CacheFill, FindBringsOptionsAndCurveUpToDate) {
    PenShapeCache &cache = engine.cache();
    withMode(cache, 0);
    PenDabShape shape = dab(10.0, 0.5, 0.5);
    std::uint32_t key = 0;
    // A miss returns null but still fills in the key, which the new entry must be made with.
    ASSERT_EQ(cache.find(shape, key), nullptr);
    ASSERT_NE(key, 0u);
    PenShapeEntry *e = entry(key);
    ASSERT_TRUE(engine.renderAndInsert(&cache, shape, e, key));
    // Index of the middle pixel, with rows width bytes apart. The samples at centre - 3 lie three
    // pixels to its left in the same row, where the curve shows; the centre itself is checked once
    // the density option is off.
    const std::int32_t centre = (e->stamp.height / 2) * e->stamp.width + e->stamp.width / 2;
    const std::uint8_t before = e->stamp.alphaData()[centre - 3];

    // A flatter curve raises the alpha away from the centre once the cache takes it.
    ASSERT_TRUE(engine.setDensityCurve({3, 500, 0}));
    cache.configure(engine.densityCurve(), {}, {}, -1, 0);
    PenDabShape again = dab(10.0, 0.5, 0.5);
    // The same entry comes back, so a changed curve alters the cached stamp in place and does not
    // make a second one.
    ASSERT_EQ(cache.find(again, key), e);
    EXPECT_EQ(e->curve, engine.densityCurve());
    EXPECT_GT(e->stamp.alphaData()[centre - 3], before);

    // New tip options reach the cached stamps too.
    cache.configure(engine.densityCurve(), {}, {0, 1, 1, 0, 0}, -1, 0);
    PenDabShape third = dab(10.0, 0.5, 0.5);
    ASSERT_EQ(cache.find(third, key), e);
    EXPECT_EQ(e->stamp.densityOption, 0);
    EXPECT_EQ(e->stamp.alphaData()[centre], 255);
}

TEST(PenShapeCacheHolder, PrebuildsTheStandardShapes) {
    PenTipEngine engine;
    PenShapeCacheHolder holder;
    EXPECT_EQ(holder.prebuild(px(200), px(50)), 0); // no engine yet
    ASSERT_TRUE(holder.bindEngine(&engine));
    EXPECT_EQ(engine.shapeValues().radius, 1000);
    EXPECT_GT(holder.prebuild(px(200), px(50)), 0);
    // Whole radii from 20 to 50 pixels make 31 shapes. The second prebuild finds them all present
    // and returns 0.
    EXPECT_EQ(holder.count(), 31);
    EXPECT_EQ(holder.prebuild(px(200), px(50)), 0);
    for (std::int32_t r = 20; r <= 50; ++r) {
        PenDabShape shape = dab(r, 0.5, 0.5, 0, 0, 1);
        PenShapeEntry *e = holder.findKey(holder.keyOf(shape));
        ASSERT_NE(e, nullptr) << r;
        EXPECT_TRUE(e->stamp.ready);
        EXPECT_EQ(e->stamp.size, px(r));
    }
}

TEST(PenShapeCacheHolder, LendsStandardShapesToEngines) {
    PenTipEngine frameEngine;
    PenShapeCacheHolder holder;
    holder.bindEngine(&frameEngine);
    holder.prebuild(px(200), px(20));
    ASSERT_EQ(holder.count(), 1);

    PenTipEngine engine;
    // Declared after the holder and the engine, so it is destroyed before them. Its clear() still
    // reads the key of each entry it holds.
    CountingCache cache(2);
    cache.configure(engine.densityCurve(), {1000, 1000, 0, 0}, {}, -1, 3);
    std::uint32_t key = 0;
    PenDabShape standard = dab(20.0, 0.5, 0.5, 0, 0, 1);
    PenShapeEntry *lent = holder.findStandard(cache, standard, key);
    ASSERT_NE(lent, nullptr);
    // The owner field marks the entry as the holder's, although another cache asked for it.
    EXPECT_EQ(lent->owner, &holder);
    // Built on a miss while there is room.
    PenDabShape larger = dab(33.5, 0.5, 0.5, 0, 0, 1);
    EXPECT_NE(holder.findStandard(cache, larger, key), nullptr);
    EXPECT_EQ(holder.count(), 2);
    // Not standard: off-centre, turned, or below 20 pixels.
    for (PenDabShape other : {dab(20.0, 0.25, 0.5, 0, 0, 1), dab(20.0, 0.5, 0.5, 45, 1, 1),
                              dab(19.5, 0.5, 0.5, 0, 0, 1), dab(250.0, 0.5, 0.5, 0, 0, 1)})
        EXPECT_EQ(holder.findStandard(cache, other, key), nullptr);
    // Another tip shape finds nothing in the holder.
    CountingCache elliptic(2);
    // Only the flattening differs, 500 against 1000. The dab itself has the standard radius and
    // offsets, so the refusal comes from the cache's shape settings.
    elliptic.configure(engine.densityCurve(), {1000, 500, 0, 0}, {}, -1, 3);
    PenDabShape again = dab(20.0, 0.5, 0.5, 0, 0, 1);
    EXPECT_EQ(holder.findStandard(elliptic, again, key), nullptr);

    // The engine's cache may hold the lent entry and evict it without deleting it.
    ASSERT_TRUE(cache.insert(lent->key, lent));
    ASSERT_TRUE(cache.insert(1, makePenShapeEntry(1, &engine, {}, nullptr, 0, 1)));
    // With room for two entries, the third insert evicts the lent one, which went in first.
    ASSERT_TRUE(cache.insert(2, makePenShapeEntry(2, &engine, {}, nullptr, 0, 1)));
    EXPECT_TRUE(cache.released.count(lent->key));
    EXPECT_EQ(holder.findKey(lent->key), lent);
    // Reading the stamp after the eviction shows that the entry was released by the cache but not
    // deleted.
    EXPECT_TRUE(lent->stamp.ready);
}

TEST(PenShapeCacheDump, MarksTheKeysThatMatch) {
    PenTipEngine engine;
    PenShapeCacheHolder holder;
    holder.bindEngine(&engine);
    holder.prebuild(px(200), px(22));
    ASSERT_EQ(holder.count(), 3);
    RecordingMessageSink::Installed sink;
    // The mask keeps only the radius bits of a key, and the value is radius 20 in that place: 320
    // << 17 is 0x02800000.
    const std::uint32_t mask = 0xFFFE0000u, value = (20u * 16) << 17;
    // The result counts the entries listed, not the matches: three are written and only radius 20
    // gets the star.
    EXPECT_EQ(holder.dump(mask, value), 3);
    const std::string text = sink.joined(RecordingMessageSink::Kind::Info);
    EXPECT_NE(text.find("PenShapeCache: dump count=3\n mask:value = fffe0000:02800000\n"),
              std::string::npos);
    EXPECT_NE(text.find("*02810088: r=0020.0, ofs=(8,8), deg=000, dir=1\n"), std::string::npos);
    EXPECT_NE(text.find(" 02a10088: r=0021.0"), std::string::npos);
    EXPECT_EQ(text.find("*02a"), std::string::npos);

    PenShapeCache empty(3);
    sink.clear();
    EXPECT_EQ(empty.dump(0, 0), 0);
    EXPECT_TRUE(sink.entries().empty());
}

} // namespace
} // namespace morvane
