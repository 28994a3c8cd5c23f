/*
 * Checks how pen targets turn coverage and colour into pixels of the planes they are bound to. The
 * shared fixture binds a target to a 30 by 40 box at (10, 20), with a fake engine, a coverage
 * filter and an owner that count calls or alter values in easily predicted ways. A target gets its
 * plane source first, then takes settings with syncFromEngine and buffers with prepareRows, and a
 * test that blends sets rowRequest and passes the cursor from beginRow on. The last tests build
 * their own targets for a plane the target cannot paint, for an image used as the stamp and for
 * recording into a single plane.
 */
#include <gtest/gtest.h>

#include "core/base/blkPlanes.h"
#include "core/blend/blendDispatch.h"
#include "core/brush/dabBlend_p.h"
#include "core/brush/imageStampPenTarget.h"
#include "core/brush/penBufPlaneBGRA8Flat_p.h"
#include "core/brush/penCoverageFilter.h"
#include "core/brush/singlePlanePenTarget.h"
#include "core/brush/strokePenTarget.h"
#include "support/penTargetFixture.h"

#include <cstring>
#include <vector>

namespace morvane {
namespace {

// One pixel in 16.16 fixed point, so 25 * kOne is pixel position 25 wherever a point or an extent
// is passed in that form.
constexpr std::int32_t kOne = 0x10000;

// A coverage filter that scales coverage by a factor and recolours pixels; roughness halves.
class ScalingFilter : public PenCoverageFilter {
public:
    void applyRoughness(std::int32_t, std::int32_t, std::int32_t count,
                        std::uint8_t *coverage) override {
        ++roughened;
        for (std::int32_t i = 0; i < count; ++i)
            coverage[i] = static_cast<std::uint8_t>(coverage[i] / 2);
    }
    void applyRowSteps(std::int32_t, std::int32_t, std::int32_t count, std::uint32_t *colours,
                       std::uint8_t *coverage) override {
        ++rowSteps;
        for (std::int32_t i = 0; i < count; ++i) {
            // Integer division truncates: factor 255 leaves coverage as it is, 0 removes it, and
            // 128 turns 200 into 25600 / 255 = 100.
            coverage[i] = static_cast<std::uint8_t>(coverage[i] * factor / 255);
            colours[i] = recolour;
        }
    }
    std::uint32_t applyPixelSteps(std::int32_t, std::int32_t, std::uint32_t coverage,
                                  std::uint32_t &colour) override {
        // The colour is replaced even when the returned coverage is 0, so a caller has to look at
        // the coverage to know whether to draw.
        colour = recolour;
        return coverage * factor / 255;
    }
    bool keepsColours() const override { return keeps; }
    bool changesRows() const override { return true; }

    std::uint32_t factor = 255;
    std::uint32_t recolour = 0xFF123456;
    // Returned by keepsColours; setting it to false makes the filter report that it changes
    // colours, which stops the target from keeping its row buffers.
    bool keeps = true;
    int roughened = 0;
    int rowSteps = 0;
};

class RecordingOwner : public StrokeTargetOwner {
public:
    void afterDab(StrokePenTarget &) override { ++dabs; }
    // The image is borrowed, not owned, and index 0 also gives null until a test sets it.
    PlaneArrayN *stampImage(std::int32_t index) override { return index == 0 ? image : nullptr; }
    int dabs = 0;
    PlaneArrayN *image = nullptr;
};

// Counts the pixel operations it is asked for.
struct PixelCalls {
    // The operation is installed as a plain function and can carry no object, so its record is
    // static. It outlives a single test, and a test that counts must reset it first.
    static inline int calls = 0;
    static inline std::uint32_t colour = 0, coverage = 0;
    static std::uint8_t **op(PenTarget &, std::uint8_t **cursor, std::int32_t, std::int32_t,
                             std::uint32_t c, std::uint32_t cov) {
        ++calls;
        colour = c;
        coverage = cov;
        return cursor;
    }
};

class PenTargetTest : public ::testing::Test {
protected:
    // Random plane contents make it unlikely that a pixel comparison passes by accident when a row
    // or column is off.
    void SetUp() override {
        ASSERT_TRUE(planes.create(Box{10, 20, 30, 40}, true));
        TestRandom random(3);
        fillPlanesRandom(planes, random);
        target.setPlaneSource(&planes, &engine, &filter);
    }

