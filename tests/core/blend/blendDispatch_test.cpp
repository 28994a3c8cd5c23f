/*
 * Checks that BlendDispatch and BlendModeTable hold the expected routines for a given level, and
 * that the installed routines compute their formulas. The first tests install a level and compare
 * the static slots with a row set, with a snapshot from slotValues() or with the table's entries.
 * The later ones call through the slots and compare the output with worked results. The slots are
 * shared by the whole process, so the fixture sets the engine up again after each test.
 */
#include <cstdint>
#include <vector>

#include "core/blend/blendModeTable.h"
#include "support/blendTestSupport.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

class BlendDispatchTest : public ::testing::Test {
protected:
    // Each test leaves the engine as the program starts it.
    void TearDown() override { initBlendEngine(detectCpuLevel()); }
};

// As void pointers, slots of different function types fit in one vector and compare at once. A
// slot not listed here escapes the level comparison.
std::vector<void *> slotValues() {
    return {reinterpret_cast<void *>(BlendDispatch::prefetchStream),
            reinterpret_cast<void *>(BlendDispatch::prefetchRow),
            reinterpret_cast<void *>(BlendDispatch::rowMultiply),
            reinterpret_cast<void *>(BlendDispatch::rowMultiplyConst),
            reinterpret_cast<void *>(BlendDispatch::rowUnion),
            reinterpret_cast<void *>(BlendDispatch::rowUnionConst),
            reinterpret_cast<void *>(BlendDispatch::rowMix),
            reinterpret_cast<void *>(BlendDispatch::rowMixConst),
            reinterpret_cast<void *>(BlendDispatch::rowStepToward),
            reinterpret_cast<void *>(BlendDispatch::rowMixTowardSource),
            reinterpret_cast<void *>(BlendDispatch::rowMultiplyMix),
            reinterpret_cast<void *>(BlendDispatch::rowMaxScaled),
            reinterpret_cast<void *>(BlendDispatch::rowReduce),
            reinterpret_cast<void *>(BlendDispatch::rowReduceAtLeastOne),
            reinterpret_cast<void *>(BlendDispatch::rowUnpremultiply),
            reinterpret_cast<void *>(BlendDispatch::rowTimes255),
            reinterpret_cast<void *>(BlendDispatch::rowFixedProduct)};
}

TEST_F(BlendDispatchTest, LevelsThreeToFiveInstallTheSameRoutines) {
    BlendDispatch::install(3);
    const auto level3 = slotValues();
    EXPECT_EQ(BlendDispatch::rowMix, blendRowsForLevel(3).rowMix);
    // Without this check, equal snapshots could also come from levels that all left the portable
    // routines in place.
    EXPECT_NE(BlendDispatch::rowMix, blendRowsScalar().rowMix);
    EXPECT_NE(BlendDispatch::prefetchRow, prefetchNothing);
    BlendDispatch::install(4);
    EXPECT_EQ(slotValues(), level3);
    BlendDispatch::install(5);
    EXPECT_EQ(slotValues(), level3);
}

TEST_F(BlendDispatchTest, LowLevelsKeepThePortableBuildAndSkipPrefetching) {
    BlendDispatch::install(1);
    EXPECT_EQ(BlendDispatch::prefetchStream, prefetchNothing);
    EXPECT_EQ(BlendDispatch::prefetchRow, prefetchNothing);
    EXPECT_EQ(BlendDispatch::rowMix, blendRowsScalar().rowMix);
    EXPECT_EQ(BlendDispatch::rowReduceAtLeastOne, blendRowsScalar().rowReduceAtLeastOne);
    BlendDispatch::install(2);
    EXPECT_NE(BlendDispatch::prefetchRow, prefetchNothing);
    EXPECT_EQ(BlendDispatch::rowMix, blendRowsScalar().rowMix);
}

