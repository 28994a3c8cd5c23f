/*
 * Sends selection, mask, fill and filter commands through the senders to a real command manager
 * and paper, and checks what was laid out, reported and changed. Cases listed as data go through
 * one loop that compares the body bytes and the refresh text, then undoes the command and compares
 * paper snapshots. The remaining tests follow masks through naming and reordering, and separate
 * calls that stop before sending from commands that the engine itself turns down. The fixture's
 * record of commands and its log are shared by a whole test, so they are cleared wherever setup or
 * an earlier case would otherwise show up in a check.
 */
#include "gui/doc/selectionSenders.h"

#include "senderFixture.h"

#include <functional>

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

struct SendCase {
    const char *what;
    std::function<bool(SelectionSenders &)> send;
    std::uint8_t group;
    std::uint8_t code;
    // Expected body as lower-case hex pairs separated by blanks. It may stop early, in which case
    // the bytes after it are not compared.
    const char *body;
    // Expected last log entry, in the wording that describe() builds from the engine's change
    // report.
    const char *refresh;
};

class SelectionSendersTest : public SenderFixture {
protected:
    // Base classes are constructed before members, so the DocSender part of the fixture already
    // exists when the senders take it here.
    SelectionSenders senders{*this};

    // A rectangle of the paper selected: (12, 10) to (20, 16).
    void selectRect() {
        // A failed ASSERT returns from this helper alone, not from the test that called it. Such
        // macros need a function returning void, hence the return type.
        ASSERT_TRUE(
            senders.cmdSelectShape(1, mgr.currentMask(), 2, 0, {fx(12), fx(10)}, {fx(20), fx(16)}));
        Box bounds;
        // The lookup fails if the mask has no content, so passing it shows that the shape really
        // selected something. The bounds themselves are not compared.
        ASSERT_TRUE(mgr.paper().masks().at(mgr.currentMask())->contentBounds(bounds));
        // The selecting command went through the same recording path; without clearing, it would
        // be counted with the commands under test.
        sent.clear();
        log.clear();
    }
    // Each case sent alone: its body as laid out (a prefix is enough where the rest is
    // zero), its refresh, a change of the paper, and undo putting it back bit for bit.
    void runCases(const std::vector<SendCase> &cases) {
        for (const SendCase &c : cases) {
            SCOPED_TRACE(c.what);
            // Taken anew for each case. Since the undo below restores the paper, a case does not
            // depend on the edits of those before it.
            const PaperSnapshot before = PaperSnapshot::of(mgr.paper());
            sent.clear();
            log.clear();
            ASSERT_TRUE(c.send(senders));
            // Fatal on failure, because the lines below index sent[0].
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].group, c.group);
            EXPECT_EQ(sent[0].code, c.code);
            // The body is cut to the length of the expected text. A body shorter than that gives a
            // shorter string and so still fails.
            EXPECT_EQ(hex(sent[0].body).substr(0, std::string(c.body).size()), c.body);
            // Looks at the last entry only, so an "edit 1" logged by the check before sending does
            // not disturb it.
            EXPECT_EQ(log.back(), c.refresh);
            // A case that leaves the paper as it was fails here, so new cases need arguments with
            // a visible effect on the fixture's paper.
            EXPECT_NE(PaperSnapshot::of(mgr.paper()), before);
            // Stops the run when undo fails, as the next case would otherwise start from an
            // altered paper.
            ASSERT_TRUE(undoLast());
            EXPECT_EQ(PaperSnapshot::of(mgr.paper()), before);
        }
    }
};

