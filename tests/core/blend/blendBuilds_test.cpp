/*
 * Runs the portable blend routines and the vector builds on identical copies of the same input and
 * requires identical bytes, with the set from blendRowsScalar() as the reference. Inputs come from
 * a seeded generator in the fixture or from a full table of byte pairs. Lengths and widths mostly
 * run from 0 to kMaxLength with shifting offsets, so whole groups and remainders both occur. Some
 * checks go beyond comparing builds: they tie the scaled and tiled mixes to simpler row routines,
 * or expect fixed results for zero and negative counts and null rows.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "core/blend/blendPixel.h"
#include "support/blendTestSupport.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// The vector builds must give the portable build's bytes for every length and alignment.
class BlendBuilds : public ::testing::Test {
protected:
    // The fixed seed makes a failure repeatable, and as each test gets a new fixture, its data
    // does not depend on which tests ran before it.
    std::mt19937 rng{20261213};

    // Rows with a leading offset so that starts fall on every alignment.
    std::vector<std::uint8_t> randomBytes(std::size_t n) {
        std::vector<std::uint8_t> v(n);
        for (auto &b : v) {
            // Favour the ends, where the clamps and divisions turn.
            const std::uint32_t r = rng();
            // The low three bits pick the case: 0 gives 0, 1 gives 255, and the other six take
            // bits 8 to 15, so about a quarter of the bytes are forced to an end. For r = 0x1234A
            // the low bits are 2 and the result is 0x23.
            b = (r & 7) == 0 ? 0 : (r & 7) == 1 ? 255 : std::uint8_t(r >> 8);
        }
        return v;
    }
    std::vector<const BlendRowSet *> vectorSets() {
        auto sets = runnableRowSets();
        // This relies on runnableRowSets() listing the portable set first. The list must not be
        // empty, since erasing begin() of an empty vector is undefined. Where no vector build can
        // run, the result is empty and loops over it compare nothing.
        sets.erase(sets.begin());
        return sets;
    }
};

constexpr int kMaxLength = 67;

TEST_F(BlendBuilds, MaskedRowRoutinesMatchThePortableBuild) {
    const BlendRowSet &ref = blendRowsScalar();
    struct Named {
        const char *name;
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
            // The offset cycles through 0 to 6 as the length grows, so n = 16 starts 2 bytes in
            // and n = 17 starts 3 bytes in.
            const int offset = n % 7;
            auto check = [&](const char *name, BlendRowFn want, BlendRowFn got) {
                const auto d = randomBytes(n + offset), s = randomBytes(n + offset),
                           m = randomBytes(n + offset);
                auto a = d, b = d;
                want(a.data() + offset, s.data() + offset, m.data() + offset, n);
                got(b.data() + offset, s.data() + offset, m.data() + offset, n);
                // The whole vectors are compared, so a write into the bytes before the offset
                // fails too.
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
    for (int i = 0; i < 65536; ++i) {
        // The index holds one pair: its low byte is d and its high byte is s. So i = 0x1234 tests
        // d = 0x34 with s = 0x12, and the 65536 entries cover every pair once.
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
    // The portable set is included because the rowMixScaled check below compares with a
    // combination of other routines, which tests the portable build as well.
    for (const BlendRowSet *set : runnableRowSets()) {
        for (int n = 0; n <= kMaxLength; ++n) {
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
            // The scaled mix is the mix by the weights scaled first.
            auto scaled = p, weights = q, mixed = p;
            // The expected bytes come from two portable steps: a copy of q is scaled by c, then
            // rowMix uses that copy as its weights. rowMixScaled gets the unscaled q and must
            // match to the byte, including the rounding between the steps.
            ref.rowMultiplyConst(weights.data() + offset, c, n);
            ref.rowMix(mixed.data() + offset, s.data() + offset, weights.data() + offset, n);
            set->rowMixScaled(scaled.data() + offset, s.data() + offset, q.data() + offset, c, n);
            EXPECT_EQ(scaled, mixed) << set->name << " rowMixScaled n " << n;
        }
    }
}

TEST_F(BlendBuilds, MixTileMatchesThePortableBuild) {
    // Tiles of every width 0..67 with rows apart in memory, weights from random runs of 0, 255
    // and other values (the vector builds pass over clear and opaque runs), source planes one
    // repeated row or rows of their own, at full and part opacity, with and without planes
    // ahead to prefetch.
    const BlendRowSet &ref = blendRowsScalar();
    for (const BlendRowSet *set : runnableRowSets()) {
        for (int width = 0; width <= kMaxLength; ++width) {
            const int rows = 1 + width % 4;
            // Each row is followed by three spare bytes. They are part of the compared planes, so
            // a write past the row's width shows up.
            const std::ptrdiff_t step = width + 3;
            const std::size_t area = std::size_t(step) * rows + 1;
            for (std::uint32_t opacity : {255u, 0x1FFu, 0u, 1u, 128u}) {
                std::vector<std::uint8_t> weight = randomBytes(area);
                // Runs are up to 69 bytes long and start 1 to 40 bytes apart, so they may overlap,
                // leave random bytes between them, cover a whole row or cross into the next. The
                // min() keeps the last run inside the plane.
                for (std::size_t i = 0; i < area; i += 1 + rng() % 40) {
                    const std::size_t run = std::min<std::size_t>(area - i, rng() % 70);
                    std::fill_n(weight.begin() + std::ptrdiff_t(i), run, rng() % 2 ? 255 : 0);
                }
                std::array<std::vector<std::uint8_t>, 3> src, dst;
                for (int c = 0; c < 3; ++c) {
                    src[c] = randomBytes(area);
                    dst[c] = randomBytes(area);
                }
                const std::vector<std::uint8_t> ahead = randomBytes(area);
                const auto run = [&](MixTileFn fn) {
                    auto out = dst;
                    MixTileArgs a;
                    for (int c = 0; c < 3; ++c) {
                        // The source planes start 0, 1 and 2 bytes in while destination and
                        // weights start 1 byte in, so the pointers do not share one alignment.
                        // Source plane 1 has step 0, which repeats its first row for the whole
                        // tile.
                        a.dst[c] = out[c].data() + 1;
                        a.src[c] = src[c].data() + c;
                        a.srcStep[c] = c == 1 ? 0 : step;
                    }
                    a.dstStep = step;
                    a.weight = weight.data() + 1;
                    a.weightStep = step;
                    a.opacity = opacity;
                    a.w = width;
                    a.h = rows;
                    if (width % 2 == 0) {
                        a.ahead[0] = a.ahead[3] = ahead.data();
                        a.aheadStep[0] = step;
                    }
                    fn(a);
                    return out;
                };
                ASSERT_EQ(run(ref.mixTile), run(set->mixTile))
                    << set->name << " width " << width << " opacity " << opacity;
            }
        }
    }
}

TEST_F(BlendBuilds, PortableMixTileIsTheScaledMixOfEachPlane) {
    const BlendRowSet &ref = blendRowsScalar();
    const int w = 37, h = 3;
    const auto weight = randomBytes(w * h);
    std::array<std::vector<std::uint8_t>, 3> src, dst;
    for (int c = 0; c < 3; ++c) {
        src[c] = randomBytes(w * h);
        dst[c] = randomBytes(w * h);
    }
    for (std::uint32_t opacity : {255u, 77u}) {
        auto want = dst, got = dst;
        MixTileArgs a;
        for (int c = 0; c < 3; ++c) {
            // The steps equal the width, so the tile is one unbroken run of 37 × 3 = 111 bytes and
            // a single row call gives the expected plane.
            ref.rowMixScaled(want[c].data(), src[c].data(), weight.data(), opacity, w * h);
            a.dst[c] = got[c].data();
            a.src[c] = src[c].data();
            a.srcStep[c] = w;
        }
        a.dstStep = a.weightStep = w;
        a.weight = weight.data();
        a.opacity = opacity;
        a.w = w;
        a.h = h;
        ref.mixTile(a);
        EXPECT_EQ(got, want) << "opacity " << opacity;
    }
}

TEST_F(BlendBuilds, CountZeroAndReducesWithoutABlendRowTouchNothingElse) {
    for (const BlendRowSet *set : runnableRowSets()) {
        std::vector<std::uint8_t> d = {9, 8, 7}, s = {1, 2, 3}, m = {255, 255, 255};
        for (int mode = 0; mode < kSeparableModeCount; ++mode)
            set->modeRow[mode](d.data(), s.data(), m.data(), 0);
        // A negative count must act like zero and not turn into a huge unsigned length.
        set->rowMix(d.data(), s.data(), m.data(), -5);
        EXPECT_EQ(d, (std::vector<std::uint8_t>{9, 8, 7})) << set->name;
        // The reduce routines ignore their second row, which callers pass as null.
        std::vector<std::uint8_t> r(40, 200), w(40, 128);
        set->rowReduce(r.data(), nullptr, w.data(), 40);
        // 200 × 128 / 255 is 100.4, floored to 100, which leaves 100. The next call starts from
        // that row: 100 × 128 / 255 is 50.2, so 50 is taken off and 50 remains.
        EXPECT_EQ(r, std::vector<std::uint8_t>(40, 200 - 100)) << set->name;
        set->rowReduceAtLeastOne(r.data(), nullptr, w.data(), 40);
        EXPECT_EQ(r, std::vector<std::uint8_t>(40, 100 - 50)) << set->name;
    }
}

TEST_F(BlendBuilds, PlanarRoutinesMatchThePortableBuild) {
    // Blocks of every width 0..67 and up to 5 rows, some with leading transparent rows, rows
    // going down or up the memory, the destination apart or in place of the base or source.
    const BlendRowSet &ref = blendRowsScalar();
    constexpr int kRows = 5;
    for (const BlendRowSet *set : vectorSets()) {
        for (int width = 0; width <= kMaxLength; ++width) {
            const int rows = 1 + width % kRows;
            const std::size_t area = std::size_t(width) * rows;
            for (int mode = 0; mode < 4; ++mode) {
                // Planes 0 to 3 are the base and 4 to 7 the source, which makes planes[7] the
                // source alpha that is partly cleared below.
                std::array<std::vector<std::uint8_t>, 8> planes;
                for (auto &p : planes)
                    p = randomBytes(area);
                // The cleared rows come first in memory, so an upward walk reaches them last. The
                // y < rows test is needed because a block can have fewer rows than this: width 5
                // asks for 2 but has 1 row.
                const int transparent = width % 3; // leading rows of source alpha 0
                for (int y = 0; y < transparent && y < rows; ++y)
                    std::fill_n(planes[7].begin() + std::ptrdiff_t(y) * width, width, 0);
                const int where = width % 3; // destination: apart, the base, the source
                const bool upward = width % 2 == 1;
                const auto run = [&](PlanarColorBlendFn fn) {
                    auto in = planes;
                    std::vector<std::uint8_t> out[3], work(area * 6 + 1);
                    for (auto &o : out)
                        o.assign(area, 0);
                    // Upward means starting at the last row with a negative step. For width 7
                    // there are 3 rows and 21 bytes, so first() points at byte 14 and the walk
                    // visits 14, 7 and 0.
                    const std::ptrdiff_t step = upward ? -width : width;
                    const std::size_t last = area - std::min<std::size_t>(area, width);
                    const auto first = [&](std::vector<std::uint8_t> &v) {
                        return v.data() + (upward ? last : 0);
                    };
                    std::uint8_t *dst[3];
                    // In place, the destination points at planes the routine also reads: base
                    // planes 0 to 2 or source planes 4 to 6. They belong to the copy made for this
                    // run, so the second build still starts from the same data.
                    for (int c = 0; c < 3; ++c)
                        dst[c] = where == 0 ? first(out[c]) : first(in[where == 1 ? c : 4 + c]);
                    const std::uint8_t *base[4], *source[4];
                    for (int c = 0; c < 4; ++c) {
                        base[c] = first(in[c]);
                        source[c] = first(in[4 + c]);
                    }
                    std::uint8_t *w1[3], *w2[3];
                    for (int c = 0; c < 3; ++c) {
                        w1[c] = work.data() + area * c;
                        w2[c] = work.data() + area * (3 + c);
                    }
                    const std::int32_t converted =
                        fn(dst, step, width, rows, base, step, source, step, w1, width, w2, width);
                    // An in-place result sits in the input planes, so it is copied to out, which
                    // is what gets compared along with the returned number.
                    for (int c = 0; c < 3; ++c)
                        if (where != 0)
                            out[c] = in[where == 1 ? c : 4 + c];
                    return std::make_pair(converted, std::vector<std::vector<std::uint8_t>>(
                                                         std::begin(out), std::end(out)));
                };
                ASSERT_EQ(run(ref.planar[mode]), run(set->planar[mode]))
                    << set->name << " mode " << kBlendHue + mode << " width " << width;
            }
        }
    }
}

} // namespace
} // namespace morvane
