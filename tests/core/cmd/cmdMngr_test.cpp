#include "core/cmd/cmdMngr.h"

#include "core/base/byteFields.h"
#include "core/paper/blendDispatch.h"
#include "core/paper/blendModeTable.h"
#include "platform/cpuLevel.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace morvane {
namespace {

using Kind = RecordingMessageSink::Kind;

struct FakeRecord : UndoRecord {
    bool undo(UndoResult &) override { return true; }
    bool redo(UndoResult &) override { return true; }
};

// A handler that files an undo record and succeeds, one that fails before touching anything,
// and one that has nothing to do.
std::int32_t succeed(CmdMngr &m, CmdParam &, const CmdContext &) {
    m.setCommandUndoSerial(m.undoStack().push(std::make_unique<FakeRecord>()));
    return CmdMngr::kDone;
}
std::int32_t fail(CmdMngr &, CmdParam &, const CmdContext &) {
    return CmdMngr::kFailed;
}
std::int32_t ignore(CmdMngr &, CmdParam &, const CmdContext &) {
    return CmdMngr::kIgnored;
}

// A live context holding every record, as a document stamps it.
void stampAll(CmdContext &live) {
    live.setVersion(1, 6, 1, 0, 1);
    live.setPaperLimits(12000, 12000, 500);
    live.stampTime();
    live.stampLocale();
    live.setFileTime(0);
    live.resetFont("Sans");
    live.setText("");
    FrameSnapshot frame;
    live.syncFromFrame(frame);
    live.setColors(0x000000, 0xFFFFFF, 0xFFFFFF);
    CmdGradient g;
    ASSERT_TRUE(live.setGradient(g, g, {0, 0}, {100 << 16, 0}));
    PenRecordSource pen;
    pen.tip.valid = true;
    pen.tip.size = 1000;
    pen.brush.valid = true;
    ASSERT_TRUE(live.setPenParams(pen));
    ASSERT_EQ(live.heldBits, recordInfo(CtxRec::Version).bit | 0xFFFF9F);
}

class CmdMngrTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        initBlendEngine(detectCpuLevel());
        BlendModeTable::init();
    }
    void SetUp() override {
        ASSERT_TRUE(mgr.paper().setup({64, 64}, 72));
        ASSERT_TRUE(mgr.setup(1, 65536, 500, 500));
        stampAll(live);
        mgr.setHandler(kGroupLayer, 1, succeed);
        mgr.setHandler(kGroupLayer, 2, fail);
        mgr.setHandler(kGroupSelection, 16, ignore);
    }
    bool run(std::uint8_t group, std::uint8_t code) {
        const std::uint8_t body[4] = {0, 0, 0, 0};
        CmdParam c;
        c.group = group;
        c.code = code;
        c.body = body;
        c.bodyLength = 4;
        return mgr.command(c, live);
    }
    // The packet headers of the recording from a position, by the reading rules.
    std::vector<std::pair<int, int>> packetsFrom(std::uint32_t p) const {
        std::vector<std::pair<int, int>> out;
        while (p < mgr.writePosition()) {
            std::uint8_t h[2];
            EXPECT_EQ(mgr.read(p, h, 2), 2u);
            const std::int64_t n = mgr.packetLength(h[0], h[1], p + 2);
            EXPECT_GE(n, 0);
            if (n < 0)
                break;
            out.emplace_back(h[0], h[1]);
            p += 2 + static_cast<std::uint32_t>(n);
        }
        return out;
    }
    std::vector<std::uint8_t> recording() const {
        std::vector<std::uint8_t> bytes(mgr.writePosition());
        mgr.readAcross(0, bytes.data(), bytes.size());
        return bytes;
    }

    RecordingMessageSink sink;
    ThreadSinkScope scope{sink};
    CmdMngr mgr;
    CmdContext live;
};

TEST_F(CmdMngrTest, FirstCommandCarriesTheWholeEnvironmentThenOnlyChanges) {
    ASSERT_TRUE(run(kGroupLayer, 1));
    const auto first = packetsFrom(0);
    ASSERT_EQ(first.size(), 23u); // 22 records and the command
    EXPECT_EQ(first.back(), std::make_pair(8, 1));
    EXPECT_EQ(first.front(), std::make_pair(1, 0));

    const std::uint32_t second = mgr.writePosition();
    ASSERT_TRUE(run(kGroupLayer, 1));
    EXPECT_EQ(packetsFrom(second), (std::vector<std::pair<int, int>>{{8, 1}}));

    const std::uint32_t third = mgr.writePosition();
    live.setColors(0x123456, 0xFFFFFF, 0xFFFFFF);
    ASSERT_TRUE(run(kGroupLayer, 1));
    EXPECT_EQ(packetsFrom(third), (std::vector<std::pair<int, int>>{{0, 16}, {8, 1}}));
    EXPECT_EQ(mgr.commandCount(), 3u);
    EXPECT_EQ(mgr.undoStack().undoList().size(), 3u);
}

