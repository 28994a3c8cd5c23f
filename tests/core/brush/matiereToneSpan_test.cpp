/*
 * Checks the row steps that a tone span applies to coverage and colour: random thinning by
 * roughness, recolouring by a gradient, and the pattern step. The settings come from the brush
 * parameters, the mapper, the pattern and the span's own switch, and the tests call selectRowOps
 * after changing them so that the routines match. Roughness also carries a random state from row
 * to row. The last test covers a guard that switches the span to gradient filling for one scope.
 */
#include "core/brush/matiereToneSpan.h"
#include "core/brush/penMethodParams.h"
#include "core/materials/gradMapper.h"
#include "core/materials/patternWork.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace morvane {
namespace {

// Predicts the span's random bytes: the state is multiplied and stepped modulo 2^32, and its top
// byte is taken. From state 0 the first states are 1 and 0x08088406, so the first bytes are 0 and
// 8.
std::vector<std::uint8_t> randomBytes(std::uint32_t state, std::size_t n) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 0x8088405u + 1u;
        out.push_back(static_cast<std::uint8_t>(state >> 24));
    }
    return out;
}

struct RoughCase {
    std::uint8_t jitter;
    std::uint8_t percent;
    std::uint8_t density;
    std::uint8_t coverage;
    // The expected byte for a pixel whose random byte r falls below the threshold d.
    std::uint8_t (*thinned)(std::uint32_t r, std::uint32_t c, std::uint32_t d, std::uint32_t e);
};

TEST(MatiereToneSpan, RoughnessThinsThePixelsBelowTheThreshold) {
    const RoughCase cases[] = {
        {0, 100, 0, 200,
         [](std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
             return std::uint8_t{0};
         }},
        {0, 50, 50, 255,
         [](std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
             return std::uint8_t{130}; // 255 x Q[50] = 130 / 255
         }},
        {1, 100, 0, 255,
         [](std::uint32_t r, std::uint32_t, std::uint32_t, std::uint32_t) {
             return static_cast<std::uint8_t>(r); // r x 255 / 255
         }},
        {1, 100, 50, 100,
         [](std::uint32_t r, std::uint32_t c, std::uint32_t d, std::uint32_t e) {
             // t = r (255 - e) / d rounded half to even, plus e; then c x t / 255.
             const std::uint32_t a = r * (255 - e);
             std::uint32_t t = a / d;
             const std::uint32_t twice = 2 * (a % d);
             // A tie goes to the even quotient: 5 / 2 stays at 2, while 7 / 2 goes up to 4.
             if (twice > d || (twice == d && (t & 1)))
                 ++t;
             t = std::min(255u, std::min(255u, t) + e);
             const std::uint32_t x = c * t;
             // Gives the floor of x / 255 without a division for products of two bytes: 254 gives
             // 0, 255 gives 1 and 65025 gives 255.
             return static_cast<std::uint8_t>((x + (x >> 8) + 1) >> 8);
         }},
    };
    for (const RoughCase &c : cases) {
        PenMethodParams brush;
        brush.roughnessJitter = c.jitter;
        brush.roughness = c.percent;
        brush.roughnessDensity = c.density;
        MatiereToneSpan span(&brush, nullptr, nullptr);
        span.selectRowOps();
        const std::uint32_t d = static_cast<std::uint32_t>(span.roughnessThreshold());
        const std::uint32_t e = static_cast<std::uint32_t>(span.roughnessStrength());
        std::vector<std::uint8_t> row(64, c.coverage);
        // Two rows of 32 continue one random sequence.
        span.applyRoughness(row.data(), 32);
        span.applyRoughness(row.data() + 32, 32);
        // One run of 64 bytes from state 0 must explain both calls; a state restarted for the
        // second row would show as mismatches from pixel 32 on.
        const auto r = randomBytes(0, row.size());
        int thinned = 0;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const std::uint8_t want = r[i] < d ? c.thinned(r[i], c.coverage, d, e) : c.coverage;
            EXPECT_EQ(row[i], want)
                << "case " << int(c.jitter) << "/" << int(c.percent) << " at " << i;
            thinned += r[i] < d;
        }
        // The sequence starts with byte 0, so a threshold above 0 thins at least the first pixel.
        // This keeps the loop from passing without ever using the thinned rule.
        EXPECT_GT(thinned, 0);
    }
}

TEST(MatiereToneSpan, PercentThresholdsAndOffSwitch) {
    PenMethodParams brush;
    MatiereToneSpan span(&brush, nullptr, nullptr);
    for (const auto &[percent, byte] :
         std::array<std::pair<int, int>, 5>{{{0, 0}, {1, 5}, {2, 7}, {50, 130}, {99, 254}}}) {
        brush.roughness = static_cast<std::uint8_t>(percent);
        span.selectRowOps();
        EXPECT_EQ(span.roughnessThreshold(), byte) << percent;
    }
    brush.roughness = 0;
    span.selectRowOps();
    std::array<std::uint8_t, 8> row{1, 2, 3, 4, 5, 6, 7, 8};
    const auto before = row;
    span.applyRoughness(row.data(), 8);
    EXPECT_EQ(row, before);
    EXPECT_EQ(span.randomState(), 0u) << "no random draws while roughness is off";
}

