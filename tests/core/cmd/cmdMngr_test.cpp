/*
 * Runs commands through CmdMngr with small handlers set by the fixture and checks what each
 * outcome leaves in the recording, the positions, the undo history and the messages. A command
 * first writes the environment records that differ from those already held, then its own packet,
 * and the handler's result decides whether these bytes stay or are cut off again. Undo and redo
 * then move the end of the recording between the positions of the commands. The handlers must be
 * set and the live context stamped before the first command, because a context with a missing
 * record fails it. Further tests cover textures and names carried as extra data, page limits and
 * the saves.
 */
#include "core/cmd/cmdMngr.h"

#include "core/base/byteFields.h"
#include "core/base/channel.h"
#include "core/base/dib32.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/cmd/imageObject.h"
#include "core/cmd/stampedContext.h"
#include "core/materials/materialFixtures.h"
#include "core/materials/materialItem.h"
#include "platform/cpuLevel.h"
#include "support/countingProgressDialogs.h"
#include "support/liveContext.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace morvane {
namespace {

using Kind = RecordingMessageSink::Kind;

// A record that takes any block and always undoes and redoes.
struct FakeRecord : UndoRecord {
    explicit FakeRecord(const UndoRecordSetup &setup) : UndoRecord(kUndoKindPixel, setup) {}
    // Takes nothing from the paper, so these tests follow the bookkeeping of history and recording
    // and not the restoring of pixels.
    bool capture(UndoInfo &) override {
        op_ = 1;
        return true;
    }
    // Undo and redo both come through here, and each pass flips the state, so the record can go
    // back and forth any number of times.
    bool apply(std::int32_t) override {
        flipState();
        return true;
    }
};
std::unique_ptr<UndoRecord> makeFake(const UndoRecordSetup &setup) {
    return std::make_unique<FakeRecord>(setup);
}
// Returns the serial of the pushed record, which a handler has to report to the manager for the
// record to be bound to its command.
std::int32_t pushFake(CmdMngr &m) {
    UndoInfo info(1);
    return m.undoStack().push(info, &makeFake);
}

// A handler that files an undo record and succeeds, one that fails before touching anything,
// and one that has nothing to do.
std::int32_t succeed(CmdMngr &m, CmdParam &, const CmdContext &) {
    // Without this report the record would lie in the history with no link to the command, which
    // is the situation that noRecord and wrongSerial bring about in their own ways.
    m.setCommandUndoSerial(pushFake(m));
    return CmdMngr::kDone;
}
std::int32_t fail(CmdMngr &, CmdParam &, const CmdContext &) {
    return CmdMngr::kFailed;
}
std::int32_t ignore(CmdMngr &, CmdParam &, const CmdContext &) {
    return CmdMngr::kIgnored;
}
// Succeeds without an undo record, and with a record whose serial it misreports.
std::int32_t noRecord(CmdMngr &, CmdParam &, const CmdContext &) {
    return CmdMngr::kDone;
}
std::int32_t wrongSerial(CmdMngr &m, CmdParam &, const CmdContext &) {
    // One more than the true serial, so the number reported does not match the record just pushed.
    m.setCommandUndoSerial(pushFake(m) + 1);
    return CmdMngr::kDone;
}
// Runs out of memory before it changed anything, and after it began a change.
std::int32_t throws(CmdMngr &, CmdParam &, const CmdContext &) {
    throw std::bad_alloc();
}
std::int32_t throwsMidChange(CmdMngr &m, CmdParam &, const CmdContext &) {
    // This mark is the only difference from the handler above, and it decides whether the history
    // survives the exception.
    m.markPaperChanging();
    throw std::bad_alloc();
}
// Records its name as the new-layer command does (slot at 46 of a 54-byte body).
std::int32_t named(CmdMngr &m, CmdParam &c, const CmdContext &) {
    // The slot's 8 bytes from 46 end exactly at the end of the 54-byte body. The name is recorded
    // before the undo record is filed, so a name that is refused leaves no record behind.
    if (!m.recordName(c, 46))
        return -10;
    return succeed(m, c, {});
}

class CmdMngrTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        initBlendEngine(detectCpuLevel());
        BlendModeTable::init();
    }
    void SetUp() override {
        ASSERT_TRUE(mgr.paper().setup({64, 64}, 72));
        // The first argument switches the recording on; one test calls setup again with 0 to work
        // without it.
        ASSERT_TRUE(mgr.setup(1, 65536, 500, 500));
        // Fills all the environment records of the live context, since a command is refused when
        // one of them is not held.
        stampAll(live);
        // In headers and messages kGroupLayer shows as 8 and kGroupSelection as 10 (0x0A), which
        // is how the expectations below name these handlers.
        mgr.setHandler(kGroupLayer, 1, succeed);
        mgr.setHandler(kGroupLayer, 2, fail);
        mgr.setHandler(kGroupSelection, 16, ignore);
        mgr.setHandler(kGroupLayer, 3, noRecord);
        mgr.setHandler(kGroupLayer, 6, wrongSerial);
        mgr.setHandler(kGroupLayer, 0, named);
        mgr.setHandler(kGroupLayer, 7, throws);
        mgr.setHandler(kGroupLayer, 8, throwsMidChange);
    }
    // Sends the same four zero bytes as the body of any command. That is enough for the handlers
    // set above, while a command that needs more, such as 16:0, is refused for its parameter.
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
        // Walks from header to header: two bytes of group and code, then a body whose length is
        // worked out from the header and the position after it. A packet at 0 with 26 bytes of
        // body puts the next header at 28.
        std::vector<std::pair<int, int>> out;
        while (p < mgr.writePosition()) {
            std::uint8_t h[2];
            EXPECT_EQ(mgr.read(p, h, 2), 2u);
            const std::int64_t n = mgr.packetLength(h[0], h[1], p + 2);
            EXPECT_GE(n, 0);
            // The expectation above only records a failure and goes on, so the loop has to be left
            // here. With a length of -2 the position would not move at all and the walk would
            // never end.
            if (n < 0)
                break;
            out.emplace_back(h[0], h[1]);
            p += 2 + static_cast<std::uint32_t>(n);
        }
        return out;
    }
    // Copies everything up to the write position, so comparing two copies checks the length as
    // well as the bytes.
    std::vector<std::uint8_t> recording() const {
        std::vector<std::uint8_t> bytes(mgr.writePosition());
        mgr.readAcross(0, bytes.data(), bytes.size());
        return bytes;
    }

    // The order of these members matters. They are destroyed in reverse, so the manager goes
    // first, while the scope still directs the thread's messages to a sink that is alive.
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
    // The context has not changed, so no environment record is written and the command's packet
    // stands alone.
    EXPECT_EQ(packetsFrom(second), (std::vector<std::pair<int, int>>{{8, 1}}));

    const std::uint32_t third = mgr.writePosition();
    live.setColors(0x123456, 0xFFFFFF, 0xFFFFFF);
    ASSERT_TRUE(run(kGroupLayer, 1));
    // Setting the colours touches one record, 0:16, which is written ahead of the command that
    // needs it.
    EXPECT_EQ(packetsFrom(third), (std::vector<std::pair<int, int>>{{0, 16}, {8, 1}}));
    EXPECT_EQ(mgr.commandCount(), 3u);
    // One undo record per command; environment records add none of their own.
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
        // A fill without its body.
        {16, 0,
         "CmdMngr::command: internal error: invalid parameter!\nコマンドの実行は失敗しました！ "
         "(0x10:0x00)\n"},
    };
    // Each of these is turned down before anything is written, so the recording stays at position
    // 0 and no command is counted. The sink is cleared every time because the message is compared
    // as a whole.
    for (const RefusedCase &c : cases) {
        sink.clear();
        EXPECT_FALSE(run(c.group, c.code));
        // The casts make the numbers print as numbers; a std::uint8_t would be printed as a
        // character.
        EXPECT_EQ(mgr.writePosition(), 0u) << int(c.group) << ":" << int(c.code);
        EXPECT_EQ(mgr.commandCount(), 0u);
        EXPECT_EQ(sink.texts(Kind::Warning), std::vector<std::string>{c.message});
    }
    // The environment still goes out with the next command that runs.
    ASSERT_TRUE(run(kGroupLayer, 1));
    // All 22 records and the command: the refusals did not mark any record as already written.
    EXPECT_EQ(packetsFrom(0).size(), 23u);
}

