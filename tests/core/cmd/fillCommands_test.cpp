// The fill commands paint through the stroke engine's matiere-tone span: the gradient fill
// takes the recorded gradient's colours, the pattern and the brush's roughness show in the
// other fills, and a plain selection fill ignores them.
#include "core/base/byteFields.h"
#include "core/base/dib32.h"
#include "core/blend/blendModeTable.h"
#include "core/brush/penMethodObj.h"
#include "core/brush/strokeContext.h"
#include "core/cmd/definitionBodies.h"
#include "core/cmd/hookedPaper.h"
#include "core/cmd/paperCommandFixture.h"
#include "core/cmd/penRecords.h"
#include "core/cmd/replayRecording.h"
#include "core/cmd/strokeCommands.h"
#include "core/materials/materialItem.h"
#include "support/recordingMessageSink.h"
#include "support/roundPen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace morvane {
namespace {

using test::fx;
using test::Packet;
using test::PaperSnapshot;

constexpr std::uint32_t kFirst = 0x1040F0;  // R 0x10, G 0x40, B 0xF0
constexpr std::uint32_t kSecond = 0xF0C010; // R 0xF0, G 0xC0, B 0x10
constexpr std::int32_t kLineStart = 8;
constexpr std::int32_t kLineEnd = 56;
constexpr std::uint32_t kPatternColour = 0xFF20A060;
constexpr std::uint32_t kPaint = 0xFFC02030;

// The colour a linear two-colour gradient from kLineStart to kLineEnd gives pixel column x:
// the stops mixed in proportion to the pixel's distance along the line, the ends held beyond.
std::uint32_t modelGradient(std::int32_t x) {
    const double t = std::clamp(double(x - kLineStart) / (kLineEnd - kLineStart), 0.0, 1.0);
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const double a = (kFirst >> shift) & 0xFF, b = (kSecond >> shift) & 0xFF;
        out |= std::uint32_t(std::lround(a + (b - a) * t)) << shift;
    }
    return out;
}

// Each channel within two levels: the gradient's mix runs in 256 steps.
bool near(std::uint32_t got, std::uint32_t want) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

std::uint32_t pixel(const CmdMngr &mgr, std::int32_t layer, std::int32_t x, std::int32_t y) {
    std::uint32_t v = 0;
    EXPECT_TRUE(mgr.paper().layers().at(layer)->getPixel({x, y}, v));
    return v;
}

// A shape fill (codes 0, 1, 7) of the box on layer 1 with the paint value at full strength.
Packet shapeFill(std::uint8_t code, Box b) {
    Packet p(kGroupFill, code, 38);
    p.u16(0, 1).u32(6, kPaint).u32(14, 1000);
    return p.i32(22, fx(b.x)).i32(26, fx(b.y)).i32(30, fx(b.x + b.w)).i32(34, fx(b.y + b.h));
}

// The fill (code 5) or erase (code 6) of the selected area of layer 1 with the paint value at a
// density in thousandths; option bit 0 makes it plain.
Packet selectionFill(std::uint8_t options, std::uint32_t density = 1000, std::uint8_t code = 5) {
    return Packet(kGroupFill, code, 22).u16(0, 1).u8(4, options).u32(6, kPaint).u32(14, density);
}

class FillCommandsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BlendModeTable::init(); }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::preparePaper(mgr, true));
        test::stampLiveContext(live);
        CmdGradient two;
        two.setTwoColors(kFirst, kSecond);
        ASSERT_TRUE(live.setGradient(two, two, {fx(kLineStart), 0}, {fx(kLineEnd), 0}));
    }

    bool run(const Packet &p) { return mgr.command(p.param(), live); }

    // An opaque pattern of one colour, switched on.
    void usePattern() {
        Dib32 image;
        ASSERT_TRUE(image.create(8, 8, true));
        for (std::int32_t y = 0; y < 8; ++y)
            for (std::int32_t x = 0; x < 8; ++x)
                putU32(image.getPixelPtr(x, y), kPatternColour);
        ASSERT_TRUE(pattern.assignImage(image, true));
        ASSERT_TRUE(live.setPattern(&pattern));
        live.setToolWord(ToolWordBody::kPattern);
    }

    // Row y of layer 1 against the gradient model inside [x0, x1) and the layer as it was
    // elsewhere.
    void expectGradientRow(const CmdMngr &m, std::int32_t y, std::int32_t x0, std::int32_t x1) {
        for (std::int32_t x = 0; x < 64; ++x) {
            const std::uint32_t got = pixel(m, 1, x, y);
            if (x >= x0 && x < x1) {
                EXPECT_TRUE(near(got, modelGradient(x)))
                    << "x " << x << ": " << std::hex << got << " want " << modelGradient(x);
            } else {
                EXPECT_EQ(got >> 24, 0u) << "x " << x;
            }
        }
    }

    RecordingMessageSink::Installed sink;
    CmdMngr mgr;
    CmdContext live;
    PatternItem pattern;
};

