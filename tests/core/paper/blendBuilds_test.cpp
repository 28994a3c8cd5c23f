/*
 * Compares the vector builds of the blend row routines with the portable build, byte for byte.
 * blendRowsScalar() gives the reference and vectorSets() the builds to test; if only the portable
 * one can run, the comparing loops have nothing to do. Both routines of a pair work on copies of
 * the same random rows, and whole buffers are compared, so a write ahead of the start offset shows
 * as well. The last test has no reference: it runs every build, the portable one included, against
 * values written out in the test.
 */
#include <cstdint>
#include <random>
#include <vector>

#include "blendTestSupport.h"
#include "core/paper/blendPixel.h"

namespace morvane {
namespace {

// The vector builds must give the portable build's bytes for every length and alignment.
class BlendBuilds : public BlendEngineTest {
protected:
    // The seed is fixed and GoogleTest makes a new fixture for each test, so each one sees the
    // same bytes on every run.
    std::mt19937 rng{20261213};

    // Rows with a leading offset so that starts fall on every alignment.
    std::vector<std::uint8_t> randomBytes(std::size_t n) {
        std::vector<std::uint8_t> v(n);
        for (auto &b : v) {
            // Favour the ends, where the clamps and divisions turn.
            const std::uint32_t r = rng();
            // One value in eight is forced to 0 and one to 255. The others take bits 8 to 15,
            // clear of the three bits tested: 0x1234 ends in 4 and gives 0x12.
            b = (r & 7) == 0 ? 0 : (r & 7) == 1 ? 255 : std::uint8_t(r >> 8);
        }
        return v;
    }
    std::vector<const BlendRowSet *> vectorSets() {
        auto sets = runnableRowSets();
        // Relies on the portable build being first in the list, and on the list not being empty.
        // Otherwise a vector build would be left out and the reference compared with itself.
        sets.erase(sets.begin());
        return sets;
    }
};

// Three more than 64, so vectors of 16, 32 and 64 bytes all meet lengths with a remainder.
constexpr int kMaxLength = 67;

TEST_F(BlendBuilds, MaskedRowRoutinesMatchThePortableBuild) {
    const BlendRowSet &ref = blendRowsScalar();
    struct Named {
        const char *name;
        // A pointer to member, so that one table entry picks the same routine from the reference
        // and from the tested set.
        BlendRowFn BlendRowSet::*member;
    };
    const Named masked[] = {{"rowMix", &BlendRowSet::rowMix},
                            {"rowStepToward", &BlendRowSet::rowStepToward},
                            {"rowMixTowardSource", &BlendRowSet::rowMixTowardSource},
                            {"rowMultiplyMix", &BlendRowSet::rowMultiplyMix},
                            {"rowMaxScaled", &BlendRowSet::rowMaxScaled},
                            {"rowReduce", &BlendRowSet::rowReduce},
                            {"rowReduceAtLeastOne", &BlendRowSet::rowReduceAtLeastOne},
                            {"multiplyTowardSource", &BlendRowSet::multiplyTowardSource}};
    for (const BlendRowSet *set : vectorSets()) {
        for (int n = 0; n <= kMaxLength; ++n) {
            // Seven shares no factor with the vector widths, so even full lengths start unaligned:
            // 16 has offset 2, 32 has 4 and 64 has 1.
            const int offset = n % 7;
            auto check = [&](const char *name, BlendRowFn want, BlendRowFn got) {
                const auto d = randomBytes(n + offset), s = randomBytes(n + offset),
                           m = randomBytes(n + offset);
                auto a = d, b = d;
                want(a.data() + offset, s.data() + offset, m.data() + offset, n);
                got(b.data() + offset, s.data() + offset, m.data() + offset, n);
                // ASSERT_EQ returns from the lambda only, so the remaining routines are still
                // checked after a mismatch.
                ASSERT_EQ(a, b) << set->name << " " << name << " n " << n;
            };
            for (const Named &r : masked)
                check(r.name, ref.*r.member, set->*r.member);
            for (int mode = 0; mode < kSeparableModeCount; ++mode)
                check("mode row", ref.modeRow[mode], set->modeRow[mode]);
        }
    }
}

TEST_F(BlendBuilds, ModeRowsMatchForEveryPairOfValues) {
    // Every (d, s) pair at the weights where the formulas turn.
    const BlendRowSet &ref = blendRowsScalar();
    std::vector<std::uint8_t> d0(65536), s(65536);
    // The low byte of i is d and the high byte is s, so 0x1234 stands for d = 0x34 and s = 0x12,
    // and each pair occurs once.
    for (int i = 0; i < 65536; ++i) {
        d0[i] = std::uint8_t(i);
        s[i] = std::uint8_t(i >> 8);
    }
    for (const BlendRowSet *set : vectorSets()) {
        for (int weight : {1, 127, 128, 254, 255}) {
            const std::vector<std::uint8_t> m(65536, std::uint8_t(weight));
            for (int mode = 0; mode < kSeparableModeCount; ++mode) {
                auto a = d0, b = d0;
                ref.modeRow[mode](a.data(), s.data(), m.data(), 65536);
                set->modeRow[mode](b.data(), s.data(), m.data(), 65536);
                ASSERT_EQ(a, b) << set->name << " mode " << mode << " weight " << weight;
            }
        }
    }
}

TEST_F(BlendBuilds, ConstantAndPairRoutinesMatchThePortableBuild) {
    const BlendRowSet &ref = blendRowsScalar();
    for (const BlendRowSet *set : vectorSets()) {
        for (int n = 0; n <= kMaxLength; ++n) {
            // A different cycle from the masked test, so the same length meets another start: 16
            // has offset 3 here.
            const int offset = (n * 3) % 5;
            const auto p = randomBytes(n + offset), q = randomBytes(n + offset),
                       s = randomBytes(n + offset);
            // A constant with a high byte set: only the low byte counts.
            const std::uint32_t c = 0xA500u | (rng() & 0xFF);
            auto run2 = [&](RowPairFn want, RowPairFn got) {
                auto a = p, b = p;
                want(a.data() + offset, q.data() + offset, n);
                got(b.data() + offset, q.data() + offset, n);
                return a == b;
            };
            auto runConst = [&](RowConstFn want, RowConstFn got) {
                auto a = p, b = p;
                want(a.data() + offset, c, n);
                got(b.data() + offset, c, n);
                return a == b;
            };
            EXPECT_TRUE(run2(ref.rowMultiply, set->rowMultiply)) << set->name << " n " << n;
            EXPECT_TRUE(run2(ref.rowUnion, set->rowUnion)) << set->name << " n " << n;
            EXPECT_TRUE(runConst(ref.rowMultiplyConst, set->rowMultiplyConst)) << set->name;
            EXPECT_TRUE(runConst(ref.rowUnionConst, set->rowUnionConst)) << set->name;
            auto a = p, b = p;
            ref.rowMixConst(a.data() + offset, s.data() + offset, c, n);
            set->rowMixConst(b.data() + offset, s.data() + offset, c, n);
            EXPECT_EQ(a, b) << set->name << " rowMixConst n " << n;
        }
    }
}

TEST_F(BlendBuilds, CountZeroAndReducesWithoutABlendRowTouchNothingElse) {
    for (const BlendRowSet *set : runnableRowSets()) {
        std::vector<std::uint8_t> d = {9, 8, 7}, s = {1, 2, 3}, m = {255, 255, 255};
        for (int mode = 0; mode < kSeparableModeCount; ++mode)
            set->modeRow[mode](d.data(), s.data(), m.data(), 0);
        // A negative count must do nothing, just like 0.
        set->rowMix(d.data(), s.data(), m.data(), -5);
        EXPECT_EQ(d, (std::vector<std::uint8_t>{9, 8, 7})) << set->name;
        // The reduce routines ignore their second row, which callers pass as null.
        std::vector<std::uint8_t> r(40, 200), w(40, 128);
        set->rowReduce(r.data(), nullptr, w.data(), 40);
        EXPECT_EQ(r, std::vector<std::uint8_t>(40, 200 - 100)) << set->name;
        set->rowReduceAtLeastOne(r.data(), nullptr, w.data(), 40);
        EXPECT_EQ(r, std::vector<std::uint8_t>(40, 100 - 50)) << set->name;
    }
}

} // namespace
} // namespace morvane
