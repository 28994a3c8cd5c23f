#include "core/cmd/strokeCommands.h"

#include "core/base/byteFields.h"
#include "core/blend/blendModeTable.h"
#include "core/brush/strokeContext.h"
#include "core/cmd/cmdMngr.h"
#include "core/cmd/hookedPaper.h"
#include "core/cmd/paperCommandFixture.h"
#include "core/cmd/replayRecording.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace morvane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::PaperSnapshot;

// Built-in brush modes by how their strokes land on the layer.
constexpr std::int32_t kBufferedPen = 0;
constexpr std::int32_t kAirbrush = 1;
constexpr std::int32_t kBleedingWatercolour = 3;
constexpr std::int32_t kBorderPen = 4;
constexpr std::int32_t kWatercolourLine = 5;
// The modes that carry what lies under the tip along the stroke.
constexpr std::int32_t kPull = 9;
constexpr std::int32_t kFinger = 10;
constexpr std::int32_t kClearWatercolour = 13;

// The stroke engine paints with a round tip of radius 3 in a built-in mode.
void useMode(CmdMngr &mgr, std::int32_t mode) {
    PenMethodObj &m = mgr.strokes().engine().penMethod();
    m.loadBuiltin(mode);
    m.valid = 1;
    m.tip.valid = 1;
    m.tip.params.shape = {300, 1000, 0, 0};
    m.tip.params.curve = {3, 0, 0};
    m.params.pressureRadius = 1;
    m.params.radiusJitter = 30;
}

// The shared paper (its current layer 1 stays current when a stroke is undone), with the
// stroke engine in a built-in mode.
void preparePaper(CmdMngr &mgr, std::int32_t mode = kAirbrush) {
    ASSERT_NO_FATAL_FAILURE(test::preparePaper(mgr, false));
    useMode(mgr, mode);
    ASSERT_TRUE(mgr.strokes().engine().engine().setColors({0x2040C0, 0xFFFFFF, 0xFFFFFF}, true));
}

// Layer 1's pixels and both extra planes, which border and bleed strokes write.
std::vector<std::uint8_t> layerPlanes(const Paper &paper) {
    std::vector<std::uint8_t> all;
    const LayerBase *layer = paper.layers().at(1);
    // A layer made its extra planes for a stroke keeps them, empty, when the stroke is undone.
    for (std::int32_t i = 0; i < 2; ++i) {
        BlkImgChannel *plane = layer->planeAt(i);
        std::vector<std::uint8_t> row(64, 0);
        for (std::int32_t y = 0; y < 48; ++y) {
            if (plane)
                plane->readRow({0, y}, 64, row.data(), 64);
            all.insert(all.end(), row.begin(), row.end());
        }
    }
    return all;
}

StrokePoint pathPoint(int i) {
    // A wandering path with changing pressure, in 16.16 units.
    const double t = i * 0.37;
    return {static_cast<std::int32_t>((8 + 2.4 * i + 5 * std::sin(t)) * 65536) % (60 << 16),
            static_cast<std::int32_t>((24 + 14 * std::sin(1.3 * t)) * 65536),
            0x6000 + (i * 0x0900) % 0xA000};
}

Bytes pointBytes(const StrokePoint &p) {
    Bytes b(12);
    putI32(b.data(), p.x);
    putI32(b.data() + 4, p.y);
    putI32(b.data() + 8, p.pressure);
    return b;
}

// A live stroke command: group, code (body of 10 or 18 bytes), layer and one point.
struct StrokePacket {
    Bytes body;
    Bytes extra;
    CmdParam param;

    StrokePacket(std::uint8_t group, std::uint8_t code, std::uint16_t layer, const StrokePoint &p,
                 std::uint8_t interpolation = 0)
        : body(code == 1 ? 18 : 10, 0), extra(pointBytes(p)) {
        putU16(body.data(), layer);
        body[2] = interpolation;
        body[3] = interpolation >= 2 ? 3 : 0;
        putU16(body.data() + 6, 100);
        param.group = group;
        param.code = code;
        param.body = body.data();
        param.bodyLength = static_cast<std::int32_t>(body.size());
        param.extra = extra.data();
        param.extraLength = 12;
    }
};

