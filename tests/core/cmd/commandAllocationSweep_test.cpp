// Commands, their undo and their redo run again and again with the k-th allocation of block
// data or image memory failing, for every k, in both forms of failure: each either completes
// or reports failure with the paper, the recording and the undo history (what waits for redo
// included) as they were.
#include "core/cmd/layerUndoRecord_p.h"
#include "core/cmd/maskUndoRecord_p.h"
#include "core/cmd/paperCommands.h"
#include "core/cmd/paperUndoRecord.h"
#include "core/cmd/pixelUndoRecord_p.h"
#include "core/cmd/strokeEngineHooks.h"
#include "core/paper/layers/layerFilter.h"
#include "paperCommandFixture.h"
#include "platform/allocationFaults.h"
#include "support/recordingMessageSink.h"
#include "sweepStep.h"

#include <cstdint>
#include <new>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

struct Case {
    const char *what;
    Packet packet;
    // The first command of a recording also takes over the whole environment (paper tone,
    // pen texture and the rest), which is slow to build; the other cases find it in place.
    bool first = false;
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.what;
}

Packet selection(std::uint8_t code, std::size_t size, std::uint8_t mode = 1) {
    return Packet(kGroupSelection, code, size).u16(0, 1).u16(2, 0).u8(4, mode);
}

Packet fillBody(std::uint8_t code, std::size_t size, std::uint16_t layer) {
    return Packet(kGroupFill, code, size).u16(0, layer).u32(6, 0xFF3060A0u).u32(14, 1000);
}

const Case kCases[] = {
    {"change the resolution", Packet(kGroupPaper, 9, 26).i32(10, 24).i32(14, 20)},
    {"resize the canvas",
     Packet(kGroupPaper, 10, 26).i32(2, -3).i32(6, -2).i32(10, 40).i32(14, 44)},
    {"crop the paper", Packet(kGroupPaper, 8, 26).u16(0, 4).i32(10, 36).i32(14, 30)},
    {"select an ellipse as the first command",
     selection(16, 22).u8(5, 1).i32(6, fx(4)).i32(10, fx(3)).i32(14, fx(40)).i32(18, fx(30)), true},
    {"fill an ellipse",
     fillBody(1, 38, 1).i32(22, fx(2)).i32(26, fx(3)).i32(30, fx(44)).i32(34, fx(37))},
    {"fill a rectangle",
     fillBody(0, 38, 1).i32(22, fx(5)).i32(26, fx(5)).i32(30, fx(30)).i32(34, fx(30))},
    {"turn a layer grey", Packet(kGroupFilter, kFilterGreyscaleCode, 46).u16(0, 1).u16(2, 0)},
    {"blur a layer", Packet(kGroupFilter, kFilterBlur1, 46).u16(0, 1).u16(2, 0)},
    {"duplicate a layer", Packet(kGroupLayer, 3, 4).u16(0, 1).u16(2, 1)},
    {"turn a layer a quarter", Packet(kGroupLayer, 35, 20).u16(0, 1).i32(4, 1)},
    {"shift a layer", Packet(kGroupLayer, 4, 20).u16(0, 1).i32(4, 3).i32(8, -2)},
};

std::string caseName(const testing::TestParamInfo<Case> &info) {
    std::string name;
    bool upper = true;
    for (const char *p = info.param.what; *p; ++p) {
        if (*p == ' ' || *p == '-') {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(*p)) : *p;
        upper = false;
    }
    return name;
}

// What a command, undo or redo may change besides the paper.
struct Trail {
    std::uint32_t written, commands;
    std::size_t undo, redo;
    bool operator==(const Trail &) const = default;

    static Trail of(const CmdMngr &m) {
        const UndoStack &u = const_cast<CmdMngr &>(m).undoStack();
        return {m.writePosition(), m.commandCount(), u.undoList().size(), u.redoList().size()};
    }
};