struct RefusedCase {
    std::uint8_t group, code;
    const char *message;
};

TEST_F(CmdMngrTest, RefusedCommandsAppendNothing) {
    const RefusedCase cases[] = {
        {12, 0,
         "CmdMngr::command: internal error: invalid group!\nコマンドの実行は失敗しました！ "
         "(0x0C:0x00)\n"},
        {8, 67,
         "CmdMngr::command: internal error: invalid code!\nコマンドの実行は失敗しました！ "
         "(0x08:0x43)\n"},
        {28, 11,
         "CmdMngr::command: internal error: invalid code!\nコマンドの実行は失敗しました！ "
         "(0x1C:0x0B)\n"},
        // A code of the group that no handler serves yet.
        {16, 0,
         "CmdMngr::command: internal error: invalid code!\nコマンドの実行は失敗しました！ "
         "(0x10:0x00)\n"},
    };
    for (const RefusedCase &c : cases) {
        sink.clear();
        EXPECT_FALSE(run(c.group, c.code));
        EXPECT_EQ(mgr.writePosition(), 0u) << int(c.group) << ":" << int(c.code);
        EXPECT_EQ(mgr.commandCount(), 0u);
        EXPECT_EQ(sink.texts(Kind::Warning), std::vector<std::string>{c.message});
    }
    // The environment still goes out with the next command that runs.
    ASSERT_TRUE(run(kGroupLayer, 1));
    EXPECT_EQ(packetsFrom(0).size(), 23u);
}

TEST_F(CmdMngrTest, FailedCommandLeavesRecordingPositionsAndUndoAsBefore) {
    ASSERT_TRUE(run(kGroupLayer, 1));
    ASSERT_TRUE(run(kGroupLayer, 1));
    const auto bytes = recording();
    const auto positions = mgr.positions().entries();
    const auto count = mgr.commandCount();
    const auto *front = mgr.undoStack().undoList().front().get();
    const std::uint32_t held = mgr.context().heldBits;

    // Changed records are written and applied before the handler fails.
    live.setColors(0x00FF00, 0, 0);
    live.setText("abc");
    sink.clear();
    EXPECT_FALSE(run(kGroupLayer, 2));
    EXPECT_EQ(sink.texts(Kind::Warning),
              std::vector<std::string>{"コマンドの実行に失敗しました...  (0x08:0x02)\n"});
    EXPECT_EQ(recording(), bytes);
    EXPECT_EQ(mgr.lastPacketStart(), mgr.writePosition());
    EXPECT_EQ(mgr.positions().entries(), positions);
    EXPECT_EQ(mgr.commandCount(), count);
    ASSERT_EQ(mgr.undoStack().undoList().size(), 2u);
    EXPECT_EQ(mgr.undoStack().undoList().front().get(), front);
    // The cut records are no longer held, so the next command writes them again.
    EXPECT_EQ(mgr.context().heldBits,
              held & ~(recordInfo(CtxRec::Color).bit | recordInfo(CtxRec::Text).bit));
    const std::uint32_t next = mgr.writePosition();
    ASSERT_TRUE(run(kGroupLayer, 1));
    EXPECT_EQ(packetsFrom(next), (std::vector<std::pair<int, int>>{{0, 13}, {0, 16}, {8, 1}}));
    // Undo still goes back through every command in effect.
    UndoResult result;
    EXPECT_TRUE(mgr.undo(result));
    EXPECT_EQ(mgr.writePosition(), next);
    EXPECT_TRUE(mgr.undo(result));
    EXPECT_TRUE(mgr.undo(result));
    EXPECT_EQ(mgr.writePosition(), 0u);
}

TEST_F(CmdMngrTest, IgnoredCommandShowsNoBoxAndKeepsUndo) {
    ASSERT_TRUE(run(kGroupLayer, 1));
    sink.clear();
    EXPECT_FALSE(run(kGroupSelection, 16));
    EXPECT_TRUE(sink.texts(Kind::Warning).empty());
    EXPECT_EQ(sink.texts(Kind::Trace),
              std::vector<std::string>{"CmdMngr: ignore command (0x0A:0x10)\n"});
    EXPECT_EQ(mgr.undoStack().undoList().size(), 1u);
}