Bytes recording(const CmdMngr &mgr) {
    Bytes all(mgr.writePosition());
    mgr.readAcross(0, all.data(), all.size());
    return all;
}

class StrokeCommandsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BlendModeTable::init(); }
    void SetUp() override {
        preparePaper(mgr);
        test::stampLiveContext(live);
    }

    bool send(std::uint8_t group, const StrokePoint &p, std::uint16_t layer = 1,
              std::uint8_t interpolation = 0, CmdMngr *target = nullptr) {
        StrokePacket packet(group, 0, layer, p, interpolation);
        return (target ? *target : mgr).command(packet.param, live);
    }
    // A whole stroke of n points on layer 1.
    void stroke(int n, int from = 0, std::uint8_t interpolation = 0, CmdMngr *target = nullptr) {
        ASSERT_TRUE(send(kGroupStrokeBegin, pathPoint(from), 1, interpolation, target));
        for (int i = 1; i < n; ++i)
            ASSERT_TRUE(send(i + 1 == n ? kGroupStrokeEnd : kGroupStrokePoints, pathPoint(from + i),
                             1, 0, target))
                << i;
    }
    // Replays the live recording into a fresh manager prepared the same way.
    void replayInto(CmdMngr &target, std::int32_t mode = kAirbrush,
                    const CmdMngr *source = nullptr) {
        preparePaper(target, mode);
        replayRecording(source ? *source : mgr, target);
    }

    RecordingMessageSink sink;
    ThreadSinkScope scope{sink};
    CmdMngr mgr;
    CmdContext live;
};

TEST_F(StrokeCommandsTest, RecordsTheBeginChunksOfThirtyTwoAndTheRestWithTheEnd) {
    struct Case {
        int moves;
        std::uint32_t chunks;
        std::uint8_t endPoints;
    };
    for (const Case c :
         {Case{0, 0, 1}, Case{31, 0, 32}, Case{32, 1, 1}, Case{33, 1, 2}, Case{70, 2, 7}}) {
        SCOPED_TRACE(c.moves);
        const Bytes before = recording(mgr);
        stroke(c.moves + 2, 3);
        EXPECT_EQ(mgr.strokes().chunksWritten(), c.chunks);
        EXPECT_EQ(mgr.strokes().strokePoints(), static_cast<std::uint32_t>(c.moves + 2));
        // The tail of the recording: begin with the first point, the chunks, the end.
        Bytes expected{kGroupStrokeBegin, 0};
        const StrokePacket begin(kGroupStrokeBegin, 0, 1, pathPoint(3));
        expected.insert(expected.end(), begin.body.begin(), begin.body.end());
        expected.insert(expected.end(), begin.extra.begin(), begin.extra.end());
        int next = 4;
        for (std::uint32_t k = 0; k < c.chunks; ++k) {
            expected.insert(expected.end(), {kGroupStrokePoints, 32});
            for (int i = 0; i < 32; ++i) {
                const Bytes p = pointBytes(pathPoint(next++));
                expected.insert(expected.end(), p.begin(), p.end());
            }
        }
        expected.insert(expected.end(), {kGroupStrokeEnd, c.endPoints});
        for (int i = 0; i < c.endPoints; ++i) {
            const Bytes p = pointBytes(pathPoint(next++));
            expected.insert(expected.end(), p.begin(), p.end());
        }
        const Bytes after = recording(mgr);
        ASSERT_GE(after.size(), before.size() + expected.size());
        EXPECT_EQ(Bytes(after.end() - static_cast<std::ptrdiff_t>(expected.size()), after.end()),
                  expected);
        // One command, positioned at the begin with the end's header.
        const PositionEntry &entry = mgr.positions().entries().front();
        EXPECT_EQ(entry.header, kGroupStrokeEnd | c.endPoints << 8);
        EXPECT_GT(entry.undoSerial, 0);
    }
}