// Commands on the fixture without a selection: each body exactly as laid out, accepted, and
// undone bit for bit.
TEST_F(SelectionSendersTest, SelectionAndFillBodiesWithoutASelection) {
    // Numbers in the bodies are little-endian: the fill colour 0xFF0000FF reads "ff 00 00 ff", the
    // 1000 after it "e8 03", and the 500 given to erase "f4 01".
    const std::vector<SendCase> cases = {
        {"select all", [](SelectionSenders &s) { return s.cmdSelection(); }, kGroupSelection, 0,
         "01 00 00 00 02 00", "change mask 0"},
        {"shape",
         [](SelectionSenders &s) {
             // Coordinates travel as 16.16 fixed point in 32 bits: fx(2) is 0x00020000 and reads
             // "00 00 02 00" from offset 6, followed by 3, 9 and 7 in the same form.
             return s.cmdSelectShape(1, 0, 2, 0, {fx(2), fx(3)}, {fx(9), fx(7)});
         },
         kGroupSelection, 17, "01 00 00 00 02 00 00 00 02 00 00 00 03 00 00 00 09 00 00 00 07 00",
         "change mask 0"},
        {"from transparency", [](SelectionSenders &s) { return s.cmdSelectFromTransparency(1); },
         kGroupSelection, 13, "01 00 00 00 02 01", "change mask 0"},
        {"from opacity", [](SelectionSenders &s) { return s.cmdSelectFromOpacity(2, 2); },
         kGroupSelection, 10, "02 00 00 00 02 00", "change mask 0"},
        {"fill", [](SelectionSenders &s) { return s.cmdFill(1, 0, 0xFF0000FF, 1000, 1); },
         kGroupFill, 5, "01 00 00 00 01 00 ff 00 00 ff 00 00 00 00 e8 03 00 00 00 00 00 00",
         "change pixels area"},
        {"erase", [](SelectionSenders &s) { return s.cmdErase(1, 0, 500, 1); }, kGroupFill, 6,
         "01 00 00 00 01 00 ff ff ff ff 00 00 00 00 f4 01 00 00 00 00 00 00", "change pixels area"},
        {"polygon",
         [](SelectionSenders &s) {
             // No colour is passed, so the body takes the fixture's current one, 0xFF102030, as
             // "30 20 10 ff". Bytes "20 03" are 800, ten times the 80 in the settings, and the
             // closing "03 00 00 00" matches the three points.
             return s.cmdFillPolygon(1, 0, {{fx(1), fx(1)}, {fx(30), fx(2)}, {fx(5), fx(25)}},
                                     false, PolygonToolSettings{80, 100, 0, 1});
         },
         kGroupFill, 2,
         "01 00 00 00 04 00 30 20 10 ff 00 00 00 00 20 03 00 00 00 00 00 00 03 00 00 00",
         "change pixels area"},
        {"seed fill",
         [](SelectionSenders &s) {
             return s.cmdFillArea(4, 1, 0, {fx(2), fx(2)}, AreaToolSettings{}, 1000);
         },
         kGroupFill, 4, "01 00 00 00 00 00 30 20 10 ff 00 00 00 00 e8 03", "change pixels area"},
        {"negative",
         [](SelectionSenders &s) { return s.cmdFilterSimple(5, 1, 0xFFFF, std::nullopt); },
         kGroupFilter, 5,
         "01 00 ff ff 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 e8 03 00 00",
         "change pixels area"},
        {"blur in a rectangle",
         [](SelectionSenders &s) {
             // The rectangle fills four 32-bit fields from offset 6 as x, y, width and height: 8,
             // 6, 20, 16 read 08, 06, 14, 10 in hex. The case above passes no rectangle, and the
             // same sixteen bytes are zero.
             return s.cmdFilterValue(14, 1, 0xFFFF, Box{8, 6, 20, 16}, 2);
         },
         kGroupFilter, 14,
         "01 00 ff ff 00 00 08 00 00 00 06 00 00 00 14 00 00 00 10 00 00 00 e8 03 00 00",
         "change pixels area"},
    };
    runCases(cases);
}

TEST_F(SelectionSendersTest, MaskBodiesWithASelection) {
    // Has to come before the cases: shifting, growing or shrinking an empty selection would leave
    // nothing for the changed-paper check to see.
    selectRect();
    const std::vector<SendCase> cases = {
        {"offset down",
         [](SelectionSenders &s) {
             // Unlike the shape's corners, the offset is sent in whole units: the 5 reads "05 00
             // 00 00" at offset 10.
             return s.cmdOffsetSelection(0, {0, 5});
         },
         kGroupSelection, 7, "01 00 00 00 02 00 00 00 00 00 05 00 00 00 00 00 00 00",
         "change mask 0"},
        {"grow", [](SelectionSenders &s) { return s.cmdGrowSelection(0, 2, true, 2); },
         kGroupSelection, 11, "01 00 00 00 02 00 02 00 02 00 01 00 00 00 00 00 00 00",
         "change mask 0"},
        {"shrink", [](SelectionSenders &s) { return s.cmdGrowSelection(0, 1, false, 1); },
         kGroupSelection, 11, "01 00 00 00 02 00 01 00 01 00 00 00", "change mask 0"},
        {"to a new mask", [](SelectionSenders &s) { return s.cmdMaskTransfer(0, 1, 2); },
         kGroupSelection, 4, "01 00 00 00 02 00 00 00 01 00", "change mask masks 1"},
        {"invert",
         [](SelectionSenders &s) { return s.cmdInvert(SelectionSenders::kSelectionMask); },
         kGroupSelection, 3, "01 00 00 00 02 00", "change mask 0"},
        {"deselect", [](SelectionSenders &s) { return s.cmdDeselect(-2); }, kGroupSelection, 1,
         "01 00 00 00 02 00", "change mask 0"},
        {"fill the selection",
         [](SelectionSenders &s) { return s.cmdFill(0, 0, 0xFF00FF00, 1000, 1); }, kGroupFill, 5,
         "00 00 00 00 01 00 00 ff 00 ff", "change pixels area"},
        {"levels",
         [](SelectionSenders &s) {
             // Six 32-bit slots, with those at offsets 0 and 16 left at zero. The box passed
             // below, 8 by 6 at (12, 10), is exactly the rectangle that selectRect selected.
             std::vector<std::uint8_t> p(24, 0);
             putI32(p.data() + 4, 40);   // input low
             putI32(p.data() + 8, 100);  // gamma
             putI32(p.data() + 12, 255); // input high
             putI32(p.data() + 20, 255); // output high
             return s.cmdFilterWithParams(3, 1, 0, Box{12, 10, 8, 6}, p);
         },
         kGroupFilter, 3, "01 00 00 00 00 00 0c 00 00 00 0a 00", "change pixels area"},
    };
    runCases(cases);
}