TEST_F(BlendDispatchTest, SelectRoutinesWiresTheTableToTheSlots) {
    for (int level : {2, 3}) {
        initBlendEngine(level);
        const BlendRowSet &set = blendRowsForLevel(level);
        for (int mode = 0; mode <= kBlendDefault; ++mode) {
            const BlendModeEntry &e = BlendModeTable::entry(mode);
            SCOPED_TRACE(mode);
            if (mode == kBlendNormal || mode >= kBlendHue)
                EXPECT_EQ(e.rowFn, BlendDispatch::rowMix);
            else
                EXPECT_EQ(e.rowFn, set.modeRow[mode]);
            // Normal, multiply and the modes from hue up have a toward-source row, and the other
            // modes must have null. From hue up it is the portable routine even at level 3, while
            // normal follows the installed slot.
            if (mode == kBlendNormal)
                EXPECT_EQ(e.rowFnTowardSource, BlendDispatch::rowMixTowardSource);
            else if (mode == kBlendMultiply)
                EXPECT_EQ(e.rowFnTowardSource, set.multiplyTowardSource);
            else if (mode >= kBlendHue)
                EXPECT_EQ(e.rowFnTowardSource, blendRowsScalar().rowMixTowardSource);
            else
                EXPECT_EQ(e.rowFnTowardSource, nullptr);
            EXPECT_EQ(e.hueRowFn != nullptr, mode >= kBlendHue && mode <= kBlendLuminosity);
        }
    }
}

// One set of input bytes for a named slot. For the constant forms m is the constant and not a row,
// and a field the slot does not use is 0. For example, rowMix with 60, 200, 128 gives 60 + 140 ×
// 128 / 255 = 60 + 70 = 130, and rowUnion with 200, 100 gives 200 + 100 - 78 = 222, where 78 is
// the floored product.
struct SlotCase {
    const char *slot;
    // The two reduce forms differ when the product is small: 1 × 1 / 255 floors to 0, so rowReduce
    // keeps 1 while rowReduceAtLeastOne still takes one off and gives 0. With weight 0 it takes
    // nothing off, and a value of 0 stays 0.
    std::uint8_t d, s, m, expected;
};

// Worked from the slot formulas with exact floor divisions.
const SlotCase kSlotCases[] = {
    {"rowMultiply", 200, 100, 0, 78},        {"rowUnion", 200, 100, 0, 222},
    {"rowMultiplyConst", 200, 0, 100, 78},   {"rowUnionConst", 200, 0, 100, 222},
    {"rowMix", 60, 200, 128, 130},           {"rowMixConst", 60, 200, 128, 130},
    {"rowStepToward", 10, 200, 128, 105},    {"rowStepToward", 200, 10, 128, 105},
    {"rowMixTowardSource", 0, 1, 1, 1},      {"rowMixTowardSource", 2, 1, 1, 1},
    {"rowMixTowardSource", 2, 1, 0, 2},      {"rowMultiplyMix", 131, 77, 200, 59},
    {"rowMaxScaled", 50, 200, 128, 100},     {"rowMaxScaled", 150, 200, 128, 150},
    {"rowReduce", 200, 0, 128, 100},         {"rowReduce", 1, 0, 1, 1},
    {"rowReduceAtLeastOne", 1, 0, 1, 0},     {"rowReduceAtLeastOne", 0, 0, 255, 0},
    {"rowReduceAtLeastOne", 200, 0, 0, 200}, {"rowReduceAtLeastOne", 200, 0, 128, 100},
};

// The slot is read at the moment of the call, so this tests whichever build is installed. FAIL()
// stops a mistyped name from passing silently, and it needs the function to return void.
void runSlot(const SlotCase &c, std::vector<std::uint8_t> &d, int n) {
    const std::vector<std::uint8_t> s(n, c.s), m(n, c.m);
    const std::string name = c.slot;
    if (name == "rowMultiply")
        BlendDispatch::rowMultiply(d.data(), s.data(), n);
    else if (name == "rowUnion")
        BlendDispatch::rowUnion(d.data(), s.data(), n);
    else if (name == "rowMultiplyConst")
        BlendDispatch::rowMultiplyConst(d.data(), c.m, n);
    else if (name == "rowUnionConst")
        BlendDispatch::rowUnionConst(d.data(), c.m, n);
    else if (name == "rowMix")
        BlendDispatch::rowMix(d.data(), s.data(), m.data(), n);
    else if (name == "rowMixConst")
        BlendDispatch::rowMixConst(d.data(), s.data(), c.m, n);
    else if (name == "rowStepToward")
        BlendDispatch::rowStepToward(d.data(), s.data(), m.data(), n);
    else if (name == "rowMixTowardSource")
        BlendDispatch::rowMixTowardSource(d.data(), s.data(), m.data(), n);
    else if (name == "rowMultiplyMix")
        BlendDispatch::rowMultiplyMix(d.data(), s.data(), m.data(), n);
    else if (name == "rowMaxScaled")
        BlendDispatch::rowMaxScaled(d.data(), s.data(), m.data(), n);
    else if (name == "rowReduce")
        BlendDispatch::rowReduce(d.data(), nullptr, m.data(), n);
    else if (name == "rowReduceAtLeastOne")
        BlendDispatch::rowReduceAtLeastOne(d.data(), nullptr, m.data(), n);
    else
        FAIL() << name;
}