TEST_F(StrokeCommandsTest, ReplayedRecordingPaintsTheSamePixels) {
    // Short, longer than a chunk, and a curve over several chunks.
    stroke(2, 0);
    stroke(40, 5, 1);
    stroke(100, 50, 4);
    const PaperSnapshot painted = PaperSnapshot::of(mgr.paper());
    CmdMngr replayed;
    replayInto(replayed);
    EXPECT_EQ(PaperSnapshot::of(replayed.paper()), painted);
    // The replay records exactly what the live strokes recorded.
    EXPECT_EQ(recording(replayed), recording(mgr));
}

TEST_F(StrokeCommandsTest, EveryWayOfLandingReplaysAndUndoesBitForBit) {
    for (std::int32_t mode :
         {kBufferedPen, kAirbrush, kBleedingWatercolour, kBorderPen, kWatercolourLine}) {
        SCOPED_TRACE(mode);
        CmdMngr live;
        const CmdContext &context = this->live;
        preparePaper(live, mode);
        const PaperSnapshot blank = PaperSnapshot::of(live.paper());
        const std::vector<std::uint8_t> blankPlanes = layerPlanes(live.paper());
        stroke(45, 2, 1, &live);
        if (mode == kBleedingWatercolour) {
            EXPECT_EQ(live.bleedLayer(), 1);
            StrokePacket bleed(kGroupBleed, 16, 1, pathPoint(2));
            ASSERT_TRUE(live.command(bleed.param, context));
            Box bled;
            EXPECT_TRUE(live.strokeRect(bled));
        }
        const PaperSnapshot painted = PaperSnapshot::of(live.paper());
        const std::vector<std::uint8_t> paintedPlanes = layerPlanes(live.paper());
        ASSERT_NE(painted, blank);

        CmdMngr replayed;
        replayInto(replayed, mode, &live);
        EXPECT_EQ(PaperSnapshot::of(replayed.paper()), painted);
        EXPECT_EQ(layerPlanes(replayed.paper()), paintedPlanes);

        UndoResult result;
        while (live.undo(result)) {
        }
        EXPECT_EQ(PaperSnapshot::of(live.paper()), blank);
        EXPECT_EQ(layerPlanes(live.paper()), blankPlanes);
        while (live.redo(result)) {
        }
        EXPECT_EQ(PaperSnapshot::of(live.paper()), painted);
        EXPECT_EQ(layerPlanes(live.paper()), paintedPlanes);
    }
}

TEST_F(StrokeCommandsTest, StrokesBesideTheLayerLeaveTheNextStrokesWorking) {
    // A click beside the paper at a low zoom lands far beyond the layer's working margin: it
    // must run (the modes that carry what lies under the tip find nothing there to carry), and
    // the clicks after it, beside the paper or on it, must still work and paint.
    struct Case {
        std::int32_t mode;
        bool clickPaints; // pull and finger only move paint along a stroke
    };
    for (const Case c : {Case{kBufferedPen, true}, Case{kAirbrush, true},
                         Case{kBleedingWatercolour, true}, Case{kBorderPen, true},
                         Case{kWatercolourLine, true}, Case{kPull, false}, Case{kFinger, false},
                         Case{kClearWatercolour, true}}) {
        const std::int32_t mode = c.mode;
        SCOPED_TRACE(mode);
        CmdMngr live;
        preparePaper(live, mode);
        const PaperSnapshot blank = PaperSnapshot::of(live.paper());
        const StrokePoint beside{-300 << 16, 20 << 16, 65536};
        const StrokePoint on{30 << 16, 20 << 16, 65536};
        for (const StrokePoint &p : {beside, beside, on, beside}) {
            ASSERT_TRUE(send(kGroupStrokeBegin, p, 1, 0, &live));
            ASSERT_TRUE(send(kGroupStrokeEnd, p, 1, 0, &live));
        }
        if (c.clickPaints) {
            EXPECT_NE(PaperSnapshot::of(live.paper()), blank) << "the click on the layer paints";
        }
    }
    EXPECT_TRUE(sink.entries().empty()) << sink.entries().front().text;
}

