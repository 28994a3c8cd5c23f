/*
 * Tests the parameters of a screen tone and the pattern fitted to them. The tests fill a
 * ToneParams with tone() and hand it to TonePattern::update(), which builds a cell of two squares
 * with sides S and C. They then read the tone through readRow() or compare it with the pixels of
 * the cell. plane() and at() carry their own expectation, so a refused read fails the test that
 * called them. An accepted update() has to come before any read, because a refused one leaves the
 * pattern invalid. The tests share no state.
 */
#include "core/base/dib32.h"
#include "core/materials/screenTone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace morvane {
namespace {

// Fields not listed here, such as text and autoName, keep the defaults of ToneParams, so a test
// that depends on them sets them itself.
ToneParams tone(std::int32_t shape, float dpi, std::int32_t lines, float density, float angle,
                std::int32_t border = 0) {
    ToneParams p;
    p.shape = shape;
    p.dpi = dpi;
    p.lines = lines;
    p.density = density;
    p.angle = angle;
    p.border = border;
    return p;
}

// The tone plane over [x0, x0 + w) x [y0, y0 + h), read row by row.
std::vector<std::uint8_t> plane(const TonePattern &t, std::int32_t x0, std::int32_t y0,
                                std::int32_t w, std::int32_t h) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h);
    for (std::int32_t y = 0; y < h; ++y)
        EXPECT_TRUE(t.readRow(t.readSource(), x0, y0 + y, out.data() + y * w, w));
    return out;
}

std::uint8_t at(const TonePattern &t, std::int32_t x, std::int32_t y) {
    // Starts at 0 so that a refused read, which EXPECT_TRUE does not stop at, still returns a
    // defined value.
    std::uint8_t v = 0;
    EXPECT_TRUE(t.readRow(t.readSource(), x, y, &v, 1));
    return v;
}

TEST(ToneParams, FormatsClampsAndCompares) {
    ToneParams p = tone(0, 600.0f, 60, 30.0f, 45.0f, 5);
    EXPECT_EQ(p.format(), "円(網) 60L 30% 45D 5, 600dpi");
    // Shapes run from 0 to 9. A number beyond them gets a placeholder name instead of an error.
    p.shape = 12;
    EXPECT_EQ(p.format(), "(unknown) 60L 30% 45D 5, 600dpi");

    // One value beyond each limit. NaN compares false with everything, so it needs its own care in
    // clamp(); it ends at the lower limit, 36.
    ToneParams wild = tone(-3, NAN, 200, 150.7f, -5.5f, 99);
    wild.clamp();
    EXPECT_EQ(wild.shape, 0);
    EXPECT_EQ(wild.dpi, 36.0f);
    EXPECT_EQ(wild.lines, 100);
    EXPECT_EQ(wild.border, 40);
    EXPECT_EQ(wild.density, 99.0f);
    EXPECT_EQ(wild.angle, 0.0f);
    // Within the limits density and angle lose their fraction and are not rounded: 12.9 gives 12
    // and 33.6 gives 33.
    ToneParams frac = tone(3, 2000.0f, 1, 12.9f, 33.6f);
    frac.clamp();
    EXPECT_EQ(frac.dpi, 1200.0f);
    EXPECT_EQ(frac.lines, 5);
    EXPECT_EQ(frac.density, 12.0f);
    EXPECT_EQ(frac.angle, 33.0f);

    ToneParams a = tone(2, 300.0f, 20, 40.0f, 0.0f, 10);
    // autoName and text stay out of the comparison, while a border of 10 against 11 makes the two
    // differ.
    ToneParams b = a;
    b.autoName = 0;
    b.text = "my tone";
    EXPECT_TRUE(a.equals(b));
    b.border = 11;
    EXPECT_FALSE(a.equals(b));
}

TEST(ToneParams, DescribeFollowsAutoName) {
    ToneParams p = tone(1, 300.0f, 20, 5.0f, 0.0f, 5);
    p.text = "kept";
    p.autoName = 0;
    EXPECT_EQ(p.describe(), "kept");
    // With autoName set, describe() also stores the generated string in text, so "kept" is lost.
    p.autoName = 1;
    EXPECT_EQ(p.describe(), "円(単) 20L 5% 0D 5, 300dpi");
    EXPECT_EQ(p.text, "円(単) 20L 5% 0D 5, 300dpi");
}

