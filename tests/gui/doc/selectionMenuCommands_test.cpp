/*
 * Runs the selection and mask menu commands against a real paper and checks which are enabled,
 * what they send and what undo restores. The fixture acts as the sender, AnsweringDialogs plays
 * the user, and FillCommands catches what the menu hands on to another command target. Mask 0 is
 * the selection and stored masks count from 1, so tests first build masks and a selection, then
 * pick a mask with setSecondMask and run a command. The amounts remembered between dialogs are
 * shared by the whole process and are reset before each test.
 */
#include "gui/doc/selectionMenuCommands_p.h"

#include "gui/doc/selectionDialogs.h"
#include "senderFixture.h"

#include <vector>

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

class AnsweringDialogs : public SelectionDialogs {
public:
    bool growAmount(bool grow, std::int32_t &amount) override {
        // The incoming value is the menu's proposal, so it is recorded before the answer
        // overwrites it.
        offered.push_back(amount);
        // Written even when `answer` is false, so a cancelled dialog still hands back a changed
        // amount along with its refusal.
        amount = grow ? growBy : shrinkBy;
        return answer;
    }
    bool selectionIO(bool, std::int32_t &source, std::int32_t &target,
                     std::int32_t &method) override {
        offered.push_back(source);
        offered.push_back(target);
        // A negative chosenTarget accepts the target the menu proposed.
        if (chosenTarget >= 0)
            target = chosenTarget;
        method = radio;
        return answer;
    }
    bool answer = true;
    std::int32_t growBy = 2;
    std::int32_t shrinkBy = 1;
    std::int32_t chosenTarget = -1;
    std::int32_t radio = 0;
    std::vector<std::int32_t> offered;
};

class FillCommands : public CommandTarget {
public:
    bool runCommand(int id) override {
        ran.push_back(id);
        return true;
    }
    bool commandState(int, CommandState &) override { return true; }
    std::vector<int> ran;
};

using S = SelectionMenuCommands;

class SelectionMenuTest : public SenderFixture {
protected:
    void SetUp() override {
        SenderFixture::SetUp();
        // Without this the amounts of an earlier test would be offered first, and the grow test
        // expects to start from 1.
        S::Remembered::instance() = S::Remembered{};
    }
    bool enabled(int id, bool *checked = nullptr) {
        CommandState state;
        EXPECT_TRUE(menu.commandState(id, state));
        if (checked)
            *checked = state.checked;
        return state.enabled;
    }
    // Returns the code of the last command sent, or -1 when none was; runCommand itself has to
    // return true in both cases.
    int run(int id) {
        sent.clear();
        EXPECT_TRUE(menu.runCommand(id));
        return sent.empty() ? -1 : sent.back().code;
    }
    void select(Point from, Point to) {
        ASSERT_TRUE(SelectionSenders(*this).cmdSelectShape(1, 0, 2, 0, {fx(from.x), fx(from.y)},
                                                           {fx(to.x), fx(to.y)}));
    }
    // Stored masks 1 .. n, copies of a small selection; the selection is emptied again.
    void storeMasks(int n) {
        select({4, 4}, {12, 10});
        for (int i = 1; i <= n; ++i)
            ASSERT_TRUE(SelectionSenders(*this).cmdDuplicateMask(0, i));
        // Emptying mask 0 leaves the stored copies alone, so tests start with masks but no
        // selection.
        ASSERT_TRUE(SelectionSenders(*this).cmdDeselect(0));
    }

    AnsweringDialogs dialogs;
    FillCommands fills;
    SelectionMenuCommands menu{*this, dialogs, fills};
};