    FakePenEngine engine;
    ScalingFilter filter;
    RecordingOwner owner;
    PlaneArray4 planes;
    // Declared last so that it is destroyed first, while the owner, engine, filter and planes it
    // was given pointers to still exist.
    StrokePenTarget target{&owner};
};

TEST_F(PenTargetTest, ScratchRowsArePaddedAndKept) {
    PlaneArray4 wide;
    ASSERT_TRUE(wide.create(Box{0, 0, 100, 2}, true));
    StrokePenTarget t;
    t.setPlaneSource(&wide, &engine, nullptr);
    ASSERT_TRUE(t.prepareRows());
    // A width of 100 is padded to 128, and the rows lie 128 bytes apart in one block that starts
    // on a 16-byte boundary. As 128 is a multiple of 16, the later rows are aligned as well.
    EXPECT_EQ(t.paddedWidth(), 128);
    EXPECT_EQ(t.scratchBytes(), 1280u);
    for (std::int32_t k = 0; k < PenPlaneTarget::kScratchRows; ++k) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(t.scratchRow(k)) % 16, 0u);
        EXPECT_EQ(t.scratchRow(k), t.scratchRow(0) + 128 * k);
    }
    std::uint8_t *first = t.scratchRow(0);
    // A second call at the same width must keep the block, because callers may hold row pointers.
    ASSERT_TRUE(t.prepareRows());
    EXPECT_EQ(t.scratchRow(0), first);
    // Without a plane source there is no width to size the rows by, so preparation fails and the
    // row pointer stays null.
    StrokePenTarget empty;
    EXPECT_FALSE(empty.prepareRows());
    EXPECT_EQ(empty.scratchRow(0), nullptr);
}

TEST_F(PenTargetTest, WorkRowsGrowInGroupsOfSixteen) {
    // 17 pixels round up to 32, at four bytes each, so row 5 starts 640 bytes in. A request for 30
    // still fits and keeps the memory; 33 exceeds it and grows the rows to 48.
    ASSERT_TRUE(target.reserveWidth(17));
    EXPECT_EQ(target.workWidth(), 32);
    std::uint8_t *first = target.workRow(0);
    EXPECT_EQ(target.workRow(5), first + 5 * 32 * 4);
    ASSERT_TRUE(target.reserveWidth(30));
    EXPECT_EQ(target.workRow(0), first);
    ASSERT_TRUE(target.reserveWidth(33));
    EXPECT_EQ(target.workWidth(), 48);
}