TEST(ToneParams, PackedFormRoundTrips) {
    ToneParams p = tone(9, 355.5f, 42, 37.0f, 15.0f, 12);
    p.autoName = 0;
    // Not initialised, so the zeros expected from byte 20 on have to come from pack() itself.
    std::uint8_t bytes[ToneParams::kPackedSize];
    p.pack(bytes);
    EXPECT_EQ(bytes[0], 9);
    EXPECT_EQ(bytes[1], 1); // shape in range, no auto text
    EXPECT_EQ(bytes[6], 42);
    EXPECT_EQ(bytes[10], 12);
    for (std::size_t i = 20; i < ToneParams::kPackedSize; ++i)
        EXPECT_EQ(bytes[i], 0);
    const ToneParams q = ToneParams::unpack(bytes);
    EXPECT_TRUE(q.equals(p));
    // Checked separately because equals() ignores autoName.
    EXPECT_EQ(q.autoName, 0);
}

TEST(TonePattern, FindRepeatPicksTheSmallestError) {
    // Both sides are 7.071, which is 0.071 from a whole number; doubled they are 14.142, already
    // 0.142 away.
    const float s45 = 10.0f * std::sin(0.785398163f);
    EXPECT_EQ(TonePattern::findRepeat(s45, s45), 1); // no error below 0.05, smallest at m = 1
    // The sides are 2.588 and 9.659. Tripled they become 7.765 and 28.978, the second only 0.022
    // from 29.
    const float s15 = 10.0f * std::sin(0.261799388f), c15 = 10.0f * std::cos(0.261799388f);
    EXPECT_EQ(TonePattern::findRepeat(s15, c15), 3);
    EXPECT_EQ(TonePattern::findRepeat(0.0f, 300.0f), 1); // too large for any repeat
}

// One row of expected results. The period is sqrt(s² + c²) / m and the angle is that of the vector
// (c, s): for m = 3, s = 7, c = 29 this gives 29.833 / 3 = 9.944 and 13.57 degrees, not the 15
// asked for.
struct GeometryCase {
    float dpi;
    std::int32_t lines;
    float angle;
    std::int32_t m, s, c;
    float period, actualAngle;
};

TEST(TonePattern, FitsTheSupercell) {
    const GeometryCase cases[] = {
        {600.0f, 60, 45.0f, 1, 7, 7, 9.8995f, 45.0f},
        {600.0f, 85, 45.0f, 1, 5, 5, 7.0711f, 45.0f},
        {600.0f, 60, 15.0f, 3, 7, 29, 9.9443f, 13.57f},
        {600.0f, 60, 0.0f, 1, 0, 10, 10.0f, 0.0f},
        {600.0f, 60, 90.0f, 1, 10, 0, 10.0f, 90.0f},
    };
    for (const auto &g : cases) {
        SCOPED_TRACE(testing::Message() << g.dpi << "/" << g.lines << "/" << g.angle);
        TonePattern t;
        ASSERT_TRUE(t.update(tone(0, g.dpi, g.lines, 50.0f, g.angle)));
        EXPECT_EQ(t.repeat(), g.m);
        EXPECT_EQ(t.sideS(), g.s);
        EXPECT_EQ(t.sideC(), g.c);
        EXPECT_NEAR(t.period(), g.period, 1e-3);
        EXPECT_NEAR(t.actualAngle(), g.actualAngle, 1e-2);
        // The squares lie side by side, so the cell is as wide as both and as tall as the larger:
        // 7 and 29 make 36 by 29.
        EXPECT_EQ(t.cell().width, g.s + g.c);
        EXPECT_EQ(t.cell().height, std::max(g.s, g.c));
    }
}

TEST(TonePattern, RefusesBadParameters) {
    const ToneParams bad[] = {
        tone(0, 36.0f, 100, 50.0f, 45.0f),  // period below 3 after fitting
        tone(0, 1200.0f, 5, 50.0f, 45.0f),  // period above 128
        tone(10, 600.0f, 60, 50.0f, 45.0f), // shape outside the table
        tone(0, 600.0f, 60, 0.0f, 45.0f),   // density 0
        tone(0, 600.0f, 60, 100.0f, 45.0f), // density 100
        tone(0, NAN, 60, 50.0f, 45.0f),     tone(0, 600.0f, 60, NAN, 45.0f),
    };
    // update() does not clamp for its caller: a density of 100 is refused here, although clamp()
    // would cut it to 99, which is accepted.
    for (const auto &p : bad) {
        TonePattern t;
        EXPECT_FALSE(t.update(p));
        EXPECT_FALSE(t.isValid());
    }
    TonePattern t;
    ASSERT_TRUE(t.update(tone(0, 600.0f, 60, 50.0f, 45.0f)));
    // A refused update also ends the validity of a pattern that was good before; the earlier cell
    // cannot be read on.
    EXPECT_FALSE(t.update(tone(0, 1200.0f, 5, 50.0f, 45.0f)));
    EXPECT_FALSE(t.isValid());
    std::uint8_t v;
    EXPECT_FALSE(t.readRow(t.cell(), 0, 0, &v, 1));
}