struct GradientSpan {
    // Members are built in this order and destroyed in reverse, so the span, which is given a
    // pointer to the mapper, must stay below it.
    GradEntry entry;
    GradMapper mapper;
    MatiereToneSpan span{nullptr, &mapper, nullptr};

    GradientSpan(std::uint32_t first, std::uint32_t second) {
        entry.gradient().setTwoColors(first, second, true);
        GradSettings s;
        EXPECT_TRUE(mapper.init(&entry, &s));
        mapper.setLine({0, 0}, {100 << 16, 0});
    }
};

TEST(MatiereToneSpan, GradientRecoloursAndScalesByItsAlphaOnlyWhenSwitchedOn) {
    GradientSpan g(0x80112233u, 0x80112233u);
    g.span.selectRowOps();
    EXPECT_EQ(g.span.gradientRoutine(), &MatiereToneSpan::identityPixel);
    std::array<std::uint8_t, 3> coverage{255, 255, 10};
    std::array<std::uint32_t, 3> colours{7, 7, 7};
    g.span.applyGradientRow(0, 0, 3, coverage.data(), colours.data());
    EXPECT_EQ(coverage[0], 255);
    EXPECT_EQ(colours[0], 7u);
    EXPECT_TRUE(g.span.keepsColours());

    g.span.setGradientOn(true);
    g.span.selectRowOps();
    EXPECT_EQ(g.span.gradientRoutine(), &MatiereToneSpan::gradientPixel);
    EXPECT_FALSE(g.span.keepsColours());
    // The first call left the arrays as they were, so this one still starts from coverages 255,
    // 255 and 10.
    g.span.applyGradientRow(10, 0, 3, coverage.data(), colours.data());
    EXPECT_EQ(coverage[0], 128);
    // The alpha byte 0x80 is 128 and the product is rounded down: 1280 / 255 gives 5.
    EXPECT_EQ(coverage[2], 10 * 128 / 255);
    EXPECT_EQ(colours[1], 0x80112233u);

    struct Case {
        std::uint32_t colour;
        std::uint32_t coverage;
        std::uint32_t want;
    };
    for (const Case c :
         {Case{0xFF000000u, 77, 77}, Case{0x00000000u, 255, 0}, Case{0x80000000u, 255, 128}}) {
        GradientSpan one(c.colour, c.colour);
        one.span.setGradientOn(true);
        one.span.selectRowOps();
        std::uint32_t colour = 0;
        // Both ends of the gradient have the same colour, so the position does not matter and only
        // the alpha scales the coverage.
        EXPECT_EQ(one.span.applyPixelSteps(5, 5, c.coverage, colour), c.want);
    }
}

TEST(MatiereToneSpan, InactivePatternChangesNothing) {
    MatiereToneSpan span(nullptr, nullptr, nullptr);
    ActivePattern pattern;
    for (ActivePattern *source : {static_cast<ActivePattern *>(nullptr), &pattern}) {
        span.setPatternSource(source);
        span.selectRowOps();
        EXPECT_FALSE(span.patternActive());
        std::array<std::uint8_t, 4> coverage{1, 2, 3, 4};
        std::array<std::uint32_t, 4> colours{5, 6, 7, 8};
        span.applyRowSteps(0, 0, 4, colours.data(), coverage.data());
        EXPECT_EQ(coverage, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
        EXPECT_EQ(colours, (std::array<std::uint32_t, 4>{5, 6, 7, 8}));
    }
}

TEST(MatiereToneSpan, FillGuardRestoresTheSpanAfterAThrow) {
    GradientSpan g(0xFF000000u, 0xFFFFFFFFu);
    ActivePattern pattern;
    pattern.setEnabled(true);
    g.span.setPatternSource(&pattern);
    g.span.selectRowOps();
    try {
        SpanFillGuard guard(g.span);
        EXPECT_TRUE(g.span.gradientOn());
        EXPECT_EQ(g.span.gradientRoutine(), &MatiereToneSpan::gradientPixel);
        EXPECT_FALSE(pattern.isEnabled());
        // Leaving by an exception means the restore has to come from the guard's destructor, which
        // runs before the handler is entered.
        throw 1;
    } catch (int) {
    }
    EXPECT_FALSE(g.span.gradientOn());
    EXPECT_TRUE(pattern.isEnabled());
    // The routine must be back as well as the switches, and the test makes no selectRowOps call of
    // its own after the guard ends.
    EXPECT_EQ(g.span.gradientRoutine(), &MatiereToneSpan::identityPixel);
}

} // namespace
} // namespace morvane