TEST_F(PenTargetTest, SyncTakesTheEngineSettingsAndJitterDropsTheRowBuffers) {
    engine.colors = {0x112233, 0x445566, 0x778899};
    engine.settings.kind = 1;
    engine.settings.ints[1] = 4;
    engine.settings.options[7] = 9;
    ASSERT_TRUE(target.syncFromEngine());
    EXPECT_EQ(target.colors, engine.colors);
    EXPECT_EQ(target.settings, engine.settings);
    ASSERT_TRUE(target.prepareRows());
    std::vector<std::uint32_t> words(8);
    ASSERT_TRUE(target.keepRowBuffers());
    ASSERT_TRUE(target.prepareRowBuffers(words.data(), 8, 0xA1B2C3D4));
    EXPECT_EQ(words, std::vector<std::uint32_t>(8, 0xA1B2C3D4));
    // The word is split lowest byte first: scratch row 0 gets 0xD4, row 1 0xC3, row 2 0xB2 and row
    // 3 0xA1. Index 7 is the last of the eight pixels, so the fill has to reach the end.
    for (std::int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(target.scratchRow(i)[7], (0xA1B2C3D4 >> (8 * i)) & 0xFF);

    // With colour jitter the pen kinds refill the channel buffer for every dab, and the
    // scratch rows are split from it each time.
    engine.colorJitterPossible = true;
    ASSERT_TRUE(target.syncFromEngine());
    EXPECT_FALSE(target.keepRowBuffers());
    ASSERT_TRUE(target.prepareRowBuffers(words.data(), 8, 0x01020304));
    EXPECT_EQ(words[0], 0x01020304u);
    // prepareRowBuffers refilled the words with the new colour but did not split them, so the
    // scratch row still holds the low byte of 0xA1B2C3D4.
    EXPECT_EQ(target.scratchRow(0)[0], 0xD4);
    // A filter whose gradient or pattern changes colours drops them too.
    engine.colorJitterPossible = false;
    // Syncing again clears the jitter state first; otherwise the refusal below could come from
    // jitter and would prove nothing about the filter.
    ASSERT_TRUE(target.syncFromEngine());
    filter.keeps = false;
    EXPECT_FALSE(target.keepRowBuffers());
}

TEST_F(PenTargetTest, BlendPixelSkipsCoverageTheFilterRemoves) {
    target.pixelOp = PixelCalls::op;
    // Any non-null address will do as the cursor: the counting operation never reads through it
    // and just hands it back, so the test can compare it.
    std::uint8_t **cursor = reinterpret_cast<std::uint8_t **>(this);
    filter.factor = 0;
    PixelCalls::calls = 0;
    EXPECT_EQ(target.blendPixel(cursor, 11, 21, 0xFF000000, 200), cursor);
    EXPECT_EQ(PixelCalls::calls, 0);
    filter.factor = 128;
    target.blendPixel(cursor, 11, 21, 0xFF000000, 200);
    EXPECT_EQ(PixelCalls::calls, 1);
    EXPECT_EQ(PixelCalls::coverage, 200u * 128 / 255);
    EXPECT_EQ(PixelCalls::colour, filter.recolour);
}

TEST_F(PenTargetTest, PrepareRowRoughensOnlyTheMainTargets) {
    std::vector<std::uint8_t> coverage(4, 200);
    std::vector<std::uint32_t> colours(4, 0);
    // Roughness halves 200 to 100, and the row steps at factor 255 leave that unchanged. Had
    // roughness been skipped, the coverage would still be 200.
    target.prepareRow(10, 20, 4, colours.data(), coverage.data());
    EXPECT_EQ(filter.roughened, 1);
    EXPECT_EQ(coverage[0], 100);
    EXPECT_EQ(colours[0], filter.recolour);
    // A target made with 7 as its second argument skips roughness but still runs the row steps, so
    // roughened stays at 1 while rowSteps reaches 2.
    StrokePenTarget stamped(&owner, 7);
    stamped.setPlaneSource(&planes, &engine, &filter);
    stamped.prepareRow(10, 20, 4, colours.data(), coverage.data());
    EXPECT_EQ(filter.roughened, 1);
    EXPECT_EQ(filter.rowSteps, 2);
}

TEST_F(PenTargetTest, ClampedRowsStartInsideTheTarget) {
    // The box spans x 10 to 39 and y 20 to 59, so (100, 100) clamps to its last pixel (39, 59).
    // Pixel pointers count from the box's corner, hence the subtraction of 10 and 20 below.
    const struct {
        Point asked, expected;
    } rows[] = {{{-5, -5}, {10, 20}}, {{100, 100}, {39, 59}}, {{25, 30}, {25, 30}}};
    for (const auto &row : rows) {
        std::uint8_t **cursor = target.beginRowClamped(row.asked.x, row.asked.y);
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(target.clampedPosition(), row.expected);
        EXPECT_TRUE(target.clampedValid());
        EXPECT_EQ(cursor[2],
                  planes.entryAt(2)->getPixelPtr(row.expected.x - 10, row.expected.y - 20));
    }
    // The request is x, y and count. From 38 there is one step to 39, the last column, and the
    // next step returns null. A row asked for at 40 is already outside and is not clamped by
    // beginRow.
    target.rowRequest = {38, 20, 2};
    std::uint8_t **cursor = target.beginRow();
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(target.nextPixel(cursor), nullptr);
    EXPECT_EQ(target.nextPixel(cursor), nullptr);
    target.rowRequest = {40, 20, 1};
    EXPECT_EQ(target.beginRow(), nullptr);
}

TEST_F(PenTargetTest, PenBuffersOverThePlanesAndTheLayer) {
    BlkPlaneBGRA8 layer;
    ASSERT_TRUE(layer.create(Box{0, 0, 64, 64}, true));
    target.setLayerPlanes(&layer);
    EXPECT_EQ(target.penBufTypeName(1), "PenBufPlaneBGRA8Blk");
    EXPECT_EQ(target.penBufTypeName(3), "unknown");
    EXPECT_EQ(target.createPenBuf(7), nullptr);
    for (std::int32_t type : {0, 1, 2}) {
        std::unique_ptr<PenBufCore> buffer = target.createPenBuf(type);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->type, type);
        EXPECT_STREQ(buffer->className(), PenBufCore::typeName(type));
        EXPECT_TRUE(target.bindPenBuf(*buffer));
    }
    // The class is the flat buffer's, but its type number is 3, which is not among the types 0 to
    // 2 accepted above, so binding goes by the number and refuses it.
    PenBufPlaneBGRA8Flat odd(3, &planes);
    EXPECT_FALSE(target.bindPenBuf(odd));

    std::unique_ptr<PenBufCore> loaded =
        target.createLoadedPenBuf(kPenBufFlat, {25 * kOne, 40 * kOne}, 2 * kOne, 2 * kOne);
    ASSERT_NE(loaded, nullptr);
    // Pixel (20, 35) lies five pixels left of and above the given point, beyond the extents of
    // two, so the loaded box has to reach further than those extents. In the planes it is the
    // pixel at (10, 15) from the corner.
    loaded->rowX = 20;
    loaded->rowY = 35;
    std::uint8_t **rows = loaded->beginRow();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows[1][0], *planes.entryAt(1)->getPixelPtr(10, 15));
    EXPECT_EQ(target.createLoadedPenBuf(kPenBufFlat, {500 * kOne, 40 * kOne}, kOne, kOne), nullptr);
}

