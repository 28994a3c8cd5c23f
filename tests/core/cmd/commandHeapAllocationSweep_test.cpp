// The main commands, and undo and redo of four kinds of record, on a small paper with a folder,
// masks and ten undo records, run again and again with the k-th allocation failing for every k
// it reaches: block data, image memory and every allocation through operator new on the test's
// thread (strings, vectors, records, rows). Each run either succeeds with the paper, the layer
// list, the current layer and the undo history of a run with memory to spare, or fails with all
// of them as they were; no exception leaves the command manager.
//
// Every fault point is run and the faults are counted by kind, so that one run shows how far
// the guarantee holds.
#include "commandSequence.h"
#include "heapFaults.h"
#include "paperCommandFixture.h"
#include "platform/allocationFaults.h"
#include "support/recordingMessageSink.h"
#include "sweepStep.h"

#include <cstdint>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

using sequence::Action;
using sequence::Document;
using sequence::Snapshot;

bool send(Document &doc, const Packet &p) {
    return doc.run(p.group, p.code, p.body, p.extra);
}

// A stroke as the packets the manager receives: begin, points, end. Made before a sweep arms
// its fault, so that only the program's own allocations fail.
std::vector<Packet> strokePackets(std::uint16_t layer, std::initializer_list<Point> points) {
    std::vector<Packet> packets;
    std::size_t i = 0;
    for (const Point &at : points) {
        const std::uint8_t group = i == 0                   ? kGroupStrokeBegin
                                   : i + 1 == points.size() ? kGroupStrokeEnd
                                                            : kGroupStrokePoints;
        Packet p(group, 0, 10);
        p.u16(0, layer).u16(6, 100);
        p.extra.resize(12);
        putI32(p.extra.data(), at.x << 16);
        putI32(p.extra.data() + 4, at.y << 16);
        putI32(p.extra.data() + 8, 0xA000);
        packets.push_back(std::move(p));
        ++i;
    }
    return packets;
}

// A stroke counts as done when the manager took it as a command; one refused on the way is
// closed, so that no stroke stays open.
bool stroke(Document &doc, const std::vector<Packet> &packets) {
    const std::uint32_t commands = doc.mgr.commandCount();
    for (const Packet &p : packets) {
        if (!send(doc, p)) {
            if (p.group != kGroupStrokeEnd)
                send(doc, packets.back());
            break;
        }
    }
    return doc.mgr.commandCount() > commands;
}

Packet newLayer(std::uint16_t above, std::uint16_t depth, bool folder, const Box &rect) {
    LayerDesc desc;
    desc.index = above;
    desc.depth = depth;
    desc.rect = rect;
    desc.flags = LayerDesc::kVisible | (folder ? LayerDesc::kFolder : 0u);
    Packet p(kGroupLayer, 0, LayerDesc::kSize);
    desc.write(p.body.data());
    return p;
}

Packet shortLayer(std::uint8_t code, std::uint16_t a, std::uint16_t b = 0) {
    return Packet(kGroupLayer, code, 4).u16(0, a).u16(2, b);
}

Packet selectBox(std::uint16_t mask, std::uint8_t code, const Box &r) {
    return Packet(kGroupSelection, code, 22)
        .u16(0, 1)
        .u16(2, mask)
        .u8(4, 1)
        .i32(6, fx(r.x))
        .i32(10, fx(r.y))
        .i32(14, fx(r.x + r.w))
        .i32(18, fx(r.y + r.h));
}

Packet fillShape(std::uint8_t code, std::uint16_t layer, const Box &r) {
    return Packet(kGroupFill, code, 38)
        .u16(0, layer)
        .u32(6, 0xFF3060A0u)
        .u32(14, 1000)
        .i32(22, fx(r.x) + 0x4000)
        .i32(26, fx(r.y) + 0x8000)
        .i32(30, fx(r.x + r.w))
        .i32(34, fx(r.y + r.h));
}

Packet seedFill(std::uint16_t layer, Point seed) {
    return Packet(kGroupFill, 4, 42)
        .u16(0, layer)
        .u32(6, 0xFF208040u)
        .u32(14, 1000)
        .u16(24, 20)
        .i32(30, fx(seed.x))
        .i32(34, fx(seed.y));
}

