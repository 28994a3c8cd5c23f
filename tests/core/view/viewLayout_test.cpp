// The display geometry of a canvas view: exact values of placement, scrolling, zoom, fit,
// rotation and the window <-> paper mappings that tools rely on.
#include "core/view/viewLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace morvane {
namespace {

// Stands in for the window under the layout. The client size is the input a test sets, and the
// values the layout pushes back are stored so that a test can compare them with the layout's own
// fields. Invalidation and painting do nothing here, so only geometry is exercised.
class FakeHost : public ViewHost {
public:
    bool hostAlive() const override { return true; }
    Size hostClientSize() const override { return client; }
    void hostSetScrollSizes(Size t, Size, Size) override { total = t; }
    void hostScrollTo(Point p) override { scrolledTo = p; }
    // Counts requests without looking at their flags. Tests compare two readings, because setting
    // up the layout may already have asked for a redraw.
    void hostRequestRedraw(bool, bool) override { ++redraws; }
    void hostInvalidateRect(const Rect &, bool) override {}
    void hostPaintNow(const Rect &, bool) override {}
    bool hostFlipped() const override { return false; }

    Size client;
    Size total;
    // Starts at a position that none of the expected scroll positions equals, so a layout that
    // forgets to move the scroll bars cannot pass by accident.
    Point scrolledTo{-1, -1};
    int redraws = 0;
};

// A layout over a source of a given size; when rotated its box is the rotated, scaled paper's
// bounding box, as the display image would be.
class TestLayout : public ViewLayout {
public:
    explicit TestLayout(Size paper) : source(paper) {}
    bool sourceReady() override { return true; }
    bool querySourceSize(Size &out) override {
        out = source;
        return true;
    }
    bool prepareRotatedImage() override { return true; }
    // Unrotated, the base class gives the box. Rotated, the box comes from the paper size, scale,
    // sine and cosine that the layout holds at the time of the call, so no real image has to be
    // drawn for it.
    bool getBoxSize(Size &out) override {
        if (!isRotated())
            return ViewLayout::getBoxSize(out);
        out = displayBoxSize(paperSize, scaleF, sinF, cosF);
        return true;
    }
    Size source;
};

// Joins a host and a layout. The host is declared before the layout, so it is built first and
// destroyed last, and the pointer given to init stays valid for the layout's whole life.
struct Fixture {
    Fixture(Size paper, Size client) : layout(paper) {
        host.client = client;
        ready = layout.init(&host, 0x00808080);
        // A failed init is accepted only for a client of zero width, the case that one test builds
        // on purpose. In other tests it would make the later numbers meaningless, so it is
        // reported here.
        EXPECT_TRUE(ready || client.w == 0);
    }
    bool ready;
    FakeHost host;
    TestLayout layout;
};

TEST(ViewLayout, ZoomTableHoldsTwentyLevelsFrom5To1600Percent) {
    // Scales are 16.16 fixed point, so 0x10000 is 100 %, and fractions are cut off: 5 % is 3276.8
    // and is stored as 3276, or 0x0CCC. Some labels are rounder than their scales: "16%" stands
    // for one sixth (0x2AAA) and "33%" for one third (0x5555).
    const std::int32_t scales[kZoomLevelCount] = {
        0x0CCC,  0x1000,  0x1555,  0x2000,  0x2AAA,  0x4000,  0x5555,  0x8000,  0xC000,  0x10000,
        0x18000, 0x20000, 0x30000, 0x40000, 0x50000, 0x60000, 0x80000, 0xA0000, 0xC0000, 0x100000};
    const char *labels[kZoomLevelCount] = {
        "5%",   "6.25%", "8.3%", "12.5%", "16%",  "25%",  "33%",  "50%",   "75%",   "100%",
        "150%", "200%",  "300%", "400%",  "500%", "600%", "800%", "1000%", "1200%", "1600%"};
    for (int i = 0; i < kZoomLevelCount; ++i) {
        EXPECT_EQ(kZoomTable[i].scale, scales[i]) << i;
        EXPECT_STREQ(kZoomTable[i].label, labels[i]) << i;
    }
}

TEST(ViewLayout, InitLaysThePaperOutAt100Percent) {
    Fixture f({1000, 500}, {530, 530});
    const ViewLayout &l = f.layout;
    EXPECT_TRUE(l.ready);
    EXPECT_FALSE(l.suspended);
    EXPECT_EQ(l.zoomIndex, kZoomLevel100);
    EXPECT_EQ(l.scale, 0x10000);
    EXPECT_EQ(l.paperExtent, (Size{530, 500}));
    EXPECT_EQ(l.visibleCount, (Size{530, 500}));
    // The margin is a band around the paper that can be scrolled into view, here as large as the
    // window. The total is the paper plus a margin on both sides: 1000 + 2 * 530 = 2060 and 500 +
    // 2 * 530 = 1560.
    EXPECT_EQ(l.margin, (Size{530, 530}));
    EXPECT_EQ(l.scrollTotal, (Size{2060, 1560}));
    // A scroll position equal to the margin puts the paper's top left corner at the window's
    // corner. Init does not centre yet; relayout does that.
    EXPECT_EQ(l.scrollPos, (Point{530, 530}));
    // A page step is half of the visible extent: 530 / 2 and 500 / 2.
    EXPECT_EQ(l.pageStep, (Size{265, 250}));
    EXPECT_EQ(l.lineStep, (Size{1, 1}));
}

TEST(ViewLayout, InitFailsWithoutAWindowSize) {
    Fixture f({100, 100}, {0, 0});
    EXPECT_FALSE(f.ready);
    EXPECT_FALSE(f.layout.ready);
    EXPECT_TRUE(f.layout.suspended);
}

// In these cases at 100 %, the scroll position is margin + origin - paperPos on both axes. A paper
// wider than the window gets an origin and a zero paperPos, a narrower one the reverse. For the
// first case, x is 530 + (1000 - 530) / 2 = 765 and y is 530 - (530 - 500) / 2 = 515.
TEST(ViewLayout, RelayoutCentresTheScrollRangeOrTheSmallerPaper) {
    struct Case {
        Size paper, client;
        Point paperPos, origin, scrollPos;
    };
    const Case cases[] = {
        // Wider than the window: the scroll range is centred.
        {{1000, 500}, {530, 530}, {0, 15}, {235, 0}, {765, 515}},
        // 131 free pixels: half rounded up before the paper.
        {{399, 300}, {530, 400}, {66, 50}, {0, 0}, {464, 350}},
        // A 50 x 50 window still has 100-pixel margins.
        {{20, 10}, {50, 50}, {15, 20}, {0, 0}, {85, 80}},
    };
    for (const Case &c : cases) {
        Fixture f(c.paper, c.client);
        ASSERT_TRUE(f.layout.relayout());
        EXPECT_EQ(f.layout.paperPos, c.paperPos) << c.paper.w;
        EXPECT_EQ(f.layout.origin, c.origin) << c.paper.w;
        EXPECT_EQ(f.layout.scrollPos, c.scrollPos) << c.paper.w;
        EXPECT_EQ(f.host.scrolledTo, c.scrollPos) << "the scroll bars follow";
    }
    Fixture small({20, 10}, {50, 50});
    EXPECT_EQ(small.layout.margin, (Size{100, 100}));
    // The total uses the 100-pixel minimum margin and not the window's 50 pixels: 20 + 2 * 100 =
    // 220 and 10 + 2 * 100 = 210.
    EXPECT_EQ(small.layout.scrollTotal, (Size{220, 210}));
}

// One scroll position drives two fields. The part above the margin becomes the origin, and the
// part missing below it becomes paperPos, so the steps here cross from one to the other on both
// axes.
TEST(ViewLayout, ScrollByClampsToTheScrollRange) {
    Fixture f({1000, 500}, {530, 530});
    ViewLayout &l = f.layout;
    ASSERT_TRUE(l.relayout());
    EXPECT_FALSE(l.scrollBy({0, 0}));
    ASSERT_TRUE(l.scrollBy({10000, -10000}));
    // The largest position is the total less the window, 2060 - 530 = 1530. The upward scroll
    // stops at 0.
    EXPECT_EQ(l.scrollPos, (Point{1530, 0}));
    EXPECT_EQ(l.origin, (Point{1000, 0}));
    EXPECT_EQ(l.paperPos, (Point{0, 530}));
    // At these limits the paper is just out of sight, its right edge at the window's left and its
    // top at the window's bottom, so the extent must be zero and not negative.
    EXPECT_EQ(l.paperExtent, (Size{0, 0}));
    EXPECT_FALSE(l.scrollBy({5, -5})) << "already at both limits";
    // This gives position (500, 600). On x it is 30 short of the margin, so the paper starts at 30
    // and shows 530 - 30 = 500 pixels. On y it is 70 past it, so 500 - 70 = 430 rows remain.
    ASSERT_TRUE(l.scrollBy({-1030, 600}));
    EXPECT_EQ(l.origin, (Point{0, 70}));
    EXPECT_EQ(l.paperPos, (Point{30, 0}));
    EXPECT_EQ(l.paperExtent, (Size{500, 430}));
}

// The origin may run to the paper size less (client - margin), with that difference converted to
// paper pixels. With equal client and margin this is the paper size itself; with a 50-pixel window
// and the 100-pixel margin it is 1000 + 50 = 1050.
TEST(ViewLayout, ClampOriginKeepsThePaperReachable) {
    struct Case {
        Size client;
        std::int32_t zoom;
        Point origin, paperPos;
        Point wantOrigin, wantPos;
    };
    const Case cases[] = {
        {{530, 530}, 9, {2000, -3}, {0, 0}, {1000, 0}, {0, 0}},
        // A window under 100 pixels: the margin is larger than the window.
        {{50, 50}, 9, {2000, 700}, {0, 0}, {1050, 550}, {0, 0}},
        // At 50 % the limit is in paper pixels: 1000 - ((50 - 100) * 2).
        {{50, 50}, 7, {2000, 0}, {0, 0}, {1100, 0}, {0, 0}},
        // At the origin the paper's window position stays inside the margin.
        {{530, 530}, 9, {0, 0}, {700, -5}, {0, 0}, {529, 0}},
    };
    for (const Case &c : cases) {
        Fixture f({1000, 500}, c.client);
        f.layout.setZoomLevel(c.zoom, nullptr);
        // Origin and position are written after the zoom change, since changing the level
        // recomputes them. They are deliberately out of range, so that clampOrigin alone produces
        // the expected values.
        f.layout.origin = c.origin;
        f.layout.paperPos = c.paperPos;
        f.layout.clampOrigin();
        EXPECT_EQ(f.layout.origin, c.wantOrigin) << c.client.w << " " << c.zoom;
        EXPECT_EQ(f.layout.paperPos, c.wantPos) << c.client.w << " " << c.zoom;
    }
}

TEST(ViewLayout, FractionalScaleShortensTheVisibleExtentByOnePixel) {
    Fixture f({1000, 1000}, {300, 300});
    ViewLayout &l = f.layout;
    l.setZoomLevel(2, nullptr); // 0x1555: 1000 paper pixels are 83.33 window pixels
    EXPECT_EQ(l.scaledSize, (Size{83, 83}));
    EXPECT_EQ(l.paperExtent, (Size{82, 82}));
}

TEST(ViewLayout, ZoomLevelsClampAndIgnoreTheCurrentLevel) {
    Fixture f({1000, 500}, {530, 530});
    ViewLayout &l = f.layout;
    const int before = f.host.redraws;
    EXPECT_FALSE(l.setZoomLevel(9, nullptr));
    EXPECT_EQ(f.host.redraws, before) << "no change draws nothing";
    EXPECT_TRUE(l.setZoomLevel(25, nullptr));
    EXPECT_EQ(l.zoomIndex, 19);
    EXPECT_EQ(l.scale, 0x100000);
    EXPECT_TRUE(l.setZoomLevel(-5, nullptr));
    EXPECT_EQ(l.zoomIndex, 0);
    EXPECT_EQ(l.scale, 0x0CCC);
    // 0x0CCC is slightly less than 5 %, so its inverse is slightly more than 20. The expected
    // value repeats the single-precision calculation and its truncation, because another precision
    // could differ in the low bits.
    EXPECT_EQ(l.invScale, static_cast<std::int32_t>((1.0f / (0x0CCC / 65536.0f)) * 65536.0f));
}

// The expected levels follow from taking the nearest level, the lower one on a tie, then moving
// one further if it does not lie on the wanted side. From 0x14001 the nearest is 150 %: stepping
// in keeps it, while stepping out moves down to 100 %. A level equal to the scale is good enough
// for stepping out but not for stepping in.
TEST(ViewLayout, StepZoomFromAFreeScaleLandsOnTheNearestLevelOnItsSide) {
    struct Case {
        std::int32_t freeScale;
        std::int32_t direction;
        std::int32_t level;
    };
    const Case cases[] = {
        {0x10000, +1, 10},                    // equal to 100 %: in goes to 150 %
        {0x10000, -1, 9},                     // out only snaps to 100 %
        {0x1199A, +1, 10},                    // 110 %: nearest 100 %, not below it
        {0x1199A, -1, 9},  {0x14000, +1, 10}, // 125 % is halfway: the tie goes to 100 %
        {0x14000, -1, 9},  {0x13FFF, -1, 9},
        {0x14001, -1, 9},                 // nearer 150 % but below it: out takes 100 %
        {0x14001, +1, 10}, {1311, -1, 0}, // 2 %: below the smallest level both ways give level 0
        {1311, +1, 0},
    };
    for (const Case &c : cases) {
        Fixture f({1000, 500}, {530, 530});
        // Starting from 300 % makes every free scale in the table a real change. From the initial
        // 100 %, setting 0x10000 would return false and stop the test.
        f.layout.setZoomLevel(12, nullptr);
        ASSERT_TRUE(f.layout.setFreeScale(c.freeScale, nullptr, nullptr));
        ASSERT_EQ(f.layout.zoomIndex, -1);
        f.layout.stepZoom(c.direction, nullptr);
        EXPECT_EQ(f.layout.zoomIndex, c.level) << std::hex << c.freeScale << " " << c.direction;
    }
    Fixture unset({100, 100}, {200, 200});
    // Written directly, because a free scale leaves -1 and not -2. One step in would give -1,
    // which is still below the table, and the expected result is its first level.
    unset.layout.zoomIndex = -2;
    unset.layout.stepZoom(+1, nullptr);
    EXPECT_EQ(unset.layout.zoomIndex, 0) << "one step in from the unset index";
}

TEST(ViewLayout, FreeScaleIsLimitedTo1And1600Percent) {
    Fixture f({1000, 500}, {530, 530});
    EXPECT_TRUE(f.layout.setFreeScale(100, nullptr, nullptr));
    EXPECT_EQ(f.layout.scale, 655);
    // Depends on the call before it. 600 is raised to the same 655 (1 % of 65536, cut off), so the
    // scale does not change and the call reports that.
    EXPECT_FALSE(f.layout.setFreeScale(600, nullptr, nullptr)) << "still 655";
    EXPECT_TRUE(f.layout.setFreeScale(0x200000, nullptr, nullptr));
    EXPECT_EQ(f.layout.scale, 0x100000);
}

// An unrotated fit leaves 30 pixels of the window free in each direction, so 530 counts as 500.
// For the 100 x 400 paper in 330 x 530 the ratios are 300 / 100 = 3 and 500 / 400 = 1.25, and the
// smaller wins as 0x14000. A turned paper gets the full 530: 530 / 1000 * 65536 is 34734 after
// truncation.
TEST(ViewLayout, FitToWindowScalesToTheTighterDirection) {
    struct Case {
        Size paper, client;
        int quarterTurns;
        bool noEnlarge, noShrink;
        std::int32_t scale;
    };
    const Case cases[] = {
        {{1000, 500}, {530, 530}, 0, false, false, 0x8000},
        {{1000, 500}, {530, 530}, 0, false, true, 0x10000},
        {{200, 100}, {530, 530}, 0, false, false, 0x28000},
        {{200, 100}, {530, 530}, 0, true, false, 0x10000},
        {{100, 400}, {330, 530}, 0, false, false, 0x14000},
        // Turned a quarter, the 1000 x 500 paper needs 500 x 1000 in the whole window.
        {{1000, 500}, {530, 530}, 3, false, false, 34734},
    };
    for (const Case &c : cases) {
        Fixture f(c.paper, c.client);
        f.layout.setZoomLevel(10, nullptr); // from 150 %, so 100 % is a change
        if (c.quarterTurns != 0)
            f.layout.setQuarterTurns(c.quarterTurns, nullptr);
        EXPECT_TRUE(f.layout.fitToWindow(c.noEnlarge, c.noShrink)) << c.paper.w;
        EXPECT_EQ(f.layout.scale, c.scale) << c.paper.w << " x " << c.paper.h;
        EXPECT_EQ(f.layout.zoomIndex, -1);
    }
    Fixture at100({1000, 500}, {530, 530});
    EXPECT_FALSE(at100.layout.fitToWindow(false, true)) << "already at 100 %";
}

TEST(ViewLayout, FitCentresThePaper) {
    Fixture f({1000, 500}, {530, 530});
    ASSERT_TRUE(f.layout.fitToWindow(false, false));
    EXPECT_EQ(f.layout.paperPos, (Point{15, 140}));
    // 0x8000 has a fractional part, so the extent is one pixel short of 500 x 250.
    EXPECT_EQ(f.layout.paperExtent, (Size{499, 249}));
    // Counted in paper pixels, so the shortened extent is divided by the scale: 499 * 2 and 249 *
    // 2.
    EXPECT_EQ(f.layout.visibleCount, (Size{998, 498}));
    // The total is built from the full scaled size, 500 + 2 * 530 and 250 + 2 * 530, without the
    // one-pixel shortening of the extent. The position is the margin less the paper's place: 530 -
    // 15 and 530 - 140.
    EXPECT_EQ(f.layout.scrollTotal, (Size{1560, 1310}));
    EXPECT_EQ(f.layout.scrollPos, (Point{515, 390}));
}

// The paper point is read before and after the zoom through the same mapping. Relayout puts the
// origin at (300, 250), so the anchor lies on paper point (400, 330). One pixel of tolerance
// covers rounding at the new scale.
TEST(ViewLayout, ZoomAtAnAnchorKeepsThePaperPointUnderIt) {
    for (const std::int32_t level : {11, 7, 13}) {
        Fixture f({1000, 800}, {400, 300});
        f.layout.relayout();
        const Point anchor{100, 80};
        const Point before = f.layout.paperPointAt(&anchor, true, true);
        ASSERT_TRUE(f.layout.setZoomLevel(level, &anchor));
        const Point after = f.layout.paperPointAt(&anchor, true, true);
        EXPECT_NEAR(after.x, before.x, 1) << level;
        EXPECT_NEAR(after.y, before.y, 1) << level;
    }
}

// Turns count against the stored angle: one turn is 270 degrees, three turns are 90, and counts
// wrap at four. Degrees are 16.16, so 0x5A0000 is 90. The floats are compared exactly, because a
// cosine computed from a rounded angle could leave a tiny remainder where zero is needed.
TEST(ViewLayout, QuarterTurnsAreExact) {
    struct Case {
        std::int32_t turns;
        std::int32_t deg, sin16, cos16;
        float sinF, cosF;
    };
    const Case cases[] = {{1, 0x10E0000, -65536, 0, -1.0f, 0.0f},
                          {2, 0xB40000, 0, -65536, 0.0f, -1.0f},
                          {3, 0x5A0000, 65536, 0, 1.0f, 0.0f},
                          {0, 0, 0, 65536, 0.0f, 1.0f},
                          {5, 0x10E0000, -65536, 0, -1.0f, 0.0f}};
    Fixture f({1000, 500}, {530, 530});
    for (const Case &c : cases) {
        EXPECT_TRUE(f.layout.setQuarterTurns(c.turns, nullptr)) << c.turns;
        EXPECT_EQ(f.layout.rotationDeg, c.deg) << c.turns;
        EXPECT_EQ(f.layout.sin16, c.sin16) << c.turns;
        EXPECT_EQ(f.layout.cos16, c.cos16) << c.turns;
        EXPECT_EQ(f.layout.sinF, c.sinF) << c.turns;
        EXPECT_EQ(f.layout.cosF, c.cosF) << c.turns;
    }
    // The table's last row, five turns, left the layout at the same angle as one turn, so the
    // order of the rows matters here.
    EXPECT_FALSE(f.layout.setQuarterTurns(1, nullptr)) << "the same turn again";
    EXPECT_TRUE(f.layout.setQuarterTurns(-1, nullptr));
    EXPECT_EQ(f.layout.rotationDeg, 0) << "a negative count turns the rotation off";
}

// Angles are normalised to one full turn, so minus a quarter is stored as 270 degrees. The label
// runs the other way, 360 - 270 = 90, and its signed form shows 270 as -90.
TEST(ViewLayout, RotationAnglesAndLabels) {
    Fixture f({100, 100}, {200, 200});
    ViewLayout &l = f.layout;
    EXPECT_EQ(l.rotationLabel(false), "  0\u00B0");
    EXPECT_TRUE(l.setRotationRadians(-std::numbers::pi / 2));
    EXPECT_DOUBLE_EQ(l.rotationRad, 4.71238898038469);
    EXPECT_EQ(l.rotationDeg, 0x10E0000);
    EXPECT_EQ(l.rotationLabel(false), "  90.0\u00B0");
    EXPECT_EQ(l.rotationLabel(true), "  90.0\u00B0");
    EXPECT_TRUE(l.setRotationRadians(std::numbers::pi / 2));
    EXPECT_EQ(l.rotationLabel(false), "  270.0\u00B0");
    EXPECT_EQ(l.rotationLabel(true), "  -90.0\u00B0");
    // A full turn more is the angle already set, so after normalising there is no change to
    // report.
    EXPECT_FALSE(l.setRotationRadians(std::numbers::pi / 2 + 2 * std::numbers::pi));
    EXPECT_TRUE(l.setRotationRadians(1e-9)) << "below 1/65536 degree counts as unrotated";
    EXPECT_EQ(l.rotationDeg, 0);
    EXPECT_EQ(l.rotationRad, 0.0);
    EXPECT_EQ(l.cos16, 65536);
}

TEST(ViewLayout, UnrotatedMappingsRoundAsAsked) {
    Fixture f({1000, 500}, {530, 530});
    ViewLayout &l = f.layout;
    l.setZoomLevel(11, nullptr); // 200 %
    l.origin = {40, 30};
    l.paperPos = {0, 0};
    const Point w{3, 5};
    // At 200 % the window point (3, 5) is 1.5 and 2.5 paper pixels from the origin, which gives
    // (41.5, 32.5). The flags decide per axis whether the half is dropped or taken up; viewToPaper
    // below keeps it in 16.16.
    EXPECT_EQ(l.paperPointAt(&w, true, true), (Point{41, 32}));
    EXPECT_EQ(l.paperPointAt(&w, false, false), (Point{42, 33}));
    EXPECT_EQ(l.paperToWindowInt({41, 32}, true, true), (Point{2, 4}));
    EXPECT_EQ(l.viewToPaper({3 << 16, 5 << 16}), (Point{(41 << 16) + 0x8000, (32 << 16) + 0x8000}));
    EXPECT_EQ(l.paperPointAt(nullptr, true, true), (Point{40 + 132, 30 + 132}))
        << "the client centre with integer halving";

    l.setZoomLevel(9, nullptr);
    l.origin = {40, 30};
    l.paperPos = {0, 0};
    const Point paper[4] = {{0, 0}, {1000, 0}, {1000, 500}, {0, 500}};
    Point quad[4];
    l.paperRectToWindowQuad(paper, quad);
    const Point want[4] = {{-40, -30}, {960, -30}, {960, 470}, {-40, 470}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(quad[i], want[i]) << i;
    Point fixed[4] = {{0, 0}, {5 << 16, 1 << 16}, {10 << 16, 10 << 16}, {1 << 16, 8 << 16}};
    Point view[4];
    // The two outer corners decide the result. Corner 1 takes x from corner 2 and y from corner 0,
    // (10 - 40, 0 - 30), and corner 3 the opposite pair, (0 - 40, 10 - 30). Their own skewed
    // coordinates do not count.
    l.paperQuadToView(fixed, false, view);
    EXPECT_EQ(view[1], (Point{-30 << 16, -30 << 16})) << "corner 1 squared to corners 0 and 2";
    EXPECT_EQ(view[3], (Point{-40 << 16, -20 << 16}));
}

TEST(ViewLayout, WindowPointsFarBesideThePaperKeepTheirSideAtLowZoom) {
    // At 5 % a pointer 3000 pixels beside the window's origin is 60000 paper pixels away,
    // beyond what 16.16 holds: the point stays as far as 32 bits go, on the side a nearer
    // point on the same line lies.
    Fixture f({1000, 500}, {530, 530});
    ViewLayout &l = f.layout;
    for (const int turns : {0, 3}) {
        SCOPED_TRACE(turns);
        if (turns != 0)
            ASSERT_TRUE(l.setQuarterTurns(turns, nullptr));
        l.setZoomLevel(0, nullptr);
        l.origin = {0, 0};
        l.paperPos = {0, 0};
        const Point centre = l.viewToPaper({0, 0});
        for (const int side : {-1, 1}) {
            // 300 window pixels are about 6000 paper pixels and fit in 16.16, so this point shows
            // the true direction in which the far one must lie.
            const Point near = l.viewToPaper({side * (300 << 16), 0});
            const Point far = l.viewToPaper({side * (3000 << 16), 0});
            // The axis the window's x runs along on the paper.
            const bool alongX = std::abs(near.x - centre.x) > std::abs(near.y - centre.y);
            const std::int64_t nearStep = alongX ? near.x - centre.x : near.y - centre.y;
            // Widened before subtracting, because a far point at the 32-bit limit less the centre
            // could overflow.
            const std::int64_t farStep =
                alongX ? std::int64_t{far.x} - centre.x : std::int64_t{far.y} - centre.y;
            // The sign of the near step turns the far step positive when both lie on the same
            // side. It must then exceed 2^30, which is 16384 paper pixels, so a value that wrapped
            // round to the other side fails.
            EXPECT_GT(farStep * (nearStep > 0 ? 1 : -1), std::int64_t{1} << 30) << side;
        }
    }
}

TEST(ViewLayout, QuarterTurnMappingsRoundTrip) {
    Fixture f({1000, 500}, {530, 530});
    ViewLayout &l = f.layout;
    ASSERT_TRUE(l.setQuarterTurns(3, nullptr)); // 90 degrees: the paper turns anticlockwise
    Size box;
    ASSERT_TRUE(l.getBoxSize(box));
    EXPECT_EQ(box, (Size{500, 1000}));
    struct Case {
        Point paper, layout;
    };
    // For this turn the layout's x is the paper's y, and its y is 1000 less the paper's x: (10,
    // 20) goes to (20, 990).
    const Case cases[] = {{{10, 20}, {20, 990}},
                          {{1000, 0}, {0, 0}},
                          {{0, 500}, {500, 1000}},
                          {{500, 250}, {250, 500}}};
    for (const Case &c : cases) {
        EXPECT_EQ(l.rotatePointInt(c.paper, true, true), c.layout) << c.paper.x;
        EXPECT_EQ(l.unrotatePointInt(c.layout, true, true), c.paper) << c.paper.x;
    }
    l.origin = {100, 200};
    l.paperPos = {0, 0};
    // The origin is in turned layout coordinates, so it is subtracted after the rotation: (20 -
    // 100, 990 - 200).
    EXPECT_EQ(l.paperToWindowInt({10, 20}, true, true), (Point{-80, 790}));
    // Width and height swap. The rectangle covers paper columns 10 to 39, and the last one becomes
    // the top row, 1000 - 39 = 961; counting the excluded edge instead would give 960.
    EXPECT_EQ(l.paperRectToBoxRect({10, 20, 30, 40}), (Box{20, 961, 40, 30}));
    const Point w{10, 10};
    EXPECT_EQ(l.paperPointAt(&w, true, true), (Point{790, 110}));
}

// A null anchor means the centre of the view. The middle must survive both turning on an angle
// that is not a quarter turn and turning it off again, each within one pixel of rounding.
TEST(ViewLayout, RotationOffKeepsTheVisibleCentre) {
    Fixture f({1000, 800}, {400, 300});
    ViewLayout &l = f.layout;
    l.relayout();
    const Point before = l.paperPointAt(nullptr, true, true);
    ASSERT_TRUE(l.setRotation(std::numbers::pi / 6, nullptr, nullptr));
    const Point turned = l.paperPointAt(nullptr, true, true);
    EXPECT_NEAR(turned.x, before.x, 1);
    EXPECT_NEAR(turned.y, before.y, 1);
    ASSERT_TRUE(l.setRotation(0, nullptr, nullptr));
    const Point after = l.paperPointAt(nullptr, true, true);
    EXPECT_NEAR(after.x, before.x, 1);
    EXPECT_NEAR(after.y, before.y, 1);
}

} // namespace
} // namespace morvane
