#include "core/base/blkImgChannel.h"
#include "core/base/blkPlanes.h"
#include "core/base/dib32.h"
#include "core/base/planeArray.h"
#include "core/brush/penBufCore_p.h"
#include "core/brush/penFilterKinds_p.h"
#include "core/brush/penKindState_p.h"
#include "core/brush/penMethodObj.h"
#include "core/brush/penTipEngine.h"
#include "core/brush/strokePenTarget.h"

#include <gtest/gtest.h>

#include <functional>

namespace morvane {
namespace {

constexpr std::int32_t px(double v) {
    return static_cast<std::int32_t>(v * 65536.0);
}

// Brush modes by index of the brush-mode table.
enum Mode : std::int32_t {
    kPen = 0,
    kWatercolour = 2,
    kBlur = 6,
    kEraser = 7,
    kPull = 9,
    kSmudge = 10,
    kBurn = 11,
    kDodge = 12,
    kClearWatercolour = 13,
    kFilter = 14,
    kComponents = 15,
};

constexpr std::int32_t kSize = 32;

// A stroke over a 32 x 32 canvas whose pixel (x, y) is canvas(x, y) (0xAARRGGBB), both as the
// stroke's working planes and as the layer's block planes, with a brush of a built-in mode and
// a round tip that is solid to its antialiased edge.
struct Stroke {
    Stroke(std::int32_t mode, std::function<std::uint32_t(std::int32_t, std::int32_t)> canvas,
           std::int32_t radius = 3, std::int32_t kind = kStrokeTargetKind)
        : target(nullptr, kind) {
        planes.create(Box{0, 0, kSize, kSize}, true);
        layer.create(Box{0, 0, kSize, kSize}, true);
        for (std::int32_t y = 0; y < kSize; ++y)
            for (std::int32_t x = 0; x < kSize; ++x) {
                const std::uint32_t v = canvas(x, y);
                for (std::int32_t i = 0; i < 4; ++i) {
                    const auto byte = static_cast<std::uint8_t>(v >> (8 * i));
                    *planes.flatPlane(i)->getPixelPtr(x, y) = byte;
                    layer.plane(i)->writeRow(Point{x, y}, 1, &byte, 1);
                }
            }
        method.loadBuiltin(mode);
        method.valid = method.tip.valid = 1;
        method.tip.params.shape = {radius * 100, 1000, 0, 0};
        method.tip.params.curve = {3, 1000, 0};
        method.params.colourJitterOff = 1;
        target.setPlaneSource(&planes, &engine, nullptr);
        target.setLayerPlanes(&layer);
    }
    bool prepare(double x, double y) {
        engine.applyMethod(method);
        engine.setColors({colour & 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, true);
        return engine.prepareTarget(&target, PenDabPoint::fixed(px(x), px(y), 0x10000));
    }
    bool dab(double x, double y, std::int32_t pressure = 0x10000) {
        return engine.drawDab(&target, PenDabPoint::fixed(px(x), px(y), pressure),
                              engine.tipRadius(), 0, colour);
    }
    std::uint32_t at(std::int32_t x, std::int32_t y) {
        std::uint32_t v = 0;
        for (std::int32_t i = 0; i < 4; ++i)
            v |= std::uint32_t{*planes.flatPlane(i)->getPixelPtr(x, y)} << (8 * i);
        return v;
    }

    PlaneArray4 planes;
    BlkPlaneBGRA8 layer;
    PenTipEngine engine;
    StrokePenTarget target;
    PenMethodObj method;
    std::uint32_t colour = 0xFF2040C0u;
};

std::uint32_t stripes(std::int32_t x, std::int32_t) {
    return 0xFF000000u | static_cast<std::uint32_t>(x * 8) << 16 |
           static_cast<std::uint32_t>(255 - x * 8);
}

// A dab that the stroke target blends in one call (blendStampRows) leaves the bytes of the
// pen kinds' row loop, which the coverage-map target takes (without a map it blends the same
// rows one by one): pen and eraser, small to cached radii, pressures below, at and above full,
// dabs cut by the canvas edges.
TEST(PenKinds, WholeDabRowsEqualTheRowLoop) {
    for (const std::int32_t mode : {kPen, kEraser})
        for (const std::int32_t radius : {2, 5, 12})
            for (const std::int32_t pressure : {0x5000, 0x10000, 0x18000})
                for (const Point at : {Point{px(16.3), px(15.7)}, Point{px(1.2), px(30.6)},
                                       Point{px(30.9), px(0.4)}}) {
                    Stroke whole(mode, stripes, radius);
                    Stroke rows(mode, stripes, radius, kCoverageStrokeTargetKind);
                    const double x = at.x / 65536.0, y = at.y / 65536.0;
                    ASSERT_TRUE(whole.prepare(x, y) && rows.prepare(x, y));
                    ASSERT_TRUE(whole.dab(x, y, pressure) && rows.dab(x, y, pressure));
                    for (std::int32_t py = 0; py < kSize; ++py)
                        for (std::int32_t pxl = 0; pxl < kSize; ++pxl)
                            ASSERT_EQ(whole.at(pxl, py), rows.at(pxl, py))
                                << "mode " << mode << " radius " << radius << " pressure "
                                << pressure << " dab at " << x << ", " << y << " pixel " << pxl
                                << ", " << py;
                }
}

TEST(PenKinds, CoverageKindsPaintTheDabCentreFully) {
    // Pen, airbrush and the plain watercolour kinds 7 and 8 all paint the stamp's coverage.
    for (const std::int32_t mode : {0, 1, 3, 4}) {
        Stroke s(mode, [](std::int32_t, std::int32_t) { return 0x00FFFFFFu; });
        ASSERT_TRUE(s.prepare(16.5, 16.5)) << mode;
        ASSERT_TRUE(s.dab(16.5, 16.5)) << mode;
        EXPECT_EQ(s.at(16, 16), s.colour) << mode;
        EXPECT_EQ(s.at(16, 18), s.colour) << mode;
        EXPECT_EQ(s.at(16, 22), 0x00FFFFFFu) << mode;
    }
    Stroke eraser(kEraser, [](std::int32_t, std::int32_t) { return 0xFF808080u; });
    ASSERT_TRUE(eraser.prepare(16.5, 16.5));
    ASSERT_TRUE(eraser.dab(16.5, 16.5));
    EXPECT_EQ(eraser.at(16, 16) >> 24, 0u);
    EXPECT_EQ(eraser.at(16, 22), 0xFF808080u);
}

TEST(PenKinds, PullAndSmudgePaintWhatWasCapturedBefore) {
    for (const std::int32_t mode : {kPull, kSmudge}) {
        Stroke s(mode, stripes);
        ASSERT_TRUE(s.prepare(10.5, 10.5)) << mode;
        // Three pixels to the right, the dab paints the capture of the first position.
        ASSERT_TRUE(s.dab(13.5, 10.5)) << mode;
        EXPECT_EQ(s.at(13, 10), stripes(10, 10)) << mode;
        EXPECT_EQ(s.at(14, 10), stripes(11, 10)) << mode;
        EXPECT_EQ(s.at(13, 20), stripes(13, 20)) << mode;
    }
}

TEST(PenKinds, SmudgeOnItsStartingPixelPaintsNothing) {
    Stroke s(kSmudge, stripes);
    ASSERT_TRUE(s.prepare(10.25, 10.25));
    for (const double f : {10.25, 10.5, 10.75, 10.9})
        EXPECT_TRUE(s.dab(f, f));
    for (std::int32_t y = 0; y < kSize; ++y)
        for (std::int32_t x = 0; x < kSize; ++x)
            ASSERT_EQ(s.at(x, y), stripes(x, y)) << x << "," << y;
}

TEST(PenKinds, BlurWithoutStrengthAveragesThreeByThree) {
    const auto dot = [](std::int32_t x, std::int32_t y) {
        return x == 16 && y == 16 ? 0xFF000000u : 0xFFFFFFFFu;
    };
    Stroke s(kBlur, dot);
    s.method.params.modeOptions[0] = 0;
    ASSERT_TRUE(s.prepare(16.5, 16.5));
    EXPECT_EQ(s.engine.margin, 0);
    ASSERT_TRUE(s.dab(16.5, 16.5));
    // The black pixel and its neighbours each take a ninth of it: 255 x 8 / 9.
    for (const Point p : {Point{16, 16}, Point{15, 16}, Point{17, 17}})
        EXPECT_NEAR(static_cast<double>(s.at(p.x, p.y) & 0xFF), 226.7, 1.0) << p.x << "," << p.y;
    EXPECT_EQ(s.at(18, 16), 0xFFFFFFFFu);
    EXPECT_EQ(s.at(16, 16) >> 24, 0xFFu);
}

TEST(PenKinds, BurnAndDodgeCurvesFollowStrengthAndGreyMode) {
    const struct {
        std::int32_t mode;
        std::int32_t grey;
        float exponent;
    } cases[] = {
        {kBurn, 0, 1.5f},
        {kDodge, 0, 1.0f / 1.5f},
        {kBurn, 1, 1.0f / 1.5f},
        {kDodge, 1, 1.5f},
    };
    for (const auto &c : cases) {
        Stroke s(c.mode, [](std::int32_t, std::int32_t) { return 0xFF808080u; });
        s.method.params.modeOptions[0] = 5000;
        s.engine.greyMode = c.grey;
        s.prepare(16.5, 16.5);
        EXPECT_FLOAT_EQ(s.engine.curveExponent(), c.exponent) << c.mode << " " << c.grey;
    }
    for (const std::int32_t mode : {kBurn, kDodge}) {
        Stroke s(mode, [](std::int32_t, std::int32_t) { return 0xFF808080u; });
        s.method.params.modeOptions[0] = 5000;
        ASSERT_TRUE(s.prepare(16.5, 16.5));
        ASSERT_TRUE(s.dab(16.5, 16.5));
        const std::uint32_t v = s.at(16, 16) & 0xFF;
        if (mode == kBurn)
            EXPECT_LT(v, 0x80u);
        else
            EXPECT_GT(v, 0x80u);
        EXPECT_EQ(s.at(16, 16) >> 24, 0xFFu);
        EXPECT_EQ(s.at(2, 2), 0xFF808080u);
    }
}

TEST(PenKinds, PenBuffersAreKeptForTheSameTypeOnly) {
    Stroke s(kSmudge, stripes);
    ASSERT_TRUE(s.prepare(8.5, 8.5));
    const PenBufCore *first = s.engine.penBuffer(0);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(s.prepare(20.5, 8.5));
    EXPECT_EQ(s.engine.penBuffer(0), first);
    EXPECT_EQ(s.engine.penBufferType(), "PenBufPlaneBGRA8Flat");
    s.method.loadBuiltin(kBlur);
    s.method.valid = s.method.tip.valid = 1;
    ASSERT_TRUE(s.prepare(20.5, 8.5));
    EXPECT_EQ(s.engine.penBufferType(), "PenBufPlaneBGRA8Blk");
    EXPECT_EQ(s.engine.penBuffer(0)->type, kPenBufBlk);
}

// A stroke begun beside the canvas, wholly beyond the layer, that moves onto it paints what
// the same stroke paints with freshly made pen buffers: the buffers of the kinds that read the
// picture never hand on what an earlier stroke left in them. Each mode runs twice: once as the
// engine's first stroke and once after a stroke lower down whose buffers hold other pixels.
TEST(PenKinds, StrokesBegunBesideTheCanvasIgnoreWhatEarlierStrokesLeftInTheirBuffers) {
    // Noise, so that a blur, a sharpen or a moved pixel always shows.
    const auto noise = [](std::int32_t x, std::int32_t y) {
        const std::uint32_t h =
            (static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u) *
            2654435761u;
        return 0xFF000000u | (h >> 8);
    };
    constexpr double kRow = 5.5;   // the stroke under test, rows 0 to 11 at most
    constexpr double kEarly = 26.5; // the earlier stroke, rows 20 and below
    constexpr std::int32_t kRowsCompared = 16;
    const auto run = [](Stroke &s, double fromX, double y) {
        if (!s.prepare(fromX, y))
            return false;
        // From far beside the canvas onto it in long steps: the first dabs paint nothing, the
        // captures under them lie wholly beyond the layer, and the first dab on the canvas
        // follows such a capture. Then short steps along the canvas.
        for (const double x : {8.0, 16.0, 26.0, 29.0, 32.0, 35.0, 38.0})
            s.dab(fromX + x, y);
        return true;
    };
    for (const std::int32_t mode :
         {kBlur, kPull, kSmudge, kBurn, kDodge, kClearWatercolour, kFilter, kComponents}) {
        SCOPED_TRACE(mode);
        Stroke fresh(mode, noise);
        ASSERT_TRUE(run(fresh, -24.5, kRow));
        Stroke used(mode, noise);
        ASSERT_TRUE(run(used, -22.0, kEarly));
        ASSERT_TRUE(run(used, -24.5, kRow));
        bool painted = false;
        for (std::int32_t y = 0; y < kRowsCompared; ++y)
            for (std::int32_t x = 0; x < kSize; ++x) {
                ASSERT_EQ(used.at(x, y), fresh.at(x, y)) << x << "," << y;
                painted = painted || fresh.at(x, y) != noise(x, y);
            }
        EXPECT_TRUE(painted) << "the stroke reaches the canvas and changes it";
        // The first columns take nothing from beyond the layer but transparent black (the
        // carrying kinds) or the layer's own pixels (the filtering kinds).
        if (mode == kPull || mode == kSmudge) {
            EXPECT_EQ(fresh.at(0, 5) >> 24, 0u) << "transparent black is carried in";
        }
    }
}

TEST(PenKinds, WatercolourCarriesTheCanvasColour) {
    // A transparent canvas gives the brush colour back.
    Stroke clear(kWatercolour, [](std::int32_t, std::int32_t) { return 0x00000000u; });
    ASSERT_TRUE(clear.prepare(16.5, 16.5));
    ASSERT_TRUE(clear.dab(16.5, 16.5));
    EXPECT_EQ(static_cast<std::uint32_t>(clear.target.channelValue(2)), clear.colour);

    // No replenishing and full mixing: the carried paint becomes the canvas red at once.
    Stroke red(kWatercolour, [](std::int32_t, std::int32_t) { return 0xFFFF0000u; });
    red.colour = 0xFF0000FFu;
    red.method.params.modeOptions[0] = 100; // mix
    red.method.params.modeOptions[1] = 0;   // fix
    red.method.params.modeOptions[2] = 0;   // replenish
    ASSERT_TRUE(red.prepare(16.5, 16.5));
    ASSERT_TRUE(red.dab(16.5, 16.5));
    EXPECT_EQ(static_cast<std::uint32_t>(red.target.channelValue(1)), 0xFFFF0000u);
    ASSERT_TRUE(red.dab(18.5, 16.5));
    EXPECT_EQ(static_cast<std::uint32_t>(red.target.channelValue(1)), 0xFFFF0000u);
    EXPECT_EQ(red.at(16, 16), 0xFFFF0000u);

    // Grey targets hold ink density in the fourth plane: the canvas is sampled as its grey.
    Stroke grey(kWatercolour, [](std::int32_t, std::int32_t) { return 0x80FFFFFFu; });
    grey.engine.greyMode = 1;
    ASSERT_TRUE(grey.prepare(16.5, 16.5));
    ASSERT_TRUE(grey.dab(16.5, 16.5));
    EXPECT_EQ(static_cast<std::uint32_t>(grey.target.channelValue(2)), 0xFF808080u);
}

TEST(PenKinds, WatercolourWithAnImageTipSamplesUnderItsInk) {
    // Red left of x = 16, blue from there: of the five samples 3 px apart, one is red.
    Stroke s(kWatercolour,
             [](std::int32_t x, std::int32_t) { return x < 16 ? 0xFFFF0000u : 0xFF0000FFu; });
    Dib32 square;
    square.create(8, 8, true);
    square.fillAll(0xFF000000u);
    ASSERT_TRUE(s.method.tip.setImageFromDib32(square));
    ASSERT_TRUE(s.prepare(16.0, 16.0));
    ASSERT_TRUE(s.dab(16.0, 16.0));
    EXPECT_EQ(static_cast<std::uint32_t>(s.target.channelValue(2)), 0xFF3300CCu);
}

TEST(PenKinds, ClearWatercolourLevelIsLimitedToOneToTwelve) {
    for (const auto &[option, level] : {std::pair{0, 1}, std::pair{5, 5}, std::pair{20, 12}}) {
        Stroke s(kClearWatercolour, stripes);
        s.method.params.modeOptions[3] = static_cast<std::int16_t>(option);
        ASSERT_TRUE(s.prepare(16.5, 16.5)) << option;
        EXPECT_EQ(s.engine.margin, level) << option;
    }
    Stroke s(kClearWatercolour, stripes);
    ASSERT_TRUE(s.prepare(16.5, 16.5));
    ASSERT_TRUE(s.dab(16.5, 16.5));
    EXPECT_NE(s.at(16, 16), stripes(16, 16));
    EXPECT_EQ(s.at(2, 2), stripes(2, 2));
}

TEST(PenKinds, FilterTablesFollowTheirOptions) {
    PenTipEngine engine;
    EXPECT_EQ(buildSharpenKernel(engine, 20), 40);
    const PenKindState &state = engine.kindState();
    EXPECT_EQ(state.sharpenKernel[4], 999);
    EXPECT_EQ(state.sharpenKernel[0], 0);
    EXPECT_EQ(state.sharpenDivisor, 999 + 4 * state.sharpenKernel[1]);
    EXPECT_EQ(buildSharpenKernel(engine, 90), 100);
    EXPECT_EQ(buildSharpenKernel(engine, -3), 2);

    ASSERT_TRUE(prepareHLS(engine, 200, 0, 0));
    EXPECT_EQ(static_cast<std::uint16_t>(state.hls->hueShift), 32768u);
    ASSERT_TRUE(prepareHLS(engine, -1, 0, 0));
    EXPECT_EQ(state.hls->hueShift, -163);
    EXPECT_EQ(engine.margin, 0);
}

TEST(PenKinds, FilterChoicesChangeThePixelsUnderTheDab) {
    const auto flat = [](std::int32_t, std::int32_t) { return 0xFF804020u; };
    const struct {
        std::int16_t choice;
        std::int16_t a, b, c;
        std::uint32_t centre; // 0: checked by its bytes below
    } cases[] = {
        {0, 20, 0, 0, 0xFF804020u},  // sharpen keeps a flat area
        {1, 3, 0, 0, 0xFF804020u},   // so does the median
        {3, 100, 0, 0, 0xFF804020u}, // gamma 1.00 is the identity
        {2, 50, 0, 0, 0},            // brightness up
        {3, 50, 0, 0, 0},            // gamma 0.5: brighter
        {5, 200, 0, 0, 0},           // half a turn of hue
    };
    for (const auto &c : cases) {
        Stroke s(kFilter, flat);
        s.method.params.modeOptions[0] = c.a;
        s.method.params.modeOptions[1] = c.b;
        s.method.params.modeOptions[2] = c.c;
        s.method.params.modeOptions[6] = c.choice;
        ASSERT_TRUE(s.prepare(16.5, 16.5)) << c.choice;
        ASSERT_TRUE(s.dab(16.5, 16.5)) << c.choice;
        const std::uint32_t v = s.at(16, 16);
        EXPECT_EQ(v >> 24, 0xFFu) << c.choice;
        EXPECT_EQ(s.at(2, 2), 0xFF804020u) << c.choice;
        if (c.centre) {
            EXPECT_EQ(v, c.centre) << c.choice;
        } else if (c.choice == 5) {
            EXPECT_GT(v & 0xFF, (v >> 16) & 0xFF) << c.choice; // blue above red now
        } else {
            EXPECT_GT((v >> 16) & 0xFF, 0x80u) << c.choice;
            EXPECT_GT(v & 0xFF, 0x20u) << c.choice;
        }
    }
}

TEST(PenKinds, FilterAndComponentDabsReplaceThePixelsUnderTheDab) {
    const auto orange = [](std::int32_t, std::int32_t) { return 0xFFE08020u; };
    Stroke grey(kFilter, orange);
    grey.method.params.modeOptions[6] = 6; // grey
    ASSERT_TRUE(grey.prepare(16.5, 16.5));
    ASSERT_TRUE(grey.dab(16.5, 16.5));
    const std::uint32_t g = grey.at(16, 16);
    EXPECT_EQ(g & 0xFF, (g >> 8) & 0xFF);
    EXPECT_EQ(g & 0xFF, (g >> 16) & 0xFF);
    EXPECT_EQ(g, 0xFF000000u | ((1225u * 0xE0 + 2404u * 0x80 + 467u * 0x20) >> 12) * 0x010101u);
    EXPECT_EQ(grey.at(2, 2), 0xFFE08020u);

    Stroke none(kComponents, orange);
    for (int i = 0; i < 3; ++i)
        none.method.params.modeOptions[i] = 0;
    ASSERT_TRUE(none.prepare(16.5, 16.5));
    EXPECT_FALSE(none.dab(16.5, 16.5));
    EXPECT_EQ(none.at(16, 16), 0xFFE08020u);

    Stroke hue(kComponents, orange);
    hue.colour = 0xFF0000FFu;
    hue.method.params.modeOptions[0] = 1;
    hue.method.params.modeOptions[1] = 0;
    hue.method.params.modeOptions[2] = 0;
    ASSERT_TRUE(hue.prepare(16.5, 16.5));
    ASSERT_TRUE(hue.dab(16.5, 16.5));
    // Blue's hue with orange's lightness and saturation.
    const std::uint32_t h = hue.at(16, 16);
    EXPECT_GT(h & 0xFF, 0xC0u);
    EXPECT_LT((h >> 16) & 0xFF, 0x40u);
}

} // namespace
} // namespace morvane
