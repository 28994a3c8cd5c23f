/*
 * Checks the fixed-point tables that a PenDensityCurve fills from the centre of a tip, entry 0, to
 * its edge, the last entry. A curve is a type from 0 to 5, a flat part and an added density, the
 * latter two in thousandths. The first tests compare single entries with hand-worked values, and
 * later ones look for entries left over from other curves when fills are repeated in a mixed
 * order. PenTipEngine appears as the owner of such tables, which have to follow its current curve
 * through a refused change and a new allocation.
 */
#include "core/brush/penDensityCurve.h"

#include "core/brush/penTipEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <thread>
#include <vector>

namespace morvane {
namespace {

// Equals 255 * 65536, the value of an entry at full density; it divides evenly by 2048, so the
// linear expectations are exact.
constexpr std::int32_t kFull = 16711680;

std::vector<std::int32_t> table(const PenDensityCurve &c, std::int32_t n = 2048) {
    // Densities are not negative, so an entry that the fill skipped would still show as -1.
    std::vector<std::int32_t> t(static_cast<std::size_t>(n), -1);
    EXPECT_TRUE(c.fillTable(t.data(), nullptr, n));
    return t;
}

// The divisor is the table length, not the last index, so the edge entry is kFull / 2048 = 8160
// and not zero.
TEST(PenDensityCurve, LinearCurveFallsEvenly) {
    const auto t = table({3, 0, 0});
    EXPECT_EQ(t[0], kFull);
    EXPECT_EQ(t[1024], kFull / 2);
    EXPECT_EQ(t[2047], kFull / 2048);
}

// 500 thousandths of 2048 entries is 1024, and that entry still belongs to the flat part; the fall
// starts at 1025.
TEST(PenDensityCurve, FlatPartHoldsFullDensity) {
    const auto t = table({0, 500, 0});
    for (int i = 0; i <= 1024; ++i)
        ASSERT_EQ(t[static_cast<std::size_t>(i)], kFull) << i;
    EXPECT_LT(t[1025], kFull);
    for (int i = 1026; i < 2048; ++i)
        ASSERT_LE(t[static_cast<std::size_t>(i)], t[static_cast<std::size_t>(i - 1)]) << i;
}

TEST(PenDensityCurve, EveryCurveRunsFromCentreToEdge) {
    for (std::int32_t type = 0; type <= 5; ++type) {
        const auto t = table({type, 0, 0});
        EXPECT_EQ(t[0], kFull) << type;
        EXPECT_LT(t[2047], kFull / 20) << type;
    }
    // The power curve is 0.3 dense at half the radius.
    EXPECT_NEAR(table({4, 0, 0})[1024] / double(kFull), 0.3, 1e-5);
}

TEST(PenDensityCurve, AddedDensityIsLeftAtTheEdge) {
    std::vector<std::int32_t> t1(64), t2(64);
    const PenDensityCurve full{2, 0, 1000};
    ASSERT_TRUE(full.fillTable(t1.data(), t2.data(), 64));
    for (std::size_t i = 0; i < 64; ++i) {
        EXPECT_EQ(t1[i], kFull);
        EXPECT_EQ(t2[i], kFull);
    }
    const auto half = table({3, 0, 500});
    // The added density scales the curve into what is left above it: 1/2048 * 0.5 + 0.5 of kFull
    // is 8359920, which float holds exactly.
    EXPECT_EQ(half[2047], static_cast<std::int32_t>((1.0f / 2048 * 0.5f + 0.5f) * kFull));
}

// Each curve breaks one range by a single step, and the sevens show that the refusal comes before
// the first write.
TEST(PenDensityCurve, OutOfRangeCurvesLeaveTheTablesAlone) {
    for (const PenDensityCurve c : {PenDensityCurve{6, 0, 0}, PenDensityCurve{3, 1001, 0},
                                    PenDensityCurve{3, 0, 1001}, PenDensityCurve{-1, 0, 0}}) {
        std::vector<std::int32_t> t(8, 7);
        EXPECT_FALSE(c.fillTable(t.data(), nullptr, 8));
        EXPECT_EQ(t, std::vector<std::int32_t>(8, 7));
    }
    PenTipEngine engine;
    const std::int32_t before = engine.densityTable()[1024];
    EXPECT_FALSE(engine.setDensityCurve({9, 0, 0}));
    EXPECT_EQ(engine.densityCurve(), (PenDensityCurve{3, 0, 0}));
    EXPECT_EQ(engine.densityTable()[1024], before);
}

// Both tables of a curve, filled on a thread of their own, where nothing was filled before.
std::vector<std::int32_t> freshTables(const PenDensityCurve &c, std::int32_t n) {
    std::vector<std::int32_t> t(2 * static_cast<std::size_t>(n), -1);
    // The join has to come before the return, because the lambda writes to t by reference.
    std::thread([&] { EXPECT_TRUE(c.fillTable(t.data(), t.data() + n, n)); }).join();
    return t;
}

TEST(PenDensityCurve, CurvesComingBackGiveTheirOwnTables) {
    // Curves that differ in one field only, and one curve at two lengths, in an order that
    // comes back to each of them after more curves than are kept in between.
    struct Case {
        PenDensityCurve curve;
        std::int32_t n;
    };
    // Indices 0 to 5 are the types, 6 and 7 move one field of index 4 by one, 8 and 9 are index 4
    // at other lengths, and 10 is the all-zero curve.
    std::vector<Case> cases;
    for (std::int32_t type = 0; type <= 5; ++type)
        cases.push_back({{type, 120, 40}, 2048});
    cases.push_back({{4, 121, 40}, 2048});
    cases.push_back({{4, 120, 41}, 2048});
    cases.push_back({{4, 120, 40}, 64});
    cases.push_back({{4, 120, 40}, 5000});
    cases.push_back({{0, 0, 0}, 2048});
    std::vector<std::vector<std::int32_t>> fresh;
    for (const Case &c : cases)
        fresh.push_back(freshTables(c.curve, c.n));
    const std::size_t order[] = {0, 6, 7, 8, 0, 6, 7,  8,  1, 2, 3, 4, 5, 9, 10, 0, 1, 2, 3,
                                 4, 5, 6, 7, 8, 9, 10, 10, 9, 8, 7, 6, 5, 4, 3,  2, 1, 0};
    // For example, step 25 fills case 10 without its second table and step 26 asks for the same
    // case with both.
    for (std::size_t step = 0; step < std::size(order); ++step) {
        const std::size_t i = order[step];
        const std::int32_t n = cases[i].n;
        std::vector<std::int32_t> t(2 * static_cast<std::size_t>(n), -1);
        // Every other time the second table is not asked for: it must not go missing later.
        if (step % 2) {
            ASSERT_TRUE(cases[i].curve.fillTable(t.data(), nullptr, n));
            std::copy(fresh[i].begin() + n, fresh[i].end(), t.begin() + n);
        } else {
            ASSERT_TRUE(cases[i].curve.fillTable(t.data(), t.data() + n, n));
        }
        ASSERT_EQ(t, fresh[i]) << "case " << i << " at step " << step;
    }
}

TEST(PenDensityCurve, EngineTablesFollowItsCurve) {
    PenTipEngine engine;
    EXPECT_TRUE(engine.densityValid());
    EXPECT_EQ(engine.lastIndex(), 2047);
    ASSERT_TRUE(engine.setDensityCurve({3, 0, 1000}));
    EXPECT_EQ(engine.densityTable()[2047], kFull);
    engine.destroyTables();
    // Without tables a refill fails, but the curve survives: the allocation below fills 16 entries
    // from it, so the last one is full without another setDensityCurve.
    EXPECT_FALSE(engine.refillDensityTables());
    ASSERT_TRUE(engine.allocDensityTables(16));
    EXPECT_EQ(engine.lastIndex(), 15);
    EXPECT_EQ(engine.densityTable()[15], kFull);
}

} // namespace
} // namespace morvane