TEST_F(SelectionMenuTest, AnEmptySelectionLeavesOnlyWhatMakesOne) {
    storeMasks(1);
    const struct {
        int id;
        bool enabled;
    } cases[] = {
        {S::kSelectAll, true},
        {S::kLoadSelection, true},
        {S::kFromLuminance, true},
        {S::kFromOpacity, true},
        {S::kFromTransparency, true},
        {S::kSelectionProperties, true},
        {S::kSelectionSwitch, true},
        {S::kDeselect, false},
        {S::kInvert, false},
        {S::kGrow, false},
        {S::kShrink, false},
        {S::kSaveSelection, false},
        {S::kSelectionToNewMask, false},
        {S::kSelectionOutsidePaper, false},
        {S::kFillSelection, false},
        {S::kGrowOne, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(enabled(c.id), c.enabled) << c.id;
        // Disabled commands are run as well and must send nothing. Enabled ones are not run, since
        // they could make a selection and upset the cases after them.
        if (!c.enabled) {
            EXPECT_EQ(run(c.id), -1) << c.id;
        }
    }
    // A fill goes to `fills` and not to `sent`, so the -1 above would not reveal it.
    EXPECT_TRUE(fills.ran.empty());
}

TEST_F(SelectionMenuTest, GrowAndShrinkRememberTheirOwnAmounts) {
    select({10, 10}, {20, 20});
    ASSERT_EQ(run(S::kGrow), 11);
    EXPECT_EQ(getU16(sent.back().body.data() + 8), 2);
    EXPECT_EQ(sent.back().body[10], 1);
    ASSERT_EQ(run(S::kShrink), 11);
    EXPECT_EQ(sent.back().body[10], 0);
    dialogs.growBy = 5;
    ASSERT_EQ(run(S::kGrow), 11);
    // The first grow is offered 1 and answers 2, the shrink is offered its own 1, and the second
    // grow gets the 2 back.
    EXPECT_EQ(dialogs.offered, (std::vector<std::int32_t>{1, 1, 2}));
    dialogs.answer = false;
    EXPECT_EQ(run(S::kGrow), -1);
    // The dialog still answers no here, so the one-pixel command must work without asking.
    ASSERT_EQ(run(S::kShrinkOne), 11);
    EXPECT_EQ(getU16(sent.back().body.data() + 6), 1);
    EXPECT_EQ(getU16(sent.back().body.data() + 8), 1);
}

TEST_F(SelectionMenuTest, NumberedMasksGoIntoTheSelection) {
    storeMasks(3);
    // The offset is one less than the mask number: + 2 means mask 3, the last one stored.
    EXPECT_TRUE(enabled(S::kMaskNumberFirst + 2));
    EXPECT_FALSE(enabled(S::kMaskNumberFirst + 3)) << "no fourth mask";
    EXPECT_FALSE(enabled(S::kMaskNumberLast));
    const PaperSnapshot before = PaperSnapshot::of(mgr.paper());
    ASSERT_EQ(run(S::kMaskNumberFirst), 5);
    // hex spends three characters on a byte, so position 18 is byte 6 and 11 characters cover four
    // bytes: source 1, then target 0.
    EXPECT_EQ(hex(sent.back().body).substr(18, 11), "01 00 00 00") << "mask 1 into the selection";
    EXPECT_EQ(sent.back().body[4], 2);
    ASSERT_TRUE(undoLast());
    EXPECT_EQ(PaperSnapshot::of(mgr.paper()), before);
}

TEST_F(SelectionMenuTest, KeysChooseHowAMaskJoinsTheSelection) {
    storeMasks(1);
    mgr.paper().setSecondMask(1);
    shift = alt = true;
    ASSERT_EQ(run(S::kMaskToSelectionByKeys), 5);
    EXPECT_EQ(sent.back().body[4], 2) << "an empty selection is always replaced";
    ASSERT_TRUE(undoLast());
    select({20, 20}, {30, 30});
    const struct {
        bool shift, alt;
        std::uint8_t method;
    } cases[] = {{false, false, 2}, {true, false, 3}, {false, true, 4}, {true, true, 5}};
    for (const auto &c : cases) {
        shift = c.shift;
        alt = c.alt;
        ASSERT_EQ(run(S::kMaskToSelectionByKeys), 5);
        EXPECT_EQ(sent.back().body[4], c.method);
        ASSERT_TRUE(sent.back().result);
        // Undoing gives the next case the same non-empty selection to start from.
        ASSERT_TRUE(undoLast());
    }
}

TEST_F(SelectionMenuTest, SavingTheSelectionPicksItsMethodByTarget) {
    storeMasks(1);
    select({20, 20}, {30, 30});
    ASSERT_EQ(run(S::kSaveSelection), 4) << "into a new mask";
    EXPECT_EQ(sent.back().body[4], 1);
    EXPECT_EQ(mgr.maskCount(), 3);
    // Source 0 is the selection. Target 2 is one past the existing masks 0 and 1, which is how a
    // new mask is asked for.
    EXPECT_EQ(dialogs.offered, (std::vector<std::int32_t>{0, 2}));
    dialogs.chosenTarget = 1;
    dialogs.radio = 1;
    ASSERT_EQ(run(S::kSaveSelection), 5) << "added into mask 1";
    EXPECT_EQ(sent.back().body[4], 3);
    // Radio values 1 and 3 become methods 3 and 5; 9 is out of range and falls back to 2, replace.
    dialogs.radio = 9;
    ASSERT_EQ(run(S::kSaveSelection), 5);
    EXPECT_EQ(sent.back().body[4], 2);

    dialogs.offered.clear();
    dialogs.radio = 3;
    ASSERT_EQ(run(S::kLoadSelection), 5);
    EXPECT_EQ(dialogs.offered.front(), 1) << "the first mask when none above it is picked";
    EXPECT_EQ(sent.back().body[4], 5);
}

TEST_F(SelectionMenuTest, MaskCommandsFollowThePickedMask) {
    storeMasks(1);
    mgr.paper().setSecondMask(1);
    ASSERT_EQ(run(S::kDeleteMask), 2);
    EXPECT_EQ(mgr.maskCount(), 1);
    ASSERT_TRUE(undoLast());
    mgr.paper().setSecondMask(1);
    ASSERT_EQ(run(S::kDuplicateMask), 4);
    EXPECT_EQ(getU16(sent.back().body.data() + 8), 2);
    ASSERT_TRUE(undoLast());
    // This empties mask 1 without deleting it.
    ASSERT_TRUE(SelectionSenders(*this).cmdDeselect(1));
    mgr.paper().setSecondMask(1);
    EXPECT_TRUE(enabled(S::kInvertMask)) << "an empty mask can still be inverted";
    EXPECT_FALSE(enabled(S::kMaskToSelection));
    mgr.paper().setSecondMask(0);
    EXPECT_FALSE(enabled(S::kInvertMask));
}

TEST_F(SelectionMenuTest, OutsidePaperAndTheSwitches) {
    select({4, 4}, {12, 12});
    EXPECT_FALSE(enabled(S::kSelectionOutsidePaper));
    // Shifting by -8 takes the shape from x 4..12 to -4..4, so part of it now lies left of the
    // paper.
    ASSERT_TRUE(SelectionSenders(*this).cmdOffsetSelection(0, {-8, 0}));
    ASSERT_TRUE(enabled(S::kSelectionOutsidePaper));
    const PaperSnapshot before = PaperSnapshot::of(mgr.paper());
    ASSERT_EQ(run(S::kSelectionOutsidePaper), 12);
    EXPECT_EQ(lastBody(), "01 00 00 00 02 00");
    ASSERT_TRUE(undoLast());
    EXPECT_EQ(PaperSnapshot::of(mgr.paper()), before);

    bool checked = false;
    EXPECT_TRUE(enabled(S::kSelectionSwitch, &checked));
    EXPECT_TRUE(checked);
    // The switch changes only what is shown, so no command is sent and there is nothing to undo.
    EXPECT_EQ(run(S::kSelectionSwitch), -1);
    EXPECT_FALSE(selectionOn);
    EXPECT_TRUE(logHas("window 3"));

    propertiesShown = true;
    EXPECT_FALSE(enabled(S::kMaskProperties, &checked));
    EXPECT_TRUE(checked);
    propertiesShown = false;
    mgr.paper().setSecondMask(0);
    EXPECT_EQ(run(S::kSelectionProperties), -1);
    EXPECT_TRUE(logHas("mask properties 0"));

    EXPECT_EQ(run(S::kFillSelection), -1);
    EXPECT_EQ(fills.ran, (std::vector<int>{S::kEffectFill}));
}

} // namespace
} // namespace morvane::test
