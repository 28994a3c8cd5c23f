#include "core/cmd/definitionBodies.h"
#include "core/cmd/penBodies_p.h"
#include "core/cmd/strokeEngineHooks.h"

#include "core/base/byteFields.h"
#include "core/blend/blendModeTable.h"
#include "core/brush/penMethodObj.h"
#include "core/brush/strokeContext.h"
#include "core/cmd/cmdPlayer.h"
#include "core/cmd/hookedPaper.h"
#include "core/cmd/paperCommandFixture.h"
#include "core/cmd/penRecords.h"
#include "core/cmd/replayRecording.h"
#include "core/cmd/strokeCommands.h"
#include "core/materials/materialItem.h"
#include "support/recordingMessageSink.h"
#include "support/roundPen.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::PaperSnapshot;
using test::preparePaper;

Bytes recording(const CmdMngr &mgr) {
    Bytes all(mgr.writePosition());
    mgr.readAcross(0, all.data(), all.size());
    return all;
}

std::uint32_t pixel(const CmdMngr &mgr, std::int32_t x, std::int32_t y) {
    std::uint32_t v = 0;
    EXPECT_TRUE(mgr.paper().layers().at(1)->getPixel({x, y}, v));
    return v;
}

class StrokeEngineHooksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BlendModeTable::init(); }
    void SetUp() override {
        preparePaper(mgr, true);
        test::stampLiveContext(live);
    }

    bool send(std::uint8_t group, std::int32_t x, std::int32_t y) {
        test::Packet packet(group, 0, 10);
        packet.u16(0, 1).u16(6, 100);
        packet.extra.resize(12);
        putI32(packet.extra.data(), test::fx(x));
        putI32(packet.extra.data() + 4, test::fx(y));
        putI32(packet.extra.data() + 8, 0x10000);
        return mgr.command(packet.param(), live);
    }
    // A horizontal stroke at row y with the brush and foreground colour as the live context
    // carries them.
    void stroke(const PenMethodObj &brush, std::uint32_t colour, std::int32_t y) {
        ASSERT_TRUE(live.setPenParams(penRecordSourceOf(brush)));
        live.setColors(colour, 0xFFFFFF, 0xFFFFFF);
        ASSERT_TRUE(send(kGroupStrokeBegin, 10, y));
        ASSERT_TRUE(send(kGroupStrokePoints, 30, y));
        ASSERT_TRUE(send(kGroupStrokeEnd, 50, y));
    }
    // Two strokes: a red pen of radius 2 at row 12, a blue one of radius 6 at row 36.
    void paintTwo() {
        test::makeRoundPen(thin, 200, 0);
        test::makeRoundPen(wide, 600, 0);
        stroke(thin, 0xFF0000, 12);
        stroke(wide, 0x0000FF, 36);
    }
    void replayInto(CmdMngr &target, bool hooks) {
        preparePaper(target, hooks);
        replayRecording(mgr, target);
    }

    RecordingMessageSink sink;
    ThreadSinkScope scope{sink};
    CmdMngr mgr;
    CmdContext live;
    PenMethodObj thin;
    PenMethodObj wide;
};

TEST_F(StrokeEngineHooksTest, EachStrokePaintsWithTheBrushAndColourItCarries) {
    paintTwo();
    // The stroke engine now holds the last brush.
    const PenMethodObj &engine = mgr.strokes().engine().penMethod();
    EXPECT_EQ(engine.params, wide.params);
    EXPECT_EQ(engine.tip.params, wide.tip.params);
    // The layer starts transparent white; a painted pixel takes the stroke's colour with the
    // tip's coverage as its alpha (the tip's edge is soft).
    struct Case {
        std::int32_t x, y;
        std::uint32_t rgb;
        std::uint32_t minAlpha, maxAlpha;
    };
    for (const Case c : {
             Case{30, 12, 0xFF0000, 0xA0, 0xFF}, // on the red line
             Case{30, 16, 0xFFFFFF, 0, 0},       // 4 px off it: beyond radius 2
             Case{30, 36, 0x0000FF, 0xA0, 0xFF}, // on the blue line
             Case{30, 40, 0x0000FF, 0x20, 0xFF}, // 4 px off it: inside radius 6
             Case{30, 44, 0xFFFFFF, 0, 0},       // 8 px off it
         }) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const std::uint32_t v = pixel(mgr, c.x, c.y);
        EXPECT_EQ(v & 0xFFFFFF, c.rgb);
        EXPECT_GE(v >> 24, c.minAlpha);
        EXPECT_LE(v >> 24, c.maxAlpha);
    }
}

