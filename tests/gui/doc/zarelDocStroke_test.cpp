// The stroke senders: the packets of a stroke and the redraw throttle that decides after each
// point whether the views are redrawn now or the changed area waits.
#include "docTestSupport.h"

#include "core/base/byteFields.h"
#include "core/brush/strokeContext.h"
#include "core/cmd/changeReport.h"
#include "core/cmd/strokeCommands.h"
#include "core/paper/layers/layerBase.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// The stroke as the command manager would report it: the area each step changed, the pen's
// size and how many points each step drew.
class FakeStroke : public StrokeStatus {
public:
    Box step;
    Box whole;
    std::int32_t penHigh = 1000;
    std::int32_t points = 1;
    bool stepRect(PaperIF &, Box &out) override {
        out = step;
        return !step.isEmpty();
    }
    bool strokeRect(PaperIF &, Box &out) override {
        out = whole;
        return !whole.isEmpty();
    }
    bool penSizeRange(PaperIF &, std::int32_t &low, std::int32_t &high) override {
        low = 0;
        high = penHigh;
        return true;
    }
    std::int32_t pointsDrawn(PaperIF &) override { return points; }
};

struct Sent {
    std::uint8_t group;
    std::uint8_t code;
    std::vector<std::uint8_t> body;
    std::vector<std::uint8_t> extra;
};
std::vector<Sent> gSent;

// The stroke commands written down; an end or a bleed reports the stroke it painted.
std::int32_t recordStroke(CmdMngr &m, CmdParam &c, const CmdContext &) {
    gSent.push_back(
        {c.group, c.code, {c.body, c.body + c.bodyLength}, {c.extra, c.extra + c.extraLength}});
    if (c.group == kGroupStrokeEnd || c.group == kGroupBleed) {
        ChangeReport painted;
        painted.parts = ChangeReport::kLayerPixels;
        painted.layer = 0;
        painted.picture = ChangeReport::Picture::Area;
        painted.rect = {0, 0, 10, 10};
        painted.painted = true;
        m.reportChange(painted);
    }
    return CmdMngr::kDone;
}

class StrokeTest : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        gSent.clear();
        CZarelDoc::setClock([this] { return clock; });
        ASSERT_TRUE(doc->newPaper({64, 64}));
        doc->setStrokeStatus(&stroke);
        for (std::uint8_t group : {32, 33, 34})
            doc->cmdMngr().setHandler(group, 0, recordStroke);
        doc->cmdMngr().setHandler(32, 1, recordStroke);
        doc->cmdMngr().setHandler(35, 16, recordStroke);
    }
    void TearDown() override {
        doc->setStrokeStatus(nullptr);
        CZarelDoc::setClock(nullptr);
        DocFixture::TearDown();
    }

    std::uint32_t clock = 100000;
    FakeStroke stroke;
};

TEST_F(StrokeTest, SmallBrushWaitsForTheIntervalOrTwentyPoints) {
    stroke.penHigh = 20; // 20 screen pixels at scale 1
    doc->strokeRedrawTime = clock;
    std::uint32_t time = 0;
    Box rect;
    clock += 10;
    stroke.step = {10, 10, 5, 5};
    EXPECT_FALSE(doc->strokeRedrawDue(time, rect, false));
    EXPECT_EQ(doc->strokePending, (Box{10, 10, 5, 5}));
    stroke.step = {20, 12, 4, 6};
    EXPECT_FALSE(doc->strokeRedrawDue(time, rect, false));
    EXPECT_EQ(doc->strokePending, (Box{10, 10, 14, 8}));
    // The twentieth point redraws within the interval, over everything gathered.
    doc->strokePointCount = 19;
    stroke.step = {0, 30, 2, 2};
    EXPECT_TRUE(doc->strokeRedrawDue(time, rect, false));
    EXPECT_EQ(rect, (Box{0, 10, 24, 22}));
    EXPECT_EQ(time, clock);
}

TEST_F(StrokeTest, LargeBrushRedrawsAfterTheIntervalByPointsOrTime) {
    struct Case {
        std::int32_t counter;
        std::uint32_t elapsed;
        bool due;
    } cases[] = {{11, 40, true}, {5, 40, false}, {5, 130, true}, {30, 20, false}};
    stroke.step = {1, 1, 3, 3};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.counter << " points, " << c.elapsed << " ms");
        doc->strokePending = {};
        doc->strokePointCount = c.counter - 1; // the step adds its point
        doc->strokeRedrawTime = clock - c.elapsed;
        std::uint32_t time = 0;
        Box rect;
        EXPECT_EQ(doc->strokeRedrawDue(time, rect, false), c.due);
    }
}

TEST_F(StrokeTest, FinalCallRedrawsWhatIsPending) {
    stroke.step = {};
    std::uint32_t time = 0;
    Box rect;
    EXPECT_FALSE(doc->strokeRedrawDue(time, rect, true));
    doc->strokePending = {3, 4, 5, 6};
    EXPECT_TRUE(doc->strokeRedrawDue(time, rect, true));
    EXPECT_EQ(rect, (Box{3, 4, 5, 6}));
}

