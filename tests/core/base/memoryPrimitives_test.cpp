/*
 * Checks the memory fills, ramp and curve tables, random generator, decimal parser and
 * float-to-fixed conversion against worked results. Buffers and out-parameters are loaded with
 * marker values first, so a write outside the requested range, or a missing one, shows up as a
 * difference. Two groups touch state that outlives a test: the replaceable primitive table, which
 * its test sets back to the defaults, and the ramp tables, which stay built.
 */
#include "core/base/memoryPrimitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace morvane {
namespace {

constexpr std::uint32_t kGuard = 0xDEADBEEF;

TEST(MemoryPrimitives, FillWordsWritesExactlyCountWords) {
    const MemoryPrimitives &mp = memoryPrimitives();
    for (std::int32_t count : {-3, 0, 1, 7, 33}) {
        SCOPED_TRACE(count);
        // The fill starts one word in, so buf[0] catches a write before the range and the tail one
        // past it. With count 33, words 1 to 33 change and 34 to 39 keep the guard; with -3 or 0
        // nothing changes.
        std::vector<std::uint32_t> buf(40, kGuard);
        EXPECT_EQ(mp.fillWords(buf.data() + 1, 0x11223344, count), buf.data() + 1);
        EXPECT_EQ(buf[0], kGuard);
        for (std::int32_t i = 0; i < 39; ++i)
            EXPECT_EQ(buf[1 + i], i < count ? 0x11223344u : kGuard) << i;
    }
}

TEST(MemoryPrimitives, FillWordRowsFillsEachRowPrefixForEitherStepDirection) {
    const MemoryPrimitives &mp = memoryPrimitives();
    constexpr int kWidth = 6, kHeight = 4, kStep = kWidth * 4;
    struct Case {
        const char *name;
        int startRow;
        std::int32_t step;
        std::int32_t rows;
        std::int32_t count;
    };
    const Case cases[] = {
        {"top-down", 0, kStep, 3, 4}, {"bottom-up", 3, -kStep, 2, 6},
        {"no rows", 1, kStep, 0, 4},  {"negative rows", 1, kStep, -2, 4},
        {"no words", 0, kStep, 4, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> img(kWidth * kHeight, kGuard);
        std::uint32_t *start = img.data() + c.startRow * kWidth;
        EXPECT_EQ(mp.fillWordRows(start, 7, c.count, c.rows, c.step), start);
        for (int y = 0; y < kHeight; ++y) {
            // Turns an image row into its position in fill order. Bottom-up from row 3 with 2
            // rows, y = 3 gives 0 and y = 2 gives 1, so both are filled; y = 1 gives 2 and must
            // keep the guard.
            const int rowIndex = c.step > 0 ? y - c.startRow : c.startRow - y;
            const bool rowFilled = rowIndex >= 0 && rowIndex < c.rows;
            for (int x = 0; x < kWidth; ++x)
                EXPECT_EQ(img[y * kWidth + x], rowFilled && x < c.count ? 7u : kGuard)
                    << x << "," << y;
        }
    }
}

TEST(MemoryPrimitives, CallersGoThroughTheReplaceableTable) {
    static int calls = 0;
    MemoryPrimitives &table = memoryPrimitives();
    table.setBytes = [](void *, std::uint8_t, std::size_t) { ++calls; };
    std::uint8_t b = 1;
    memoryPrimitives().setBytes(&b, 9, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(b, 1);
    // Without this the stub would remain in the table for whatever runs next.
    table = defaultMemoryPrimitives();
    memoryPrimitives().setBytes(&b, 9, 1);
    EXPECT_EQ(b, 9);
    std::uint8_t copy[3] = {};
    memoryPrimitives().copyBytes(copy, "ab", 3);
    EXPECT_STREQ(reinterpret_cast<char *>(copy), "ab");
}

TEST(RampTables, BuildOnceAndRebuildOnlyWhenTooShort) {
    EXPECT_FALSE(ensureRampTables(-1));
    ASSERT_TRUE(ensureRampTables(4096));
    RampTables &t = rampTables();
    EXPECT_TRUE(t.built);
    EXPECT_EQ(t.low, 0);
    // high is the last index, so 4096 entries end at 4095. This needs that nothing earlier asked
    // for a longer table, since a longer one is kept.
    EXPECT_EQ(t.high, 4095);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(t.ints.data()) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(t.floats.data()) % 16, 0u);
    for (int i : {0, 1, 2, 1000, 4095}) {
        EXPECT_EQ(t.ints.as<std::int32_t>()[i], i);
        EXPECT_EQ(t.floats.as<float>()[i], static_cast<float>(i));
    }
    const auto *ints = t.ints.data();
    t.ints.as<std::int32_t>()[5] = -1; // a marker that a rebuild would overwrite
    ASSERT_TRUE(ensureRampTables(100));
    EXPECT_EQ(t.ints.data(), ints);
    EXPECT_EQ(t.high, 4095);
    EXPECT_EQ(t.ints.as<std::int32_t>()[5], -1);

    // 5000 exceeds the 4096 entries present, so the contents are generated again and the marker at
    // 5 disappears.
    ASSERT_TRUE(ensureRampTables(5000));
    EXPECT_EQ(t.high, 4999);
    EXPECT_EQ(t.ints.as<std::int32_t>()[5], 5);
    EXPECT_EQ(t.floats.as<float>()[4999], 4999.0f);
}

TEST(CurveTable16, PowersOfTheRampEndingAtOneExactly) {
    struct Case {
        std::int32_t count;
        float exponent;
        std::vector<std::int32_t> values;
    };
    // Entry i is (i / (count - 1)) ^ exponent in 16.16 fixed point, fraction dropped: for count 4
    // and exponent 3, entry 1 is 65536 / 27 = 2427.26, stored as 2427. A count of 1 has just the
    // end point, 65536.
    const Case cases[] = {
        {3, 2.0f, {0, 16384, 65536}},
        {5, 1.0f, {0, 16384, 32768, 49152, 65536}},
        {2, 0.5f, {0, 65536}},
        {1, 3.0f, {65536}},
        // powf(0, -1) is infinite: the entry saturates instead of being undefined.
        {3, -1.0f, {std::numeric_limits<std::int32_t>::max(), 131072, 65536}},
        {4, 3.0f, {0, 2427, 19418, 65536}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " ^" << c.exponent);
        std::vector<std::int32_t> values(c.count, -7);
        buildCurveTable16(values.data(), c.count, c.exponent);
        EXPECT_EQ(values, c.values);
    }
    std::int32_t untouched = -7;
    buildCurveTable16(&untouched, 0, 2.0f);
    EXPECT_EQ(untouched, -7);
}

TEST(LcgRandom, SequenceScalingAndCallCount) {
    LcgRandom r(0, 0, 0xFF);
    // A step is seed * 134775813 + 1 modulo 2^32, and the new seed is the result: 0 gives 1, then
    // 134775814.
    EXPECT_EQ(r.next(), 1u);
    EXPECT_EQ(r.next(), 134775814u);
    EXPECT_EQ(r.calls, 2);
    EXPECT_EQ(r.initialSeed, 0);

    LcgRandom scaled(0, 0, 0xFF);
    EXPECT_EQ(scaled.nextScaled(), 255);     // 255 * 1
    // The scaled value is low + (high - low) * next() without a division, so it can lie far
    // outside low to high: 255 * 134775814 = 34367832570, which is 8094202 modulo 2^32.
    EXPECT_EQ(scaled.nextScaled(), 8094202); // 255 * 134775814, wrapped to 32 bits
    EXPECT_EQ(scaled.calls, 2);

    LcgRandom negative(-1, -10, 10);
    EXPECT_EQ(negative.seed, 0xFFFFFFFFu);
    EXPECT_EQ(negative.next(), 0xFFFFFFFFu * 134775813u + 1u);
    LcgRandom fromZero(0, -10, 10);
    EXPECT_EQ(fromZero.nextScaled(), 10); // -10 + 20 * 1
}

TEST(ParseDecimal, SpacesThenDigits) {
    struct Case {
        const char *text;
        bool ok;
        std::int32_t value;
        std::int32_t consumed;
    };
    const Case cases[] = {
        {"   42a", true, 42, 5},     {"  a", false, -99, 2},
        {"", false, -99, 0},         {"7", true, 7, 1},
        {"\t5", false, -99, 0}, // only spaces are skipped
        {"-5", false, -99, 0},       {"0012 3", true, 12, 4},
        {"4294967297", true, 1, 10}, // wraps in 32 bits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // On failure value must keep -99, yet consumed is still written: two spaces before a
        // letter report 2.
        std::int32_t value = -99, consumed = -1;
        EXPECT_EQ(parseDecimal(c.text, value, consumed), c.ok);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(consumed, c.consumed);
    }
}

TEST(FloatToFixed16, TruncatesTowardZeroAndSaturates) {
    struct Case {
        float x;
        std::int32_t fixed;
    };
    // The float nearest to 32767.99 is 32768 - 5/512, hence 2147483648 - 640 = 2147483008. NaN has
    // no side to saturate to and gives 0.
    const Case cases[] = {
        {1.5f, 98304},
        {-1.5f, -98304},
        {0.00001f, 0},
        {-0.00001f, 0},
        {32767.99f, 2147483008},
        {1e10f, std::numeric_limits<std::int32_t>::max()},
        {-1e10f, std::numeric_limits<std::int32_t>::min()},
        {std::nanf(""), 0},
        {INFINITY, std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(floatToFixed16(c.x), c.fixed);
    }
}

} // namespace
} // namespace morvane