TEST_F(PenTargetTest, DabsRunTheEngineKindAndTellTheOwner) {
    ASSERT_TRUE(target.drawDab());
    EXPECT_EQ(engine.jitters, 1);
    EXPECT_EQ(engine.kindDabs, 1);
    EXPECT_EQ(owner.dabs, 1);
    // When the engine reports failure, drawDab passes it on and the owner is not told, so its
    // count stays at 1.
    engine.drawResult = false;
    EXPECT_FALSE(target.drawDab());
    EXPECT_EQ(owner.dabs, 1);
}

TEST_F(PenTargetTest, CoverageMapTargetRecordsItsRows) {
    PlaneArray1 map;
    // The map covers columns 12 to 15 while the row starts at 10, so coverage entries 0 and 1 fall
    // outside and entries 2 to 5 meet the four map pixels. The first becomes 128 + 128 - 64 = 192,
    // the last 128 + 99 - 49 = 178.
    ASSERT_TRUE(map.create(Box{12, 20, 4, 1}, true));
    std::memset(map.entryAt(0)->getPixelPtr(0, 0), 128, 4);
    StrokePenTarget recorded(&owner, 8);
    recorded.setPlaneSource(&planes, &engine, nullptr);
    recorded.setCoverageMap(&map);
    ASSERT_TRUE(recorded.syncFromEngine());
    ASSERT_TRUE(recorded.prepareRows());
    const std::uint8_t coverage[6] = {10, 20, 128, 255, 0, 99};
    const std::uint32_t channels[6] = {};
    recorded.rowRequest = {10, 20, 6};
    ASSERT_NE(recorded.blendRow(recorded.beginRow(), 10, 20, 6, channels, coverage), nullptr);
    const std::uint8_t *m = map.entryAt(0)->getPixelPtr(0, 0);
    // Pixels 12..15 of the row: 128 + c - 128 c / 255.
    EXPECT_EQ(m[0], 128 + 128 - 128 * 128 / 255);
    EXPECT_EQ(m[1], 255);
    EXPECT_EQ(m[2], 128);
    EXPECT_EQ(m[3], 128 + 99 - 128 * 99 / 255);
}