// Every shape at several angles, read far from the origin and across it: the plane repeats
// with the lattice vectors (C, -S) and (S, C), so neighbouring cells meet without seams.
TEST(TonePattern, PlaneIsPeriodicWithTheCellLattice) {
    // At 0 and 90 degrees one of the two squares has side 0, so the cell is a single square.
    const float angles[] = {0.0f, 15.0f, 30.0f, 45.0f, 62.0f, 90.0f};
    for (std::int32_t shape = 0; shape < 10; ++shape) {
        for (float angle : angles) {
            SCOPED_TRACE(testing::Message() << "shape " << shape << " angle " << angle);
            TonePattern t;
            ASSERT_TRUE(t.update(tone(shape, 600.0f, 53, 37.0f, angle, 3)));
            const std::int32_t s = t.sideS(), c = t.sideC();
            // The start is negative, so positions below zero must be brought into the cell
            // correctly too.
            const std::int32_t x0 = -97, y0 = -61, w = 2 * (s + c) + 3, h = 2 * (s + c) + 5;
            const auto base = plane(t, x0, y0, w, h);
            const auto shiftA = plane(t, x0 + c, y0 - s, w, h);
            const auto shiftB = plane(t, x0 + s, y0 + c, w, h);
            // The sum of 1000 steps by (C, -S) and 7 by (S, C), far enough to show a drift that
            // one step would hide.
            const auto far = plane(t, x0 + 1000 * c + 7 * s, y0 - 1000 * s + 7 * c, w, h);
            EXPECT_EQ(base, shiftA);
            EXPECT_EQ(base, shiftB);
            EXPECT_EQ(base, far);
        }
    }
}

// A pixel of the plane is the cell pixel its position reaches by lattice steps; row reads
// of any length agree with single-pixel reads (the copies across square edges are right).
TEST(TonePattern, RowsMatchTheCellPixelByPixel) {
    const float angles[] = {0.0f, 20.0f, 45.0f, 71.0f, 90.0f};
    for (float angle : angles) {
        SCOPED_TRACE(testing::Message() << "angle " << angle);
        TonePattern t;
        ASSERT_TRUE(t.update(tone(2, 600.0f, 47, 45.0f, angle, 8)));
        // off is the plane row on which row 0 of the cell lies, hence its subtraction from y
        // below.
        const std::int32_t s = t.sideS(), c = t.sideC(), off = t.rowOffset();
        const std::int32_t w = 3 * (s + c);
        for (std::int32_t y = -20; y < 20; ++y) {
            std::vector<std::uint8_t> row(static_cast<std::size_t>(w));
            // Reads from cell() and not readSource(), since the pixels are compared with the cell
            // itself.
            ASSERT_TRUE(t.readRow(t.cell(), -31, y, row.data(), w));
            for (std::int32_t i = 0; i < w; ++i) {
                const std::int32_t x = -31 + i;
                // Search the lattice translate that lands in one of the two squares.
                bool found = false;
                // The steps (C, -S) and (S, C) span an area of C² + S², just that of the two
                // squares, so their translates tile the plane. Four steps each way suffice for
                // this window; the assertion on found tells if a larger one outgrows them.
                for (std::int32_t a = -4; a <= 4 && !found; ++a)
                    for (std::int32_t b = -4; b <= 4 && !found; ++b) {
                        const std::int32_t px = x + a * c + b * s;
                        const std::int32_t py = y - a * s + b * c - off;
                        const bool inS = px >= 0 && px < s && py >= 0 && py < s;
                        const bool inC = px >= s && px < s + c && py >= 0 && py < c;
                        if (inS || inC) {
                            ASSERT_EQ(row[i], *t.cell().getPixelPtr(px, py))
                                << "at " << x << "," << y;
                            found = true;
                        }
                    }
                ASSERT_TRUE(found);
            }
        }
    }
}