TEST_F(StrokeCommandsTest, ModesReadingTheLayerPaintAStrokeBegunBesideItFromTheLayerAlone) {
    // The modes that read the layer under the tip keep their pen buffers from stroke to
    // stroke. A stroke begun beside the paper that moves onto it reads the layer there and
    // nothing an earlier stroke left in the buffers: it paints as it does as the first stroke,
    // and it does change the layer.
    const auto paintStripes = [this](CmdMngr &m) {
        for (int y = 2; y < 46; y += 3) {
            ASSERT_TRUE(send(kGroupStrokeBegin, {2 << 16, y << 16, 65536}, 1, 0, &m));
            ASSERT_TRUE(send(kGroupStrokeEnd, {(24 + y) << 16, y << 16, 65536}, 1, 0, &m));
        }
    };
    const auto switchTo = [](CmdMngr &m, std::int32_t mode) {
        useMode(m, mode);
        // Another colour than the stripes', which the colour-component mode would keep.
        ASSERT_TRUE(m.strokes().engine().engine().setColors({0xE08020, 0xFFFFFF, 0xFFFFFF}, true));
    };
    // From far left of the paper onto it along row 8, and an earlier stroke along row 40.
    const auto besideStroke = [this](CmdMngr &m) {
        ASSERT_TRUE(send(kGroupStrokeBegin, {-40 << 16, 8 << 16, 65536}, 1, 0, &m));
        ASSERT_TRUE(send(kGroupStrokePoints, {-12 << 16, 8 << 16, 65536}, 1, 0, &m));
        ASSERT_TRUE(send(kGroupStrokeEnd, {40 << 16, 10 << 16, 65536}, 1, 0, &m));
    };
    const auto earlierStroke = [this](CmdMngr &m) {
        ASSERT_TRUE(send(kGroupStrokeBegin, {6 << 16, 40 << 16, 65536}, 1, 0, &m));
        ASSERT_TRUE(send(kGroupStrokeEnd, {50 << 16, 40 << 16, 65536}, 1, 0, &m));
    };
    // Rows the stroke along row 8 may reach and the one along row 40 may not.
    const auto upperRows = [](const CmdMngr &m) {
        std::vector<std::uint32_t> pixels;
        const LayerBase &layer = *m.paper().layers().at(1);
        for (std::int32_t y = 0; y < 24; ++y)
            for (std::int32_t x = 0; x < 64; ++x) {
                std::uint32_t v = 0;
                layer.getPixel({x, y}, v);
                pixels.push_back(v);
            }
        return pixels;
    };
    constexpr std::int32_t kBlur = 6;
    constexpr std::int32_t kBurn = 11;
    constexpr std::int32_t kDodge = 12;
    constexpr std::int32_t kFilter = 14;
    constexpr std::int32_t kColourComponents = 15;
    for (const std::int32_t mode : {kBlur, kBurn, kDodge, kFilter, kColourComponents, kPull,
                                    kFinger, kClearWatercolour}) {
        SCOPED_TRACE(mode);
        CmdMngr first;
        preparePaper(first);
        ASSERT_NO_FATAL_FAILURE(paintStripes(first));
        const std::vector<std::uint32_t> before = upperRows(first);
        ASSERT_NO_FATAL_FAILURE(switchTo(first, mode));
        ASSERT_NO_FATAL_FAILURE(besideStroke(first));
        EXPECT_NE(upperRows(first), before) << "the stroke changes the layer";

        CmdMngr later;
        preparePaper(later);
        ASSERT_NO_FATAL_FAILURE(paintStripes(later));
        ASSERT_NO_FATAL_FAILURE(switchTo(later, mode));
        ASSERT_NO_FATAL_FAILURE(earlierStroke(later));
        ASSERT_NO_FATAL_FAILURE(besideStroke(later));
        EXPECT_EQ(upperRows(later), upperRows(first));
    }
    EXPECT_TRUE(sink.entries().empty()) << sink.entries().front().text;
}

