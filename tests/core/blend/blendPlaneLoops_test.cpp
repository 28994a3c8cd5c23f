/*
 * Checks the row loops that blend one, three or four byte planes by running them on small random
 * images and comparing the bytes with a formula for one pixel. Planes owns the bytes and hands out
 * row pointers with a positive or negative step, and mirrored() turns its stored rows over so that
 * a bottom-up run can be checked in top-down coordinates. The middle test drives a table of loops,
 * each with its number of changed planes and its weight function. The tests on either side cover
 * empty areas and the weights 0 and 255.
 */
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "core/blend/blendPixel.h"
#include "core/blend/blendPlaneLoops_p.h"
#include "support/blendTestSupport.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// A planar image of four planes of width x height bytes, stored top-down or bottom-up.
struct Planes {
    std::int32_t width, height;
    std::vector<std::uint8_t> data[4];

    // The four planes draw from one generator in turn, so they differ from each other, while the
    // same size and seed give the same image again.
    Planes(std::int32_t w, std::int32_t h, std::uint32_t seed) : width(w), height(h) {
        std::mt19937 rng(seed);
        for (auto &plane : data) {
            plane.resize(std::size_t(w) * h);
            for (auto &b : plane)
                b = std::uint8_t(rng());
        }
    }
    // Here y counts stored rows, whatever order a loop walked them in, so a bottom-up result has
    // to be mirrored before it is read in picture coordinates.
    std::uint8_t at(int p, int x, int y) const { return data[p][std::size_t(y) * width + x]; }
    // Rows seen top-down; with bottomUp the first row pointer is the last stored row and the
    // step is negative, as for a bottom-up image.
    PlaneRows rows(bool bottomUp) {
        // The pointers lead into this object's vectors and hold only while it lives and its planes
        // are not resized.
        PlaneRows r;
        for (int p = 0; p < 4; ++p) {
            // For 37 x 5 bottom-up, row 0 starts at byte 4 * 37 = 148 and the step is -37, so the
            // fifth row ends up at byte 0.
            r.row[p] = data[p].data() + (bottomUp ? std::size_t(height - 1) * width : 0);
            r.step[p] = bottomUp ? -width : width;
        }
        return r;
    }
    // The same picture stored mirrored, so that a bottom-up walk sees the rows in order.
    Planes mirrored() const {
        // The copy is there for its size, as the loops overwrite all of its bytes. Mirroring twice
        // gives the first image back.
        Planes m = *this;
        for (int p = 0; p < 4; ++p)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    m.data[p][std::size_t(height - 1 - y) * width + x] = at(p, x, y);
        return m;
    }
};

class BlendPlaneLoops : public ::testing::Test {};

TEST_F(BlendPlaneLoops, EmptyAreasChangeNothingAndSucceed) {
    Planes base(5, 3, 1), blend(5, 3, 2);
    const Planes before = base;
    const std::vector<std::uint8_t> weight(15, 255);
    // One case has rows without pixels, the other has no rows. Weights and opacity are 255 and the
    // two images differ, so a stray write would show.
    for (auto [w, h] : {std::pair{0, 3}, std::pair{5, 0}}) {
        EXPECT_TRUE(blendPlaneRows(base.data[0].data(), 5, blend.data[0].data(), 5, weight.data(),
                                   5, w, h));
        EXPECT_TRUE(blendPlanarRows(base.rows(false), blend.rows(false), 255, w, h));
        EXPECT_TRUE(
            blendThreePlanesMasked(base.rows(false), blend.rows(false), weight.data(), 5, w, h));
        EXPECT_TRUE(
            blendFourPlanesMasked(base.rows(false), blend.rows(false), weight.data(), 5, w, h));
        EXPECT_TRUE(blendThreePlanesByAlpha(base.rows(false), blend.rows(false), 255, w, h));
        EXPECT_TRUE(fillBehindThreePlanes(base.rows(false), blend.rows(false), w, h));
    }
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(base.data[p], before.data[p]);
}

