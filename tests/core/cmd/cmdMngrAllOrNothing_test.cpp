// A command, an undo or a redo cut short by memory running out leaves the paper, the recording
// and the whole undo history as they were, and no exception leaves the command manager.
#include "core/cmd/layerBodies.h"
#include "core/paper/layers/layerInfo.h"
#include "heapFaults.h"
#include "paperCommandFixture.h"
#include "platform/allocationFaults.h"
#include "platform/file.h"
#include "support/recordingMessageSink.h"
#include "sweepStep.h"

#include <cstdint>
#include <new>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

constexpr std::size_t kRecords = 10;

// What a failed step must leave alone besides the paper.
struct Trail {
    std::uint32_t written, commands;
    std::size_t positions, redoPositions, undo, redo;
    bool operator==(const Trail &) const = default;

    static Trail of(CmdMngr &m) {
        return {m.writePosition(),
                m.commandCount(),
                m.positions().entries().size(),
                m.positions().redoEntries().size(),
                m.undoStack().undoList().size(),
                m.undoStack().redoList().size()};
    }
};

void PrintTo(const Trail &t, std::ostream *os) {
    *os << "recording " << t.written << " bytes, " << t.commands << " commands, positions "
        << t.positions << "/" << t.redoPositions << ", undo " << t.undo << ", redo " << t.redo;
}

struct State {
    PaperSnapshot paper;
    Trail trail;
    bool operator==(const State &) const = default;
    static State of(CmdMngr &m) { return {PaperSnapshot::of(m.paper()), Trail::of(m)}; }
};

void PrintTo(const State &s, std::ostream *os) {
    PrintTo(s.trail, os);
}

Packet paperColour(std::uint32_t colour) {
    return Packet(kGroupPaper, 6, 14).u32(2, colour);
}

// A world with ten commands in its undo history.
void buildWithHistory(PaperCommandWorld &w) {
    ASSERT_NO_FATAL_FAILURE(w.build());
    for (std::uint32_t i = 0; i < kRecords; ++i)
        ASSERT_TRUE(w.run(paperColour(0x101010u * (i + 1))));
    ASSERT_EQ(w.mgr.undoStack().undoList().size(), kRecords);
}

class CmdMngrAllOrNothing : public testing::Test {
protected:
    static void SetUpTestSuite() { BlendModeTable::init(); }
    RecordingMessageSink sink;
    ThreadSinkScope scope{sink};
};

using Step = SweepStep;

const char *nameOf(Step step) {
    switch (step) {
    case Step::Command:
        return "command";
    case Step::Undo:
        return "undo";
    case Step::Redo:
        return "redo";
    }
    return "?";
}

struct Case {
    const char *what;
    Packet packet;
};

// A paper record (the colour) and a layer record that holds pixels (a shift).
const Case kCases[] = {
    {"paper colour", paperColour(0x203040)},
    {"shift a layer", Packet(kGroupLayer, 4, 20).u16(0, 1).i32(4, 3).i32(8, -2)},
};

bool take(PaperCommandWorld &w, const Packet &p, Step step) {
    return takeSweepStep(w.mgr, step, [&] { return w.run(p); });
}

void prepare(PaperCommandWorld &w, const Packet &p, Step step) {
    ASSERT_NO_FATAL_FAILURE(buildWithHistory(w));
    if (step == Step::Command)
        return;
    ASSERT_TRUE(w.run(p));
    UndoResult result;
    if (step == Step::Redo) {
        ASSERT_TRUE(w.mgr.undo(result));
    }
}

// Every allocation through new of the step fails in turn, the record's move to the other side
// and the position's among them: the step is made whole, or fails with everything as it was.
TEST_F(CmdMngrAllOrNothing, EveryStepIsWholeOrNothingWithTheHeapShort) {
    for (const Case &c : kCases) {
        for (const Step step : {Step::Command, Step::Undo, Step::Redo}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << nameOf(step));
            State before, whole;
            {
                PaperCommandWorld w;
                ASSERT_NO_FATAL_FAILURE(prepare(w, c.packet, step));
                before = State::of(w.mgr);
                ASSERT_TRUE(take(w, c.packet, step));
                whole = State::of(w.mgr);
            }
            for (std::uint64_t k = 1;; ++k) {
                SCOPED_TRACE(testing::Message() << "allocation " << k << " failing");
                PaperCommandWorld w;
                ASSERT_NO_FATAL_FAILURE(prepare(w, c.packet, step));
                bool ok = false, fired = false, thrown = false;
                {
                    ScopedAllocationFault fault(k, AllocationFaults::Form::Throw);
                    HeapFaultScope heap;
                    try {
                        ok = take(w, c.packet, step);
                    } catch (...) {
                        thrown = true;
                    }
                    fired = AllocationFaults::fired();
                }
                ASSERT_FALSE(thrown) << "an exception left the command manager";
                const State after = State::of(w.mgr);
                if (ok) {
                    ASSERT_EQ(after, whole);
                } else {
                    ASSERT_TRUE(fired);
                    ASSERT_EQ(after, before);
                    ASSERT_TRUE(take(w, c.packet, step)) << "taken again with memory back";
                    ASSERT_EQ(State::of(w.mgr), whole);
                }
                if (!fired)
                    break;
            }
        }
    }
}