TEST_F(FillCommandsTest, GradientFillPaintsTheRecordedGradientLiveAndReplayed) {
    ASSERT_TRUE(run(shapeFill(7, {2, 4, 58, 16})));
    CmdMngr replayed;
    ASSERT_NO_FATAL_FAILURE(test::preparePaper(replayed, true));
    ASSERT_NO_FATAL_FAILURE(replayRecording(mgr, replayed));
    struct Case {
        const char *name;
        const CmdMngr *manager;
    };
    for (const Case c : {Case{"live", &mgr}, Case{"replayed", &replayed}}) {
        SCOPED_TRACE(c.name);
        for (std::int32_t y : {4, 11, 19})
            expectGradientRow(*c.manager, y, 2, 60);
        EXPECT_EQ(pixel(*c.manager, 1, 30, 3) >> 24, 0u);
        EXPECT_EQ(pixel(*c.manager, 1, 30, 20) >> 24, 0u);
    }
    EXPECT_EQ(PaperSnapshot::of(replayed.paper()), PaperSnapshot::of(mgr.paper()));
}

TEST_F(FillCommandsTest, GradientFillIsUndoneAndLeavesTheSpanAsItWas) {
    usePattern();
    const PaperSnapshot before = PaperSnapshot::of(mgr.paper());
    // Nothing to paint: the command is dropped, and the span is back as it was all the same.
    EXPECT_FALSE(run(shapeFill(7, {70, 4, 8, 8})));
    EXPECT_FALSE(mgr.strokes().engine().span().gradientOn());
    EXPECT_TRUE(mgr.activePattern().isEnabled());
    ASSERT_TRUE(run(shapeFill(7, {2, 4, 58, 16})));
    const PaperSnapshot filled = PaperSnapshot::of(mgr.paper());
    const MatiereToneSpan &span = mgr.strokes().engine().span();
    EXPECT_FALSE(span.gradientOn());
    EXPECT_EQ(span.gradientRoutine(), &MatiereToneSpan::identityPixel);
    EXPECT_TRUE(mgr.activePattern().isEnabled());
    EXPECT_EQ(span.patternRoutine(), &MatiereToneSpan::patternPixel);
    UndoResult result;
    ASSERT_TRUE(mgr.undo(result));
    EXPECT_EQ(PaperSnapshot::of(mgr.paper()), before);
    ASSERT_TRUE(mgr.redo(result));
    EXPECT_EQ(PaperSnapshot::of(mgr.paper()), filled);
}

TEST_F(FillCommandsTest, PatternShowsInTheFillsThatPaintThroughTheSpan) {
    usePattern();
    struct Case {
        const char *name;
        Packet packet;
        std::uint32_t (*want)(std::int32_t x);
    };
    const Case cases[] = {
        {"rectangle", shapeFill(0, {2, 4, 58, 16}), [](std::int32_t) { return kPatternColour; }},
        {"ellipse", shapeFill(1, {2, 4, 58, 16}), [](std::int32_t) { return kPatternColour; }},
        {"gradient rectangle", shapeFill(7, {2, 4, 58, 16}), modelGradient},
        {"area fill at a point",
         Packet(kGroupFill, 4, 42)
             .u16(0, 1)
             .u32(6, kPaint)
             .u32(14, 1000)
             .i32(30, fx(30))
             .i32(34, fx(12)),
         [](std::int32_t) { return kPatternColour; }},
        {"selection fill", selectionFill(0), [](std::int32_t) { return kPatternColour; }},
        {"plain selection fill", selectionFill(1), [](std::int32_t) { return kPaint; }},
    };
    const PaperSnapshot before = PaperSnapshot::of(mgr.paper());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(run(c.packet));
        for (std::int32_t x : {4, 20, 30, 40, 52})
            EXPECT_TRUE(near(pixel(mgr, 1, x, 12), c.want(x)))
                << "x " << x << ": " << std::hex << pixel(mgr, 1, x, 12);
        UndoResult result;
        ASSERT_TRUE(mgr.undo(result));
        EXPECT_EQ(PaperSnapshot::of(mgr.paper()), before);
    }
}