TEST_F(StrokeEngineHooksTest, ReplayedRecordingRebuildsTheBrushesBitForBit) {
    paintTwo();
    const PaperSnapshot painted = PaperSnapshot::of(mgr.paper());
    CmdMngr replayed;
    replayInto(replayed, true);
    EXPECT_EQ(PaperSnapshot::of(replayed.paper()), painted);
    EXPECT_EQ(recording(replayed), recording(mgr));
    // Without the hooks the same recording paints something else: the brush and the colours
    // reach the paper only through them.
    CmdMngr inert;
    replayInto(inert, false);
    EXPECT_NE(PaperSnapshot::of(inert.paper()), painted);
}

TEST_F(StrokeEngineHooksTest, UnchangedBrushWritesNoPenRecordsAgain) {
    test::makeRoundPen(thin, 200, 0);
    stroke(thin, 0xFF0000, 12);
    const std::uint64_t before = mgr.writePosition();
    stroke(thin, 0xFF0000, 20);
    const Bytes all = recording(mgr);
    // The second stroke's first packet is its own begin: no group-0 record came before it.
    ASSERT_GT(all.size(), before);
    EXPECT_EQ(all[before], kGroupStrokeBegin);
}

TEST_F(StrokeEngineHooksTest, ATipSizeTheEngineCannotDrawFailsTheCommandAndChangesNothing) {
    test::makeRoundPen(thin, 200, 0);
    stroke(thin, 0xFF0000, 12);
    const PaperSnapshot painted = PaperSnapshot::of(mgr.paper());
    const Bytes recorded = recording(mgr);
    const PenShapeDesc tipBefore = mgr.strokes().engine().penMethod().tip.params;
    struct Case {
        const char *name;
        std::int32_t radius;
    };
    for (const Case c : {Case{"zero", 0}, Case{"negative", -500}, Case{"huge", 0x7FFFFFFF}}) {
        SCOPED_TRACE(c.name);
        PenRecordSource pen = penRecordSourceOf(thin);
        pen.tip.size = c.radius;
        ASSERT_TRUE(live.setPenParams(pen));
        EXPECT_FALSE(send(kGroupStrokeBegin, 10, 30));
        EXPECT_EQ(PaperSnapshot::of(mgr.paper()), painted);
        EXPECT_EQ(recording(mgr), recorded);
        EXPECT_EQ(mgr.strokes().engine().penMethod().tip.params, tipBefore);
    }
    // A drawable size again: the refused record is compared and applied anew.
    stroke(thin, 0xFF0000, 30);
    EXPECT_EQ(pixel(mgr, 30, 30), pixel(mgr, 30, 12));
}

TEST_F(StrokeEngineHooksTest, AnImageTipWithoutItsImageIsRefusedAndTheTipKept) {
    test::makeRoundPen(thin, 200, 0);
    stroke(thin, 0xFF0000, 12);
    const PenShapeDesc before = mgr.strokes().engine().penMethod().tip.params;
    PenShapeBody r;
    r.type = PenShapeObj::Image;
    r.flags = PenShapeBody::kHasImage;
    r.zoom = 100;
    r.serial = 4242; // an id the pen-tip map never received
    EXPECT_FALSE(StrokeEngineHooks::instance().applyPenShape(mgr, r));
    const PenShapeObj &tip = mgr.strokes().engine().penMethod().tip;
    EXPECT_EQ(tip.type, PenShapeObj::Generated);
    EXPECT_EQ(tip.params, before);
}

// Alpha of layer 1 over the square a dab of radius 6 at (30, 24) covers.
std::vector<std::uint32_t> dabAlpha(const CmdMngr &mgr) {
    std::vector<std::uint32_t> alpha;
    for (std::int32_t y = 16; y <= 32; ++y)
        for (std::int32_t x = 22; x <= 38; ++x)
            alpha.push_back(pixel(mgr, x, y) >> 24);
    return alpha;
}

// One dab (a stroke that begins and ends at one point) through mgr with the live context.
void paintDab(CmdMngr &mgr, CmdContext &live) {
    for (const std::uint8_t group : {kGroupStrokeBegin, kGroupStrokeEnd}) {
        test::Packet packet(group, 0, 10);
        packet.u16(0, 1).u16(6, 100);
        packet.extra.resize(12);
        putI32(packet.extra.data(), test::fx(30));
        putI32(packet.extra.data() + 4, test::fx(24));
        putI32(packet.extra.data() + 8, 0x10000);
        ASSERT_TRUE(mgr.command(packet.param(), live));
    }
}