TEST_F(PenTargetTest, ColourSumsCountOnlyVisiblePixels) {
    std::uint8_t b = 10, g = 20, r = 30, a = 0;
    const std::uint8_t *pixel[4] = {&b, &g, &r, &a};
    ChannelSums sums[2] = {};
    // With alpha 0 the counted add and subtract both return false and leave the sums alone, even
    // though the colour bytes are not zero.
    EXPECT_FALSE(target.addCountedPixel(sums, 1, pixel));
    EXPECT_FALSE(target.subCountedPixel(sums, 1, pixel));
    EXPECT_EQ(sums[1].count, 0);
    EXPECT_EQ(sums[1].r, 0);
    a = 200;
    EXPECT_TRUE(target.addCountedPixel(sums, 1, pixel));
    EXPECT_TRUE(target.addCountedPixel(sums, 1, pixel));
    // addPixel adds the channels without raising the count: three additions give r = 90 and alpha
    // 600, but count stays 2.
    target.addPixel(sums, 1, pixel);
    EXPECT_EQ(sums[1].count, 2);
    EXPECT_EQ(sums[1].r, 90);
    EXPECT_EQ(target.alphaSum(sums[1]), 600);
    // The two averages divide differently. colorAverage divides colour by the count of 2 and alpha
    // by the 3 pixels passed in: r 90 / 2 = 45 and alpha 600 / 3 = 200. averageSums divides all
    // channels by 3, so r is 30.
    EXPECT_EQ(target.colorAverage(sums[1], 3), 0xC82D1E0Fu);
    EXPECT_EQ(target.averageSums(sums[1], 3), 0xC81E140Au);
    // Nothing counted and no pixels: zeros instead of a division by zero.
    EXPECT_EQ(target.colorAverage(sums[0], 0), 0u);
    EXPECT_EQ(target.averageSums(sums[0], 0), 0u);
    target.addSums(sums[0], sums, 1);
    target.subSums(sums[0], sums, 1);
    EXPECT_EQ(sums[0].a, 0);
    EXPECT_EQ(target.nextSums(sums), &sums[1]);
    target.clearSums(sums[1]);
    EXPECT_EQ(sums[1].a, 0);
}

TEST_F(PenTargetTest, MarginsAndChannelValues) {
    auto *margin = static_cast<ChannelSums *>(target.reserveMargin(3));
    ASSERT_NE(margin, nullptr);
    margin[2].a = 5;
    // The smaller request reuses the memory and clears it past the two entries asked for, as the 5
    // left in entry 2 shows. After the request for 300 the old pointer must not be relied on.
    EXPECT_EQ(target.reserveMargin(2), margin);
    EXPECT_EQ(margin[2].a, 0);
    EXPECT_NE(target.reserveMargin(300), nullptr);
    target.setChannelValue(42, 3);
    // An index out of range is ignored when set and reads back as 0.
    target.setChannelValue(7, 99);
    EXPECT_EQ(target.channelValue(3), 42);
    EXPECT_EQ(target.channelValue(99), 0);
    // At weight 255 the colour comes entirely from the second argument, while the alpha 0x40 of
    // the first is kept.
    EXPECT_EQ(target.mix(0x40000000, 0x00FFFFFF, 255), 0x40FFFFFFu);
    // Mixing by the first colour's alpha: alpha 0 moves nothing.
    EXPECT_EQ(target.mixByAlpha(0x00102030, 0x00FFFFFF, 255), 0x00102030u);
}

