/*
 * Checks the colour filters and the block runner by filtering seeded noise and comparing the
 * target with values worked out in the tests. FilterImages holds two copies of the pixels: the
 * filters read src and write dst, so srcAt still gives the unfiltered value after a run. The table
 * filters go through checkLayer, which takes a filter call and a per-pixel reference and tries
 * them without and with a selection. The other tests cover greyscale, hue, refused or repeated
 * settings, and how the rectangle and the clip box limit what changes.
 */
#include "core/filters/colourFilters.h"

#include "core/filters/filterRunner.h"
#include "filterTestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

namespace morvane {
namespace {

using test::FilterImages;
using test::maskMix;
using test::noiseAt;

// A layer crossing block boundaries on both axes and starting at a negative x.
const Box kLayer{-10, 5, 150, 90};
// A selection covering part of the layer, with its own edges inside blocks.
const Box kMaskBox{20, 30, 70, 50};

using Pixel = std::array<std::uint8_t, 4>; // blue, green, red, alpha
using Run = std::function<bool(FilterImages &, const PlaneArrayN *, Box &, FilterWork &)>;
using Expect = std::function<std::uint8_t(int plane, const Pixel &)>;

// Pairs a filter call with its reference. expect gets the plane and the four unfiltered bytes and
// returns the filtered byte before any selection is applied; checkLayer does the blending itself,
// so one reference serves both runs.
struct TableCase {
    const char *name;
    Run run;
    Expect expect;
};

// Every pixel of the layer against the reference: filtered where the selection weighs it,
// unfiltered outside the selection.
void checkLayer(const TableCase &c, bool withMask) {
    SCOPED_TRACE(testing::Message() << c.name << (withMask ? " masked" : ""));
    // Margin 0 is enough because these filters work out a pixel from that pixel alone. Pixels and
    // selection use different seeds, 11 and 12, so the weights do not follow the pixel values.
    FilterImages img(kLayer, 0, [](int p, int x, int y) { return noiseAt(11, p, x, y); });
    auto mask = test::makeMask(kMaskBox, [](int x, int y) { return noiseAt(12, 0, x, y); });
    FilterWork work;
    // The rectangle is passed by reference and the filter may shrink it. Here it has to come back
    // whole, even under a selection that covers just part of the layer.
    Box rect = kLayer;
    ASSERT_TRUE(c.run(img, withMask ? mask.get() : nullptr, rect, work));
    EXPECT_EQ(rect, kLayer);
    for (int y = kLayer.y; y < kLayer.y + kLayer.h; ++y)
        for (int x = kLayer.x; x < kLayer.x + kLayer.w; ++x) {
            const Pixel u{img.srcAt(0, x, y), img.srcAt(1, x, y), img.srcAt(2, x, y),
                          img.srcAt(3, x, y)};
            const bool inMask = x >= kMaskBox.x && x < kMaskBox.x + kMaskBox.w && y >= kMaskBox.y &&
                                y < kMaskBox.y + kMaskBox.h;
            for (int p = 0; p < 4; ++p) {
                const std::uint8_t f = c.expect(p, u);
                std::uint8_t expected = f;
                // Under a selection the expected byte is a blend: with u = 100, f = 200 and weight
                // 128 it is (100 * 127 + 200 * 128) / 255 = 150. Planes the filter leaves alone
                // have f equal to u, so blending returns u for them at any weight.
                if (withMask)
                    expected = inMask ? maskMix(u[p], f, noiseAt(12, 0, x, y)) : u[p];
                ASSERT_EQ(img.dstAt(p, x, y), expected) << "plane " << p << " at " << x << "," << y;
            }
        }
}

TEST(ColourFilters, TableFiltersMatchTheirTablesPixelByPixel) {
    // The lambdas below capture by value and are stored in std::function, which copies them.
    // Shared pointers let the copies reach the same tables, and let a non-mutable lambda change
    // what they point to.
    auto bc = std::make_shared<BrightContrastCurves>();
    auto gamma = std::make_shared<GammaTables>();
    auto levels = std::make_shared<LevelParams>();
    // The references use tables built apart from the filter run.
    const auto bcTable = [](int b, int c) {
        // Both settings go in before buildTable, and the 256 entries are copied out because t ends
        // with the lambda.
        BrightContrastCurves t;
        t.reset();
        t.setBrightness(b);
        t.setContrast(c);
        t.buildTable();
        return std::vector<std::uint8_t>(t.table, t.table + 256);
    };
    const auto gammaTable = [](int g) {
        std::vector<std::uint8_t> t(256);
        buildGammaTable(g, t.data());
        return t;
    };
    const auto levelTable = [](LevelSetting s) {
        LevelTable t;
        t.buildTable(s);
        return std::vector<std::uint8_t>(t.table, t.table + 256);
    };
    // The reference tables are built once and copied into the expect lambdas, so nothing a filter
    // does to its own table object can alter them.
    const auto bc1 = bcTable(30, -20), g150 = gammaTable(150), g80 = gammaTable(80),
               g200 = gammaTable(200);
    const LevelSetting lv{0, 20, 150, 230, 10, 240};
    const auto lvT = levelTable(lv);
    const TableCase cases[] = {
        {"brightness/contrast colour",
         [=](FilterImages &i, const PlaneArrayN *m, Box &r, FilterWork &w) {
             // This object is shared by the plain and the masked run and by the next case too.
             // Resetting it makes each run start from the same state.
             bc->reset();
             return filterBrightContrast(*i.dst, i.src, m, r, {30, -20}, *bc, 7, w);
         },
         [=](int p, const Pixel &u) { return p < 3 ? bc1[u[p]] : u[p]; }},
        {"brightness/contrast single colour",
         [=](FilterImages &i, const PlaneArrayN *m, Box &r, FilterWork &w) {
             bc->reset();
             // Bit p of the channel mask stands for plane p. The low four bits of 0x8008 are 8, so
             // alpha (plane 3) is filtered, while 7 in the case above selects blue, green and red.
             return filterBrightContrast(*i.dst, i.src, m, r, {30, -20}, *bc, 0x8008, w);
         },
         [=](int p, const Pixel &u) { return p == 3 ? bc1[u[p]] : u[p]; }},
        {"gamma",
         [=](FilterImages &i, const PlaneArrayN *m, Box &r, FilterWork &w) {
             // Without the reset the masked run would repeat the settings of the plain run, and
             // filterGamma returns false for unchanged settings, which checkLayer treats as a
             // failure.
             gamma->reset();
             // The three values are in red, green, blue order, the reverse of the plane order: 80
             // reaches plane 2 and 150 reaches plane 0. A gamma of 100 leaves green as it was.
             return filterGamma(*i.dst, i.src, m, r, {80, 100, 150}, *gamma, w);
         },
         [=](int p, const Pixel &u) { return p == 0   ? g150[u[0]]
                                             : p == 2 ? g80[u[2]]
                                                      : u[p]; }},
        {"gamma alpha",
         [=](FilterImages &i, const PlaneArrayN *m, Box &r, FilterWork &w) {
             gamma->reset();
             // The first of the three values is the one applied to alpha; the colour planes are
             // expected to stay unchanged.
             return filterGammaAlpha(*i.dst, i.src, m, r, {200, 100, 100}, *gamma, w);
         },
         [=](int p, const Pixel &u) { return p == 3 ? g200[u[3]] : u[p]; }},
        {"levels all colours",
         [=](FilterImages &i, const PlaneArrayN *m, Box &r, FilterWork &w) {
             levels->reset();
             return filterLevels(*i.dst, i.src, m, r, lv, *levels, w);
         },
         [=](int p, const Pixel &u) { return p < 3 ? lvT[u[p]] : u[p]; }},
        {"levels green",
         [=](FilterImages &i, const PlaneArrayN *m, Box &r, FilterWork &w) {
             levels->reset();
             // Works on a copy because lv is captured by value in a non-mutable lambda and is
             // therefore const here. Channel 2 selects green, which is plane 1.
             LevelSetting g = lv;
             g.channel = 2;
             return filterLevels(*i.dst, i.src, m, r, g, *levels, w);
         },
         [=](int p, const Pixel &u) { return p == 1 ? lvT[u[1]] : u[p]; }},
        {"levels alpha",
         [=](FilterImages &i, const PlaneArrayN *m, Box &r, FilterWork &w) {
             levels->reset();
             return filterLevelsAlpha(*i.dst, i.src, m, r, lv, *levels, w);
         },
         [=](int p, const Pixel &u) { return p == 3 ? lvT[u[3]] : u[p]; }},
        {"negative alpha",
         [=](FilterImages &i, const PlaneArrayN *m, Box &r, FilterWork &w) {
             return filterNegative(*i.dst, i.src, m, r, 0x8008, w);
         },
         [=](int p, const Pixel &u) {
             // The subtraction is done in int, so the result is cast back to a byte for the two
             // branches to agree in type.
             return p == 3 ? static_cast<std::uint8_t>(255 - u[3]) : u[p];
         }},
        {"negative colour",
         [=](FilterImages &i, const PlaneArrayN *m, Box &r, FilterWork &w) {
             return filterNegative(*i.dst, i.src, m, r, 7, w);
         },
         [=](int p, const Pixel &u) {
             return p < 3 ? static_cast<std::uint8_t>(255 - u[p]) : u[p];
         }},
    };
    // The plain run comes first, so a failure there points at the filter itself and one in the
    // masked run alone points at the blending.
    for (const auto &c : cases) {
        checkLayer(c, false);
        checkLayer(c, true);
    }
}

TEST(ColourFilters, GreyscaleWeighsRedGreenBlue) {
    FilterImages img(kLayer, 0, [](int p, int x, int y) { return noiseAt(3, p, x, y); });
    FilterWork work;
    Box rect = kLayer;
    ASSERT_TRUE(filterGreyscale(*img.dst, img.src, nullptr, rect, work));
    // Steps of 3 do not divide the block size of 64, so the samples fall on changing positions
    // inside the blocks.
    for (int y = kLayer.y; y < kLayer.y + kLayer.h; y += 3)
        for (int x = kLayer.x; x < kLayer.x + kLayer.w; x += 3) {
            // Plane 2 is red and plane 0 is blue, hence the order of the indices. The tolerance of
            // 1 accepts an integer result that is rounded either way.
            const double yv = 0.299 * img.srcAt(2, x, y) + 0.587 * img.srcAt(1, x, y) +
                              0.114 * img.srcAt(0, x, y);
            for (int p = 0; p < 3; ++p)
                ASSERT_NEAR(img.dstAt(p, x, y), yv, 1.0) << x << "," << y;
            ASSERT_EQ(img.dstAt(3, x, y), img.srcAt(3, x, y));
        }
    // Pure red: about 76 everywhere.
    FilterImages red({0, 0, 4, 4}, 0, [](int p, int, int) { return p == 2 || p == 3 ? 255 : 0; });
    rect = {0, 0, 4, 4};
    ASSERT_TRUE(filterGreyscale(*red.dst, red.src, nullptr, rect, work));
    for (int p = 0; p < 3; ++p)
        EXPECT_NEAR(red.dstAt(p, 1, 1), 76, 1);
}

// The three settings are hue, lightness and saturation, and hue 200 is the half turn. A pixel with
// red 200, green 50 and blue 100 has max + min = 250 and becomes red 50, green 200 and blue 150. A
// grey pixel has max equal to min and stays as it is. The tolerance of 2 leaves room for rounding
// on the way to hue and back; alpha must match exactly.
TEST(ColourFilters, HalfTurnOfHueGivesTheComplementAndKeepsAlpha) {
    // Turning the hue by half the circle keeps lightness and saturation: each channel c
    // becomes max + min - c.
    FilterImages img(kLayer, 0, [](int p, int x, int y) { return noiseAt(21, p, x, y); });
    FilterWork work;
    CurvePair10 curves;
    curves.reset();
    Box rect = kLayer;
    ASSERT_TRUE(filterHLS(*img.dst, img.src, nullptr, rect, {200, 0, 0}, curves, work));
    for (int y = kLayer.y; y < kLayer.y + kLayer.h; y += 2)
        for (int x = kLayer.x; x < kLayer.x + kLayer.w; x += 2) {
            const int b = img.srcAt(0, x, y), g = img.srcAt(1, x, y), r = img.srcAt(2, x, y);
            const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
            for (int p = 0; p < 3; ++p)
                ASSERT_NEAR(img.dstAt(p, x, y), mx + mn - img.srcAt(p, x, y), 2)
                    << "plane " << p << " at " << x << "," << y;
            ASSERT_EQ(img.dstAt(3, x, y), img.srcAt(3, x, y));
        }
}

TEST(ColourFilters, HlsWithNeutralValuesRunsAndStaysCloseUnderTheMask) {
    FilterImages img(kLayer, 0, [](int p, int x, int y) { return noiseAt(22, p, x, y); });
    // Weight 255 makes the blend return the filtered value itself, so pixels inside the box show
    // the filter's own output and can be tested for greyness.
    auto mask = test::makeMask(kMaskBox, [](int, int) { return 255; });
    FilterWork work;
    CurvePair10 curves;
    curves.reset();
    Box rect = kLayer;
    ASSERT_TRUE(filterHLS(*img.dst, img.src, mask.get(), rect, {0, 0, -100}, curves, work));
    for (int y = kLayer.y; y < kLayer.y + kLayer.h; y += 2)
        for (int x = kLayer.x; x < kLayer.x + kLayer.w; x += 2) {
            const bool inMask = x >= kMaskBox.x && x < kMaskBox.x + kMaskBox.w && y >= kMaskBox.y &&
                                y < kMaskBox.y + kMaskBox.h;
            // Outside the selection the bytes must be identical, alpha included, although the
            // blocks there are shared with selected pixels.
            if (!inMask) {
                for (int p = 0; p < 4; ++p)
                    ASSERT_EQ(img.dstAt(p, x, y), img.srcAt(p, x, y));
                continue;
            }
            // Saturation -100 leaves almost grey (at most 1535 / 65535 of full saturation).
            const int b = img.dstAt(0, x, y), g = img.dstAt(1, x, y), r = img.dstAt(2, x, y);
            // The residue of 1535 / 65535 of the full range 255 is about 5.97, which gives the
            // limit of 6 between the largest and the smallest colour value.
            ASSERT_LE(std::max({r, g, b}) - std::min({r, g, b}), 6) << x << "," << y;
        }
    // Out-of-range values are refused.
    rect = kLayer;
    // Saturation -100 was accepted above, so -101 is the first value below the range. Each refusal
    // is reported by the return value, for lightness, saturation and hue alike.
    EXPECT_FALSE(filterHLS(*img.dst, img.src, nullptr, rect, {0, 101, 0}, curves, work));
    EXPECT_FALSE(filterHLS(*img.dst, img.src, nullptr, rect, {0, 0, -101}, curves, work));
    EXPECT_FALSE(filterHLS(*img.dst, img.src, nullptr, rect, {100000, 0, 0}, curves, work));
}

// A clip box keeps every pixel outside it (the hue filter fills partial blocks with 255
// before writing them whole); inside it, with or without the mask, the result is that of the
// unclipped filter.
TEST(ColourFilters, HlsInsideAClipBoxAcrossBlocks) {
    // The same noise fills every image in this test, so the unclipped, unmasked result in whole
    // can serve as the reference for both clipped runs.
    const auto noise = [](int p, int x, int y) { return noiseAt(23, p, x, y); };
    FilterImages whole(kLayer, 0, noise);
    FilterWork work;
    CurvePair10 curves;
    curves.reset();
    Box rect = kLayer;
    ASSERT_TRUE(filterHLS(*whole.dst, whole.src, nullptr, rect, {60, 20, 30}, curves, work));
    // The clip covers x from -5 to 94 and y from 30 to 79, so block edges at 0 and 64 run through
    // it and it fills blocks partly. The selection, x from 20 to 89 over the same rows, lies
    // wholly inside it.
    const Box clip{-5, 30, 100, 50};
    auto mask = test::makeMask(kMaskBox, [](int x, int y) { return noiseAt(24, 0, x, y); });
    for (bool masked : {false, true}) {
        SCOPED_TRACE(masked ? "masked" : "plain");
        FilterImages img(kLayer, 0, noise);
        rect = kLayer;
        // Settings and curves are the same as in the run above and nothing is reset, yet the call
        // must return true: unlike filterGamma, the hue filter does not treat repeated settings as
        // nothing to do.
        ASSERT_TRUE(filterHLS(*img.dst, img.src, masked ? mask.get() : nullptr, rect, {60, 20, 30},
                              curves, work, &clip));
        for (int y = kLayer.y; y < kLayer.y + kLayer.h; ++y)
            for (int x = kLayer.x; x < kLayer.x + kLayer.w; ++x) {
                const bool inClip =
                    x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
                const bool inMask = x >= kMaskBox.x && x < kMaskBox.x + kMaskBox.w &&
                                    y >= kMaskBox.y && y < kMaskBox.y + kMaskBox.h;
                for (int p = 0; p < 4; ++p) {
                    const std::uint8_t u = img.srcAt(p, x, y), f = whole.dstAt(p, x, y);
                    std::uint8_t expected = inClip ? f : u;
                    // Under the selection the blend starts from the unclipped result. Alpha is
                    // left out of it because the hue filter keeps alpha, so u is expected there.
                    if (masked)
                        expected =
                            inClip && inMask && p < 3 ? maskMix(u, f, noiseAt(24, 0, x, y)) : u;
                    ASSERT_EQ(img.dstAt(p, x, y), expected)
                        << "plane " << p << " at " << x << "," << y;
                }
            }
    }
}

TEST(ColourFilters, UnchangedOrInvalidParametersDoNothing) {
    FilterImages img(kLayer, 0, [](int p, int x, int y) { return noiseAt(4, p, x, y); });
    FilterWork work;
    Box rect = kLayer;
    BrightContrastCurves bc;
    bc.reset();
    // After a reset, 0 and 0 mean no change, and a brightness of 150 is out of range. Both give
    // false, so the return value alone does not tell the two apart.
    EXPECT_FALSE(filterBrightContrast(*img.dst, img.src, nullptr, rect, {0, 0}, bc, 7, work));
    EXPECT_FALSE(filterBrightContrast(*img.dst, img.src, nullptr, rect, {150, 0}, bc, 7, work));
    EXPECT_EQ(img.dstAt(0, 0, 10), img.srcAt(0, 0, 10));
    // The smallest step away from neutral is enough to make the filter run.
    EXPECT_TRUE(filterBrightContrast(*img.dst, img.src, nullptr, rect, {1, 0}, bc, 7, work));
    GammaTables g;
    g.reset();
    // The first call after a reset runs even with neutral gammas; the second finds the same
    // settings already in g and returns false. A caller that wants to apply equal settings again
    // has to reset the tables first.
    EXPECT_TRUE(filterGamma(*img.dst, img.src, nullptr, rect, {100, 100, 100}, g, work));
    EXPECT_FALSE(filterGamma(*img.dst, img.src, nullptr, rect, {100, 100, 100}, g, work));
}

TEST(FilterRunner, RectangleSelectsWholeBlocksAndOthersStayUntouched) {
    FilterImages img(kLayer, 0, [](int p, int x, int y) { return noiseAt(6, p, x, y); });
    FilterWork work;
    // The rectangle chooses blocks and does not cut pixels: one pixel at (5, 40) filters the whole
    // of block (0, 0), x and y from 0 to 63. Confining the change to pixels is the job of the clip
    // box or the selection.
    Box rect{5, 40, 1, 1}; // inside block (0, 0)
    ASSERT_TRUE(filterNegative(*img.dst, img.src, nullptr, rect, 7, work));
    for (int y = kLayer.y; y < kLayer.y + kLayer.h; ++y)
        for (int x = kLayer.x; x < kLayer.x + kLayer.w; ++x) {
            const bool inBlock = x >= 0 && x < 64 && y >= 0 && y < 64;
            const int u = img.srcAt(0, x, y);
            ASSERT_EQ(img.dstAt(0, x, y), inBlock ? 255 - u : u) << x << "," << y;
        }
    // Having no block to filter counts as success, and the caller learns of it from the rectangle,
    // which comes back empty.
    Box outside{500, 500, 10, 10};
    EXPECT_TRUE(filterNegative(*img.dst, img.src, nullptr, outside, 7, work));
    EXPECT_TRUE(outside.isEmpty());
}

TEST(FilterRunner, ClipBoxConfinesTheChangeInsideABlock) {
    FilterImages img(kLayer, 0, [](int p, int x, int y) { return noiseAt(7, p, x, y); });
    FilterWork work;
    const Box clip{10, 20, 30, 25};
    // The job only points at the work planes, the clip box and the flags, so these locals have to
    // stay alive until runBlockFilter returns.
    FilterJob job;
    job.work = &work;
    job.clip = &clip;
    const std::uint32_t flags = 0xF;
    job.param = &flags;
    job.pixel = [](const std::uint8_t *const s[4], const std::int32_t ss[4],
                   std::uint8_t *const d[4], std::int32_t ds, FilterWork &, std::int32_t w,
                   std::int32_t h, const void *) {
        // The source planes have a step each, the targets share one. The complement is taken in
        // int and cut to a byte, which equals 255 - v: for 10 it is -11, stored as 245.
        for (int i = 0; i < 4; ++i)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    d[i][y * ds + x] = static_cast<std::uint8_t>(~s[i][y * ss[i] + x]);
    };
    // The filter functions take care of the work planes themselves, but a job passed straight to
    // runBlockFilter needs them prepared beforehand.
    ASSERT_TRUE(prepareFilterWork(work, *img.dst));
    Box rect = kLayer;
    ASSERT_TRUE(runBlockFilter(rect, *img.dst, img.src, nullptr, filterBlock, job));
    for (int y = kLayer.y; y < kLayer.y + kLayer.h; ++y)
        for (int x = kLayer.x; x < kLayer.x + kLayer.w; ++x) {
            // The clip lies inside block (0, 0), so that block holds both changed and unchanged
            // pixels, while the other blocks are selected by rect and must still come out
            // unchanged.
            const bool in =
                x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
            const int u = img.srcAt(3, x, y);
            ASSERT_EQ(img.dstAt(3, x, y), in ? 255 - u : u) << x << "," << y;
        }
}

TEST(FilterRunner, OnePlaneTargetsAreLeftAlone) {
    auto target = std::make_unique<BlkPlaneA8>();
    target->create({0, 0, 64, 64}, true);
    PlaneArray1 src;
    src.create({0, 0, 64, 64}, true);
    // The source holds 9 and the target 0, so a plain copy would show up as 9 and a negative as
    // 246 or 255.
    src.entryAt(0)->fillAll(9);
    FilterWork work;
    Box rect{0, 0, 64, 64};
    EXPECT_TRUE(filterNegative(*target, src, nullptr, rect, 0xF, work));
    // Starting from 1 makes sure that the 0 checked below was really read from the target.
    std::uint8_t v = 1;
    target->plane(0)->readRow({3, 3}, 1, &v, 1);
    EXPECT_EQ(v, 0);
}

} // namespace
} // namespace morvane