Packet filter(std::uint8_t code, std::uint16_t layer, std::vector<std::int32_t> params = {}) {
    Packet p(kGroupFilter, code, 46);
    p.u16(0, layer).u16(2, 0).u32(22, 1000).u32(42, static_cast<std::uint32_t>(4 * params.size()));
    for (const std::int32_t v : params) {
        std::uint8_t b[4];
        putI32(b, v);
        p.extra.insert(p.extra.end(), b, b + 4);
    }
    return p;
}

// A layer's source rectangle moved by (dx, dy), by its four corners.
Packet moveByCorners(std::uint16_t layer, const Box &src, std::int32_t dx, std::int32_t dy) {
    Packet p(kGroupLayer, 15, 138);
    p.u16(0, layer).u16(2, 0xFFFF).u32(6, 2).i32(10, src.x).i32(14, src.y).i32(18, src.w).i32(
        22, src.h);
    const std::int32_t xs[4] = {src.x, src.x + src.w, src.x + src.w, src.x};
    const std::int32_t ys[4] = {src.y, src.y, src.y + src.h, src.y + src.h};
    for (int i = 0; i < 4; ++i)
        p.i32(26 + 8 * i, fx(xs[i] + dx) + 0x2000).i32(30 + 8 * i, fx(ys[i] + dy) - 0x1000);
    return p;
}

Packet paperSize(std::uint8_t code, std::int32_t x, std::int32_t y, std::int32_t w,
                 std::int32_t h) {
    return Packet(kGroupPaper, code, 26).i32(2, x).i32(6, y).i32(10, w).i32(14, h);
}

// The paper every run starts from, rows bottom up: 0 the paper's layer, 1 a painted layer,
// 2 a folder holding 3 and 4 (both painted); masks 0 and 1 hold a selection each. Ten undo
// records lead to it.
bool buildPaper(Document &doc) {
    std::uint8_t when[16] = {};
    putU16(when, 2026);
    doc.live.setRecord(CtxRec::TimeStamp, when);
    if (!doc.start())
        return false;
    const bool built = stroke(doc, strokePackets(1, {{4, 5}, {14, 20}, {30, 9}})) &&
                       send(doc, newLayer(1, 0, true, {0, 0, 40, 32})) &&
                       send(doc, newLayer(2, 1, false, {0, 0, 40, 32})) &&
                       stroke(doc, strokePackets(3, {{8, 26}, {20, 6}, {36, 24}})) &&
                       send(doc, newLayer(3, 1, false, {2, 2, 30, 26})) &&
                       send(doc, fillShape(0, 4, {6, 4, 20, 14})) &&
                       send(doc, selectBox(0, 16, {3, 4, 24, 18})) &&
                       send(doc, selectBox(1, 16, {12, 8, 22, 20})) &&
                       send(doc, fillShape(1, 1, {20, 12, 16, 16})) &&
                       send(doc, Packet(kGroupPaper, 6, 14).u32(2, 0xE0D0C0));
    return built && doc.mgr.undoStack().undoList().size() == 10;
}

// The undo history as the user meets it: each record's kind, operation and identity.
struct History {
    std::vector<std::int64_t> undo, redo;
    bool operator==(const History &) const = default;
    static History of(CmdMngr &m) {
        History h;
        for (const auto &r : m.undoStack().undoList())
            h.undo.insert(h.undo.end(), {r->kind(), r->op(), r->serial()});
        for (const auto &r : m.undoStack().redoList())
            h.redo.insert(h.redo.end(), {r->kind(), r->op(), r->serial()});
        return h;
    }
    // The same records by kind and operation, whoever numbered them.
    History shape() const {
        History s;
        for (std::size_t i = 0; i + 2 < undo.size(); i += 3)
            s.undo.insert(s.undo.end(), {undo[i], undo[i + 1]});
        for (std::size_t i = 0; i + 2 < redo.size(); i += 3)
            s.redo.insert(s.redo.end(), {redo[i], redo[i + 1]});
        return s;
    }
};