TEST_F(BlendDispatchTest, SlotsGiveTheirFormulaForEveryCount) {
    for (const SlotCase &c : kSlotCases) {
        // The counts lie around 4, 8 and 16, so whole groups and remainders both occur, and a
        // count of 0 must write nothing.
        for (int n : {0, 1, 3, 4, 5, 7, 8, 15, 16, 17, 33}) {
            // One guard byte past the count must stay.
            std::vector<std::uint8_t> d(n + 1, c.d);
            d[n] = 0x5A;
            runSlot(c, d, n);
            std::vector<std::uint8_t> want(n, c.expected);
            want.push_back(0x5A);
            EXPECT_EQ(d, want) << c.slot << " " << int(c.d) << "," << int(c.s) << "," << int(c.m)
                               << " n " << n;
        }
    }
}

TEST_F(BlendDispatchTest, UnpremultiplyRoundsHalvesToEvenAndSaturates) {
    // The value is c × 255 / a. 100 × 255 / 200 is 127.5 and goes up to 128, while 1 × 255 / 6 is
    // 42.5 and goes down to 42. 3 × 255 / 2 passes 255 and is capped. With a = 0, a non-zero c
    // gives 255 and zero gives 0.
    const struct {
        std::uint8_t c, a, expected;
    } cases[] = {{100, 200, 128}, {1, 2, 128}, {1, 6, 42},      {10, 30, 85}, {3, 2, 255},
                 {50, 0, 255},    {0, 0, 0},   {255, 255, 255}, {7, 255, 7}};
    alignas(16) std::uint16_t w1[16], w2[16];
    for (const auto &k : cases) {
        std::uint8_t c = k.c;
        BlendDispatch::rowUnpremultiply(&c, &k.a, w1, w2, 1);
        EXPECT_EQ(c, k.expected) << int(k.c) << "/" << int(k.a);
    }
}

TEST_F(BlendDispatchTest, Times255AndFixedProductFollowTheirGroups) {
    alignas(16) std::uint32_t in[5] = {0, 1, 3, 0x01000000, 0xFFFFFFFF};
    alignas(16) std::uint32_t out[5];
    // The products are kept modulo 2^32, so 0xFFFFFFFF × 255 wraps to 0xFFFFFF01.
    BlendDispatch::rowTimes255(out, in, 5);
    EXPECT_EQ(std::vector<std::uint32_t>(out, out + 5),
              (std::vector<std::uint32_t>{0, 255, 765, 0xFF000000u, 0xFFFFFF01u}));

    // 1.0039 × 0.99998: grouped elements take the product of the high parts (0), the last
    // n mod 4 the full product (1).
    alignas(16) std::uint32_t a[5], b[5];
    // As whole numbers, 65791 × 65535 is 4311613185, just above 2^32, so the full product shifted
    // down by 32 bits is 1. Inputs this close to the limit show which of the two forms each
    // element took.
    for (int i = 0; i < 5; ++i) {
        a[i] = 0x000100FF;
        b[i] = 0xFFFF;
    }
    std::uint8_t bytes[6] = {9, 9, 9, 9, 9, 9};
    BlendDispatch::rowFixedProduct(bytes, a, b, 5);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 6),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 9}));
    // A half of 200.0 is 100 in both forms.
    a[0] = 200u << 16;
    b[0] = 0x8000;
    BlendDispatch::rowFixedProduct(bytes, a, b, 1);
    EXPECT_EQ(bytes[0], 100);
}

} // namespace
} // namespace morvane
