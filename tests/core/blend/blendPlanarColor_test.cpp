#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/blend/blendPlanarColor.h"

namespace morvane {
namespace {

// A block of W x H pixels in four planes with one row step, plus work planes.
struct Block {
    static constexpr int kW = 6, kH = 5;
    std::vector<std::uint8_t> planes[4];
    Block() {
        for (auto &p : planes)
            p.assign(kW * kH, 0);
    }
    void fill(std::uint32_t seed) {
        std::mt19937 rng(seed);
        for (auto &p : planes)
            for (auto &b : p)
                b = std::uint8_t(rng());
    }
    void setAlphaRow(int y, std::uint8_t v) {
        std::fill(planes[3].begin() + y * kW, planes[3].begin() + (y + 1) * kW, v);
    }
    std::uint8_t *const *rows() {
        ptrs[0] = planes[0].data();
        ptrs[1] = planes[1].data();
        ptrs[2] = planes[2].data();
        ptrs[3] = planes[3].data();
        return ptrs;
    }
    const std::uint8_t *const *crows() { return rows(); }
    std::uint8_t *ptrs[4];
};

struct PlanarCall {
    Block dst, base, source, workA, workB;
    std::int32_t operator()(PlanarColorBlendFn fn) {
        return fn(dst.rows(), Block::kW, Block::kW, Block::kH, base.crows(), Block::kW,
                  source.crows(), Block::kW, workA.rows(), Block::kW, workB.rows(), Block::kW);
    }
};

const PlanarColorBlendFn kAll[] = {blendHuePlanar, blendSaturationPlanar, blendColourPlanar,
                                   blendLuminosityPlanar};

TEST(BlendPlanarColor, TransparentSourceCopiesTheBaseAndConvertsNothing) {
    for (PlanarColorBlendFn fn : kAll) {
        PlanarCall run;
        run.base.fill(1);
        run.source.fill(2);
        for (int y = 0; y < Block::kH; ++y)
            run.source.setAlphaRow(y, 0);
        EXPECT_EQ(run(fn), 0);
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(run.dst.planes[p], run.base.planes[p]);
    }
}

TEST(BlendPlanarColor, OnlyLeadingTransparentRowsAreCopied) {
    for (PlanarColorBlendFn fn : kAll) {
        PlanarCall run;
        run.base.fill(3);
        run.source.fill(4);
        for (int y = 0; y < 3; ++y)
            run.source.setAlphaRow(y, 0);
        run.source.setAlphaRow(4, 0); // a later transparent row is converted all the same
        run.source.planes[3][3 * Block::kW + 5] = 1;
        EXPECT_EQ(run(fn), Block::kH - 3);
        for (int p = 0; p < 3; ++p)
            for (int i = 0; i < 3 * Block::kW; ++i)
                EXPECT_EQ(run.dst.planes[p][i], run.base.planes[p][i]);
    }
}

int maxDifference(const Block &a, const Block &b) {
    int worst = 0;
    for (int p = 0; p < 3; ++p)
        for (std::size_t i = 0; i < a.planes[p].size(); ++i)
            worst = std::max(worst, std::abs(a.planes[p][i] - b.planes[p][i]));
    return worst;
}

TEST(BlendPlanarColor, EqualImagesComeBackUpToConversionRounding) {
    // Every mode gives back the base when base and source are the same picture, within the
    // rounding of an 8-bit round trip through the colour model (studio-range luma has fewer
    // than 256 levels).
    for (PlanarColorBlendFn fn : kAll) {
        PlanarCall run;
        run.base.fill(5);
        run.source = run.base;
        run.source.setAlphaRow(0, 255);
        ASSERT_EQ(run(fn), Block::kH);
        EXPECT_LE(maxDifference(run.dst, run.base), 3);
    }
}

TEST(BlendPlanarColor, EachModeTakesItsChannelsFromTheSource) {
    // Hue: a red source on a darker blue base gives a red of the base's lightness and
    // saturation.
    PlanarCall hue;
    for (int i = 0; i < Block::kW * Block::kH; ++i) {
        hue.base.planes[0][i] = 160, hue.base.planes[1][i] = 40, hue.base.planes[2][i] = 40;
        hue.source.planes[0][i] = 0, hue.source.planes[1][i] = 0, hue.source.planes[2][i] = 255;
        hue.source.planes[3][i] = 255;
    }
    hue(blendHuePlanar);
    EXPECT_NEAR(hue.dst.planes[2][0], 160, 1);
    EXPECT_NEAR(hue.dst.planes[1][0], 40, 1);
    EXPECT_NEAR(hue.dst.planes[0][0], 40, 1);
    // Saturation from a grey source makes the base grey of its own lightness (100).
    PlanarCall sat = hue;
    std::fill(sat.source.planes[0].begin(), sat.source.planes[0].end(), 90);
    std::fill(sat.source.planes[1].begin(), sat.source.planes[1].end(), 90);
    std::fill(sat.source.planes[2].begin(), sat.source.planes[2].end(), 90);
    sat(blendSaturationPlanar);
    for (int p = 0; p < 3; ++p)
        EXPECT_NEAR(sat.dst.planes[p][7], 100, 1);
    // Luminosity gives the base's chroma at the source's luma; colour the source's chroma at
    // the base's luma.
    PlanarCall lum = hue;
    for (int i = 0; i < Block::kW * Block::kH; ++i) {
        lum.base.planes[0][i] = 120, lum.base.planes[1][i] = 100, lum.base.planes[2][i] = 90;
        lum.source.planes[0][i] = 180, lum.source.planes[1][i] = 180, lum.source.planes[2][i] = 180;
    }
    PlanarCall col = lum;
    lum(blendLuminosityPlanar);
    col(blendColourPlanar);
    std::uint8_t base[3], source[3], got[3];
    bgrToYcbcr(120, 100, 90, base);
    bgrToYcbcr(180, 180, 180, source);
    bgrToYcbcr(lum.dst.planes[0][3], lum.dst.planes[1][3], lum.dst.planes[2][3], got);
    EXPECT_NEAR(got[0], source[0], 1);
    EXPECT_NEAR(got[1], base[1], 1);
    EXPECT_NEAR(got[2], base[2], 1);
    bgrToYcbcr(col.dst.planes[0][3], col.dst.planes[1][3], col.dst.planes[2][3], got);
    EXPECT_NEAR(got[0], base[0], 1);
    EXPECT_NEAR(got[1], 128, 1);
    EXPECT_NEAR(got[2], 128, 1);
}

// Exact models of the three colour blends, in doubles on 0..1: hue and saturation exchange
// those channels of the double-hexcone HLS model, colour both chroma channels of BT.601 YCbCr.
// (Luminosity and saturation taken from RGB, as some programs define these modes, give colours
// far from these, up to 200 levels: a different definition, not rounding.)
struct Rgb {
    double r, g, b;
};
void toHlsExact(Rgb c, double &h, double &l, double &s) {
    const double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
    l = (mx + mn) / 2;
    if (d == 0) {
        h = s = 0;
        return;
    }
    s = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    h = c.r == mx ? (c.g - c.b) / d : c.g == mx ? 2 + (c.b - c.r) / d : 4 + (c.r - c.g) / d;
    h = std::fmod(h / 6 + 1, 1.0);
}
Rgb fromHlsExact(double h, double l, double s) {
    const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s, m1 = 2 * l - m2;
    const auto channel = [&](double t) {
        t = std::fmod(t + 1, 1.0);
        return t < 1.0 / 6   ? m1 + (m2 - m1) * 6 * t
               : t < 0.5     ? m2
               : t < 2.0 / 3 ? m1 + (m2 - m1) * (2.0 / 3 - t) * 6
                             : m1;
    };
    return {channel(h + 1.0 / 3), channel(h), channel(h - 1.0 / 3)};
}
Rgb colourExact(Rgb base, Rgb source) {
    const double y = 0.299 * base.r + 0.587 * base.g + 0.114 * base.b;
    const double ys = 0.299 * source.r + 0.587 * source.g + 0.114 * source.b;
    const double r = y + (source.r - ys), b = y + (source.b - ys);
    return {r, (y - 0.299 * r - 0.114 * b) / 0.587, b};
}

TEST(BlendPlanarColor, HueSaturationAndColourFollowTheirColourModels) {
    std::mt19937 rng(11);
    int worst[3] = {};
    for (int i = 0; i < 20000; ++i) {
        std::uint8_t base[4] = {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()), 255};
        std::uint8_t source[4] = {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()),
                                  255};
        const Rgb b{base[2] / 255.0, base[1] / 255.0, base[0] / 255.0};
        const Rgb s{source[2] / 255.0, source[1] / 255.0, source[0] / 255.0};
        double hb, lb, sb, hs, ls, ss;
        toHlsExact(b, hb, lb, sb);
        toHlsExact(s, hs, ls, ss);
        const Rgb expected[3] = {fromHlsExact(hs, lb, sb), fromHlsExact(hb, lb, ss),
                                 colourExact(b, s)};
        const PlanarColorBlendFn modes[3] = {blendHuePlanar, blendSaturationPlanar,
                                             blendColourPlanar};
        for (int m = 0; m < 3; ++m) {
            std::uint8_t out[3], workA[3], workB[3];
            std::uint8_t *dst[3] = {&out[0], &out[1], &out[2]};
            const std::uint8_t *basePlanes[4] = {&base[0], &base[1], &base[2], &base[3]};
            const std::uint8_t *sourcePlanes[4] = {&source[0], &source[1], &source[2], &source[3]};
            std::uint8_t *a[3] = {&workA[0], &workA[1], &workA[2]};
            std::uint8_t *w[3] = {&workB[0], &workB[1], &workB[2]};
            ASSERT_EQ(modes[m](dst, 1, 1, 1, basePlanes, 1, sourcePlanes, 1, a, 1, w, 1), 1);
            const double want[3] = {expected[m].b, expected[m].g, expected[m].r};
            for (int p = 0; p < 3; ++p)
                worst[m] = std::max(
                    worst[m],
                    std::abs(int(std::lround(std::clamp(want[p], 0.0, 1.0) * 255)) - out[p]));
        }
    }
    // The 8-bit planes of the models: a hue step of 1.4 degrees, studio-range chroma.
    EXPECT_LE(worst[0], 4);
    EXPECT_LE(worst[1], 4);
    EXPECT_LE(worst[2], 4);
}

