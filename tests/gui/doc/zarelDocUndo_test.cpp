// Undo and redo as document commands: when they are available, what they refresh, and the
// release of the undo memory.
#include "core/cmd/paperUndoRecord.h"
#include "docTestSupport.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using UndoTest = DocFixture;

CommandState stateOf(CZarelDoc &doc, int id) {
    CommandState state;
    EXPECT_TRUE(doc.commandState(id, state));
    return state;
}

// Resizing the paper serves as the undoable step here: each resize records one entry, and the
// paper's size shows afterwards which side of the step the document is on.
TEST_F(UndoTest, CommandsFollowTheHistory) {
    ASSERT_TRUE(doc->newPaper({16, 16}));
    EXPECT_FALSE(stateOf(*doc, CZarelDoc::kIdUndo).enabled);
    EXPECT_FALSE(stateOf(*doc, CZarelDoc::kIdRedo).enabled);
    ASSERT_TRUE(doc->cmdPaperSize(0, {24, 24}));
    EXPECT_TRUE(stateOf(*doc, CZarelDoc::kIdUndo).enabled);
    ASSERT_TRUE(doc->runCommand(CZarelDoc::kIdUndo));
    EXPECT_EQ(doc->paper()->size(), (Size{16, 16}));
    EXPECT_TRUE(stateOf(*doc, CZarelDoc::kIdRedo).enabled);
    ASSERT_TRUE(doc->runCommand(CZarelDoc::kIdRedo));
    EXPECT_EQ(doc->paper()->size(), (Size{24, 24}));
    EXPECT_FALSE(stateOf(*doc, CZarelDoc::kIdDebug).enabled);
    // A busy tool disables both.
    frame.mode = 6;
    // The redo above put the step back on the undo list, so there is something to undo at this
    // point; the tool state alone accounts for the disabled command.
    frame.subMode = 7;
    EXPECT_FALSE(stateOf(*doc, CZarelDoc::kIdUndo).enabled);
}

TEST_F(UndoTest, TransformToolUndoesAndRedoesOnlyItsOwnSteps) {
    ASSERT_TRUE(doc->newPaper({16, 16}));
    ASSERT_TRUE(doc->cmdPaperSize(0, {24, 24}));
    // Undone before the tool began: the tool's edit stands on the paper without it.
    ASSERT_TRUE(doc->cmdPaperSize(0, {20, 20}));
    // Passing true to doUndo undoes and false redoes. This call leaves the 24 to 20 step waiting
    // on the redo list and the 16 to 24 step on the undo list.
    ASSERT_TRUE(doc->doUndo(true));
    frame.mode = 6;
    frame.subMode = 11;
    // The mark is the serial of the newest step still on the undo list, so it has to be read after
    // the undo above. Steps up to it belong to the time before the tool, which is why both
    // commands are disabled although neither list is empty.
    doc->transformUndoMark = static_cast<std::int32_t>(doc->newestUndoSerial());
    EXPECT_FALSE(stateOf(*doc, CZarelDoc::kIdUndo).enabled);
    EXPECT_FALSE(stateOf(*doc, CZarelDoc::kIdRedo).enabled);
    // This step is newer than the mark, so undo becomes available. Once it is undone, the newest
    // remaining step is the marked one again, and only redo is offered.
    ASSERT_TRUE(doc->cmdPaperSize(0, {30, 30}));
    EXPECT_TRUE(stateOf(*doc, CZarelDoc::kIdUndo).enabled);
    ASSERT_TRUE(doc->doUndo(true));
    EXPECT_FALSE(stateOf(*doc, CZarelDoc::kIdUndo).enabled);
    EXPECT_TRUE(stateOf(*doc, CZarelDoc::kIdRedo).enabled);
}

TEST_F(UndoTest, NothingToUndoKeepsTheHistory) {
    ASSERT_TRUE(doc->newPaper({16, 16}));
    ASSERT_TRUE(doc->cmdPaperSize(0, {24, 24}));
    // This is a redo with an empty redo list: it fails with a message, and the step on the undo
    // list survives.
    EXPECT_FALSE(doc->doUndo(false));
    EXPECT_TRUE(sink.showed("リドゥの実行に失敗しました"));
    EXPECT_FALSE(doc->cmdMngr().undoStack().undoList().empty());
}