TEST_F(StrokeTest, StrokeIsSentAsBeginPointsAndEnd) {
    const StrokeFilterParams setting{0x103, 0x204, 0x305, 0x406, 0x12345};
    ASSERT_TRUE(doc->cmdStrokeBegin(0, {1 << 16, 2 << 16, 0x8000}, setting));
    ASSERT_TRUE(doc->cmdStrokeMove(0, {3 << 16, 4 << 16, 0x10000}));
    ASSERT_TRUE(doc->cmdStrokeEnd(0, {5 << 16, 6 << 16, 0}));
    ASSERT_EQ(gSent.size(), 3u);
    EXPECT_EQ(gSent[0].group, 32);
    EXPECT_EQ(gSent[0].code, 0);
    EXPECT_EQ(gSent[0].body, (std::vector<std::uint8_t>{0, 0, 3, 4, 5, 6, 0x45, 0x23, 0, 0}));
    EXPECT_EQ(getI32(&gSent[0].extra[0]), 1 << 16);
    EXPECT_EQ(getI32(&gSent[0].extra[8]), 0x8000);
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(gSent[i].group, 32 + i);
        EXPECT_EQ(gSent[i].body, (std::vector<std::uint8_t>{0, 0, 255, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(gSent[i].extra.size(), 12u);
    }
    // The end redrew the stroke and left the document modified, the preview cleared.
    EXPECT_EQ(doc->getModifiedBits(), 1u);
    EXPECT_EQ(doc->preview.strokeOn, 0);
    EXPECT_EQ(frame.refreshed[1], 1);
}

TEST_F(StrokeTest, TexturedBeginCarriesTheEngineValuesCrossedOver) {
    frame.secondTexture = true;
    CmdMngr &m = doc->cmdMngr();
    m.penTexture().setRandomSeed(0x11223344u);
    m.strokes().engine().span().setRandomState(0x55667788u);
    ASSERT_TRUE(doc->cmdStrokeBegin(0, {}, {}));
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].code, 1);
    ASSERT_EQ(gSent[0].body.size(), 18u);
    // The span's value at 10, the texture's at 14: a replay puts each where the other was.
    EXPECT_EQ(getU32(&gSent[0].body[10]), 0x55667788u);
    EXPECT_EQ(getU32(&gSent[0].body[14]), 0x11223344u);
}

TEST_F(StrokeTest, RefusedStrokeOpensNothingAndSaysWhy) {
    doc->paper()->layers().at(0)->attrs().visible = 0;
    EXPECT_FALSE(doc->cmdStrokeBegin(0, {}, {}));
    EXPECT_TRUE(gSent.empty());
    EXPECT_TRUE(sink.showed("非表示レイヤには描画できません"));
}

TEST_F(StrokeTest, BleedSendsOneZeroPoint) {
    ASSERT_TRUE(doc->cmdWatercolorBleed(0));
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].group, 35);
    EXPECT_EQ(gSent[0].code, 16);
    EXPECT_EQ(gSent[0].body.size(), 10u);
    EXPECT_EQ(gSent[0].extra, std::vector<std::uint8_t>(12, 0));
}

TEST_F(StrokeTest, PolylineDrawsOneStrokeAndRestoresTheInterval) {
    const Point points[] = {{0, 0}, {1 << 16, 0}, {2 << 16, 0}, {3 << 16, 0}};
    ASSERT_TRUE(doc->cmdStrokePolyline(0, points));
    ASSERT_EQ(gSent.size(), 4u);
    EXPECT_EQ(gSent[0].group, 32);
    EXPECT_EQ(gSent[1].group, 33);
    EXPECT_EQ(gSent[2].group, 33);
    EXPECT_EQ(gSent[3].group, 34);
    EXPECT_EQ(getI32(&gSent[3].extra[0]), 3 << 16);
    EXPECT_EQ(getI32(&gSent[3].extra[8]), 0x10000);
    EXPECT_EQ(CZarelDoc::strokeRedrawInterval(), CZarelDoc::kStrokeRedrawMs);
    EXPECT_FALSE(doc->drawingPolyline);
    EXPECT_FALSE(doc->cmdStrokePolyline(0, {}));
}

// A shape drawn at a low zoom can end far past the paper, beyond the points a stroke command
// takes: nothing is sent, so no stroke is left begun and failing at its end.
TEST_F(StrokeTest, PolylineReachingPastThePointRangeSendsNothing) {
    const std::int32_t past = StrokeCommands::kPointLimit + 1;
    const Point ends[] = {{0, past}, {-past, 0}};
    for (const Point &end : ends) {
        SCOPED_TRACE(end.x);
        gSent.clear();
        const Point points[] = {{1 << 16, 1 << 16}, end};
        EXPECT_FALSE(doc->cmdStrokePolyline(0, points));
        EXPECT_TRUE(gSent.empty());
        EXPECT_FALSE(doc->drawingPolyline);
    }
}

} // namespace
} // namespace morvane