TEST_F(StrokeCommandsTest, UndoAndRedoTakeTheWholeStroke) {
    stroke(3, 0);
    const PaperSnapshot before = PaperSnapshot::of(mgr.paper());
    const std::uint32_t end = mgr.writePosition();
    stroke(45, 10, 2);
    const PaperSnapshot after = PaperSnapshot::of(mgr.paper());
    ASSERT_NE(after, before);
    UndoResult undone;
    ASSERT_TRUE(mgr.undo(undone));
    EXPECT_EQ(PaperSnapshot::of(mgr.paper()), before);
    EXPECT_EQ(mgr.writePosition(), end);
    UndoResult redone;
    ASSERT_TRUE(mgr.redo(redone));
    EXPECT_EQ(PaperSnapshot::of(mgr.paper()), after);
    // A stroke after the undo paints on the layer as it was, not on the undone stroke.
    ASSERT_TRUE(mgr.undo(undone));
    stroke(5, 60);
    CmdMngr reference;
    preparePaper(reference);
    stroke(3, 0, 0, &reference);
    stroke(5, 60, 0, &reference);
    EXPECT_EQ(PaperSnapshot::of(mgr.paper()), PaperSnapshot::of(reference.paper()));
}

TEST_F(StrokeCommandsTest, PaperInterfaceAnswersForTheLastStroke) {
    Box step;
    Box whole;
    EXPECT_FALSE(mgr.stepRect(step));
    EXPECT_FALSE(mgr.strokeRect(whole));
    std::int32_t low = -1;
    std::int32_t high = -1;
    ASSERT_TRUE(mgr.penSizeRange(low, high));
    EXPECT_EQ(low, 0) << "no dab yet";
    EXPECT_EQ(high, 0);
    // Code 1 carries the states the texture and the grain of the stroke start from.
    StrokePacket begin(kGroupStrokeBegin, 1, 1, pathPoint(0));
    putU32(begin.body.data() + 10, 0x13572468u);
    putU32(begin.body.data() + 14, 0x0BADF00Du);
    ASSERT_TRUE(mgr.command(begin.param, live));
    EXPECT_EQ(mgr.penTextureValue(), 0x13572468u);
    EXPECT_EQ(mgr.spanValue(), 0x0BADF00Du);
    for (int i = 1; i < 6; ++i)
        ASSERT_TRUE(send(i == 5 ? kGroupStrokeEnd : kGroupStrokePoints, pathPoint(i * 3)));
    EXPECT_GT(mgr.strokes().lastDabCount(), 0);
    ASSERT_TRUE(mgr.stepRect(step));
    ASSERT_TRUE(mgr.strokeRect(whole));
    // The dabs' half extents: pressure below one shrinks the radius-3 tip, never beyond it.
    ASSERT_TRUE(mgr.penSizeRange(low, high));
    EXPECT_GE(low, 1);
    EXPECT_LE(low, high);
    EXPECT_LE(high, 3);
    // Both are rounded out to even pixels, and the stroke's covers its last step.
    for (std::int32_t v : {step.x, step.y, step.w, step.h, whole.x, whole.y, whole.w, whole.h})
        EXPECT_EQ(v % 2, 0);
    EXPECT_EQ(unionOfBoxes(step, whole), whole);
    Box changed;
    ASSERT_TRUE(mgr.changedRect(changed));
    EXPECT_EQ(changed, whole);
    // The recorded begin keeps its 18-byte body.
    const Bytes all = recording(mgr);
    const Bytes recordedBody(all.end() - (2 + 18 + 12) - (2 + 5 * 12) + 2,
                             all.end() - (2 + 5 * 12) - 12);
    EXPECT_EQ(recordedBody, begin.body);
}