// A paper record that cannot be undone, as when memory for the exchange runs out.
class StuckPaperRecord final : public PaperUndoRecord {
public:
    using PaperUndoRecord::PaperUndoRecord;

private:
    bool apply(std::int32_t) override { return false; }
};

// One template makes both the failing record and the real one, so the same kind of function can be
// installed and later put back.
template <class Record> std::unique_ptr<UndoRecord> makeRecord(const UndoRecordSetup &setup) {
    return std::make_unique<Record>(setup);
}

// An undo that fails changes nothing, so the history, older steps included, stays.
TEST_F(UndoTest, AFailedUndoKeepsTheHistory) {
    ASSERT_TRUE(doc->newPaper({16, 16}));
    ASSERT_TRUE(doc->cmdPaperSize(0, {24, 24}));
    // The maker is set on the class, not on this document's stack, so it would reach later tests.
    // The resize result is therefore kept in a variable and asserted only after the real maker is
    // back, as a failed ASSERT leaves the test at once.
    UndoStack::setRecordMaker(kUndoKindPaper, makeRecord<StuckPaperRecord>);
    const bool resized = doc->cmdPaperSize(0, {32, 32});
    UndoStack::setRecordMaker(kUndoKindPaper, makeRecord<PaperUndoRecord>);
    ASSERT_TRUE(resized);
    EXPECT_FALSE(doc->doUndo(true));
    EXPECT_TRUE(sink.showed("アンドゥの実行に失敗しました"));
    EXPECT_EQ(doc->cmdMngr().undoStack().undoList().size(), 2u);
    EXPECT_EQ(doc->paper()->size(), (Size{32, 32}));
}

TEST_F(UndoTest, ReleasingUndoMemoryEmptiesBothLists) {
    ASSERT_TRUE(doc->newPaper({16, 16}));
    ASSERT_TRUE(doc->cmdPaperSize(0, {24, 24}));
    ASSERT_TRUE(doc->cmdPaperSize(0, {32, 32}));
    // Two resizes and one undo leave one step on each list, so the release has something to empty
    // on both sides.
    ASSERT_TRUE(doc->doUndo(true));
    EXPECT_TRUE(stateOf(*doc, CZarelDoc::kIdReleaseUndo).enabled);
    ASSERT_TRUE(doc->runCommand(CZarelDoc::kIdReleaseUndo));
    EXPECT_TRUE(doc->cmdMngr().undoStack().undoList().empty());
    EXPECT_TRUE(doc->cmdMngr().undoStack().redoList().empty());
    EXPECT_FALSE(stateOf(*doc, CZarelDoc::kIdReleaseUndo).enabled);
    // Releasing drops the recorded steps only; the paper keeps the size the last undo gave it.
    EXPECT_EQ(doc->paper()->size(), (Size{24, 24}));
}

TEST_F(UndoTest, UndoCountSettingResetsTheHistory) {
    ASSERT_TRUE(doc->newPaper({16, 16}));
    // The setting is clamped to 0 to 500: 600 becomes 500 and -3 becomes 0. A limit of 0 switches
    // the history off.
    struct Case {
        std::int32_t value;
        std::uint32_t limit;
        bool enabled;
    } cases[] = {{0, 0, false}, {20, 20, true}, {30, 30, true}, {600, 500, true}, {-3, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        // The widths come out as 17, 23, 19, 20 and 17, so every round really changes the size the
        // paper had before it.
        ASSERT_TRUE(doc->cmdPaperSize(0, {17 + static_cast<std::int32_t>(c.limit % 7), 16}));
        ASSERT_TRUE(doc->applySetting(0, c.value));
        const UndoStack &history = doc->cmdMngr().undoStack();
        EXPECT_EQ(history.limit(), c.limit);
        EXPECT_EQ(history.isEnabled(), c.enabled);
        EXPECT_TRUE(history.undoList().empty());
    }
    // Setting 0 carries the undo count; number 3 is refused.
    EXPECT_FALSE(doc->applySetting(3, 0));
}

} // namespace
} // namespace morvane