TEST_F(PenTargetTest, TrackingPlaneClearsWhatTheLastStrokeTouched) {
    ASSERT_TRUE(target.prepareCurve());
    EXPECT_EQ(target.trackingSize(), (Size{30, 40}));
    *target.trackingAt(5, 6) = 77;
    *target.trackingAt(20, 30) = 88;
    // The test writes the tracking bytes directly, so it has to mark the touched area itself. (5,
    // 6) lies inside this rectangle and (20, 30) outside it.
    target.touched = {4, 5, 8, 7};
    ASSERT_TRUE(target.prepareCurve());
    EXPECT_EQ(*target.trackingAt(5, 6), 0);
    // Outside the touched rectangle nothing is cleared (nothing wrote there).
    EXPECT_EQ(*target.trackingAt(20, 30), 88);
    EXPECT_TRUE(target.touched.isEmpty());
    // Valid columns run from 0 to 29, counted from the corner of the target; 30 and -1 give null
    // rather than a neighbouring row's byte.
    EXPECT_EQ(target.trackingAt(30, 0), nullptr);
    EXPECT_EQ(target.trackingAt(-1, 0), nullptr);
}

TEST_F(PenTargetTest, BufferTargetsPaintIntoThePenBuffer) {
    PenBufPlaneBGRA8Flat buffer(kPenBufFlat, &planes);
    ASSERT_TRUE(buffer.setup({25 * kOne, 40 * kOne}, 2 * kOne, 2 * kOne));
    // The buffer is set up, allocated and loaded in that order before a target is made over it,
    // and that target takes the buffer's rectangle as its own.
    ASSERT_TRUE(buffer.allocate() && buffer.load());
    std::unique_ptr<PenTarget> painted = buffer.makeTarget(&engine, &filter);
    ASSERT_NE(painted, nullptr);
    EXPECT_EQ(painted->targetRect, buffer.rect);
    EXPECT_EQ(painted->engine(), &engine);
    ASSERT_TRUE(painted->syncFromEngine());
    painted->rowRequest = {buffer.rect.x + 1, buffer.rect.y + 1, 1};
    std::uint8_t **cursor = painted->beginRow();
    ASSERT_NE(cursor, nullptr);
    painted->blendPixel(cursor, buffer.rect.x + 1, buffer.rect.y + 1, 0xFF000000, 255);
    buffer.rowX = buffer.rect.x + 1;
    buffer.rowY = buffer.rect.y + 1;
    std::uint8_t **rows = buffer.beginRow();
    EXPECT_EQ(rows[3][0], 255);
    // The colour passed in was black; 0x56 is the blue byte of the filter's recolour value, so the
    // filter ran for this target too.
    EXPECT_EQ(rows[0][0], 0x56);
}

TEST(StrokeTarget, RefusesPlanesItCannotPaint) {
    FakePenEngine engine;
    PlaneArray1 plane;
    ASSERT_TRUE(plane.create(Box{0, 0, 8, 1}, true));
    StrokePenTarget t;
    t.setPlaneSource(&plane, &engine, nullptr);
    ASSERT_TRUE(t.syncFromEngine());
    ASSERT_TRUE(t.prepareRows());
    t.rowRequest = {0, 0, 4};
    // Starting a row works on a single plane. The refusal comes from the blend calls, which return
    // null, so callers have to check their results.
    std::uint8_t **cursor = t.beginRow();
    ASSERT_NE(cursor, nullptr);
    const std::uint8_t coverage[4] = {255, 255, 255, 255};
    const std::uint32_t channels[4] = {};
    EXPECT_EQ(t.blendPixel(cursor, 0, 0, 0xFF000000, 255), nullptr);
    EXPECT_EQ(t.blendRow(cursor, 0, 0, 4, channels, coverage), nullptr);
}

