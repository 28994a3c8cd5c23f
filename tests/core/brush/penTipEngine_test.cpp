#include "core/base/planeArray.h"
#include "core/brush/imagePenTarget.h"
#include "core/brush/penColourJitter_p.h"
#include "core/brush/penDabShape.h"
#include "core/brush/penMethodObj.h"
#include "core/brush/penShapeCacheHolder.h"
#include "core/brush/penShapeEntry.h"
#include "core/brush/penTipEngine.h"
#include "core/brush/singlePlanePenTarget.h"
#include "core/materials/materialFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace morvane {
namespace {

constexpr std::int32_t px(double v) {
    return static_cast<std::int32_t>(v * 65536.0);
}

// A brush of a built-in mode with a generated round tip of radius pixels and a linear curve.
PenMethodObj &brush(PenMethodObj &m, std::int32_t mode, std::int32_t radius) {
    m.loadBuiltin(mode);
    m.valid = 1;
    m.tip.valid = 1;
    m.tip.params.shape = {radius * 100, 1000, 0, 0};
    m.tip.params.curve = {3, 0, 0};
    return m;
}

// A white image whose pixel (x, y) is layer pixel (x, y), with an engine prepared for it.
struct Canvas {
    explicit Canvas(std::int32_t mode = 0, std::int32_t radius = 6, std::int32_t size = 32) {
        colourImage(image, size, size, [](std::int32_t, std::int32_t) { return 0xFFFFFFFFu; });
        target.setImage(&image, {0, 0});
        brush(method, mode, radius);
        engine.applyMethod(method);
    }
    bool prepare() { return engine.prepareTarget(&target, PenDabPoint{0, 0, 255}); }
    // How far the pixel was moved from white toward black: the coverage it received.
    std::int32_t ink(std::int32_t x, std::int32_t y) const {
        return 255 - static_cast<std::int32_t>(pixel32(image, x, y) & 0xFF);
    }