// The state of one world, to compare with another.
struct State {
    PaperSnapshot paper;
    Trail trail;
    bool operator==(const State &) const = default;
    static State of(CmdMngr &m) { return {PaperSnapshot::of(m.paper()), Trail::of(m)}; }
};

void PrintTo(const Trail &t, std::ostream *os) {
    *os << "recording " << t.written << " bytes, " << t.commands << " commands, undo " << t.undo
        << ", redo " << t.redo;
}

void PrintTo(const State &s, std::ostream *os) {
    *os << "paper of " << s.paper.values.size() << " values, ";
    PrintTo(s.trail, os);
}

using Step = SweepStep;

class CommandAllocationSweep : public testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { BlendModeTable::init(); }

    // Brings a fresh world to just before the step.
    static void prepare(PaperCommandWorld &w, const Case &c, Step step) {
        const Packet &p = c.packet;
        // The program's own hooks, so a pen or colour record that cannot be applied under
        // memory pressure is part of the sweep.
        w.mgr.setEngineHooks(&StrokeEngineHooks::instance());
        ASSERT_NO_FATAL_FAILURE(w.build());
        if (!c.first) {
            ASSERT_TRUE(w.run(Packet(kGroupPaper, 6, 14).u32(2, 0xE0D0C0)));
        }
        if (step == Step::Command) {
            // An undone command waits for redo: a command that fails leaves it there.
            if (!c.first) {
                ASSERT_TRUE(w.run(Packet(kGroupPaper, 6, 14).u32(2, 0x203040)));
                UndoResult undone;
                ASSERT_TRUE(w.mgr.undo(undone));
            }
            return;
        }
        ASSERT_TRUE(w.run(p));
        UndoResult result;
        if (step == Step::Redo) {
            ASSERT_TRUE(w.mgr.undo(result));
        }
    }

    static bool take(PaperCommandWorld &w, const Packet &p, Step step) {
        return takeSweepStep(w.mgr, step, [&] { return w.run(p); });
    }

    static void sweep(const Case &c, Step step) {
        const Packet &p = c.packet;
        State before, whole;
        {
            PaperCommandWorld w;
            ASSERT_NO_FATAL_FAILURE(prepare(w, c, step));
            before = State::of(w.mgr);
            ASSERT_TRUE(take(w, p, step)) << "the step must succeed with memory to spare";
            whole = State::of(w.mgr);
            ASSERT_FALSE(whole.paper == before.paper) << "the step must change the paper";
        }
        for (const auto form :
             {AllocationFaults::Form::ReturnNull, AllocationFaults::Form::Throw}) {
            for (std::uint64_t k = 1;; ++k) {
                SCOPED_TRACE(testing::Message()
                             << "allocation " << k << " failing by "
                             << (form == AllocationFaults::Form::Throw ? "throwing" : "null"));
                PaperCommandWorld w;
                ASSERT_NO_FATAL_FAILURE(prepare(w, c, step));
                bool ok = false, fired = false;
                {
                    ScopedAllocationFault fault(k, form);
                    std::string thrown;
                    try {
                        ok = take(w, p, step);
                    } catch (const std::exception &e) {
                        thrown = e.what();
                    } catch (...) {
                        thrown = "?";
                    }
                    fired = AllocationFaults::fired();
                    ASSERT_EQ(thrown, "") << "an exception left the command path";
                }
                const State after = State::of(w.mgr);
                if (ok) {
                    ASSERT_EQ(after, whole) << "success must give the whole result";
                } else {
                    ASSERT_TRUE(fired) << "failed although no allocation failed";
                    ASSERT_TRUE(after.paper == before.paper)
                        << "a failure must leave the paper as it was";
                    ASSERT_EQ(after.trail, before.trail)
                        << "a failure must leave the recording and the history as they were";
                    // And the step can still be taken once memory is back.
                    ASSERT_TRUE(take(w, p, step));
                    ASSERT_EQ(State::of(w.mgr), whole) << "the step taken again";
                }
                if (!fired)
                    break;
            }
        }
    }
};