TEST_F(CmdMngrTest, FailedCommandLeavesRecordingPositionsAndUndoAsBefore) {
    // Two commands succeed first, so the environment is held and there is a history that the
    // failure could damage.
    ASSERT_TRUE(run(kGroupLayer, 1));
    ASSERT_TRUE(run(kGroupLayer, 1));
    const auto bytes = recording();
    const auto positions = mgr.positions().entries();
    const auto count = mgr.commandCount();
    // Kept as an address to show later that the newest record is the same object and not an equal
    // one put in its place.
    const auto *front = mgr.undoStack().undoList().front().get();
    const std::uint32_t held = mgr.context().heldBits;
    Dib32 composite;
    ASSERT_TRUE(composite.copyFrom(*mgr.paper().composite()));
    const std::int32_t layers = mgr.paper().layers().count();

    // Changed records are written and applied before the handler fails.
    live.setColors(0x00FF00, 0, 0);
    live.setText("abc");
    sink.clear();
    EXPECT_FALSE(run(kGroupLayer, 2));
    EXPECT_EQ(sink.texts(Kind::Warning),
              std::vector<std::string>{"コマンドの実行に失敗しました...  (0x08:0x02)\n"});
    EXPECT_EQ(recording(), bytes);
    // With the unfinished packet cut off, the start of the last packet and the write position fall
    // together again.
    EXPECT_EQ(mgr.lastPacketStart(), mgr.writePosition());
    EXPECT_EQ(mgr.positions().entries(), positions);
    EXPECT_TRUE(mgr.paper().composite()->equals(composite));
    EXPECT_EQ(mgr.paper().layers().count(), layers);
    EXPECT_EQ(mgr.activeLayer(), 0);
    EXPECT_EQ(mgr.commandCount(), count);
    ASSERT_EQ(mgr.undoStack().undoList().size(), 2u);
    EXPECT_EQ(mgr.undoStack().undoList().front().get(), front);
    // The cut records are no longer held, so the next command writes them again.
    EXPECT_EQ(mgr.context().heldBits,
              held & ~(recordInfo(CtxRec::Color).bit | recordInfo(CtxRec::Text).bit));
    const std::uint32_t next = mgr.writePosition();
    ASSERT_TRUE(run(kGroupLayer, 1));
    // The records follow their own fixed order and not the order of the changes: the text record
    // 0:13 comes before the colour record 0:16, although the colours were set first.
    EXPECT_EQ(packetsFrom(next), (std::vector<std::pair<int, int>>{{0, 13}, {0, 16}, {8, 1}}));
    // Undo still goes back through every command in effect.
    UndoResult result;
    EXPECT_TRUE(mgr.undo(result));
    // The undone command takes its environment records with it: the position returns to where
    // these began and not to the command's own header.
    EXPECT_EQ(mgr.writePosition(), next);
    EXPECT_TRUE(mgr.undo(result));
    EXPECT_TRUE(mgr.undo(result));
    EXPECT_EQ(mgr.writePosition(), 0u);
}