TEST_F(StrokeCommandsTest, PointsWithoutAnOpenStrokeAreRefused) {
    auto refusedUnchanged = [&](std::uint8_t group, const char *when) {
        const PaperSnapshot paper = PaperSnapshot::of(mgr.paper());
        const Bytes recorded = recording(mgr);
        const std::uint32_t count = mgr.commandCount();
        const std::size_t undo = mgr.undoStack().undoList().size();
        EXPECT_FALSE(send(group, pathPoint(7))) << when;
        EXPECT_EQ(PaperSnapshot::of(mgr.paper()), paper) << when;
        EXPECT_EQ(recording(mgr), recorded) << when;
        EXPECT_EQ(mgr.commandCount(), count) << when;
        EXPECT_EQ(mgr.undoStack().undoList().size(), undo) << when;
    };
    for (std::uint8_t group : {kGroupStrokePoints, kGroupStrokeEnd}) {
        refusedUnchanged(group, "before any stroke");
        stroke(3, 0);
        refusedUnchanged(group, "after the end");
    }
    // A begin that fails leaves no open stroke behind.
    EXPECT_FALSE(send(kGroupStrokeBegin, pathPoint(0), 9));
    refusedUnchanged(kGroupStrokePoints, "after a failed begin");
}

TEST_F(StrokeCommandsTest, BadPacketsGiveTheirCodesAndChangeNothing) {
    ASSERT_TRUE(send(kGroupStrokeBegin, pathPoint(0)));
    StrokeCommands &strokes = mgr.strokes();
    struct Case {
        const char *what;
        std::uint8_t code;
        std::int32_t bodyLength;
        std::int32_t extraLength;
        std::uint16_t layer;
        std::int32_t result;
    };
    const Case cases[] = {
        {"code 2", 2, 10, 12, 1, CmdMngr::kBadCode},
        {"body of 18 with code 0", 0, 18, 12, 1, CmdMngr::kBadParameter},
        {"short extra", 0, 10, 8, 1, CmdMngr::kBadParameter},
        {"another layer", 0, 10, 12, 0, -12},
    };
    const Bytes recorded = recording(mgr);
    for (const Case &c : cases) {
        StrokePacket p(kGroupStrokePoints, 0, c.layer, pathPoint(1));
        p.body.resize(18);
        p.param.body = p.body.data();
        p.param.code = c.code;
        p.param.bodyLength = c.bodyLength;
        p.param.extraLength = c.extraLength;
        EXPECT_EQ(strokes.point(p.param, false), c.result) << c.what;
        EXPECT_EQ(strokes.strokePoints(), 1u) << c.what;
    }
    EXPECT_EQ(recording(mgr), recorded);
    // The stroke is still open and ends normally.
    ASSERT_TRUE(send(kGroupStrokeEnd, pathPoint(1)));
}

TEST_F(StrokeCommandsTest, BeginOnALayerBeyondTheLastMakesTheTopLayerCurrentAndFails) {
    mgr.paper().setCurrentLayer(0, false);
    StrokePacket p(kGroupStrokeBegin, 0, 5, pathPoint(0));
    EXPECT_EQ(mgr.strokes().begin(p.param, live), -12);
    // The failed command puts the current layer back.
    EXPECT_EQ(mgr.paper().currentLayer(), 0);
    EXPECT_FALSE(mgr.strokes().isOpen());
}

TEST_F(StrokeCommandsTest, BleedIsRefusedWithoutAWatercolourStrokeJustBefore) {
    const StrokePacket bleed(kGroupBleed, 16, 1, pathPoint(0));
    EXPECT_EQ(mgr.bleedLayer(), std::nullopt);
    stroke(4, 0);
    EXPECT_EQ(mgr.bleedLayer(), std::nullopt);
    EXPECT_EQ(mgr.strokes().bleed(const_cast<CmdParam &>(bleed.param)), -12);
    StrokePacket wrongCode(kGroupBleed, 0, 1, pathPoint(0));
    EXPECT_EQ(mgr.strokes().bleed(wrongCode.param), CmdMngr::kBadParameter);
}

} // namespace
} // namespace morvane