TEST_F(CmdMngrTest, UndoAndRedoMoveTheEndOfTheRecording) {
    ASSERT_TRUE(run(kGroupLayer, 1));
    const std::uint32_t secondStart = mgr.writePosition();
    ASSERT_TRUE(run(kGroupLayer, 1));
    const std::uint32_t end = mgr.writePosition();

    UndoResult result;
    ASSERT_TRUE(mgr.undo(result));
    EXPECT_EQ(mgr.writePosition(), secondStart);
    EXPECT_EQ(mgr.commandCount(), 1u);
    ASSERT_EQ(mgr.positions().redoEntries().size(), 2u);
    EXPECT_EQ(mgr.positions().redoEntries().back(),
              (PositionEntry{static_cast<std::int32_t>(end), -1, 0}));

    ASSERT_TRUE(mgr.undo(result));
    EXPECT_EQ(mgr.writePosition(), 0u);
    ASSERT_TRUE(mgr.redo(result));
    EXPECT_EQ(mgr.writePosition(), secondStart);
    ASSERT_TRUE(mgr.redo(result));
    EXPECT_EQ(mgr.writePosition(), end);
    EXPECT_FALSE(mgr.redo(result));

    // Any command after an undo, even a refused one, ends redo.
    ASSERT_TRUE(mgr.undo(result));
    EXPECT_FALSE(run(12, 0));
    EXPECT_FALSE(mgr.redo(result));
}

TEST_F(CmdMngrTest, WithoutRecordingCommandsAreCountedButNotWritten) {
    ASSERT_TRUE(mgr.setup(0, 65536, 500, 500));
    ASSERT_TRUE(run(kGroupLayer, 1));
    EXPECT_EQ(mgr.writePosition(), 0u);
    EXPECT_EQ(mgr.commandCount(), 1u);
    ASSERT_EQ(mgr.positions().entries().size(), 1u);
    EXPECT_EQ(mgr.positions().entries().front().packetStart, -1);
    // A failure forgets what it changed, so the record is compared again next time.
    live.setColors(1, 2, 3);
    EXPECT_FALSE(run(kGroupLayer, 2));
    EXPECT_FALSE(mgr.context().holds(CtxRec::Color));
}

TEST_F(CmdMngrTest, MissingRecordFailsTheCommand) {
    live.heldBits &= ~recordInfo(CtxRec::StrokeParam).bit;
    EXPECT_FALSE(run(kGroupLayer, 1));
    EXPECT_EQ(mgr.writePosition(), 0u);
    EXPECT_NE(sink.joined(Kind::Warning).find("failed to update environment"), std::string::npos);
}

TEST_F(CmdMngrTest, ReplayedLimitsNeverRaiseTheProgramLimits) {
    // A record as a file could carry it: the largest values the fields hold.
    std::uint8_t rec[22] = {};
    putU16(rec, 0xFFFF);
    putU16(rec + 2, 0xFFFF);
    putU16(rec + 4, 0xFFFF);
    live.setRecord(CtxRec::PaperLimits, rec);
    ASSERT_TRUE(run(kGroupLayer, 1));
    EXPECT_EQ(mgr.paperLimits().maxWidth, PaperLimits::kDefaultMaxSide);
    EXPECT_EQ(mgr.paperLimits().maxHeight, PaperLimits::kDefaultMaxSide);
    EXPECT_EQ(mgr.paperLimits().rowCacheSize, PaperLimits::kDefaultRowCacheSize);
}

class EndMarkerWriter : public PaperSaveWriter {
public:
    std::int32_t savePaper(const SaveRequest &request) override {
        contents = request.contents;
        std::uint8_t tail[2] = {};
        request.recorder->read(request.recorder->writePosition() - 2, tail, 2);
        last = {tail[0], tail[1]};
        return 0;
    }
    std::int32_t saveScript(const SaveRequest &request) override { return savePaper(request); }
    std::int32_t savePsd(const SaveRequest &, std::int32_t, std::int32_t) override { return 0; }
    std::uint32_t contents = 0;
    std::pair<int, int> last;
};

TEST_F(CmdMngrTest, SavesEndTheFileRecordingWithTheMarkerOnly) {
    ASSERT_TRUE(run(kGroupLayer, 1));
    const auto bytes = recording();
    const auto count = mgr.commandCount();
    EndMarkerWriter writer;
    EXPECT_EQ(mgr.savePaper(writer, 0), 0);
    EXPECT_EQ(writer.contents, SaveRequest::kPaperWithRecording);
    EXPECT_EQ(writer.last, std::make_pair(4, 255));
    EXPECT_EQ(recording(), bytes);
    EXPECT_EQ(mgr.commandCount(), count);
    EXPECT_EQ(mgr.lastPacketStart(), mgr.writePosition());

    ASSERT_TRUE(mgr.stopRecording());
    EXPECT_EQ(mgr.saveScript(writer, 0), 3);
}

} // namespace
} // namespace morvane