struct State {
    Snapshot paper;
    History history;
    std::uint32_t written = 0, commands = 0;
    static State of(Document &doc) {
        return {Snapshot::of(doc.mgr.paper()), History::of(doc.mgr), doc.mgr.writePosition(),
                doc.mgr.commandCount()};
    }
};

using Step = SweepStep;

struct Case {
    const char *name;
    Step step;
    // The command, or the command whose record is undone or redone.
    std::function<bool(Document &)> command;
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

bool takeStep(Document &doc, const Case &c, Step step) {
    return takeSweepStep(doc.mgr, step, [&] { return c.command(doc); });
}

// A fresh world just before the step; false when it cannot be made.
bool prepare(Document &doc, const Case &c) {
    if (!buildPaper(doc))
        return false;
    if (c.step == Step::Command)
        return true;
    UndoResult result;
    return c.command(doc) && (c.step == Step::Undo || doc.mgr.undo(result));
}

// What went wrong across the fault points of one sweep.
struct Faults {
    int points = 0;
    int thrown = 0;         // an exception left the command manager
    int falseSuccess = 0;   // success without the whole result
    int paperChanged = 0;   // failure with the paper changed
    int historyChanged = 0; // failure with the paper as it was but the history changed
    int noFault = 0;        // failure although no allocation failed
    std::vector<std::string> first;

    int total() const { return thrown + falseSuccess + paperChanged + historyChanged + noFault; }
    void note(int &counter, std::uint64_t k, bool throwing, const std::string &what) {
        ++counter;
        if (first.size() < 6)
            first.push_back("allocation " + std::to_string(k) +
                            (throwing ? " throwing: " : " null: ") + what);
    }
};

std::ostream &operator<<(std::ostream &os, const Faults &f) {
    return os << f.points << " fault points: " << f.thrown << " thrown, " << f.falseSuccess
              << " false successes, " << f.paperChanged << " failures changing the paper, "
              << f.historyChanged << " failures changing only the history, " << f.noFault
              << " failures without a fault";
}

Faults sweep(const Case &c) {
    Faults f;
    State before, whole;
    {
        Document doc;
        EXPECT_TRUE(prepare(doc, c)) << "the paper could not be built";
        before = State::of(doc);
        EXPECT_TRUE(takeStep(doc, c, c.step)) << "the step must succeed with memory to spare";
        whole = State::of(doc);
        EXPECT_FALSE(whole.paper == before.paper) << "the step must change the paper";
    }
    for (const auto form : {AllocationFaults::Form::ReturnNull, AllocationFaults::Form::Throw}) {
        const bool throwing = form == AllocationFaults::Form::Throw;
        for (std::uint64_t k = 1;; ++k) {
            RecordingMessageSink sink;
            ThreadSinkScope scope{sink};
            Document doc;
            if (!prepare(doc, c)) {
                ADD_FAILURE() << "the paper could not be built";
                return f;
            }
            const History kept = History::of(doc.mgr);
            bool ok = false, fired = false;
            {
                ScopedAllocationFault fault(k, form);
                HeapFaultScope heap;
                try {
                    ok = takeStep(doc, c, c.step);
                } catch (const std::exception &e) {
                    f.note(f.thrown, k, throwing, std::string("thrown: ") + e.what());
                } catch (...) {
                    f.note(f.thrown, k, throwing, "thrown");
                }
                fired = AllocationFaults::fired();
            }
            ++f.points;
            const State after = State::of(doc);
            if (ok) {
                if (!(after.paper == whole.paper))
                    f.note(f.falseSuccess, k, throwing,
                           "success with another paper: " +
                               Snapshot::difference(whole.paper, after.paper));
                else if (!(after.history.shape() == whole.history.shape()) ||
                         after.written != whole.written)
                    f.note(f.falseSuccess, k, throwing, "success with another history");
            } else if (!fired) {
                f.note(f.noFault, k, throwing,
                       "refused with memory to spare: " +
                           sink.joined(RecordingMessageSink::Kind::Warning) +
                           sink.joined(RecordingMessageSink::Kind::Error));
            } else if (!(after.paper == before.paper)) {
                f.note(f.paperChanged, k, throwing,
                       "failure changed the paper: " +
                           Snapshot::difference(before.paper, after.paper));
            } else if (!(after.history == kept) || after.written != before.written ||
                       after.commands != before.commands) {
                f.note(f.historyChanged, k, throwing,
                       "failure changed the history: undo " +
                           std::to_string(after.history.undo.size() / 3) + " of " +
                           std::to_string(kept.undo.size() / 3) + ", redo " +
                           std::to_string(after.history.redo.size() / 3) + " of " +
                           std::to_string(kept.redo.size() / 3));
            }
            if (!fired)
                break;
        }
    }
    return f;
}

std::string caseName(const testing::TestParamInfo<Case> &info) {
    return info.param.name;
}

class CommandHeapAllocationSweep : public testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { BlendModeTable::init(); }
};

