/*
 * Checks the seed fills against a slow flood fill that is simple enough to check by eye. Each
 * painted case runs through a reference that decides which pixels join and through the filler
 * under test, and the two masks are compared pixel by pixel. The remaining tests pin down what
 * such a comparison can't show: block states, graded values, the soft edge, and the result codes 1
 * for a fill, 0 for a seed outside the image and -1 for a failure. Threshold, box and block
 * queries are read after a fill, since they describe the last one.
 */
#include "core/tools/seedFillEngine.h"

#include "core/base/channel.h"
#include "support/fillTestImages.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace morvane {
namespace {

using filltest::FillImages;

// The distance rules written out plainly, for the reference fill.
std::uint32_t channelOf(std::uint32_t v, int i) {
    // Channel 0 is the lowest byte and 3 would be alpha: channel 2 of 0xFF123456 is 0x12.
    return (v >> (8 * i)) & 0xFF;
}
// Blends p over an opaque background, one channel at a time with truncating division, and leaves
// the top byte 0. 0x80FFFFFF over black gives 255 * 128 / 255 = 128 in each channel, so 0x808080.
std::uint32_t over(std::uint32_t background, std::uint32_t p) {
    const std::uint32_t a = p >> 24;
    std::uint32_t out = 0;
    for (int i = 0; i < 3; ++i)
        out |= ((channelOf(background, i) * (255 - a) + channelOf(p, i) * a) / 255) << (8 * i);
    return out;
}
// Fixes the measure once from the seed pixel, so that later distances depend only on the pixel
// asked about. Distances are squared and are compared with 2 * t * t.
struct Reference {
    explicit Reference(std::uint32_t seed) {
        // A fully transparent seed has no visible colour, so in this mode the colour bits of both
        // seed and pixels are ignored.
        alphaMode = (seed >> 24) == 0;
        // The weights add up to 65536, so the shift by 16 brings the sum back to 0..255: white
        // gives exactly 255. The seed's alpha plays no part here.
        const std::uint32_t grey =
            (19595 * channelOf(seed, 2) + 38469 * channelOf(seed, 1) + 7472 * channelOf(seed, 0)) >>
            16;
        // A light seed is judged over black and a dark one over white, so a half-transparent seed
        // stays distinct from its background. Grey 128 itself still counts as dark.
        background = grey > 128 ? 0 : 0xFFFFFF;
        colour = over(background, seed);
    }
    std::uint64_t distance(std::uint32_t p) const {
        const std::uint32_t a = p >> 24;
        // Against a limit of 2 * t * t this comes down to a <= t: with tolerance 20, alpha 20
        // joins and alpha 21 does not.
        if (alphaMode)
            return 2ull * a * a;
        // 3 * 256 * 256, just above the largest colour distance 3 * 255 * 255 = 195075. Tolerance
        // 313 allows 195938 and leaves such pixels out; 314 allows 197192 and takes them.
        if (a == 0)
            return 196608;
        const std::uint32_t c = over(background, p);
        std::uint64_t sum = 0;
        for (int i = 0; i < 3; ++i) {
            // Widening to a signed type comes first, because the channels are unsigned and a
            // darker pixel would otherwise wrap around.
            const std::int64_t d = std::int64_t(channelOf(c, i)) - channelOf(colour, i);
            sum += std::uint64_t(d * d);
        }
        return sum;
    }
    bool alphaMode;
    std::uint32_t background;
    std::uint32_t colour;
};

// A plain 4-connected flood fill: which pixels join, and their bounding box.
std::vector<bool> bruteForce(FillImages &f, Point seed, std::int32_t tolerance, bool useLimit,
                             Box &box) {
    const Box r = f.rect;
    // One flag per pixel, row by row, indexed relative to the rectangle's corner because x and y
    // may be negative.
    std::vector<bool> in(std::size_t(r.w) * r.h, false);
    const Reference ref(f.src(seed.x, seed.y));
    // Clamped before the cast: squaring a converted -50 would wrap round to 2500 and act like
    // tolerance 50 instead of 0.
    const std::uint64_t t = std::uint64_t(std::max(tolerance, 0));
    const auto joins = [&](std::int32_t x, std::int32_t y) {
        // The inside test must come first, as the flag index and the limit and source reads are
        // only valid within the rectangle. A pixel already taken is refused too, which is what
        // ends the loop below.
        return f.inside(x, y) && !in[std::size_t(y - r.y) * r.w + (x - r.x)] &&
               (!useLimit || f.lim(x, y) != 0) && ref.distance(f.src(x, y)) <= 2 * t * t;
    };
    // Inclusive edges, starting at the seed. If the seed itself does not join, the box still comes
    // out as 1 x 1 there, so callers have to look at the flags before using it.
    Rect bounds{seed.x, seed.y, seed.x, seed.y};
    std::vector<Point> stack;
    if (joins(seed.x, seed.y))
        stack.push_back(seed);
    while (!stack.empty()) {
        const Point p = stack.back();
        stack.pop_back();
        // Tested again after the pop, because several neighbours may have pushed the same pixel
        // before it was taken.
        if (!joins(p.x, p.y))
            continue;
        in[std::size_t(p.y - r.y) * r.w + (p.x - r.x)] = true;
        bounds = {std::min(bounds.left, p.x), std::min(bounds.top, p.y),
                  std::max(bounds.right, p.x), std::max(bounds.bottom, p.y)};
        // Neighbours go on the stack unchecked, even outside the rectangle; the test after the pop
        // drops them. With no diagonal steps, pixels touching only at a corner stay separate.
        stack.push_back({p.x + 1, p.y});
        stack.push_back({p.x - 1, p.y});
        stack.push_back({p.x, p.y + 1});
        stack.push_back({p.x, p.y - 1});
    }
    box = {bounds.left, bounds.top, bounds.right - bounds.left + 1, bounds.bottom - bounds.top + 1};
    return in;
}

using Painter = std::function<void(FillImages &)>;

// Clips pixel by pixel, so a shape may hang over the edge of the image.
void fillRect(FillImages &f, Box b, std::uint32_t c) {
    for (std::int32_t y = b.y; y < b.y + b.h; ++y)
        for (std::int32_t x = b.x; x < b.x + b.w; ++x)
            if (f.inside(x, y))
                f.src(x, y) = c;
}

// Visits pixels row by row from the top left. Painters that draw random numbers rely on this fixed
// order to give the same picture on each run.
void everyPixel(FillImages &f, const std::function<std::uint32_t(std::int32_t, std::int32_t)> &c) {
    for (std::int32_t y = f.rect.y; y < f.rect.y + f.rect.h; ++y)
        for (std::int32_t x = f.rect.x; x < f.rect.x + f.rect.w; ++x)
            f.src(x, y) = c(x, y);
}

// One picture and one fill. The rectangle may start at negative coordinates, and the seed is given
// in those same coordinates.
struct FillCase {
    std::string name;
    Box rect;
    Painter paint;
    Point seed;
    std::int32_t tolerance;
    // Where the limit mask is 0 (nullptr: no limit mask).
    std::function<bool(std::int32_t, std::int32_t)> limitHole;
};

std::vector<FillCase> fillCases() {
    const std::uint32_t white = 0xFFFFFFFF, black = 0xFF000000;
    const auto noise = [](std::uint32_t seed, int colours) {
        // Seed and count are captured by value because the painter outlives this call. The
        // generator is made inside the painter, so painting twice gives the same noise. The count
        // must be 1 to 5 to stay within the palette; transparent pixels need at least 4.
        return [seed, colours](FillImages &f) {
            std::mt19937 rng(seed);
            const std::uint32_t palette[] = {0xFFFFFFFF, 0xFF000000, 0xFF808080, 0x00000000,
                                             0x80FF0000};
            everyPixel(f, [&](std::int32_t, std::int32_t) { return palette[rng() % colours]; });
        };
    };
    // A black square ring on white paper.
    const Painter ring = [=](FillImages &f) {
        // Paper first, then four bars 3 pixels thick. They close off x and y from 23 to 116, so
        // seed (60, 60) must stay inside and seed (0, 10) outside.
        fillRect(f, f.rect, white);
        fillRect(f, {20, 20, 100, 3}, black);
        fillRect(f, {20, 117, 100, 3}, black);
        fillRect(f, {20, 20, 3, 100}, black);
        fillRect(f, {117, 20, 3, 100}, black);
    };
    return {
        {"uniform paper, aligned",
         {0, 0, 192, 128},
         [&](FillImages &f) { fillRect(f, f.rect, white); },
         {5, 5},
         0,
         nullptr},
        {"uniform paper, negative origin",
         {-70, -5, 150, 140},
         [&](FillImages &f) { fillRect(f, f.rect, white); },
         {-66, -1},
         0,
         nullptr},
        {"white with a black ring", {-10, 3, 180, 150}, ring, {60, 60}, 10, nullptr},
        {"outside of the ring", {-10, 3, 180, 150}, ring, {0, 10}, 10, nullptr},
        {"passage along the last row of a block",
         {0, 0, 192, 128},
         [&](FillImages &f) {
             // The engine works in blocks of 64 pixels, so row 63 is the last of the top blocks.
             // The fill has to carry on through that single row and still find the branches going
             // up and down from it.
             fillRect(f, f.rect, black);
             fillRect(f, {2, 63, 150, 1}, white); // along row 63 into blocks to the right
             fillRect(f, {140, 0, 1, 63}, white); // then up, only through row 63
             fillRect(f, {64, 64, 1, 40}, white); // a dead end from column 64 down
         },
         {2, 63},
         0,
         nullptr},
        {"passage along the first column of a block",
         {0, 0, 192, 192},
         [&](FillImages &f) {
             // Column 64 is the first of its block. The only way back to the left is at (63, 130),
             // far below the seed, so the left block is entered from its last column.
             fillRect(f, f.rect, black);
             fillRect(f, {64, 1, 1, 180}, white);
             fillRect(f, {63, 130, 1, 1}, white);
             fillRect(f, {0, 130, 63, 1}, white);
         },
         {64, 1},
         0,
         nullptr},
        {"checkerboard: corners do not connect",
         {0, 0, 80, 70},
         [&](FillImages &f) {
             // Seed (7, 9) has an even sum and is black, so its region is that one pixel.
             everyPixel(
                 f, [&](std::int32_t x, std::int32_t y) { return (x + y) % 2 ? white : black; });
         },
         {7, 9},
         0,
         nullptr},
        {"noise of two colours", {-33, -40, 170, 150}, noise(1, 2), {0, 0}, 0, nullptr},
        {"noise of five colours, tolerance 120",
         {5, 7, 150, 140},
         noise(2, 5),
         {50, 50},
         120,
         nullptr},
        {"transparent seed, alpha up to t",
         {0, 0, 130, 100},
         [&](FillImages &f) {
             // Alpha runs through 0 to 39 with a constant colour; tolerance 20 should take alphas
             // 0 to 20 where they connect.
             everyPixel(f, [&](std::int32_t x, std::int32_t y) {
                 return std::uint32_t((x * 7 + y * 3) % 40) << 24 | 0x123456;
             });
             // Alpha is already 0 here. Clearing the colour as well makes the seed differ from its
             // neighbours in bits that must not count.
             f.src(0, 0) = 0;
         },
         {0, 0},
         20,
         nullptr},
        {"tolerance 313 leaves transparent pixels out",
         {0, 0, 100, 100},
         noise(3, 5),
         {1, 1},
         313,
         nullptr},
        {"tolerance 314 takes transparent pixels",
         {0, 0, 100, 100},
         noise(3, 5),
         {1, 1},
         314,
         nullptr},
        {"negative tolerance counts as 0", {0, 0, 100, 70}, noise(4, 3), {3, 3}, -50, nullptr},
        {"limit mask cuts a uniform paper in two",
         {0, 0, 200, 150},
         [&](FillImages &f) { fillRect(f, f.rect, white); },
         {10, 10},
         0,
         [](std::int32_t x, std::int32_t y) { return x == 100 || (y == 40 && x < 30); }},
        {"limit mask with a single hole in a uniform block",
         {0, 0, 128, 128},
         [&](FillImages &f) { fillRect(f, f.rect, white); },
         {1, 1},
         0,
         [](std::int32_t x, std::int32_t y) { return x == 70 && y == 70; }},
        {"limit mask over noise",
         {-20, -20, 150, 150},
         noise(5, 2),
         {0, 0},
         0,
         [](std::int32_t x, std::int32_t y) { return (x * x + y * y) > 60 * 60; }},
        {"limit mask hole under the seed",
         {0, 0, 64, 64},
         [&](FillImages &f) { fillRect(f, f.rect, white); },
         {5, 5},
         0,
         [](std::int32_t x, std::int32_t y) { return x == 5 && y == 5; }},
    };
}

// The type argument picks the engine or the scan fills. With AlphaScanFill, cases that have a
// limit mask run through LimitScanFill instead, so one call covers both.
template <class Filler> void checkAgainstBruteForce(const char *which) {
    for (const FillCase &c : fillCases()) {
        FillImages f(c.rect);
        c.paint(f);
        // 200 stands for any non-zero limit value: the mask only opens or closes a pixel. Without
        // a hole function the mask is left alone and neither side reads it.
        if (c.limitHole)
            for (std::int32_t y = c.rect.y; y < c.rect.y + c.rect.h; ++y)
                for (std::int32_t x = c.rect.x; x < c.rect.x + c.rect.w; ++x)
                    f.lim(x, y) = c.limitHole(x, y) ? 0 : 200;
        Box expectedBox;
        const std::vector<bool> expected =
            bruteForce(f, c.seed, c.tolerance, c.limitHole != nullptr, expectedBox);
        std::int32_t result;
        Box box;
        if constexpr (std::is_same_v<Filler, SeedFillEngine>) {
            SeedFillEngine engine(f.sourceIF, f.destinationIF, c.limitHole ? &f.limitIF : nullptr);
            result = engine.fill(c.seed, c.tolerance);
            box = engine.box();
        } else if (c.limitHole) {
            LimitScanFill filler(f.sourceIF, f.destinationIF, f.limitIF);
            result = filler.fill(c.seed, c.tolerance);
            box = filler.box();
        } else {
            AlphaScanFill filler(f.sourceIF, f.destinationIF);
            result = filler.fill(c.seed, c.tolerance);
            box = filler.box();
        }
        // A seed that lies under a limit hole also returns 1: the fill ran, though it took no
        // pixel.
        ASSERT_EQ(result, 1) << which << ": " << c.name;
        const bool any = std::find(expected.begin(), expected.end(), true) != expected.end();
        // With no pixel taken, the reference box is only its starting value, so there is nothing
        // to compare.
        if (any) {
            EXPECT_EQ(box, expectedBox) << which << ": " << c.name;
        }
        const Reference ref(f.src(c.seed.x, c.seed.y));
        std::int32_t wrong = 0;
        for (std::int32_t y = c.rect.y; y < c.rect.y + c.rect.h; ++y) {
            for (std::int32_t x = c.rect.x; x < c.rect.x + c.rect.w; ++x) {
                const bool in = expected[std::size_t(y - c.rect.y) * c.rect.w + (x - c.rect.x)];
                const std::uint8_t v = f.dst(x, y);
                // The mask must be non-zero exactly where the reference joined, and 255 where the
                // colour equals the seed's. Other joined pixels may hold any non-zero grade.
                // Mismatches are counted, so a bad case gives one failure and not thousands.
                if ((v != 0) != in || (in && ref.distance(f.src(x, y)) == 0 && v != 255))
                    ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << which << ": " << c.name;
    }
}

TEST(SeedFillEngine, MatchesPlainFloodFill) {
    checkAgainstBruteForce<SeedFillEngine>("engine");
}

TEST(ScanFill, MatchesPlainFloodFill) {
    checkAgainstBruteForce<AlphaScanFill>("scan fill");
}

TEST(SeedFillEngine, SeedOutsideTheRectangleWritesNothing) {
    FillImages f({-64, 0, 100, 50});
    SeedFillEngine engine(f.sourceIF, f.destinationIF, nullptr);
    // The rectangle covers x from -64 to 35, so 36 and -65 are the first columns outside on either
    // side. Its columns of blocks are -1, a full one, and 0, which is only partly covered.
    EXPECT_EQ(engine.fill({36, 0}, 10), 0);
    EXPECT_EQ(engine.fill({-65, 10}, 10), 0);
    EXPECT_EQ(engine.firstColumn(), -1);
    EXPECT_EQ(engine.columns(), 2);
}

TEST(SeedFillEngine, UniformBlocksFilledInOneValue) {
    FillImages f({0, 0, 128, 64});
    fillRect(f, f.rect, 0xFF202020);
    f.src(100, 30) = 0xFF242020; // a near colour: block 1 is scanned, with graded values
    SeedFillEngine engine(f.sourceIF, f.destinationIF, nullptr);
    ASSERT_EQ(engine.fill({3, 3}, 10), 1);
    // State 1 is the block filled whole with a single value; state 2 is the one that was scanned
    // pixel by pixel.
    EXPECT_EQ(engine.block(0, 0)->state, 1);
    EXPECT_EQ(engine.block(0, 0)->fillValue, 255);
    EXPECT_EQ(engine.block(1, 0)->state, 2);
    EXPECT_EQ(f.dst(99, 30), 255);
    // One channel differs by 4, a distance of 16 against a threshold of 200: it joins, but with
    // less than full value.
    EXPECT_GT(f.dst(100, 30), 1);
    EXPECT_LT(f.dst(100, 30), 255);
}

TEST(SeedFillEngine, SoftEdgeGrowsTheBoxAndShadesAroundTheRegion) {
    FillImages f({0, 0, 100, 100});
    fillRect(f, f.rect, 0xFF000000);
    fillRect(f, {10, 10, 20, 20}, 0xFFFFFFFF);
    SeedFillEngine engine(f.sourceIF, f.destinationIF, nullptr);
    // Must be set before the fill. The region 10..29 then reports a box two pixels larger on each
    // side, 8..31, although the shading reaches only one pixel out: column 8 stays 0.
    engine.setSoftEdge(true);
    ASSERT_EQ(engine.fill({15, 15}, 5), 1);
    EXPECT_EQ(engine.box(), (Box{8, 8, 24, 24}));
    EXPECT_EQ(f.dst(15, 15), 255);
    EXPECT_EQ(f.dst(9, 15), 255); // black line next to the region: 255 minus black's grey
    EXPECT_EQ(f.dst(8, 15), 0);
}

// Sees the destination through a DibBMPIF whose rows can be refused.
class FailingRows final : public DibBMPIF {
public:
    FailingRows(Channel *image, std::int32_t badRow) : DibBMPIF(image, true), badRow_(badRow) {}
    // Refuses one row only, so the fill can begin normally and fails when it asks for that row.
    std::uint8_t *rowAt(std::int32_t x, std::int32_t y) override {
        return y == badRow_ ? nullptr : DibBMPIF::rowAt(x, y);
    }
    // Answers by itself without asking the base class; refusing here denies rows altogether and
    // not just one.
    bool beginRows(std::int32_t capacity) override { return refuseRows_ ? false : capacity > 0; }
    bool refuseRows_ = false;

private:
    std::int32_t badRow_;
};

TEST(SeedFillEngine, ABlockThatFailsFailsTheFillAndLeavesNothing) {
    struct Case {
        const char *name;
        bool noisy; // mixed blocks (scanned) or uniform ones
        bool refuseRows;
    } cases[] = {{"scanned block", true, false},
                 {"uniform block", false, false},
                 {"rows refused", false, true}};
    for (const Case &c : cases) {
        // Row 150 lies in the third row of blocks, away from the seed at the top. The fill must
        // return -1 and leave the whole mask 0, not just the bad row.
        FillImages f({0, 0, 200, 200});
        std::mt19937 rng(7);
        everyPixel(f, [&](std::int32_t, std::int32_t) {
            return c.noisy && rng() % 8 == 0 ? 0xFF000000 : 0xFFFFFFFF;
        });
        Channel mask;
        ASSERT_TRUE(mask.create(200, 200, true));
        // Starts from a known zero mask, so any other value found afterwards was written by the
        // fill.
        mask.fillAll(0);
        FailingRows destination(&mask, 150);
        destination.refuseRows_ = c.refuseRows;
        SeedFillEngine engine(f.sourceIF, destination, nullptr);
        EXPECT_EQ(engine.fill({0, 0}, 0), -1) << c.name;
        std::int32_t written = 0;
        for (std::int32_t y = 0; y < 200; ++y)
            for (std::int32_t x = 0; x < 200; ++x)
                written += *mask.getPixelPtr(x, y) != 0;
        EXPECT_EQ(written, 0) << c.name;
    }
}

TEST(SeedFillEngine, RefusesImagesOfTheWrongKind) {
    FillImages f({0, 0, 64, 64});
    // A mask cannot serve as the source, nor a colour image as the destination or limit. That is a
    // failure, -1, and not the 0 of a seed outside.
    SeedFillEngine swapped(f.destinationIF, f.sourceIF, nullptr);
    EXPECT_EQ(swapped.fill({1, 1}, 0), -1);
    SeedFillEngine badLimit(f.sourceIF, f.destinationIF, &f.sourceIF);
    EXPECT_EQ(badLimit.fill({1, 1}, 0), -1);
}

TEST(ScanFill, FillValuesFollowTheDistance) {
    // The picture doesn't matter here; the fill is run because it sets the threshold that
    // fillValue grades against.
    FillImages f({0, 0, 1, 1});
    AlphaScanFill filler(f.sourceIF, f.destinationIF);
    ASSERT_EQ(filler.fill({0, 0}, 10), 1); // threshold 200
    EXPECT_EQ(filler.threshold(), 200u);
    EXPECT_EQ(filler.fillValue(0), 255);
    // The values fit 255 * (200 - d) / 200 rounded down: 253.7 gives 253 and 127.5 gives 127. At d
    // = 200 that would be 0, but a joined pixel must stay visible in the mask, hence 1.
    EXPECT_EQ(filler.fillValue(1), 253);
    EXPECT_EQ(filler.fillValue(100), 127);
    EXPECT_EQ(filler.fillValue(199), 1);
    EXPECT_EQ(filler.fillValue(200), 1);
    // 2 * 65535 * 65535 is 8589672450, about twice what 32 bits hold.
    ASSERT_EQ(filler.fill({0, 0}, 65535), 1); // 2 t² saturates instead of wrapping
    EXPECT_EQ(filler.threshold(), 0xFFFFFFFFu);
}

TEST(ScanFill, PixelDistance) {
    // The colour bits match exactly, yet alpha 0 gives the fixed distance for transparent pixels.
    EXPECT_EQ(pixelDistance(0x00FFFFFF, 0xFFFFFF, 0), 196608u);
    EXPECT_EQ(pixelDistance(0xFF010203, 0x000000, 0), 1u + 4 + 9);
    // Half-transparent white over black is (128, 128, 128).
    EXPECT_EQ(pixelDistance(0x80FFFFFF, 0x808080, 0), 0u);
}

} // namespace
} // namespace morvane