// Memory running out in a handler before it changed the paper costs the command only: the ten
// records and the one waiting for redo stay. Once the handler has begun a change the history,
// which may no longer lead back to the paper, goes.
TEST_F(CmdMngrTest, CommandCutOffByAnExceptionDropsTheHistoryOnlyAfterAChangeBegan) {
    struct Case {
        const char *what;
        std::uint8_t code;
        std::size_t undoLeft, redoLeft;
    };
    for (const Case &c : {Case{"before any change", 7, 9, 1}, Case{"mid-change", 8, 0, 0}}) {
        SCOPED_TRACE(c.what);
        // Fills the history to ten records on the first pass. By the second pass the redo at the
        // end of the first has already brought it back to ten, so nothing is added.
        while (mgr.undoStack().undoList().size() < 10)
            ASSERT_TRUE(run(kGroupLayer, 1));
        UndoResult undone;
        // Leaves nine records to undo and one to redo, so both lists have something to lose.
        ASSERT_TRUE(mgr.undo(undone));
        const auto bytes = recording();
        // A different colour for each case makes sure that an environment record is written before
        // the handler throws and has to be cut off too.
        live.setColors(c.code, 7, 7);
        sink.clear();
        // Starts as true so that the check for false shows that the call returned and did not
        // throw.
        bool ran = true;
        EXPECT_NO_THROW(ran = run(kGroupLayer, c.code));
        EXPECT_FALSE(ran);
        EXPECT_EQ(sink.texts(Kind::Warning),
                  std::vector<std::string>{
                      "CmdMngr::command: メモリ例外のためコマンド実行に失敗しました!\n"});
        // The recording goes back to its earlier bytes in both cases, even where the history is
        // dropped.
        EXPECT_EQ(recording(), bytes);
        EXPECT_EQ(mgr.undoStack().undoList().size(), c.undoLeft);
        EXPECT_EQ(mgr.undoStack().redoList().size(), c.redoLeft);
        // Redo works exactly where a record for it was kept, which also sets the stage for the
        // next pass.
        EXPECT_EQ(mgr.redo(undone), c.redoLeft != 0);
    }
}