// A layer's name changed by the attribute command: the name travels as the packet's extra data.
CmdParam renaming(PaperCommandWorld &w, Packet &body, const std::string &name) {
    LayerInfo info;
    EXPECT_TRUE(w.mgr.layerInfo(1, info));
    LayerAttributesBody attributes;
    attributes.layer = 1;
    info.toAttrBody(attributes.attrs);
    const auto bytes = attributes.encode();
    body.body.assign(bytes.begin(), bytes.end());
    CmdParam c = body.param();
    c.name = name.c_str();
    return c;
}

// A named command whose packet runs past the recording's last page: the page is had before the
// handler renames the layer, so a page that cannot be had leaves the name, the recording and
// the history as they were, rather than a renamed layer the recording does not hold.
TEST_F(CmdMngrAllOrNothing, ACommandRunningPastTheRecordingsLastPageIsWholeOrNothing) {
    PaperCommandWorld w;
    ASSERT_NO_FATAL_FAILURE(buildWithHistory(w));
    ASSERT_TRUE(w.mgr.isRecording());
    Packet body(kGroupLayer, 8, LayerAttributesBody::kSize);
    // A rename of a known name length gives the packet's bytes besides the name; a second one
    // fills the page up to a few bytes.
    const std::uint32_t start = w.mgr.writePosition();
    const std::string probe(64, 'p');
    ASSERT_TRUE(w.mgr.command(renaming(w, body, probe), w.live));
    const std::uint32_t overhead = w.mgr.writePosition() - start - 68; // 64 + terminator, padded
    const std::uint32_t room = w.mgr.capacity() - w.mgr.writePosition();
    ASSERT_GT(room, overhead + 100);
    const std::string pad((room - overhead - 24) & ~3u, 'a');
    ASSERT_TRUE(w.mgr.command(renaming(w, body, pad), w.live));
    ASSERT_LT(w.mgr.capacity() - w.mgr.writePosition(), overhead + 64)
        << "the next rename must need a page of its own";

    const std::string name(40, 'n');
    const State before = State::of(w.mgr);
    for (std::uint64_t k = 1;; ++k) {
        SCOPED_TRACE(testing::Message() << "allocation " << k << " failing");
        bool ok = false, fired = false;
        const CmdParam rename = renaming(w, body, name);
        {
            ScopedAllocationFault fault(k, AllocationFaults::Form::Throw);
            HeapFaultScope heap;
            ok = w.mgr.command(rename, w.live);
            fired = AllocationFaults::fired();
        }
        if (ok) {
            LayerInfo info;
            ASSERT_TRUE(w.mgr.layerInfo(1, info));
            EXPECT_EQ(info.name, name);
            EXPECT_EQ(w.mgr.commandCount(), before.trail.commands + 1);
            break;
        }
        ASSERT_TRUE(fired);
        ASSERT_EQ(State::of(w.mgr), before) << "a failure must leave everything as it was";
    }
}

// Opening promises false, never an exception, also when the name cannot be copied; the open
// succeeds once memory is back.
TEST_F(CmdMngrAllOrNothing, OpeningAFileShortOfHeapFailsWithoutThrowing) {
    // Longer than a string holds without the heap.
    const std::string path = "/proc/self/./././././././exe";
    for (std::uint64_t k = 1;; ++k) {
        SCOPED_TRACE(testing::Message() << "allocation " << k << " failing");
        File file;
        FileException error(FileCause::None, 0, {});
        bool opened = false, thrown = false, fired = false;
        {
            ScopedAllocationFault fault(k, AllocationFaults::Form::Throw);
            HeapFaultScope heap;
            try {
                opened = file.open(path, File::ModeRead, &error);
            } catch (...) {
                thrown = true;
            }
            fired = AllocationFaults::fired();
        }
        ASSERT_FALSE(thrown);
        ASSERT_NE(opened, fired);
        if (!opened) {
            EXPECT_NE(error.cause(), FileCause::None);
            EXPECT_FALSE(file.isOpen());
        }
        if (!fired)
            break;
    }
}

} // namespace
} // namespace morvane::test