// Runs every loop on top-down images and on their bottom-up mirrors and checks each pixel
// against the per-element formula.
TEST_F(BlendPlaneLoops, EveryLoopBlendsEachPixelByItsWeightInBothRowOrders) {
    constexpr int kW = 37, kH = 5;
    const Planes base0(kW, kH, 11), blend0(kW, kH, 12), weights0(kW, kH, 13);
    const std::uint32_t opacity = 0x1C9; // only the low byte (0xC9) counts for the constant forms
    for (bool bottomUp : {false, true}) {
        SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
        // Returns a new image in both cases, so the loops never write to base0, blend0 or
        // weights0, which the expected values are taken from.
        auto prepare = [&](const Planes &p) { return bottomUp ? p.mirrored() : p; };
        // Has to live as long as the table below, whose lambdas read its bytes through w and ws.
        Planes weights = prepare(weights0);
        const std::uint8_t *w = weights.rows(bottomUp).row[0];
        const std::ptrdiff_t ws = weights.rows(bottomUp).step[0];

        struct Loop {
            const char *name;
            int planesChanged;
            std::function<bool(Planes &, Planes &)> run;
            // Takes top-down coordinates and reads the unmirrored images, so one formula serves
            // both row orders.
            std::function<std::uint32_t(int x, int y)> weight; // 0..255 per pixel
        };
        const std::vector<Loop> loops = {
            {"blendPlaneRows", 1,
             [&](Planes &b, Planes &s) {
                 return blendPlaneRows(b.rows(bottomUp).row[0], b.rows(bottomUp).step[0],
                                       s.rows(bottomUp).row[0], s.rows(bottomUp).step[0], w, ws, kW,
                                       kH);
             },
             [&](int x, int y) { return std::uint32_t(weights0.at(0, x, y)); }},
            {"blendPlanarRows", 3,
             [&](Planes &b, Planes &s) {
                 // Passes the whole 0x1C9 = 457, while the expected weight is 457 & 255 = 201.
                 return blendPlanarRows(b.rows(bottomUp), s.rows(bottomUp), opacity, kW, kH);
             },
             [&](int, int) { return opacity & 0xFF; }},
            {"blendThreePlanesMasked", 3,
             [&](Planes &b, Planes &s) {
                 return blendThreePlanesMasked(b.rows(bottomUp), s.rows(bottomUp), w, ws, kW, kH);
             },
             [&](int x, int y) { return std::uint32_t(weights0.at(0, x, y)); }},
            {"blendFourPlanesMasked", 4,
             [&](Planes &b, Planes &s) {
                 return blendFourPlanesMasked(b.rows(bottomUp), s.rows(bottomUp), w, ws, kW, kH);
             },
             [&](int x, int y) { return std::uint32_t(weights0.at(0, x, y)); }},
            {"blendThreePlanesByAlpha", 3,
             [&](Planes &b, Planes &s) {
                 // The weight is the blend image's own alpha scaled by the constant: alpha 255
                 // gives 201, alpha 0 gives 0.
                 return blendThreePlanesByAlpha(b.rows(bottomUp), s.rows(bottomUp), 0xC9, kW, kH);
             },
             [&](int x, int y) { return div255(blend0.at(3, x, y) * 0xC9u); }},
            {"fillBehindThreePlanes", 3,
             [&](Planes &b, Planes &s) {
                 // The weight is what the base alpha leaves free. It is read from base0, the state
                 // before the run.
                 return fillBehindThreePlanes(b.rows(bottomUp), s.rows(bottomUp), kW, kH);
             },
             [&](int x, int y) { return 255u - base0.at(3, x, y); }},
        };
        for (const Loop &loop : loops) {
            SCOPED_TRACE(loop.name);
            // Fresh copies for each loop, so that one loop's result is not the next one's input.
            Planes base = prepare(base0), blend = prepare(blend0);
            ASSERT_TRUE(loop.run(base, blend));
            if (bottomUp)
                base = base.mirrored();
            // Planes from planesChanged upwards are compared too and must still hold their old
            // bytes.
            for (int p = 0; p < 4; ++p)
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x) {
                        const std::uint32_t d = base0.at(p, x, y);
                        const std::uint32_t want =
                            p < loop.planesChanged
                                ? mix255(d, blend0.at(p, x, y), loop.weight(x, y))
                                : d;
                        ASSERT_EQ(base.at(p, x, y), want)
                            << "plane " << p << " at " << x << "," << y;
                    }
        }
    }
}

TEST_F(BlendPlaneLoops, AlphaAndFillBehindEnds) {
    Planes base(9, 2, 21), blend(9, 2, 22);
    const Planes before = base;
    // The blend alphas are random here, so it is opacity 0 that has to bring each weight to 0. The
    // base stays as it was and can serve the next call.
    EXPECT_TRUE(blendThreePlanesByAlpha(base.rows(false), blend.rows(false), 0, 9, 2));
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(base.data[p], before.data[p]);
    // Full opacity and full blend alpha copy the blend colour.
    std::fill(blend.data[3].begin(), blend.data[3].end(), 255);
    EXPECT_TRUE(blendThreePlanesByAlpha(base.rows(false), blend.rows(false), 255, 9, 2));
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(base.data[p], blend.data[p]);
    EXPECT_EQ(base.data[3], before.data[3]);

    // Fill behind: opaque base pixels stay, transparent ones take the blend colour.
    Planes under(9, 2, 23);
    // Alpha is 0 at even and 255 at odd indices. With a width of 9 the second row starts at index
    // 9, so the pattern is a checkerboard.
    for (std::size_t i = 0; i < under.data[3].size(); ++i)
        under.data[3][i] = i % 2 ? 255 : 0;
    const Planes underBefore = under;
    EXPECT_TRUE(fillBehindThreePlanes(under.rows(false), blend.rows(false), 9, 2));
    for (int p = 0; p < 3; ++p)
        for (std::size_t i = 0; i < under.data[p].size(); ++i)
            EXPECT_EQ(under.data[p][i], i % 2 ? underBefore.data[p][i] : blend.data[p][i]);
    // Filling behind changes colours and leaves the base alpha alone, even where a transparent
    // pixel took a colour.
    EXPECT_EQ(under.data[3], underBefore.data[3]);
}

} // namespace
} // namespace morvane