TEST_F(CmdMngrTest, EveryFiftyFirstSuccessfulCommandCompactsTheHeap) {
    // The counter is static and shared by all managers, so commands of earlier tests would
    // otherwise be counted in.
    CmdMngr::commandCounter() = 0;
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(run(kGroupLayer, 1));
    EXPECT_EQ(CmdMngr::commandCounter(), 50);
    EXPECT_FALSE(run(kGroupLayer, 2));
    EXPECT_EQ(CmdMngr::commandCounter(), 50) << "failures do not count";
    // The 51st success brings the counter back to 0, which is the visible sign that the limit was
    // reached.
    ASSERT_TRUE(run(kGroupLayer, 1));
    EXPECT_EQ(CmdMngr::commandCounter(), 0);
}

TEST_F(CmdMngrTest, IgnoredCommandShowsNoBoxAndKeepsUndo) {
    ASSERT_TRUE(run(kGroupLayer, 1));
    sink.clear();
    // The result is false, as for a failure, but only a trace line is written, so a sender cannot
    // tell the two apart by the return value alone.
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
    // One undone command leaves two redo entries: its own and, at the back, one with the old end
    // of the recording. The last redo needs the latter, because a command's entry gives only its
    // start.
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

    // A refused command after an undo leaves redo as it was; one that runs ends it.
    ASSERT_TRUE(mgr.undo(result));
    // Group 12 is refused before it touches anything, so the command waiting for redo is still
    // valid behind the write position.
    EXPECT_FALSE(run(12, 0));
    EXPECT_EQ(mgr.writePosition(), secondStart);
    ASSERT_TRUE(mgr.redo(result));
    EXPECT_EQ(mgr.writePosition(), end);
    ASSERT_TRUE(mgr.undo(result));
    // The new packet is written from secondStart, over the bytes of the undone command, so there
    // is nothing left to return to.
    ASSERT_TRUE(run(kGroupLayer, 1));
    EXPECT_FALSE(mgr.redo(result));
}

TEST_F(CmdMngrTest, WithoutRecordingCommandsAreCountedButNotWritten) {
    ASSERT_TRUE(mgr.setup(0, 65536, 500, 500));
    ASSERT_TRUE(run(kGroupLayer, 1));
    EXPECT_EQ(mgr.writePosition(), 0u);
    EXPECT_EQ(mgr.commandCount(), 1u);
    ASSERT_EQ(mgr.positions().entries().size(), 1u);
    // The position entry is kept even without a recording, with -1 in place of a packet start, so
    // undo still has one entry per command.
    EXPECT_EQ(mgr.positions().entries().front().packetStart, -1);
    // A failure forgets what it changed, so the record is compared again next time.
    live.setColors(1, 2, 3);
    EXPECT_FALSE(run(kGroupLayer, 2));
    // There is no packet to cut here, but the record was applied and must not count as held.
    // Otherwise the next command would take the paper's environment for up to date.
    EXPECT_FALSE(mgr.context().holds(CtxRec::Color));
}

TEST_F(CmdMngrTest, MissingRecordFailsTheCommand) {
    // Clears the bit in the live context, as if the sender had not filled in this record.
    live.heldBits &= ~recordInfo(CtxRec::StrokeParam).bit;
    EXPECT_FALSE(run(kGroupLayer, 1));
    EXPECT_EQ(mgr.writePosition(), 0u);
    EXPECT_NE(sink.joined(Kind::Warning).find("failed to update environment"), std::string::npos);
}