TEST(ImageStampTarget, StampComesFromTheOwnersImage) {
    RecordingOwner owner;
    PlaneArray1 image;
    ASSERT_TRUE(image.create(Box{4, 6, 10, 8}, true));
    *image.entryAt(0)->getPixelPtr(3, 2) = 99;
    owner.image = &image;
    ImageStampPenTarget t(&owner);
    EXPECT_EQ(t.targetKind(), 7);
    // The owner returns no image for index 1, so the call fails and the stamp rectangle stays
    // empty.
    EXPECT_FALSE(t.setStampImage(1));
    EXPECT_TRUE(t.stampRect().isEmpty());
    ASSERT_TRUE(t.setStampImage(0));
    // The offset alone places the stamp: its box runs from (2, 3) to (12, 11), the image's 10 by 8
    // size added, and the image's own corner (4, 6) plays no part. Point (5, 5) therefore reads
    // image pixel (3, 2).
    t.setOffset({2, 3});
    Point min, max;
    t.stampBox(min, max);
    EXPECT_EQ(min, (Point{2 * kOne, 3 * kOne}));
    EXPECT_EQ(max, (Point{12 * kOne, 11 * kOne}));
    std::int32_t step = 0;
    const std::uint8_t *row = t.stampRow({5 * kOne, 5 * kOne}, 1, step);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(*row, 99);
    EXPECT_EQ(step, 1);
    // The minimum edge belongs to the stamp and the maximum edge does not, so stamps placed side
    // by side share no pixel.
    EXPECT_TRUE(t.containsPoint({2 * kOne, 3 * kOne}));
    EXPECT_FALSE(t.containsPoint({12 * kOne, 3 * kOne}));
    EXPECT_EQ(t.stampRow({-kOne, 0}, 1, step), nullptr);
}

TEST(SinglePlaneTarget, RecordsCoverageWithTheDrawersHooks) {
    FakePenEngine engine;
    PlaneArray1 plane;
    ASSERT_TRUE(plane.create(Box{0, 0, 8, 1}, true));
    std::memset(plane.entryAt(0)->getPixelPtr(0, 0), 100, 8);
    SinglePlanePenTarget t;
    t.setPlaneSource(&plane, &engine, nullptr);
    // The drawer's hook: keep the larger of value and coverage.
    t.colorRowBlend = BlendDispatch::rowMaxScaled;
    // The hook is set before the sync, which must leave it in place; replacing it here would lose
    // the drawer's choice.
    ASSERT_TRUE(t.syncFromEngine());
    EXPECT_EQ(t.colorRowBlend, BlendDispatch::rowMaxScaled);
    ASSERT_TRUE(t.prepareRows());
    EXPECT_FALSE(t.keepRowBuffers());
    const std::uint8_t coverage[4] = {0, 99, 101, 255};
    const std::uint32_t channels[4] = {};
    // The row starts at column 2, so the four coverages land on p[2] to p[5]. Against the stored
    // 100, 0 and 99 change nothing, while 101 and 255 replace it.
    t.rowRequest = {2, 0, 4};
    t.blendRow(t.beginRow(), 2, 0, 4, channels, coverage);
    const std::uint8_t *p = plane.entryAt(0)->getPixelPtr(0, 0);
    EXPECT_EQ(p[2], 100);
    EXPECT_EQ(p[3], 100);
    EXPECT_EQ(p[4], 101);
    EXPECT_EQ(p[5], 255);
    EXPECT_TRUE(t.drawDab());
    // This target draws through the engine's generic dab and not the one for its kind, unlike the
    // stroke target above.
    EXPECT_EQ(engine.genericDabs, 1);
    EXPECT_EQ(engine.kindDabs, 0);
}

} // namespace
} // namespace morvane