TEST_P(CommandAllocationSweep, TheCommandIsWholeOrNothing) {
    sweep(GetParam(), Step::Command);
}

TEST_P(CommandAllocationSweep, ItsUndoIsWholeOrNothing) {
    sweep(GetParam(), Step::Undo);
}

TEST_P(CommandAllocationSweep, ItsRedoIsWholeOrNothing) {
    sweep(GetParam(), Step::Redo);
}

// No memory for the record object itself: the allocation through new fails.
std::unique_ptr<UndoRecord> noMemoryForTheRecord(const UndoRecordSetup &) {
    throw std::bad_alloc();
}

template <class Record> std::unique_ptr<UndoRecord> makeRecord(const UndoRecordSetup &setup) {
    return std::make_unique<Record>(setup);
}

// A record that refuses the description its command hands it.
class RefusingRecord : public UndoRecord {
public:
    explicit RefusingRecord(const UndoRecordSetup &setup) : UndoRecord(kUndoKindLayer, setup) {}
    bool capture(UndoInfo &) override { return false; }

protected:
    bool apply(std::int32_t) override { return false; }
};

std::unique_ptr<UndoRecord> refusingRecord(const UndoRecordSetup &setup) {
    return std::make_unique<RefusingRecord>(setup);
}

// Swaps every kind's record maker for one that fails, for one scope; the record classes
// come back after it.
class FailingRecordMakers {
public:
    explicit FailingRecordMakers(UndoRecordMaker maker = noMemoryForTheRecord) {
        for (std::uint32_t kind = 1; kind <= 4; ++kind)
            UndoStack::setRecordMaker(kind, maker);
    }
    ~FailingRecordMakers() {
        UndoStack::setRecordMaker(kUndoKindPaper, makeRecord<PaperUndoRecord>);
        UndoStack::setRecordMaker(kUndoKindLayer, makeRecord<LayerUndoRecord>);
        UndoStack::setRecordMaker(kUndoKindMask, makeRecord<MaskUndoRecord>);
        UndoStack::setRecordMaker(kUndoKindPixel, makeRecord<PixelUndoRecord>);
    }
};

// A change that could not be undone is not kept: with no memory for the record, or with a
// record that refuses what its command hands it, the command is refused with the paper put
// back, the recording and the history (what waits for redo included) as they were, and the
// user is told; with the record back the command runs.
TEST_P(CommandAllocationSweep, WithoutItsUndoRecordTheCommandIsRefused) {
    const Case &c = GetParam();
    for (const UndoRecordMaker maker : {noMemoryForTheRecord, refusingRecord}) {
        SCOPED_TRACE(maker == refusingRecord ? "the record refuses" : "no memory for the record");
        RecordingMessageSink sink;
        ThreadSinkScope scope{sink};
        PaperCommandWorld w;
        ASSERT_NO_FATAL_FAILURE(prepare(w, c, Step::Command));
        const State before = State::of(w.mgr);
        bool ran = true;
        {
            FailingRecordMakers failing(maker);
            ran = w.run(c.packet);
        }
        EXPECT_FALSE(ran);
        EXPECT_EQ(State::of(w.mgr), before);
        EXPECT_NE(
            sink.joined(RecordingMessageSink::Kind::Warning).find("アンドゥの作成に失敗しました"),
            std::string::npos);
        EXPECT_TRUE(w.run(c.packet));
        EXPECT_EQ(w.mgr.undoStack().undoList().size(), before.trail.undo + 1);
    }
}