// The fill and erase with effects work at the density of their bodies, and a recording of them
// plays back to the same pixels: the density travels in the packet, not in the live state.
TEST_F(FillCommandsTest, EffectFillAndEraseAtADensityReplayToTheSamePixels) {
    struct Case {
        const char *name;
        std::uint32_t fillDensity;
        std::uint32_t eraseDensity;
        std::uint32_t filledAlpha; // density x 255 / 1000, truncated
    };
    const Case cases[] = {
        {"half fill, 30 % erase", 500, 300, 127},
        {"full fill, 30 % erase", 1000, 300, 255},
        {"a tenth, no erase", 100, 0, 25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CmdMngr source;
        ASSERT_NO_FATAL_FAILURE(test::preparePaper(source, true));
        ASSERT_TRUE(source.command(selectionFill(0, c.fillDensity).param(), live));
        EXPECT_EQ(pixel(source, 1, 30, 12) >> 24, c.filledAlpha);
        EXPECT_TRUE(near(pixel(source, 1, 30, 12) | 0xFF000000u, kPaint));
        std::uint32_t want = c.filledAlpha;
        if (c.eraseDensity > 0) {
            ASSERT_TRUE(source.command(selectionFill(0, c.eraseDensity, 6).param(), live));
            // The erase takes alpha x weight / 255 away, the weight again truncated.
            const std::uint32_t weight = c.eraseDensity * 255 / 1000;
            want = c.filledAlpha - c.filledAlpha * weight / 255;
        }
        const std::uint32_t alpha = pixel(source, 1, 30, 12) >> 24;
        EXPECT_LE(std::abs(int(alpha) - int(want)), 1) << alpha << " want " << want;

        CmdMngr replayed;
        ASSERT_NO_FATAL_FAILURE(test::preparePaper(replayed, true));
        ASSERT_NO_FATAL_FAILURE(replayRecording(source, replayed));
        EXPECT_EQ(pixel(replayed, 1, 30, 12), pixel(source, 1, 30, 12));
        EXPECT_EQ(PaperSnapshot::of(replayed.paper()), PaperSnapshot::of(source.paper()));
    }
}

TEST_F(FillCommandsTest, BrushRoughnessThinsAShapeFillPixelByPixel) {
    PenMethodObj rough;
    ASSERT_NO_FATAL_FAILURE(test::makeRoundPen(rough, 200, 0));
    rough.params.roughness = 50; // threshold 130: pixels drawing a random byte below it
    rough.params.roughnessDensity = 0;
    rough.params.roughnessJitter = 0;
    ASSERT_TRUE(live.setPenParams(penRecordSourceOf(rough)));
    const Box box{4, 6, 24, 5};
    std::uint32_t state = mgr.strokes().engine().span().randomState();
    ASSERT_TRUE(run(shapeFill(0, box)));
    // The random bytes run on through the rows, top to bottom, left to right.
    std::int32_t cleared = 0;
    for (std::int32_t y = box.y; y < box.y + box.h; ++y)
        for (std::int32_t x = box.x; x < box.x + box.w; ++x) {
            state = state * 0x8088405u + 1u;
            const bool thinned = (state >> 24) < 130;
            const std::uint32_t got = pixel(mgr, 1, x, y);
            EXPECT_EQ(got >> 24, thinned ? 0u : 255u) << x << "," << y;
            if (!thinned) {
                EXPECT_EQ(got, kPaint) << x << "," << y;
            }
            cleared += thinned;
        }
    EXPECT_GT(cleared, 0);
    EXPECT_LT(cleared, box.w * box.h);
}

TEST_F(FillCommandsTest, GradientSurvivesANewPaper) {
    ASSERT_TRUE(run(shapeFill(7, {2, 4, 58, 16})));
    // A new paper of the same size, keeping the recording; its one layer is layer 0.
    Packet paper(kGroupPaper, 0, 44);
    paper.i32(0, 64).i32(4, 48).i32(8, 64).i32(12, 48).u16(16, 72).u8(19, 1);
    ASSERT_TRUE(run(paper));
    ASSERT_EQ(mgr.paper().layers().count(), 1);
    Packet fill = shapeFill(7, {2, 4, 58, 16});
    fill.u16(0, 0);
    ASSERT_TRUE(run(fill));
    for (std::int32_t x : {4, 20, 40, 52})
        EXPECT_TRUE(near(pixel(mgr, 0, x, 10), modelGradient(x))) << x;
}

TEST_F(FillCommandsTest, StopsThatCannotBeMappedKeepTheGradientInForce) {
    ASSERT_TRUE(run(shapeFill(7, {2, 4, 58, 16})));
    const GradMapper &mapper = mgr.strokes().engine().gradient();
    const std::uint32_t before = mapper.colorAt(30, 0);
    // The recorded stops lose their key bits, as a damaged recording may carry them.
    CmdGradient &recorded = mgr.context().gradient();
    std::vector<std::uint8_t> stops = recorded.stops;
    for (std::size_t at = 0; at < stops.size(); at += CmdGradient::kStopSize)
        putU16(stops.data() + at, 0);
    ASSERT_TRUE(recorded.setStops(stops.data(), recorded.last + 1));
    GradientBody record = mgr.context().read<GradientBody>();
    record.end.x = fx(20);
    EXPECT_TRUE(StrokeEngineHooks::instance().applyGradient(mgr, record));
    EXPECT_TRUE(mapper.valid());
    EXPECT_EQ(mapper.colorAt(30, 0), before);
    EXPECT_EQ(mapper.end().x, fx(kLineEnd));
}

} // namespace
} // namespace morvane