TEST(BlendPlanarColor, ConversionsRoundTripWithinTheirQuantisation) {
    int worstHls = 0, worstYcc = 0;
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 7) {
                std::uint8_t v[3], back[3];
                bgrToHls(std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), v);
                hlsToBgr(v, back);
                worstHls = std::max({worstHls, std::abs(back[0] - b), std::abs(back[1] - g),
                                     std::abs(back[2] - r)});
                bgrToYcbcr(std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), v);
                ycbcrToBgr(v, back);
                worstYcc = std::max({worstYcc, std::abs(back[0] - b), std::abs(back[1] - g),
                                     std::abs(back[2] - r)});
            }
    // An 8-bit hue step is 1.4 degrees, up to 6 levels of a saturated channel.
    EXPECT_LE(worstHls, 4);
    EXPECT_LE(worstYcc, 3);
    // Known points: pure red has hue 0, full saturation, half lightness; grey has no
    // saturation; studio range puts black and white at 16 and 235.
    std::uint8_t v[3];
    bgrToHls(0, 0, 255, v);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 128);
    EXPECT_EQ(v[2], 255);
    bgrToHls(255, 0, 0, v); // blue: 240 degrees
    EXPECT_EQ(v[0], 170);
    bgrToYcbcr(0, 0, 0, v);
    EXPECT_EQ(v[0], 16);
    bgrToYcbcr(255, 255, 255, v);
    EXPECT_EQ(v[0], 235);
    EXPECT_EQ(v[1], 128);
    EXPECT_EQ(v[2], 128);
}

} // namespace
} // namespace morvane