TEST_F(SelectionSendersTest, StoredMasksMoveAndAreNamed) {
    selectRect();
    ASSERT_TRUE(senders.cmdDuplicateMask(0, 1));
    ASSERT_TRUE(senders.cmdDuplicateMask(0, 2));
    ASSERT_EQ(mgr.maskCount(), 3);
    EXPECT_EQ(log.back(), "change mask masks 2");
    ASSERT_TRUE(senders.cmdRenameMask(2, "影"));
    EXPECT_EQ(mgr.paper().masks().at(2)->name(), "影");
    EXPECT_EQ(sent.back().body.size(), 22u);
    // Taken after the renaming, so undoing the last command must bring back the order and keep the
    // name.
    const PaperSnapshot before = PaperSnapshot::of(mgr.paper());
    ASSERT_TRUE(senders.cmdMaskOrder(2, 1));
    // The name identifies the moved mask: it was given at index 2 and must now be found at index
    // 1.
    EXPECT_EQ(mgr.paper().masks().at(1)->name(), "影");
    EXPECT_EQ(log.back(), "change masks");
    ASSERT_TRUE(undoLast());
    EXPECT_EQ(PaperSnapshot::of(mgr.paper()), before);
}

TEST_F(SelectionSendersTest, ChecksBeforeSendingRecordNothing) {
    // Among these are a transfer and a move of mask 1 onto itself, a move of mask 0, a zero
    // offset, a zero growth and a parameter block of three bytes.
    const std::function<bool(SelectionSenders &)> refusals[] = {
        [](SelectionSenders &s) { return s.cmdMaskTransfer(1, 1, 2); },
        [](SelectionSenders &s) { return s.cmdMaskOrder(1, 1); },
        [](SelectionSenders &s) { return s.cmdMaskOrder(0, 1); },
        [](SelectionSenders &s) {
            return s.cmdOffsetSelection(0, {0, 0});
        },
        [](SelectionSenders &s) { return s.cmdGrowSelection(0, 0, true, 0); },
        [](SelectionSenders &s) { return s.cmdSelectArea(19, 1, 0, 2, {}, {}); },
        [](SelectionSenders &s) {
            return s.cmdFilterWithParams(1, 1, 0xFFFF, {}, {1, 2, 3});
        },
        [](SelectionSenders &s) { return s.cmdFilterValue(5, 1, 0xFFFF, {}, 1); },
    };
    for (const auto &refuse : refusals)
        EXPECT_FALSE(refuse(senders));
    EXPECT_TRUE(sent.empty());
}

TEST_F(SelectionSendersTest, FillsAndFiltersShowTheEditRefusal) {
    // A nonzero value makes the fixture's checkEditable refuse. It stays set, so the third sender
    // below is refused as well.
    refusal = 52;
    EXPECT_FALSE(senders.cmdFill(1, 0xFFFF, 0xFF000000, 1000, 1));
    EXPECT_FALSE(senders.cmdFilterSimple(5, 1, 0xFFFF, std::nullopt));
    EXPECT_TRUE(sent.empty());
    // The order matters: the check is logged first, then the code it returned is shown, and no
    // change entry follows.
    EXPECT_EQ(log, (std::vector<std::string>{"edit 1", "error 52", "edit 1", "error 52"}));
    log.clear();
    std::uint8_t text[74] = {};
    EXPECT_FALSE(senders.cmdFillCommand(16, text, 74, nullptr, 0));
    // This sender asks with flags 33, where the fill and filter above ask with 1.
    EXPECT_EQ(log.front(), "edit 33");
}

TEST_F(SelectionSendersTest, FilterCodesTheEngineRefusesReportNoChange) {
    for (std::uint8_t code : {11, 18}) {
        sent.clear();
        log.clear();
        senders.cmdFilterSimple(code, 1, 0xFFFF, std::nullopt);
        ASSERT_EQ(sent.size(), 1u);
        // The command passed the edit check and reached the engine, which turned it down. That is
        // why it is recorded here, unlike the calls refused before sending.
        EXPECT_FALSE(sent[0].result);
        EXPECT_TRUE(mgr.lastChange().empty());
        // A change entry is logged only for a command that succeeded, so the edit check stands
        // alone.
        EXPECT_EQ(log, (std::vector<std::string>{"edit 1"}));
    }
}

} // namespace
} // namespace morvane::test