TEST_F(CmdMngrTest, ReplayedLimitsNeverRaiseTheProgramLimits) {
    // A record as a file could carry it: the largest values the fields hold.
    std::uint8_t rec[22] = {};
    // Sets three 16-bit fields to 65535 and leaves the rest of the 22 bytes at zero. The command
    // below applies the record, and each limit is expected to stay at the program's default.
    putU16(rec, 0xFFFF);
    putU16(rec + 2, 0xFFFF);
    putU16(rec + 4, 0xFFFF);
    live.setRecord(CtxRec::PaperLimits, rec);
    ASSERT_TRUE(run(kGroupLayer, 1));
    EXPECT_EQ(mgr.paperLimits().maxWidth, PaperLimits::kDefaultMaxSide);
    EXPECT_EQ(mgr.paperLimits().maxHeight, PaperLimits::kDefaultMaxSide);
    EXPECT_EQ(mgr.paperLimits().maxBrushSize, PaperLimits::kDefaultMaxBrushSize);
}

TEST_F(CmdMngrTest, TextureImageTravelsOnceAndAgainAfterItsDefinitionIsCut) {
    TextureItem texture;
    Channel grey;
    // The values differ along both axes, so a swapped row or column would show. The largest is 8 *
    // 20 + 3 = 163, which fits a byte.
    ASSERT_TRUE(texture.assignImage(
        greyImage(grey, 9, 4, [](int x, int y) { return static_cast<std::uint8_t>(x * 20 + y); }),
        true));
    FrameSnapshot frame;
    frame.paperTone = &texture;
    frame.paperToneInUse = true;
    live.syncFromFrame(frame);

    ASSERT_TRUE(run(kGroupLayer, 1));
    // Find the paper tone definition and decode the image it carries.
    std::uint32_t p = 0;
    bool found = false;
    while (p < mgr.writePosition()) {
        std::uint8_t h[2];
        mgr.read(p, h, 2);
        const std::int64_t n = mgr.packetLength(h[0], h[1], p + 2);
        ASSERT_GE(n, 0);
        if (h[0] == 0 && h[1] == 9) {
            // The packet is 26 bytes of record, then an image object of 40 bytes ahead of 9 x 4 =
            // 36 bytes of pixels, 102 in all.
            ASSERT_EQ(n, 26 + 40 + 36);
            std::vector<std::uint8_t> object(40 + 36);
            // Skips the 2 header bytes and the 26 bytes of the record to reach the image object.
            mgr.readAcross(p + 2 + 26, object.data(), object.size());
            Channel back;
            ASSERT_EQ(ImageObject::read(object.data(), object.size(), back), ImageObject::kOk);
            EXPECT_TRUE(back.equals(texture.source));
            found = true;
        }
        p += 2 + static_cast<std::uint32_t>(n);
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(mgr.lastTexture, texture.serial) << "the paper took the texture";

    // The document stamps its context before every command: the texture is now known to the
    // map, so its record goes once more without the image, then not at all.
    live.syncFromFrame(frame);
    const std::uint32_t second = mgr.writePosition();
    ASSERT_TRUE(run(kGroupLayer, 1));
    EXPECT_EQ(packetsFrom(second), (std::vector<std::pair<int, int>>{{0, 9}, {8, 1}}));
    // Only the bare record remains, so the 76 bytes of the image are not written a second time.
    EXPECT_EQ(mgr.packetLength(0, 9, second + 2), 26);
    live.syncFromFrame(frame);
    const std::uint32_t third = mgr.writePosition();
    ASSERT_TRUE(run(kGroupLayer, 1));
    EXPECT_EQ(packetsFrom(third), (std::vector<std::pair<int, int>>{{8, 1}}));

    // Undoing both cuts the definition off: the decoded image goes, and both texture records
    // are written again with the next command, the image with them.
    UndoResult result;
    // Three commands ran above, so it takes three undos to cut the recording back to its start,
    // the definition included.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(mgr.undo(result));
    EXPECT_EQ(mgr.writePosition(), 0u);
    EXPECT_FALSE(mgr.context().textures().contains(static_cast<std::uint32_t>(texture.serial)));
    live.syncFromFrame(frame);
    ASSERT_TRUE(run(kGroupLayer, 1));
    const auto again = packetsFrom(0);
    EXPECT_NE(std::find(again.begin(), again.end(), std::make_pair(0, 9)), again.end());
    EXPECT_NE(std::find(again.begin(), again.end(), std::make_pair(0, 10)), again.end());
    // second is where the first command ended, so an equal position means that the texture was
    // written with its image again.
    EXPECT_EQ(mgr.writePosition(), second) << "the same bytes as the first time";
}

// A layer command and the warning it should raise. An empty text stands for no warning and is
// recognised by its first character.
struct BindCase {
    std::uint8_t code;
    const char *box; // none when empty
};

TEST_F(CmdMngrTest, UndoRecordsAreBoundToTheirPositions) {
    const BindCase cases[] = {
        {1, ""},
        {3, "アンドゥの作成に失敗しました！\nアンドゥは出来ません...\n"},
        {6, "アンドゥの同期処理に失敗しました！\nアンドゥは出来ません...\n"},
    };
    for (const BindCase &c : cases) {
        // Each on a fresh recording: its first command has no predecessor to check.
        ASSERT_TRUE(mgr.setup(1, 65536, 500, 500));
        // With nothing held, the whole environment is written again and each case starts from the
        // same state.
        mgr.context().heldBits = 0;
        sink.clear();
        // Each counts as done: the packet stays recorded.
        EXPECT_TRUE(run(kGroupLayer, c.code)) << int(c.code);
        EXPECT_EQ(packetsFrom(0).back(), std::make_pair(8, int(c.code)));
        // The header keeps the group in the low byte and the code above it: code 3 gives 8 + 3 *
        // 256 = 776.
        EXPECT_EQ(mgr.lastCommandHeader(), kGroupLayer | (c.code << 8));
        const auto boxes = sink.texts(Kind::Warning);
        if (*c.box) {
            EXPECT_EQ(boxes, std::vector<std::string>{c.box});
            EXPECT_TRUE(mgr.undoStack().undoList().empty()) << "the history is dropped";
        } else {
            EXPECT_TRUE(boxes.empty());
            const UndoRecord &r = *mgr.undoStack().undoList().front();
            EXPECT_TRUE(r.bound);
            EXPECT_EQ(r.position, mgr.positions().entries().front());
            // The position is 0 although the environment records come before the command's own
            // packet: a command's position starts with the records written for it.
            EXPECT_EQ(r.position.packetStart, 0);
        }
    }
    // The second command checks that its predecessor's record still matches its position.
    ASSERT_TRUE(mgr.setup(1, 65536, 500, 500));
    ASSERT_TRUE(run(kGroupLayer, 1));
    // Moves the newest record away from its position entry, which still says 0. The next command
    // compares the two and finds that they differ.
    mgr.undoStack().peek(0)->position.packetStart = 5;
    sink.clear();
    // The command itself succeeds; what is lost is the history, as the warning says.
    EXPECT_TRUE(run(kGroupLayer, 1));
    EXPECT_EQ(
        sink.texts(Kind::Warning),
        std::vector<std::string>{"アンドゥの同期処理に失敗しました！\nアンドゥは出来ません...\n"});
}

TEST_F(CmdMngrTest, NamesTravelAsPaddedExtraData) {
    const struct {
        const char *name;
        std::uint32_t padded;
    } cases[] = {{"abc", 4}, {"abcd", 8}, {nullptr, 0}};
    // The length counts the closing zero and is rounded up to a multiple of 4: "abc" takes 3 + 1 =
    // 4 bytes, "abcd" takes 5 and so 8. No name takes no bytes at all.
    for (const auto &c : cases) {
        std::uint8_t body[54];
        // A fill pattern that is neither zero nor a length used here, so that a write into the
        // sender's copy would be seen.
        std::fill(body, body + 54, 0xEE);
        CmdParam command;
        command.group = kGroupLayer;
        command.code = 0;
        command.body = body;
        command.bodyLength = 54;
        command.name = c.name;
        const std::uint32_t start = mgr.writePosition();
        ASSERT_TRUE(mgr.command(command, live));
        // The slot of the recorded body holds the padded length, never an address.
        std::uint8_t slot[8];
        // The name follows the body at the end of the recording, so the body is found by counting
        // back: for "abcd" it starts 8 + 54 = 62 bytes before the write position.
        const std::uint32_t bodyAt = mgr.writePosition() - c.padded - 54;
        ASSERT_EQ(mgr.read(bodyAt + 46, slot, 8), 8u);
        EXPECT_EQ(getU32(slot), c.padded);
        EXPECT_EQ(getU32(slot + 4), 0u);
        EXPECT_EQ(body[46], 0xEE) << "the sender's body is not touched";
        EXPECT_EQ(mgr.packetLength(8, 0, bodyAt), 54 + std::int64_t{c.padded});
        // At least and not exactly two bytes after the start, since the first command has the
        // environment records ahead of its header.
        EXPECT_GE(bodyAt, start + 2);
    }
}

TEST_F(CmdMngrTest, PacketBodiesAreAtMostOnePage) {
    ASSERT_TRUE(run(kGroupLayer, 1));
    const std::uint32_t end = mgr.writePosition();
    std::vector<std::uint8_t> body(65537, 1);
    // One byte more than the 65536 that a body may have.
    CmdParam packet;
    packet.group = kGroupFilter;
    EXPECT_FALSE(mgr.writePacket(packet, body.data(), 65537, nullptr, 0));
    EXPECT_EQ(mgr.writePosition(), end);
    // The limit holds for the body only: the extra data is one byte longer than a page and is
    // still accepted.
    EXPECT_TRUE(mgr.writePacket(packet, body.data(), 65536, body.data(), 65537));
    EXPECT_EQ(mgr.writePosition(), end + 2 + 65536 + 65537);
}

class EndMarkerWriter : public PaperSaveWriter {
public:
    std::int32_t savePaper(const SaveRequest &request) override {
        contents = request.contents;
        std::uint8_t tail[2] = {};
        // Reads the last two bytes while the save is running, because the marker is gone from the
        // recording once the call returns.
        request.recorder->read(request.recorder->writePosition() - 2, tail, 2);
        last = {tail[0], tail[1]};
        return 0;
    }
    // Handled like a paper save, so the same check of the last bytes serves both.
    std::int32_t saveScript(const SaveRequest &request) override { return savePaper(request); }
    std::int32_t savePsd(const SaveRequest &, std::int32_t, std::int32_t) override { return 0; }
    std::uint32_t contents = 0;
    std::pair<int, int> last;
};

// The paper file and the PSD file are written under a progress dialog named for them; the
// script has none.
TEST_F(CmdMngrTest, SavesReportToAProgressDialogOfTheirKind) {
    struct Writer : PaperSaveWriter {
        std::vector<bool> reported;
        std::int32_t savePaper(const SaveRequest &r) override {
            reported.push_back(r.progress != nullptr);
            return 0;
        }
        std::int32_t saveScript(const SaveRequest &r) override { return savePaper(r); }
        std::int32_t savePsd(const SaveRequest &r, std::int32_t, std::int32_t) override {
            return savePaper(r);
        }
    } writer;
    CountingProgressDialogs dialogs;
    // The elements of a braced list are evaluated from left to right, so the saves run in the
    // order in which the titles and flags are compared below.
    const std::int32_t codes[] = {mgr.savePaper(writer, 0), mgr.savePsd(writer, 0, 0, 0),
                                  mgr.saveScript(writer, 0)};
    EXPECT_EQ(codes[0] | codes[1] | codes[2], 0);
    EXPECT_EQ(dialogs.titles, (std::vector<std::string>{"用紙の保存", "PSD の保存"}));
    EXPECT_EQ(writer.reported, (std::vector<bool>{true, true, false}));
}

TEST_F(CmdMngrTest, SavesEndTheFileRecordingWithTheMarkerOnly) {
    ASSERT_TRUE(run(kGroupLayer, 1));
    const auto bytes = recording();
    const auto count = mgr.commandCount();
    EndMarkerWriter writer;
    EXPECT_EQ(mgr.savePaper(writer, 0), 0);
    EXPECT_EQ(writer.contents, SaveRequest::kPaperWithRecording);
    // The two bytes form a header, 4:255, with no body after it, so they are the last thing the
    // writer sees.
    EXPECT_EQ(writer.last, std::make_pair(4, 255));
    // The marker belongs to the saved file only. The bytes, the command count and the last packet
    // start are as before, so further commands can follow directly.
    EXPECT_EQ(recording(), bytes);
    EXPECT_EQ(mgr.commandCount(), count);
    EXPECT_EQ(mgr.lastPacketStart(), mgr.writePosition());

    ASSERT_TRUE(mgr.stopRecording());
    // With the recording stopped there is no script to save, and the call answers 3 instead of 0.
    EXPECT_EQ(mgr.saveScript(writer, 0), 3);
}

} // namespace
} // namespace morvane
