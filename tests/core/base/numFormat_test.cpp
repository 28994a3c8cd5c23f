/*
 * Checks number formatting for bounded fields whose stored integer is the shown number times ten
 * to the power of the decimals. set() derives the printf pattern, sign rule and divisor from the
 * range; parse() and show() then convert in opposite directions. Clamping belongs to set():
 * parse() accepts 500 for a range of 0 to 100.
 */
#include "core/base/numFormat.h"

#include <gtest/gtest.h>

#include <climits>

namespace morvane {
namespace {

TEST(NumFormatTest, SetClampsBuildsFormatAndRefusesAnInvertedRange) {
    struct Case {
        std::int32_t value, min, max, decimals;
        std::int32_t stored;
        const char *format;
        bool negative, fraction;
    };
    // In these cases the width is the base-10 logarithm of the larger bound magnitude, rounded up,
    // plus one: 100 gives 3, 255 gives 4, 1000 gives 4. A range of just zero gives 1.
    const Case cases[] = {
        {150, 0, 100, 0, 100, "%3d", false, false},
        {0, 7, 7, 0, 7, "%2d", false, false},
        {-5, -100, 100, 1, -5, "%3d.%01d", true, true},
        {5, 0, 255, 0, 5, "%4d", false, false},
        {5, 0, 9, 0, 5, "%2d", false, false},
        {1, 0, 1, 0, 1, "%1d", false, false},
        {0, -500, 500, 0, 0, "%4d", true, false},
        {125, 0, 1000, 1, 125, "%4d.%01d", false, true},
        {0, 0, 0, 0, 0, "%1d", false, false},
    };
    for (const Case &c : cases) {
        NumFormat f;
        ASSERT_TRUE(f.set(c.value, c.min, c.max, c.decimals));
        EXPECT_EQ(f.value, c.stored) << c.format;
        EXPECT_EQ(f.format, c.format);
        EXPECT_EQ(f.allowNegative, c.negative) << c.format;
        EXPECT_EQ(f.hasFraction, c.fraction) << c.format;
    }
    NumFormat f;
    // Two decimals make the divisor 100. The refused call asks for 0 decimals, so finding 100
    // afterwards shows that it left the divisor alone.
    f.set(3, 0, 9, 2);
    const NumFormat before = f;
    EXPECT_FALSE(f.set(5, 10, 0, 0));
    EXPECT_EQ(f.value, before.value);
    EXPECT_EQ(f.format, before.format);
    EXPECT_EQ(f.divisor, 100);
}

TEST(NumFormatTest, ParseReadsTypedTextsWithoutClamping) {
    NumFormat one; // one decimal place, negatives allowed
    one.set(0, -1000, 1000, 1);
    NumFormat onePositive;
    onePositive.set(0, 0, 1000, 1);
    NumFormat whole;
    whole.set(0, 0, 100, 0);
    struct Case {
        const NumFormat *f;
        const char *text;
        bool ok;
        std::int32_t value;
    };
    // Digits past the allowed decimals are cut, not rounded: with one place, 12.59 becomes 125 and
    // 1.05 becomes 10. 300000000 fits in 32 bits, but not once multiplied by 10, so it is refused.
    const Case cases[] = {
        {&one, "12", true, 120},
        {&one, "12.5", true, 125},
        {&one, "12.59", true, 125},
        {&one, "0.05", true, 0},
        {&one, ".5", true, 5},
        {&one, "3.", true, 30},
        {&one, "-0.5", true, -5},
        {&one, "+4", true, 40},
        {&one, "7x", true, 70},
        {&one, "1.10", true, 11},
        {&one, "1.05", true, 10},
        {&one, "1.2.3", false, 0},
        {&one, "1-2", false, 0},
        {&one, "--5", false, 0},
        {&one, "abc", false, 0},
        {&one, "-", false, 0},
        {&one, ".", false, 0},
        {&onePositive, "-0", false, 0},
        {&onePositive, "-5", false, 0},
        {&whole, "7", true, 7},
        {&whole, "7.5", false, 0},
        {&whole, "500", true, 500},
        {&whole, " 42", true, 42},
        // Beyond 32 bits, alone or once scaled, instead of wrapping around.
        {&whole, "99999999999999999999", false, 0},
        {&one, "300000000", false, 0},
        {&whole, "2147483647", true, INT32_MAX},
    };
    for (const Case &c : cases) {
        // A refused text must leave out as it was, so -77 has to survive.
        std::int32_t out = -77;
        EXPECT_EQ(c.f->parse(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.value : -77) << c.text;
    }
}

TEST(NumFormatTest, ShownTextsReadBackToTheSameValue) {
    struct Case {
        std::int32_t min, max, decimals, value;
        const char *text;
    };
    // -5 with one decimal is the delicate case: its whole part is 0 and carries no sign, yet the
    // text needs the minus. Shown text has no width padding: 7 in a range of 0 to 100 gives a
    // single character.
    const Case cases[] = {
        {-1000, 1000, 1, 125, "12.5"}, {-1000, 1000, 1, 5, "0.5"},
        {-1000, 1000, 1, -15, "-1.5"}, {-1000, 1000, 1, -5, "-0.5"},
        {0, 10000, 2, 105, "1.05"},    {0, 10000, 2, 0, "0.00"},
        {0, 100, 0, 7, "7"},           {-9999, 9999, 2, -125, "-1.25"},
        {0, 10000, 2, 1234, "12.34"},
    };
    for (const Case &c : cases) {
        NumFormat f;
        f.set(c.value, c.min, c.max, c.decimals);
        EXPECT_EQ(f.show(), c.text);
        std::int32_t back = 0;
        ASSERT_TRUE(f.parse(f.show(), back)) << c.text;
        EXPECT_EQ(back, c.value) << c.text;
    }
}

TEST(NumFormatTest, WheelStepFollowsTheRangeWidth) {
    // The widths sit at the edges of the bands: 30 still steps by 1, 50 by 2 and 99 by 5. They are
    // 64-bit because the difference of two 32-bit bounds can exceed 32 bits.
    const std::pair<std::int64_t, std::int32_t> cases[] = {{0, 1},  {30, 1}, {31, 2},   {50, 2},
                                                           {51, 5}, {99, 5}, {100, 10}, {1164, 10}};
    for (const auto &[width, step] : cases)
        EXPECT_EQ(stepForRange(width), step) << width;
}

} // namespace
} // namespace morvane