// The same with the k-th allocation failing as well, for every k: in the command, or in
// putting the paper back without a record. Whichever fails, the command is refused with the
// paper, the recording and the history as they were.
TEST_P(CommandAllocationSweep, WithoutItsUndoRecordAndShortOfMemoryTheCommandChangesNothing) {
    const Case &c = GetParam();
    for (const auto form : {AllocationFaults::Form::ReturnNull, AllocationFaults::Form::Throw}) {
        for (std::uint64_t k = 1;; ++k) {
            SCOPED_TRACE(testing::Message()
                         << "allocation " << k << " failing by "
                         << (form == AllocationFaults::Form::Throw ? "throwing" : "null"));
            RecordingMessageSink sink;
            ThreadSinkScope scope{sink};
            PaperCommandWorld w;
            ASSERT_NO_FATAL_FAILURE(prepare(w, c, Step::Command));
            const State before = State::of(w.mgr);
            bool ran = true, fired = false;
            {
                FailingRecordMakers failing;
                ScopedAllocationFault fault(k, form);
                ran = w.run(c.packet);
                fired = AllocationFaults::fired();
            }
            EXPECT_FALSE(ran);
            ASSERT_EQ(State::of(w.mgr), before);
            if (!fired)
                break;
        }
    }
}

// The allocations counted when the last record was asked for.
std::uint64_t gCountedAtRecord = 0;

std::unique_ptr<UndoRecord> countThenNoMemory(const UndoRecordSetup &setup) {
    gCountedAtRecord = AllocationFaults::counted();
    return noMemoryForTheRecord(setup);
}

// Memory that stays short once the command is done: no memory for its record, and every
// allocation after the command's own failing, so that putting the paper back fails on both tries
// (before and after the block pool gives back its spare slabs) wherever it needs memory. Either
// the paper is put back and the command refused with nothing changed, or the change, which can
// then be neither undone nor taken back, stays whole with its packet (the recording still gives
// the paper), the history, which no longer leads back to the paper before it, goes, and the user
// is told that undo is not possible.
TEST_P(CommandAllocationSweep, ShortOfMemoryOnBothTriesAChangeNotPutBackIsKeptWithoutHistory) {
    const Case &c = GetParam();
    State whole;
    {
        PaperCommandWorld w;
        ASSERT_NO_FATAL_FAILURE(prepare(w, c, Step::Command));
        ASSERT_TRUE(w.run(c.packet));
        whole = State::of(w.mgr);
    }
    bool kept = false;
    for (const auto form : {AllocationFaults::Form::ReturnNull, AllocationFaults::Form::Throw}) {
        SCOPED_TRACE(form == AllocationFaults::Form::Throw ? "throwing" : "null");
        RecordingMessageSink sink;
        ThreadSinkScope scope{sink};
        std::uint64_t command = 0;
        {
            // Counts without failing: how many allocations the command made before its record.
            PaperCommandWorld w;
            ASSERT_NO_FATAL_FAILURE(prepare(w, c, Step::Command));
            FailingRecordMakers failing(countThenNoMemory);
            ScopedAllocationFault counting(UINT64_MAX, form);
            ASSERT_FALSE(w.run(c.packet)) << "put back and refused with memory to spare";
            command = gCountedAtRecord;
        }
        PaperCommandWorld w;
        ASSERT_NO_FATAL_FAILURE(prepare(w, c, Step::Command));
        const State before = State::of(w.mgr);
        sink.clear();
        bool ran = false;
        {
            FailingRecordMakers failing;
            ScopedAllocationFault fault(command + 1, form, true);
            ran = w.run(c.packet);
        }
        const State after = State::of(w.mgr);
        if (!ran) {
            EXPECT_EQ(after, before);
            continue;
        }
        kept = true;
        EXPECT_TRUE(after.paper == whole.paper) << "the change is kept whole";
        EXPECT_EQ(after.trail, (Trail{whole.trail.written, whole.trail.commands, 0, 0}));
        EXPECT_NE(sink.joined(RecordingMessageSink::Kind::Warning)
                      .find("アンドゥの作成に失敗しました！\nアンドゥは出来ません"),
                  std::string::npos);
    }
    // Taking back a change of the paper's size needs a new composite image.
    if (c.packet.group == kGroupPaper) {
        EXPECT_TRUE(kept) << "the change was put back without memory";
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandAllocationSweep, testing::ValuesIn(kCases), caseName);

} // namespace
} // namespace morvane::test