TEST(TonePattern, CoverageFollowsTheDensityForEveryShape) {
    for (std::int32_t shape = 0; shape < 10; ++shape) {
        for (float density : {1.0f, 10.0f, 35.0f, 50.0f, 80.0f, 99.0f}) {
            SCOPED_TRACE(testing::Message() << "shape " << shape << " density " << density);
            TonePattern t;
            ASSERT_TRUE(t.update(tone(shape, 600.0f, 60, density, 30.0f, 0)));
            // Mean ink over the stored squares, which hold exactly one supercell.
            const std::int32_t s = t.sideS(), c = t.sideC();
            double sum = 0;
            std::int64_t n = 0;
            // The cell is a rectangle around two squares of different height, so the pixels beside
            // the smaller one belong to neither and would distort the mean.
            for (std::int32_t y = 0; y < std::max(s, c); ++y)
                for (std::int32_t x = 0; x < s + c; ++x)
                    if ((x < s && y < s) || (x >= s && y < c)) {
                        sum += *t.cell().getPixelPtr(x, y);
                        ++n;
                    }
            EXPECT_NEAR(100.0 * sum / (255.0 * static_cast<double>(n)), density, 2.5);
        }
    }
}

TEST(TonePattern, WindowIsClippedAtTheDensityEnds) {
    TonePattern t;
    // A border of 40 around a density of 1 reaches below 0, and around 99 it reaches above 100, so
    // both updates have to cut it.
    ASSERT_TRUE(t.update(tone(0, 600.0f, 60, 1.0f, 45.0f, 40)));
    const auto &lv = t.levels();
    EXPECT_LE(lv[0].threshold, lv[1].threshold);
    EXPECT_LE(lv[99].threshold, lv[100].threshold);
    // Only the density changes: the spots are kept and the window moves.
    ASSERT_TRUE(t.update(tone(0, 600.0f, 60, 99.0f, 45.0f, 40)));
    std::int64_t ink = 0;
    for (std::int32_t y = 0; y < t.cell().height; ++y)
        for (std::int32_t x = 0; x < t.cell().width; ++x)
            ink += *t.cell().getPixelPtr(x, y);
    EXPECT_GT(ink, 0);
}

TEST(TonePattern, DotCentresCarryTheInk) {
    // A round dot of 20 % at angle 0: the centre of each period is inked, the corners bare.
    TonePattern t;
    ASSERT_TRUE(t.update(tone(0, 600.0f, 60, 20.0f, 0.0f, 0)));
    // The loops rely on a period of 10 by 10 pixels, where one pixel is 1 % and a density of 20
    // means about 20 inked pixels.
    ASSERT_EQ(t.sideC(), 10);
    std::int32_t inked = 0;
    for (std::int32_t y = 0; y < 10; ++y)
        for (std::int32_t x = 0; x < 10; ++x)
            inked += at(t, x, y) == 255;
    EXPECT_NEAR(inked, 20, 4); // symmetric ties come in groups of four
    EXPECT_EQ(at(t, 0, 0), 0);
    // The centre of ten pixels falls between 4 and 5, so this is one of the four middle pixels.
    EXPECT_EQ(at(t, 4, 4), 255);
}

TEST(TonePattern, RendersThroughTheRowWriters) {
    TonePattern t;
    ASSERT_TRUE(t.update(tone(3, 600.0f, 40, 50.0f, 45.0f, 2)));
    Channel grey;
    ASSERT_TRUE(grey.create(23, 9, true));
    // The two numbers are the plane position of the target's first pixel: target (0, 0) shows
    // plane (-5, 7).
    ASSERT_TRUE(t.render(grey, -5, 7, toneRowInvert));
    Dib32 colour;
    ASSERT_TRUE(colour.create(23, 9, false));
    ASSERT_TRUE(t.render(colour, -5, 7, toneRowToBGRA));
    for (std::int32_t y = 0; y < 9; ++y)
        for (std::int32_t x = 0; x < 23; ++x) {
            const std::uint8_t v = at(t, x - 5, y + 7);
            ASSERT_EQ(*grey.getPixelPtr(x, y), 255 - v);
            const std::uint8_t *p = colour.getPixelPtr(x, y);
            ASSERT_EQ(p[0], 255 - v);
            ASSERT_EQ(p[1], 255 - v);
            ASSERT_EQ(p[2], 255 - v);
            ASSERT_EQ(p[3], 255);
        }
}

TEST(TonePattern, BrightnessAndContrastGiveTheAdjustedSource) {
    TonePattern t;
    t.adjust.brightness = 40;
    ASSERT_TRUE(t.update(tone(2, 600.0f, 60, 50.0f, 0.0f, 20)));
    ASSERT_TRUE(t.adjusted().isValid());
    // Compares addresses, so it checks which image is read and not whether the pixels agree.
    EXPECT_EQ(&t.readSource(), static_cast<const DibCore *>(&t.adjusted()));
    // No update() follows: readSource() goes by the current brightness each time it is called.
    t.adjust.brightness = 0;
    EXPECT_EQ(&t.readSource(), static_cast<const DibCore *>(&t.cell()));
}

} // namespace
} // namespace morvane
