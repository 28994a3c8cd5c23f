// The display engine's drawing decisions: which path draws, what a changed paper rectangle
// repaints, and the quality switches of the smooth image.
#include "gui/view/viewRenderer.h"

#include "core/base/dib32.h"
#include "gui/base/guiTestApp.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace morvane {
namespace {

class RecordingHost : public ViewHost {
public:
    bool hostAlive() const override { return true; }
    Size hostClientSize() const override { return client; }
    void hostSetScrollSizes(Size, Size, Size) override {}
    void hostScrollTo(Point) override {}
    void hostRequestRedraw(bool, bool) override {}
    void hostInvalidateRect(const Rect &r, bool) override { invalidated.push_back(r); }
    void hostPaintNow(const Rect &r, bool) override { painted.push_back(r); }
    bool hostFlipped() const override { return flipped; }

    Size client{200, 150};
    bool flipped = false;
    std::vector<Rect> invalidated;
    std::vector<Rect> painted;
};

class ViewRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        guiTestApp();
        ASSERT_TRUE(paper.create(400, 300, true));
        paper.fillAll(0xFFFFFFFF);
        ASSERT_TRUE(renderer.bindPaperImage(&paper, {400, 300}));
        ASSERT_TRUE(renderer.init(&host, 0x00404040));
        ASSERT_TRUE(target.create(200, 150, true));
    }

    Dib32 paper;
    RecordingHost host;
    ViewRenderer renderer;
    Dib32 target;
};

TEST_F(ViewRendererTest, SmoothPathDrawsOnlyWhereItIsNeeded) {
    struct Case {
        bool antialias;
        std::int32_t level;
        bool rotated;
        bool smooth;
    };
    const Case cases[] = {
        {true, 9, false, false},  // 100 %: plain
        {true, 11, false, false}, // 200 %, a whole scale: plain
        {false, 7, false, false}, // 50 % without antialias: plain stretching
        {true, 7, false, true},   // 50 % smoothed
        {true, 10, false, true},  // 150 %, a fractional scale, smoothed
        {false, 9, true, true},   // rotated: always the smooth image
    };
    for (const Case &c : cases) {
        renderer.setQuarterTurns(0, nullptr);
        renderer.setSmoothMode(c.antialias, 0);
        renderer.setZoomLevel(c.level, nullptr);
        if (c.rotated)
            renderer.setRotation(std::numbers::pi / 6, nullptr, nullptr);
        Rect update{0, 0, 200, 150};
        EXPECT_EQ(renderer.drawSmooth(target, update), c.smooth)
            << c.antialias << " " << c.level << " " << c.rotated;
    }
}

TEST_F(ViewRendererTest, ChangedRectangleRepaintsItsScaledReach) {
    renderer.setSmoothMode(true, 2);
    renderer.setZoomLevel(5, nullptr); // 25 %
    renderer.relayout();
    ASSERT_EQ(renderer.paperPos, (Point{50, 38}));
    Rect all{0, 0, 200, 150};
    ASSERT_TRUE(renderer.drawSmooth(target, all));
    // Smooth pixels 25..30 x 15..18, widened to the 32-pixel block (0, 0, 32, 32); back in paper
    // pixels 0..124, grown by 4 before and 5 after.
    ASSERT_TRUE(renderer.paperRectChanged(&paper, {100, 60, 20, 10}, 2));
    ASSERT_EQ(host.painted.size(), 1u);
    EXPECT_EQ(host.painted[0], (Rect{49, 37, 83, 71}));
    renderer.delayedDisplay = true;
    ASSERT_TRUE(renderer.paperRectChanged(&paper, {100, 60, 20, 10}, 0));
    ASSERT_EQ(host.invalidated.size(), 1u);
    // While delayed nothing is rendered or widened: paper pixels 100..120 x 60..72 grown.
    EXPECT_EQ(host.invalidated[0], (Rect{74, 52, 82, 58}));
    host.flipped = true;
    ASSERT_TRUE(renderer.paperRectChanged(&paper, {100, 60, 20, 10}, 2));
    EXPECT_EQ(host.painted.back(), (Rect{117, 37, 151, 71})) << "mirrored in the client";
}

TEST_F(ViewRendererTest, OutsideBandsSurroundTheVisiblePaper) {
    renderer.setZoomLevel(5, nullptr);
    renderer.relayout();
    Rect bands[4];
    EXPECT_EQ(renderer.fillOutsidePaper(target, {60, 40, 100, 80}, bands), 0);
    EXPECT_EQ(renderer.fillOutsidePaper(target, {0, 0, 200, 150}, bands), 4);
    EXPECT_EQ(bands[0], (Rect{0, 0, 200, 38}));
    // 0x4000 has a fractional part: the visible paper is 74 rows, not 75.
    EXPECT_EQ(bands[2], (Rect{0, 38, 50, 112}));
    EXPECT_EQ(*reinterpret_cast<std::uint32_t *>(target.getPixelPtr(10, 10)), 0xFF404040u);
}

TEST_F(ViewRendererTest, QualitySwitches) {
    EXPECT_TRUE(renderer.setSmoothMode(true, 2));
    EXPECT_FALSE(renderer.setSmoothMode(true, 2)) << "the same mode keeps the smooth image";
    EXPECT_TRUE(renderer.dropSmoothImage());
    EXPECT_TRUE(renderer.antialias);
    EXPECT_EQ(renderer.quality, 0);
    EXPECT_TRUE(renderer.dropSmoothImage());
    EXPECT_FALSE(renderer.antialias);
    EXPECT_FALSE(renderer.dropSmoothImage());
}

} // namespace
} // namespace morvane
