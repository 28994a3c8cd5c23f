// Strokes short of memory: a stroke lands whole with its undo record, or it is refused with
// the layer, the recording and the history as they were, and the user is told why.
#include "documentAllocationSweep.h"

#include <array>

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

using StrokeAllocationSweep = DocumentAllocationSweep;

Action strokeOn(std::uint16_t layer, std::initializer_list<std::array<std::int32_t, 2>> points) {
    Action stroke;
    stroke.kind = Action::Kind::Stroke;
    stroke.a = layer;
    for (const auto &[x, y] : points) {
        std::uint8_t p[12];
        putI32(p, x << 16);
        putI32(p + 4, y << 16);
        putI32(p + 8, 0xA000);
        stroke.extra.insert(stroke.extra.end(), p, p + 12);
    }
    return stroke;
}

// Every allocation of the stroke failing in turn, the copy of the pixels under it for its
// undo record among them.
TEST_F(StrokeAllocationSweep, AStrokeLandsWithItsUndoRecordOrNotAtAll) {
    const Action stroke = strokeOn(1, {{6, 5}, {18, 20}, {33, 9}});
    sweep([](Document &) {},
          [&](Document &doc) {
              const std::uint32_t commands = doc.mgr.commandCount();
              doc.apply(stroke);
              return doc.mgr.commandCount() > commands;
          });
    // A stroke refused for want of its undo record says so.
    EXPECT_NE(sink.joined(RecordingMessageSink::Kind::Warning)
                  .find("アンドゥの作成に失敗しました！\nコマンドは実行されませんでした"),
              std::string::npos);
}

// With the history full, a stroke that cannot land has not pushed the oldest entry out: the
// history holds the same records after the refusal, and the stroke that lands drops it.
TEST_F(StrokeAllocationSweep, ARefusedStrokeOnAFullHistoryKeepsTheOldestEntry) {
    const Action stroke = strokeOn(1, {{6, 5}, {18, 20}, {33, 9}});
    const auto serials = [](Document &doc) {
        std::vector<std::int32_t> out;
        for (const auto &record : doc.mgr.undoStack().undoList())
            out.push_back(record->serial());
        return out;
    };
    std::vector<std::int32_t> full;
    sweep(
        [&](Document &doc) {
            doc.mgr.undoStack().setLimit(2);
            doc.apply(strokeOn(1, {{3, 3}, {9, 9}}));
            doc.apply(strokeOn(1, {{20, 4}, {26, 12}}));
            ASSERT_EQ(doc.mgr.undoStack().undoList().size(), 2u);
            full = serials(doc);
        },
        [&](Document &doc) {
            const std::uint32_t commands = doc.mgr.commandCount();
            doc.apply(stroke);
            if (doc.mgr.commandCount() == commands)
                EXPECT_EQ(serials(doc), full) << "the refused stroke kept every entry";
            else
                EXPECT_EQ(serials(doc)[1], full[0]) << "the stroke that landed dropped the oldest";
            return doc.mgr.commandCount() > commands;
        });
}

// A refused stroke costs nothing of the history: every earlier command still undoes back to
// the first paper, and the stroke can be drawn once memory is back.
TEST_F(StrokeAllocationSweep, ARefusedStrokeKeepsEveryUndoStep) {
    const Action stroke = strokeOn(1, {{2, 2}, {30, 25}});
    for (std::uint64_t k = 1;; ++k) {
        SCOPED_TRACE(testing::Message() << "allocation " << k << " failing");
        Document doc;
        ASSERT_TRUE(doc.start());
        const Snapshot first = Snapshot::of(doc.mgr.paper(), false);
        doc.apply(strokeOn(1, {{4, 4}, {12, 10}}));
        ASSERT_EQ(doc.mgr.undoStack().undoList().size(), 1u);
        const std::uint32_t commands = doc.mgr.commandCount();
        bool fired = false;
        {
            ScopedAllocationFault fault(k, AllocationFaults::Form::ReturnNull);
            doc.apply(stroke);
            fired = AllocationFaults::fired();
        }
        if (doc.mgr.commandCount() == commands) {
            doc.apply(stroke);
            ASSERT_EQ(doc.mgr.commandCount(), commands + 1) << "drawn again";
        }
        UndoResult result;
        while (!doc.mgr.undoStack().undoList().empty())
            ASSERT_TRUE(doc.mgr.undo(result));
        ASSERT_TRUE(Snapshot::of(doc.mgr.paper(), false) == first);
        if (!fired)
            break;
    }
}

} // namespace
} // namespace morvane::test
