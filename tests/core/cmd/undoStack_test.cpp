/*
 * Exercises the undo history with a probe record whose shared switches make it refuse to capture,
 * refuse to apply or throw. The fixture's push files a probe through the makeProbe factory and
 * binds it, after which undo and redo call its apply and move it between two lists, newest first
 * in the undo list. The tests read the outcome from serial numbers, list contents and the count of
 * live probes, so a record that is leaked or dropped too early shows up as a wrong count.
 */
#include "core/cmd/undoStack.h"

#include "core/base/messageSink.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace morvane {
namespace {

// A record that counts its live instances and can be told to refuse or throw.
struct ProbeRecord : UndoRecord {
    // The stack builds its records itself through makeProbe, so a test steers and observes them
    // through statics. SetUp clears the three switches; alive has no reset and comes back to zero
    // because each fixture's stack destroys its records.
    static inline int alive = 0;
    static inline bool refuseCapture = false;
    static inline bool throwOnUndo = false;
    static inline bool refuseUndo = false;
    static inline std::int32_t lastDirection = -1;

    explicit ProbeRecord(const UndoRecordSetup &setup) : UndoRecord(kUndoKindPixel, setup) {
        ++alive;
    }
    ~ProbeRecord() override { --alive; }
    bool capture(UndoInfo &info) override {
        // The refusal comes after construction, so the record already has a serial and counts as
        // alive when push has to discard it.
        if (refuseCapture || !captureStates(info))
            return false;
        op_ = info.op;
        return true;
    }
    bool apply(std::int32_t direction) override {
        // The checks come before lastDirection and flipState, so an apply that fails leaves no
        // trace of itself.
        if (throwOnUndo)
            throw std::runtime_error("probe");
        if (refuseUndo)
            return false;
        lastDirection = direction;
        flipState();
        return true;
    }
};

std::unique_ptr<UndoRecord> makeProbe(const UndoRecordSetup &setup) {
    return std::make_unique<ProbeRecord>(setup);
}

class UndoStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProbeRecord::refuseCapture = false;
        ProbeRecord::throwOnUndo = false;
        ProbeRecord::refuseUndo = false;
        stack.setLimit(UndoStack::kDefaultLimit);
    }
    // Pushes a probe record of a pixel operation and binds it as the command path would.
    std::int32_t push(std::uint8_t op = 1) {
        UndoInfo info(op);
        info.changes = {undoChange::StrokedPixels{0}};
        const std::int32_t serial = stack.push(info, &makeProbe);
        // Zero or less means nothing was filed. Binding regardless would touch an older record, or
        // none at all.
        if (serial > 0)
            stack.peekUndo()->bound = true;
        return serial;
    }

    UndoStack stack;
};

TEST_F(UndoStackTest, SerialsCountEveryRecordMadeAndSkipChangesOfNoKind) {
    EXPECT_EQ(push(), 1);
    UndoInfo unknown(1);
    EXPECT_EQ(stack.push(unknown), 0) << "no change, no kind of record";
    ProbeRecord::refuseCapture = true;
    EXPECT_EQ(push(), 0);
    ProbeRecord::refuseCapture = false;
    EXPECT_EQ(push(), 3) << "the refused record used serial 2";
    EXPECT_EQ(stack.undoList().size(), 2u);
    EXPECT_EQ(ProbeRecord::alive, 2) << "the refused record was deleted";
}

TEST_F(UndoStackTest, TheLimitDropsTheOldestRecord) {
    // With the default limit of 30, the 31st push evicts serial 1, so the back of the list, its
    // oldest end, holds serial 2.
    for (int i = 0; i < 31; ++i)
        push();
    EXPECT_EQ(stack.undoList().size(), 30u);
    EXPECT_EQ(ProbeRecord::alive, 30);
    EXPECT_EQ(stack.undoList().back()->serial(), 2);
}