TEST_P(CommandHeapAllocationSweep, WholeOrNothing) {
    const Faults f = sweep(GetParam());
    std::cout << GetParam().name << ": " << f << "\n";
    EXPECT_EQ(f.total(), 0) << f << [&] {
        std::string all;
        for (const std::string &s : f.first)
            all += "\n  " + s;
        return all;
    }();
}

// Sends a packet as the command of a case.
std::function<bool(Document &)> sends(Packet p) {
    return [p = std::move(p)](Document &doc) { return send(doc, p); };
}

bool strokeOnFolderLayer(Document &doc) {
    static const std::vector<Packet> packets = strokePackets(4, {{5, 5}, {25, 12}, {12, 28}});
    return stroke(doc, packets);
}

const Case kCases[] = {
    {"Stroke", Step::Command, strokeOnFolderLayer},
    {"FillRectangle", Step::Command, sends(fillShape(0, 3, {2, 3, 30, 20}))},
    {"FillEllipse", Step::Command, sends(fillShape(1, 3, {4, 2, 30, 26}))},
    {"SeedFill", Step::Command, sends(seedFill(1, {5, 6}))},
    {"Blur", Step::Command, sends(filter(12, 3))},
    {"Hls", Step::Command, sends(filter(0, 4, {30, 10, -20}))},
    {"NewLayer", Step::Command, sends(newLayer(1, 0, false, {4, 4, 20, 20}))},
    {"Duplicate", Step::Command, sends(shortLayer(3, 3, 3))},
    {"Delete", Step::Command, sends(shortLayer(1, 1))},
    {"MergeDown", Step::Command, sends(shortLayer(6, 4))},
    {"MergeAll", Step::Command, sends(shortLayer(10, 0, 0))},
    {"MergeFolder", Step::Command, sends(shortLayer(49, 2))},
    {"SplitByMask", Step::Command, sends(shortLayer(18, 3, 0))},
    {"Transform", Step::Command, sends(moveByCorners(3, {4, 4, 16, 16}, 3, 2))},
    {"CanvasSize", Step::Command, sends(paperSize(8, 0, 0, 36, 30).u16(0, 4))},
    {"Resample", Step::Command, sends(paperSize(9, 0, 0, 24, 20))},
    {"Trim", Step::Command, sends(paperSize(10, -3, -2, 40, 44))},
    {"SelectEllipse", Step::Command, sends(selectBox(0, 17, {6, 6, 26, 20}))},
    {"UndoStroke", Step::Undo, strokeOnFolderLayer},
    {"UndoTransform", Step::Undo, sends(moveByCorners(3, {4, 4, 16, 16}, 3, 2))},
    {"UndoCanvasSize", Step::Undo, sends(paperSize(8, 0, 0, 36, 30).u16(0, 4))},
    {"UndoMergeAll", Step::Undo, sends(shortLayer(10, 0, 0))},
    {"RedoStroke", Step::Redo, strokeOnFolderLayer},
    {"RedoTransform", Step::Redo, sends(moveByCorners(3, {4, 4, 16, 16}, 3, 2))},
    {"RedoCanvasSize", Step::Redo, sends(paperSize(8, 0, 0, 36, 30).u16(0, 4))},
    {"RedoMergeAll", Step::Redo, sends(shortLayer(10, 0, 0))},
};

INSTANTIATE_TEST_SUITE_P(Commands, CommandHeapAllocationSweep, testing::ValuesIn(kCases), caseName);

} // namespace
} // namespace morvane::test