    Dib32 image;
    ImagePenTarget target;
    PenMethodObj method;
    PenTipEngine engine;
};

// The stamp's coverage of layer pixel (x, y) for the engine's last dab.
std::int32_t stampCoverage(PenTipEngine &engine, std::int32_t x, std::int32_t y) {
    const PenDab &dab = engine.dab();
    if (x < dab.clipped.left || x >= dab.clipped.right || y < dab.clipped.top ||
        y >= dab.clipped.bottom)
        return 0;
    PenShapeStamp *stamp = engine.currentStamp();
    const Point p{(x << 16) + 0x8000 - dab.x, (y << 16) + 0x8000 - dab.y};
    Point lo, hi;
    stamp->bounds(lo, hi);
    if (p.x < lo.x || p.y < lo.y || p.x >= hi.x || p.y >= hi.y)
        return 0;
    std::int32_t scale = 1;
    const std::uint8_t *a = stamp->alphaAt(p, 1, scale);
    return a ? *a : 0;
}

TEST(PenTipEngine, DabPaintsTheStampCoverageScaledByPressure) {
    // k = pressure x 255 >> 16 multiplies each coverage byte by k / 255, rounded down.
    const struct {
        std::int32_t pressure;
        std::int32_t k;
    } cases[] = {{0x10000, 255}, {0x8000, 127}, {0x4000, 63}};
    for (const auto &c : cases) {
        Canvas canvas;
        ASSERT_TRUE(canvas.prepare());
        ASSERT_TRUE(canvas.engine.drawDab(&canvas.target,
                                          PenDabPoint::fixed(px(12.25), px(14.75), c.pressure),
                                          px(6), 0, 0x000000));
        std::int32_t inked = 0;
        for (std::int32_t y = 0; y < 32; ++y)
            for (std::int32_t x = 0; x < 32; ++x) {
                const std::int32_t expected = stampCoverage(canvas.engine, x, y) * c.k / 255;
                ASSERT_EQ(canvas.ink(x, y), expected) << x << "," << y << " k " << c.k;
                inked += expected > 0;
            }
        EXPECT_GT(inked, 80);
        // The middle of a linear dab is dense, its rim thin.
        EXPECT_GT(canvas.ink(12, 14), canvas.ink(16, 14));
    }
}

TEST(PenTipEngine, EdgeThresholdBelowOneMakesEveryCoveredPixelSolid) {
    Canvas canvas;
    canvas.method.tip.params.options.binLevel = 0x8000;
    canvas.engine.applyMethod(canvas.method);
    ASSERT_TRUE(canvas.prepare());
    ASSERT_TRUE(canvas.engine.drawDab(&canvas.target, PenDabPoint::fixed(px(16), px(16), 0x10000),
                                      px(6), 0, 0x000000));
    for (std::int32_t y = 0; y < 32; ++y)
        for (std::int32_t x = 0; x < 32; ++x)
            ASSERT_EQ(canvas.ink(x, y), stampCoverage(canvas.engine, x, y) ? 255 : 0)
                << x << "," << y;
}

TEST(PenTipEngine, SnappingMovesThresholdedDabsToPixelCentres) {
    Canvas canvas;
    canvas.method.tip.params.options.binLevel = 0x10000;
    canvas.engine.applyMethod(canvas.method);
    ASSERT_TRUE(canvas.prepare());
    const PenDabPoint at = PenDabPoint::fixed(px(10.3), px(4.9), 0x10000);
    canvas.engine.setSnap(true);
    ASSERT_TRUE(canvas.engine.drawDab(&canvas.target, at, px(3), 0, 0));
    EXPECT_EQ(canvas.engine.dab().x, px(10.5));
    EXPECT_EQ(canvas.engine.dab().y, px(4.5));
    // Without snapping, or without a threshold, the dab stays where it was asked for.
    canvas.engine.setSnap(false);
    ASSERT_TRUE(canvas.engine.drawDab(&canvas.target, at, px(3), 0, 0));
    EXPECT_EQ(canvas.engine.dab().x, at.x);
}

TEST(PenTipEngine, DabsThatCannotPaintAnswerFalse) {
    Canvas canvas;
    ASSERT_TRUE(canvas.prepare());
    PenTipEngine &e = canvas.engine;
    EXPECT_FALSE(e.drawDab(&canvas.target, PenDabPoint::fixed(px(16), px(16), 0), px(4), 0, 0));
    EXPECT_FALSE(
        e.drawDab(&canvas.target, PenDabPoint::fixed(px(-40), px(16), 0x10000), px(4), 0, 0));
    EXPECT_FALSE(e.drawDab(nullptr, PenDabPoint::fixed(px(16), px(16), 0x10000), px(4), 0, 0));
    for (std::int32_t y = 0; y < 32; ++y)
        for (std::int32_t x = 0; x < 32; ++x)
            ASSERT_EQ(canvas.ink(x, y), 0);
    // A dab too small to see still gets the smallest half extents.
    e.drawDab(&canvas.target, PenDabPoint::fixed(px(16), px(16), 0x10000), px(0.05), 0, 0);
    EXPECT_EQ(e.dab().halfWidth, 0x1999);
    EXPECT_EQ(e.dab().halfHeight, 0x1999);
    EXPECT_EQ(e.penBuffer(2), nullptr);
    EXPECT_EQ(e.penBuffer(-1), nullptr);
}

TEST(PenTipEngine, CachedStampsPaintLikeFreshOnes) {
    // On the cache's grid (whole radius, half-pixel phase) a cached stamp is the fresh one.
    PenShapeCacheHolder holder;
    PenTipEngine frameEngine;
    holder.bindEngine(&frameEngine);
    holder.prebuild(px(64), 0); // standard shapes up to 64 px, built when first asked for
    const struct {
        double radius;
        bool cache;
        bool shared;
    } cases[] = {{12, false, false}, {12, true, false}, {20, false, false}, {20, true, true}};
    Dib32 fresh;
    for (const auto &c : cases) {
        Canvas canvas(0, static_cast<std::int32_t>(c.radius), 48);
        canvas.engine.enableCache(c.cache);
        if (c.shared)
            canvas.engine.setSharedCache(&holder);
        ASSERT_TRUE(canvas.prepare());
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(canvas.engine.drawDab(&canvas.target,
                                              PenDabPoint::fixed(px(24.5), px(24.5), 0x6000),
                                              px(c.radius), 0, 0x000000));
        EXPECT_EQ(canvas.engine.cache().count(), c.cache ? 1 : 0) << c.radius;
        EXPECT_EQ(canvas.engine.currentKey() != 0, c.cache) << c.radius;
        EXPECT_EQ(canvas.engine.currentStamp() == &canvas.engine.ownStamp(), !c.cache);
        if (!c.cache) {
            fresh.create(48, 48, true);
            for (std::int32_t y = 0; y < 48; ++y)
                for (std::int32_t x = 0; x < 48; ++x)
                    *fresh.pixel32(x, y) = pixel32(canvas.image, x, y);
            continue;
        }
        for (std::int32_t y = 0; y < 48; ++y)
            for (std::int32_t x = 0; x < 48; ++x)
                ASSERT_EQ(pixel32(canvas.image, x, y), *fresh.pixel32(x, y)) << x << "," << y;
    }
    // The standard round shape came from the main frame's cache, which still owns it, and
    // went back to the frame's engine when the document's engine was destroyed.
    ASSERT_EQ(holder.count(), 1);
    const Point half{0x8000, 0x8000};
    PenDabShape standard(px(20), 0, &half, 0, 1, nullptr);
    const PenShapeEntry *lent = holder.findKey(holder.keyOf(standard));
    ASSERT_NE(lent, nullptr);
    EXPECT_EQ(lent->stamp.engine, &frameEngine);
}

TEST(PenTipEngine, ImageTipsPaintTheirImage) {
    Canvas canvas;
    Dib32 square;
    colourImage(square, 8, 6, [](std::int32_t, std::int32_t) { return 0xFF000000u; });
    ASSERT_TRUE(canvas.method.tip.setImageFromDib32(square));
    canvas.method.tip.params.curve = {3, 1000, 0};
    canvas.engine.applyMethod(canvas.method);
    ASSERT_TRUE(canvas.prepare());
    EXPECT_TRUE(canvas.engine.isShaped());
    EXPECT_EQ(canvas.engine.tipRadius(), 100 << 16);
    EXPECT_EQ(canvas.engine.halfExtents(), (Point{px(4), px(3)}));
    EXPECT_EQ(canvas.engine.halfExtentsPixels(0), (Point{4, 3}));
    ASSERT_TRUE(canvas.engine.drawDab(&canvas.target, PenDabPoint::fixed(px(16), px(16), 0x10000),
                                      canvas.engine.tipRadius(), 0, 0x000000));
    // The 8 x 6 image lands on pixels 12..19 and 13..18.
    for (std::int32_t y = 10; y < 22; ++y)
        for (std::int32_t x = 10; x < 22; ++x) {
            const bool inside = x >= 12 && x < 20 && y >= 13 && y < 19;
            EXPECT_EQ(canvas.ink(x, y) > 0, inside) << x << "," << y;
        }
    EXPECT_EQ(canvas.ink(15, 15), 255);
}

TEST(PenTipEngine, CachedImageTipAfterAGeneratedTipPaintsWithItsOwnStamp) {
    // Changing to an image tip empties the stamp cache at the first dab, releasing the stamp
    // the target was given for the previous tip; the dab's rows must be prepared with the new
    // one. A plane target reads the stamp while preparing its rows.
    PlaneArray1 plane;
    ASSERT_TRUE(plane.create(Box{0, 0, 32, 32}, true));
    for (std::int32_t y = 0; y < 32; ++y)
        std::memset(plane.entryAt(0)->getPixelPtr(0, y), 0, 32);
    PenTipEngine engine;
    engine.enableCache(true);
    SinglePlanePenTarget target;
    target.setPlaneSource(&plane, &engine, nullptr);
    PenMethodObj method;
    brush(method, 0, 6);
    ASSERT_TRUE(engine.applyMethod(method));
    ASSERT_TRUE(engine.prepareTarget(&target, PenDabPoint{0, 0, 255}));
    ASSERT_TRUE(
        engine.drawDab(&target, PenDabPoint::fixed(px(8.5), px(8.5), 0x10000), px(6), 0, 0xFF));
    ASSERT_NE(engine.currentKey(), 0u);

    Dib32 square;
    colourImage(square, 8, 6, [](std::int32_t, std::int32_t) { return 0xFF000000u; });
    ASSERT_TRUE(method.tip.setImageFromDib32(square));
    engine.applyMethod(method);
    ASSERT_TRUE(engine.prepareTarget(&target, PenDabPoint{0, 0, 255}));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(engine.drawDab(&target, PenDabPoint::fixed(px(24), px(16), 0x10000),
                                   engine.tipRadius(), 0, 0xFF));
    EXPECT_NE(engine.currentKey(), 0u);
    EXPECT_EQ(engine.cache().count(), 1);
    EXPECT_EQ(target.stamp(), engine.currentStamp());
    // The 8 x 6 image lands on pixels 20..27 and 13..18.
    const std::uint8_t *row = plane.entryAt(0)->getPixelPtr(0, 16);
    EXPECT_EQ(row[19], 0);
    EXPECT_GT(row[20], 0);
    EXPECT_GT(row[27], 0);
    EXPECT_EQ(row[28], 0);
}

TEST(PenTipEngine, ApplyMethodReportsWhatChangesADab) {
    PenMethodObj pen;
    brush(pen, 0, 5);
    PenTipEngine engine;
    EXPECT_TRUE(engine.applyMethod(pen));
    EXPECT_FALSE(engine.applyMethod(pen));

    PenMethodObj other;
    other.assignWhole(pen);
    other.params.spacing = 700; // a stroke setting: no dab changes
    EXPECT_FALSE(engine.applyMethod(other));
    other.params.kind = 3;
    EXPECT_TRUE(engine.applyMethod(other));
    other.params.hueJitter = 9;
    EXPECT_TRUE(engine.applyMethod(other));
    other.tip.params.shape.radius = 1234;
    EXPECT_TRUE(engine.applyMethod(other));
    EXPECT_EQ(engine.shapeValues().radius, 1234);

    PenMethodObj invalid;
    EXPECT_FALSE(engine.applyMethod(invalid));
}

TEST(PenTipEngine, ColoursCompareOnlyForegroundAndBackground) {
    PenTipEngine engine;
    EXPECT_TRUE(engine.setColors({0x102030, 0xFFFFFF, 0x111111}, false));
    EXPECT_FALSE(engine.setColors({0x102030, 0xFFFFFF, 0x222222}, false));
    EXPECT_EQ(engine.colors.neutral, 0x111111u);
    EXPECT_TRUE(engine.setColors({0x102030, 0xFFFFFF, 0x222222}, true));
    EXPECT_EQ(engine.colors.neutral, 0x222222u);

    // Grey targets paint ink density: black becomes full (0xFFFFFF), white none.
    engine.greyMode = 1;
    ASSERT_TRUE(engine.setColors({0x000000, 0xFFFFFF, 0}, true));
    EXPECT_EQ(engine.colors.foreground, 0xFFFFFFu);
    EXPECT_EQ(engine.colors.background, 0x000000u);
    ASSERT_TRUE(engine.setColors({0xFF0000, 0x00FF00, 0}, true));
    EXPECT_EQ(engine.colors.foreground, (0xFFu - 76u) * 0x010101u);
    EXPECT_EQ(engine.colors.background, (0xFFu - 149u) * 0x010101u);
}

TEST(PenTipEngine, ColourJitterIsReproducibleFromThePosition) {
    const auto jittered = [](PenDabPoint at, std::uint8_t colourJitterOff, std::int32_t mode) {
        Canvas canvas(mode);
        canvas.method.params.hueJitter = 120;
        canvas.method.params.lightnessJitter = 60;
        canvas.method.params.colourJitterOff = colourJitterOff;
        canvas.engine.applyMethod(canvas.method);
        EXPECT_TRUE(canvas.prepare());
        canvas.engine.drawDab(&canvas.target, at, px(4), 0, 0xFF2060C0u);
        return canvas.engine.dab().colour;
    };
    const PenDabPoint a = PenDabPoint::fixed(px(10.25), px(11.5), 0x10000);
    const PenDabPoint b = PenDabPoint::fixed(px(20.75), px(9.125), 0x10000);
    constexpr std::int32_t kAirbrush = 1, kPen = 0;
    const std::uint32_t first = jittered(a, 0, kAirbrush);
    EXPECT_NE(first, 0xFF2060C0u);
    EXPECT_EQ(first >> 24, 0xFFu);
    EXPECT_EQ(jittered(a, 0, kAirbrush), first);
    EXPECT_NE(jittered(b, 0, kAirbrush), first);
    // Off by the brush's switch, and for modes whose built-in brush allows none.
    EXPECT_EQ(jittered(a, 1, kAirbrush), 0xFF2060C0u);
    EXPECT_EQ(jittered(a, 0, kPen), 0xFF2060C0u);
}

TEST(PenColourJitter, OffsetsComeFromTheHighHalfOfEachRandomValue) {
    // A random value whose high half is 32767 moves nothing: the base colour comes back.
    const std::uint32_t still[3] = {0x7FFF0000u, 0x7FFFFFFFu, 0x7FFF1234u};
    EXPECT_EQ(jitteredColour(0x00336699u, 255, 255, 255, still), 0x00336699u);
    // Full lightness up makes white; the hue turns half way with the largest amount.
    const std::uint32_t up[3] = {0x7FFF0000u, 0x7FFF0000u, 0xFFFF0000u};
    EXPECT_EQ(jitteredColour(0x00336699u, 0, 0, 255, up) & 0xFFFFFF, 0xFFFFFFu);
    const std::uint32_t turn[3] = {0xFFFF0000u, 0x7FFF0000u, 0x7FFF0000u};
    const std::uint32_t red = jitteredColour(0x00FF0000u, 128, 0, 0, turn);
    EXPECT_LT((red >> 16) & 0xFF, 0x10u); // red turned toward cyan
    EXPECT_GT(red & 0xFF, 0xF0u);
}

TEST(PenTipEngine, CurveTableFollowsTheExponent) {
    PenTipEngine engine;
    ASSERT_NE(engine.curveTable, nullptr);
    const std::int32_t *t = engine.curveTable;
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[PenTipEngine::kCurveLength - 1], 65536);
    EXPECT_NEAR(t[8192], 32770, 2);
    engine.setCurveExponent(2.0f);
    EXPECT_NEAR(engine.curveTable[8192], 16386, 2);
    EXPECT_EQ(engine.curveTable[PenTipEngine::kCurveLength - 1], 65536);
}

TEST(PenTipEngine, StrokeWalkQueriesOfAGeneratedTip) {
    PenMethodObj m;
    brush(m, 0, 10);
    m.tip.params.shape.minRadius = 250;
    m.params.minRadiusSet = 0;
    PenTipEngine engine;
    engine.applyMethod(m);
    EXPECT_EQ(engine.tipRadius(), px(10));
    EXPECT_EQ(engine.halfExtents(), (Point{px(10), px(10)}));
    EXPECT_EQ(engine.halfExtentsPixels(px(2.25)), (Point{3, 3}));
    EXPECT_EQ(engine.scaledRadius(px(8)), px(2));
    // The brush's own percentage overrides the tip's ratio.
    m.params.minRadiusSet = 1;
    m.params.minRadius = 50;
    engine.applyMethod(m);
    EXPECT_EQ(engine.scaledRadius(px(8)), px(4));
    EXPECT_FALSE(engine.isShaped());
    m.tip.params.shape.flattening = 500;
    m.params.rotateWithStroke = 1;
    engine.applyMethod(m);
    EXPECT_TRUE(engine.isShaped());
    EXPECT_TRUE(engine.turnsWithStroke());
}

} // namespace
} // namespace morvane
