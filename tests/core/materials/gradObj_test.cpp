/*
 * Checks gradients from the single stop record up to the list of entries. Stops lie on a scale
 * from 0 to 0x10000; each one's span and weight describe the interval to its right, and the
 * weights decide the positions. The editing tests follow how inserting, dividing, removing or
 * moving a stop shares out span and weight, and which calls are refused. The entry and list tests
 * then build on such gradients, adding clamped settings, bound colours and reordering.
 */
#include "core/materials/gradList.h"
#include "core/materials/gradObj.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace morvane {
namespace {

constexpr std::uint32_t kBlue = 0xFF0000FFu; // B = 255, opaque
constexpr std::uint32_t kRed = 0xFFFF0000u;  // R = 255, opaque

// With useOpacity false the alpha bytes of a and b have no effect on the result, which is opaque.
GradObj twoStops(std::uint32_t a, std::uint32_t b, bool useOpacity = false) {
    GradObj g;
    EXPECT_TRUE(g.setTwoColors(a, b, useOpacity));
    return g;
}

// n opaque key stops with the given weights and grey levels 0, 1, 2, ...
GradObj weighted(const std::vector<std::int32_t> &weights) {
    // The stops go through their byte records, so each gradient built here also exercises
    // GradStop::write and setStops.
    std::vector<std::uint8_t> bytes(weights.size() * GradStop::kBytes);
    for (std::size_t i = 0; i < weights.size(); ++i) {
        GradStop s;
        s.flags = GradStop::kKey;
        s.index = static_cast<std::uint16_t>(i);
        // The alpha byte stays 0, yet the colours come out opaque because the opacity flag is not
        // set.
        s.color = 0x010101u * static_cast<std::uint32_t>(i);
        s.weight = weights[i];
        s.write(bytes.data() + i * GradStop::kBytes);
    }
    GradObj g;
    EXPECT_TRUE(g.setStops(static_cast<std::int32_t>(weights.size()), bytes.data()));
    return g;
}

TEST(GradObj, StopRecordRoundTripsByteForByte) {
    std::array<std::uint8_t, GradStop::kBytes> bytes{};
    // Neighbouring bytes differ, so a swapped, shifted or dropped byte shows up in the comparison,
    // even in fields without a meaning here.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    std::array<std::uint8_t, GradStop::kBytes> out{};
    GradStop::read(bytes.data()).write(out.data());
    EXPECT_EQ(out, bytes);
    const GradStop s = GradStop::read(bytes.data());
    // Weight is read little-endian from bytes 16 to 19: 16 x 7 + 3 = 0x73, then 0x7A, 0x81 and
    // 0x88. The top bit is set, so the value is negative and must keep its sign.
    EXPECT_EQ(s.weight, static_cast<std::int32_t>(0x88817A73u));
}

TEST(GradObj, NewGradientIsNotValidAndSingleKeyGivesStopZero) {
    GradObj g;
    EXPECT_FALSE(g.isValid());
    EXPECT_EQ(g.name(), "gradation");
    GradObj one = weighted({5});
    EXPECT_TRUE(one.isValid());
    EXPECT_EQ(one.keyCount(), 1);
    // A single stop has no interval to mix over, so its own colour comes back in mid-scale too.
    EXPECT_EQ(one.colorAt(0x8000), 0xFF000000u);
}

TEST(GradObj, ColourAtMixesNeighbouringStops) {
    const GradObj g = twoStops(kBlue, kRed);
    EXPECT_EQ(g.colorAt(0x8000), 0xFF7F0080u); // w = 127: blue 128, red 127
    EXPECT_EQ(g.colorAt(0), kBlue);
    EXPECT_EQ(g.colorAt(-5), kBlue);
    EXPECT_EQ(g.colorAt(0x10000), kRed);

    // The last stop has no interval to its right, so its weight is 0 and the total is 3.
    const GradObj four = weighted({1, 1, 1, 0});
    EXPECT_EQ(four.totalWeight(), 3);
    // Thirds of 0x10000 rounded down: 21845 and 43690. The last stop sits at exactly 0x10000.
    const std::array<std::int32_t, 4> positions{0, 0x5555, 0xAAAA, 0x10000};
    for (std::int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(four.stop(i).pos, positions[static_cast<std::size_t>(i)]);
    EXPECT_EQ(four.stop(0).span, 0x5555);
    // At an inner stop's position the interval to its left ends there: its colour exactly.
    EXPECT_EQ(four.colorAt(0x5555), 0xFF010101u);
    EXPECT_EQ(four.colorAt(0xFFFF), 0xFF030303u);
}

TEST(GradObj, OpacityBitDecidesWhetherTheAlphaByteCounts) {
    // The stops' alpha is 0 in both gradients; with the opacity bit it makes the colour
    // transparent, without it the colour is opaque.
    const GradObj clear = twoStops(0x00000000u, 0x00FFFFFFu, true);
    EXPECT_EQ(clear.stop(0).flags, 7);
    EXPECT_EQ(clear.colorAt(0) >> 24, 0u);
    const GradObj solid = twoStops(0x00000000u, 0x00FFFFFFu, false);
    EXPECT_EQ(solid.colorAt(0x10000), 0xFFFFFFFFu);
}

TEST(GradObj, InsertStopSplitsTheIntervalAndItsWeight) {
    GradObj g = twoStops(kBlue, kRed);
    // The weight is split in the same ratio as the span, 0x4000 to 0xC000. That is why normalize
    // below, working from the weights, leaves the new stop where it was put.
    EXPECT_EQ(g.insertStop(0x4000), 1);
    EXPECT_EQ(g.last(), 2);
    EXPECT_EQ(g.stop(0).span, 0x4000);
    EXPECT_EQ(g.stop(0).weight, 0x4000);
    EXPECT_EQ(g.stop(1).pos, 0x4000);
    EXPECT_EQ(g.stop(1).span, 0xC000);
    EXPECT_EQ(g.stop(1).weight, 0xC000);
    // The stops behind the new one are renumbered.
    EXPECT_EQ(g.stop(2).index, 2);
    ASSERT_TRUE(g.normalize());
    EXPECT_EQ(g.stop(1).pos, 0x4000);
    EXPECT_EQ(g.insertStop(0x4000), -1) << "on an inner stop";

    GradObj atZero = twoStops(kBlue, kRed);
    // Position 0 is accepted, unlike that of an inner stop: the first interval becomes empty, with
    // weight 0, and the new stop takes the start colour.
    EXPECT_EQ(atZero.insertStop(0), 1);
    EXPECT_EQ(atZero.stop(0).weight, 0);
    EXPECT_EQ(atZero.stop(1).color & 0xFFFFFFu, kBlue & 0xFFFFFFu);
}

TEST(GradObj, EditingOperationsRefuseWhatTheyCannotDo) {
    GradObj g = twoStops(kBlue, kRed);
    // The first and the last stop hold the ends of the scale and cannot be removed.
    EXPECT_FALSE(g.removeStop(0));
    EXPECT_FALSE(g.removeStop(1));
    // The arguments are first stop, last stop, source stop and a mask of attributes. Stop 2 does
    // not exist here, which is an error (-1), while a range holding only the source is valid and
    // copies to 0 stops.
    EXPECT_EQ(g.copyStopAttributes(0, 2, 0, 7), -1);
    EXPECT_EQ(g.copyStopAttributes(1, 1, 1, 7), 0) << "nothing but the source";
    // Too many parts give 0, whereas fewer than two parts, or the last stop, which has no
    // interval, give -1.
    EXPECT_EQ(g.divideInterval(0, 257), 0);
    EXPECT_EQ(g.divideInterval(0, 1), -1);
    EXPECT_EQ(g.divideInterval(1, 2), -1);
    EXPECT_EQ(g.stop(0).color, kBlue);
}

TEST(GradObj, DivideRemoveAndCopyAttributes) {
    GradObj g = twoStops(kBlue, kRed);
    // The mark on the end stop shows that it moves from index 1 to 4 with its attributes.
    g.stop(1).colorSource = 2;
    EXPECT_EQ(g.divideInterval(0, 4), 4);
    EXPECT_EQ(g.last(), 4);
    // The parts are not all equal: three spans of 0x4001 reach 0xC003, and the last takes the
    // remaining 0x3FFD, so the sum stays 0x10000.
    EXPECT_EQ(g.stop(1).pos, 0x4001);
    EXPECT_EQ(g.stop(3).span, 0x10000 - 3 * 0x4001);
    EXPECT_EQ(g.stop(3).pos, 0x10000 - g.stop(3).span);
    EXPECT_EQ(g.stop(4).colorSource, 2);
    EXPECT_TRUE(g.removeStop(2));
    EXPECT_EQ(g.last(), 3);
    // The left neighbour takes over the span of the removed stop, so no gap opens.
    EXPECT_EQ(g.stop(1).span, 2 * 0x4001);
    // Stop 3 is both the end of the range and the source, so three stops are written. Mask 5
    // covers the colour and colorSource.
    EXPECT_EQ(g.copyStopAttributes(0, 3, 3, 5), 3);
    for (std::int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(g.stop(k).color & 0xFFFFFFu, kRed & 0xFFFFFFu);
        EXPECT_EQ(g.stop(k).colorSource, 2);
    }
    // A copy to all stops from the first one reaches every other stop.
    g.stop(0).color = kBlue;
    EXPECT_EQ(g.copyStopAttributes(0, 3, 0, 1), 3);
    for (std::int32_t k = 1; k <= 3; ++k)
        EXPECT_EQ(g.stop(k).color & 0xFFFFFFu, kBlue & 0xFFFFFFu);
}

TEST(GradObj, ReverseSwapsColoursAndKeepsTheName) {
    GradObj g = twoStops(kBlue, kRed);
    g.setName("夕焼け");
    GradObj r;
    ASSERT_TRUE(r.reverseFrom(g));
    EXPECT_EQ(r.stop(0).color, kRed);
    EXPECT_EQ(r.stop(1).color, kBlue);
    EXPECT_EQ(r.stop(0).weight, g.stop(0).weight);
    EXPECT_EQ(r.name(), "夕焼け");

    // The middle stop lies at a quarter of the total weight 4, 0x4000, so in the reversed gradient
    // it must appear at 0xC000. Reversing twice has to restore everything that equals compares.
    GradObj three = weighted({1, 3, 0});
    GradObj back;
    ASSERT_TRUE(back.reverseFrom(three));
    EXPECT_EQ(back.colorAt(0x10000 - 0x4000), three.colorAt(0x4000));
    GradObj again;
    ASSERT_TRUE(again.reverseFrom(back));
    EXPECT_TRUE(again.equals(three));
}

TEST(GradObj, CopyEqualsAndDeleteMiddle) {
    GradObj g = weighted({1, 2, 3, 0});
    GradObj copy;
    ASSERT_TRUE(copy.copyFrom(g));
    EXPECT_TRUE(copy.equals(g));
    // Equality covers the reserved fields too, not just what affects the colour.
    copy.stop(1).reserved28 = 1;
    EXPECT_FALSE(copy.equals(g));
    ASSERT_TRUE(g.deleteMiddle());
    EXPECT_EQ(g.last(), 1);
    // Only the ends survive: the former fourth stop, grey level 3, is now stop 1.
    EXPECT_EQ(g.stop(1).color, 0xFF030303u);
    EXPECT_FALSE(GradObj().copyFrom(GradObj()));
}

TEST(GradObj, MoveBoundaryKeepsTotals) {
    GradStop left;
    left.pos = 0;
    left.span = 0x8000;
    left.weight = 4;
    GradStop stop;
    stop.pos = 0x8000;
    stop.span = 0x8000;
    stop.weight = 4;
    // The boundary may not reach the end of the right interval, which would be left with no span.
    EXPECT_FALSE(GradStop::moveBoundary(stop, left, 0x10000));
    // Both intervals together have span 0x10000 and weight 8. At 0x4000 the left one holds a
    // quarter, weight 2, and the right one the remaining 6.
    ASSERT_TRUE(GradStop::moveBoundary(stop, left, 0x4000));
    EXPECT_EQ(left.span, 0x4000);
    EXPECT_EQ(left.weight, 2);
    EXPECT_EQ(stop.pos, 0x4000);
    EXPECT_EQ(stop.span, 0xC000);
    EXPECT_EQ(stop.weight, 6);
}

TEST(GradEntry, AssignClampsSettings) {
    GradEntry source;
    source.gradient().setTwoColors(kBlue, kRed, false);
    source.ownSettings = true;
    // The second setting is cut from 5 to 1, the third drops from 1 to 0 with this shape, and the
    // repetition count rises from 0 to 1.
    source.settings = {1, 5, 1, 0};
    GradEntry e;
    ASSERT_TRUE(e.assign(source));
    EXPECT_EQ(e.settings, (GradSettings{1, 1, 0, 1}));
    EXPECT_TRUE(e.ownSettings);
    // The copy gets a later serial than its source, so the two can be told apart although their
    // content matches.
    EXPECT_GT(e.serial(), source.serial());
    // An entry whose gradient has no stops cannot be cloned.
    EXPECT_EQ(GradEntry::clone(GradEntry()), nullptr);
    ASSERT_TRUE(e.mirror());
    EXPECT_EQ(e.gradient().stop(0).color, kRed);
}

TEST(GradList, BindsColoursAndMovesEntries) {
    GradList list;
    EXPECT_EQ(list.fixedEntry().gradient().name(), "[2色固定]");
    EXPECT_EQ(list.fixedEntry().gradient().colorAt(0) >> 24, 0u);
    GradEntry bound;
    bound.gradient().setTwoColors(0x80000000u, 0x40000000u, true);
    // colorSource 1 ties a stop to the first colour given to bindColors, 2 to the second.
    bound.gradient().stop(0).colorSource = 1;
    bound.gradient().stop(1).colorSource = 2;
    EXPECT_EQ(list.insertCopy(0, bound), 0);
    EXPECT_EQ(list.insertCopy(1, bound), 1);
    EXPECT_EQ(list.insertCopy(5, bound), -1);
    // The result is 2 although four stops are bound in the two inserted entries. Only the colour
    // bytes are replaced; each stop keeps its alpha, 0x80 or 0x40.
    EXPECT_EQ(list.bindColors(0x112233u, 0x445566u), 2);
    EXPECT_EQ(list.entry(0)->gradient().stop(0).color, 0x80112233u);
    EXPECT_EQ(list.entry(0)->gradient().stop(1).color, 0x40445566u);

    GradEntry *first = list.entry(0);
    // The target is a gap counted before the entry is taken out: gap 2 is the end of the list, so
    // the entry lands at index 1. The entry object itself stays the same, and pointers to it
    // remain usable.
    EXPECT_EQ(list.move(0, 2), 1);
    EXPECT_EQ(list.entry(1), first);
    EXPECT_EQ(list.move(1, 1), -1);
    // No entry has been made current here, so the fixed entry stands in.
    EXPECT_EQ(&list.currentEntry(), &list.fixedEntry());
    EXPECT_EQ(list.clear(), 2);
}

TEST(GradObj, CopyOptionsTakesTheColourAttributesOnly) {
    GradStop target;
    target.flags = 0x8 | GradStop::kKey;
    target.weight = 5;
    GradStop source;
    source.flags = GradStop::kOpacity | 0x1;
    source.colorSource = 2;
    source.color = 0x80112233;
    // The opacity bit arrives from the source, while the target's bit 0x8 and its weight stay, so
    // copying colour attributes cannot shift any stop.
    target.copyOptions(source);
    EXPECT_EQ(target.flags, 0x8 | GradStop::kOpacity | 0x1);
    EXPECT_EQ(target.colorSource, 2);
    EXPECT_EQ(target.color, 0x80112233u);
    EXPECT_EQ(target.weight, 5);
}

} // namespace
} // namespace morvane