// The matiere tone reaches the stroke through the live context: the tone record, the tool
// word's tone bit and the layer state's combine scope. A dab's alpha a meets the tone's ink t
// (at a random offset): "whole" (2) multiplies them (a·t/255), "outline" (1) takes
// max(0, a − (255 − a)(255 − t)/255), which leaves a fully covered pixel full.
TEST_F(StrokeEngineHooksTest, AMatiereToneCombinesTheDabByItsScope) {
    test::makeRoundPen(wide, 600, 1000); // flat: full alpha across the disc
    ASSERT_TRUE(live.setPenParams(penRecordSourceOf(wide)));
    live.setColors(0x0000FF, 0xFFFFFF, 0xFFFFFF);
    ASSERT_NO_FATAL_FAILURE(paintDab(mgr, live));
    const std::vector<std::uint32_t> plain = dabAlpha(mgr);
    ToneItem tone;
    tone.tone.shape = 1;
    tone.tone.dpi = 300;
    tone.tone.lines = 40;
    tone.tone.density = 20;
    const std::uint16_t word = live.toolWord();
    struct Case {
        const char *name;
        std::uint8_t scope;
        bool on;
    };
    for (const Case c : {Case{"outline", 1, true}, Case{"whole", 2, true}, Case{"off", 2, false}}) {
        SCOPED_TRACE(c.name);
        CmdMngr toned;
        preparePaper(toned, true);
        CmdContext context;
        test::stampLiveContext(context);
        ASSERT_TRUE(context.setMatiereTone(&tone));
        context.setToolWord(c.on ? word | ToolWordBody::kMatiereTone
                                 : word & ~ToolWordBody::kMatiereTone);
        context.setLayerState(c.scope, false);
        ASSERT_TRUE(context.setPenParams(penRecordSourceOf(wide)));
        context.setColors(0x0000FF, 0xFFFFFF, 0xFFFFFF);
        ASSERT_NO_FATAL_FAILURE(paintDab(toned, context));
        const std::vector<std::uint32_t> painted = dabAlpha(toned);
        if (!c.on) {
            EXPECT_EQ(painted, plain) << "without the tone the dab is the plain one";
            continue;
        }
        std::int32_t full = 0, fullThinned = 0, edgeThinned = 0;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            ASSERT_LE(painted[i], plain[i]) << "a tone never adds ink, at " << i;
            if (plain[i] == 255) {
                ++full;
                fullThinned += painted[i] < 255 ? 1 : 0;
            } else if (plain[i] > 0) {
                edgeThinned += painted[i] < plain[i] ? 1 : 0;
            }
        }
        ASSERT_GT(full, 60);
        EXPECT_GT(edgeThinned, 0) << "both scopes thin the soft edge";
        if (c.scope == 1)
            EXPECT_EQ(fullThinned, 0) << "outline leaves the covered middle whole";
        else
            EXPECT_GT(fullThinned, full / 10) << "whole thins the middle too";
    }
}

TEST(PenRecords, ABrushSurvivesTheRecordsUnchanged) {
    PenMethodObj brush;
    ASSERT_TRUE(brush.loadBuiltin(3));
    brush.valid = 1;
    PenMethodParams &p = brush.params;
    p.alphaProtect = 1;
    p.colourProtect = 1;
    p.linePrecision = 2;
    p.blendMode = 7;
    p.blendVariant = 2;
    for (int i = 0; i < 8; ++i)
        p.modeOptions[i] = static_cast<std::int16_t>(-3 + 100 * i);
    p.tipJitterOff = 1;
    p.minRadiusSet = 1;
    p.hueJitter = 150;
    p.roughnessDensity = 42;
    p.rotateWithStroke = 1;
    p.positionJitter = 250;
    p.hardness = 321;
    PenShapeDesc desc = brush.tip.params;
    desc.curve = {4, 120, 300};
    desc.shape = {70000, 450, 1234, 250};
    desc.options = {0, 1, 0, 7 << 16, 9 << 16};
    ASSERT_TRUE(brush.tip.setParams(desc));

    CmdContext context;
    ASSERT_TRUE(context.setPenParams(penRecordSourceOf(brush)));
    PenMethodObj rebuilt;
    for (CtxRec rec :
         {CtxRec::PenKind, CtxRec::PenStrength, CtxRec::PenOption, CtxRec::StrokeParam})
        ASSERT_TRUE(readBrushRecord(context, rec, rebuilt.params));
    for (CtxRec rec : {CtxRec::DensityCurve, CtxRec::TipSize, CtxRec::TipOption})
        ASSERT_TRUE(readTipRecord(context, rec, rebuilt.tip));
    EXPECT_EQ(rebuilt.params, brush.params);
    EXPECT_EQ(rebuilt.tip.params, brush.tip.params);
    EXPECT_FALSE(readBrushRecord(context, CtxRec::Color, rebuilt.params));
}

} // namespace
} // namespace morvane