TEST_F(UndoStackTest, UndoAndRedoMoveTheRecordBetweenTheLists) {
    push();
    push();
    UndoResult result;
    ASSERT_TRUE(stack.undo(result));
    EXPECT_EQ(ProbeRecord::lastDirection, UndoRecord::kUndo);
    // Positive offsets look into the redo list, 0 is the next record to undo and -1 the one
    // beneath it. With serial 2 undone just serial 1 is left to undo, hence the null at -1.
    EXPECT_EQ(result.record, stack.peek(1));
    EXPECT_EQ(stack.peek(1)->serial(), 2) << "peek(1) is the record redo would use";
    EXPECT_EQ(stack.peek(0)->serial(), 1);
    EXPECT_EQ(stack.peek(-1), nullptr);
    EXPECT_EQ(stack.peek(1)->state(), 1);

    UndoResult again;
    ASSERT_TRUE(stack.redo(again));
    EXPECT_EQ(ProbeRecord::lastDirection, UndoRecord::kRedo);
    EXPECT_EQ(stack.peekUndo()->serial(), 2);
    EXPECT_EQ(stack.peek(-1)->serial(), 1);
    EXPECT_TRUE(stack.redoList().empty());

    // Serial 2 goes back to the redo list first, so that the push has something to discard.
    ASSERT_TRUE(stack.undo(result));
    push();
    EXPECT_TRUE(stack.redoList().empty()) << "a new command forgets what was undone";
    EXPECT_FALSE(stack.redo(result));
}

TEST_F(UndoStackTest, RefusalsLeaveTheListsAlone) {
    UndoResult result;
    EXPECT_FALSE(stack.undo(result)) << "empty";

    UndoInfo info(1);
    info.changes = {undoChange::StrokedPixels{0}};
    ASSERT_GT(stack.push(info, &makeProbe), 0);
    // This record is pushed directly, not through the fixture's helper, which would have bound it.
    EXPECT_FALSE(stack.undo(result)) << "a record never bound refuses";
    stack.peekUndo()->bound = true;

    ProbeRecord::refuseUndo = true;
    EXPECT_FALSE(stack.undo(result));
    ProbeRecord::refuseUndo = false;

    // The sink has to be in place before the throw: the exception is turned into a false result
    // plus one warning, and the test counts that warning.
    RecordingMessageSink::Installed sink;
    ProbeRecord::throwOnUndo = true;
    EXPECT_FALSE(stack.undo(result));
    EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::Warning).size(), 1u);
    ProbeRecord::throwOnUndo = false;
    EXPECT_EQ(stack.undoList().size(), 1u);
    EXPECT_TRUE(stack.redoList().empty());
}

TEST_F(UndoStackTest, ALimitOfZeroDisablesTheHistory) {
    push();
    UndoResult result;
    ASSERT_TRUE(stack.undo(result));
    push();
    stack.setLimit(0);
    EXPECT_EQ(ProbeRecord::alive, 0);
    EXPECT_FALSE(stack.isEnabled());
    // -1 tells a disabled history apart from the 0 of a refused or unknown record.
    EXPECT_EQ(push(), -1);
    EXPECT_FALSE(stack.undo(result));
    stack.setLimit(5);
    EXPECT_GT(push(), 0);
}

TEST_F(UndoStackTest, FindsPixelRecordsByOperation) {
    push(1);
    push(2);
    push(3);
    UndoResult result;
    ASSERT_TRUE(stack.undo(result));
    ASSERT_TRUE(stack.undo(result));
    // Operation 3 was undone first and 2 after it, so 2 sits at index 0 of the redo list and 3 at
    // index 1. Operation 1 was not undone and is found in the undo list alone.
    EXPECT_EQ(stack.findPixelRecord(UndoStack::kRedoList, 2), 0) << "undone last";
    EXPECT_EQ(stack.findPixelRecord(UndoStack::kRedoList, 3), 1);
    EXPECT_EQ(stack.findPixelRecord(UndoStack::kRedoList, 1), -1);
    EXPECT_EQ(stack.findPixelRecord(UndoStack::kUndoList, 1), 0);
    EXPECT_EQ(stack.clearList(UndoStack::kRedoList), 2);
    EXPECT_EQ(ProbeRecord::alive, 1);
}

} // namespace
} // namespace morvane
