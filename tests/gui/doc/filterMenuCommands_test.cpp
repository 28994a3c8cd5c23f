/*
 * Runs the Filter menu with prepared dialog answers and checks the commands it sends, down to
 * their codes, parameters and byte layout. A test supplies an edit to the remembered filter
 * values, runs a menu id, and looks at the last command in the fixture's sent list; most cases
 * that send something also check the paper or the undo history. The remembered values live in one
 * FilterMemory instance shared by the whole process, so the set-up resets it before each test.
 */
#include "gui/doc/filterMenuCommands_p.h"

#include "gui/doc/filterDialogs.h"
#include "senderFixture.h"

#include <functional>

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

// Dialogs that confirm what the test sets up for them.
class AnsweringDialogs : public FilterDialogs {
public:
    bool colour(FilterMemory &m, std::optional<Box> &target) override { return answer(m, target); }
    bool contrast(FilterMemory &m, std::optional<Box> &target) override {
        return answer(m, target);
    }
    bool gamma(FilterMemory &m, bool single, std::optional<Box> &target) override {
        // Both values are noted before answer applies the edit, so they show what the command
        // passed in and not what the test wrote.
        seenLinked = m.gammaLinked;
        seenSingle = single;
        return answer(m, target);
    }
    bool levels(FilterMemory &m, bool, std::optional<Box> &target) override {
        return answer(m, target);
    }
    // The value goes both ways: the incoming one is the command's proposal and is recorded, then
    // singleValue replaces it as the user's answer.
    bool single(Single, std::int32_t margin, std::int32_t &value, bool &,
                std::optional<Box> &target) override {
        seenMargin = margin;
        seenValue = value;
        value = singleValue;
        target = rect;
        return ok;
    }
    // The edit and the target are applied even when ok is false. Dropping the changed values after
    // a cancel is therefore left to the command, which is what the cancel test relies on.
    bool answer(FilterMemory &m, std::optional<Box> &target) {
        if (edit)
            edit(m);
        target = rect;
        return ok;
    }

    bool ok = true;
    std::function<void(FilterMemory &)> edit;
    std::optional<Box> rect;
    std::int32_t singleValue = 0;
    // -1 marks a dialog that has not been opened yet.
    std::int32_t seenMargin = -1;
    std::int32_t seenValue = -1;
    bool seenLinked = false;
    bool seenSingle = false;
};

using F = FilterMenuCommands;

class FilterMenuTest : public SenderFixture {
protected:
    void SetUp() override {
        SenderFixture::SetUp();
        // Values remembered by an earlier test would otherwise become this test's proposals.
        FilterMemory::instance() = FilterMemory{};
    }
    // Gives the code of the last command sent, or -1 if none was. The menu must report the id as
    // handled in both cases, so sending nothing is not a failure.
    int run(int id) {
        sent.clear();
        EXPECT_TRUE(menu.runCommand(id));
        return sent.empty() ? -1 : sent.back().code;
    }
    std::vector<std::int32_t> params() const {
        std::vector<std::int32_t> out;
        // Reads the extra block as 32-bit integers; a tail shorter than four bytes is left out.
        // The caller must know that a command was sent, since sent.back() needs an entry.
        for (std::size_t i = 0; i + 4 <= sent.back().extra.size(); i += 4)
            out.push_back(getI32(sent.back().extra.data() + i));
        return out;
    }

    AnsweringDialogs dialogs;
    FilterMenuCommands menu{*this, dialogs};
};

TEST_F(FilterMenuTest, DialogFiltersSendOnlyWhatChangesSomething) {
    const struct {
        const char *what;
        int id;
        std::function<void(FilterMemory &)> edit;
        int code;
        std::vector<std::int32_t> params;
    } cases[] = {
        {"brightness and contrast 0",
         F::kContrast,
         [](FilterMemory &m) {
             m.contrast = {0, 0};
         },
         -1,
         {}},
        {"contrast 10",
         F::kContrast,
         [](FilterMemory &m) {
             m.contrast = {0, 10};
         },
         1,
         {0, 10}},
        {"gamma unchanged",
         F::kGamma,
         [](FilterMemory &m) {
             m.gamma = {100, 100, 100};
         },
         -1,
         {}},
        {"gamma",
         F::kGamma,
         [](FilterMemory &m) {
             m.gamma = {120, 100, 100};
         },
         2,
         {120, 100, 100}},
        {"hue",
         F::kColour,
         [](FilterMemory &m) {
             m.colour = {0, 0, 15};
         },
         0,
         {0, 0, 15}},
        {"levels of R, RGB changed",
         F::kLevels,
         [](FilterMemory &m) {
             // The edit is to channel 0 while channel 1 is chosen, so the chosen channel is
             // unchanged and nothing is sent.
             m.levels[0] = {0, 20, 100, 255, 0, 255};
             m.levelsChannel = 1;
         },
         -1,
         {}},
        {"levels of R",
         F::kLevels,
         [](FilterMemory &m) {
             m.levels[1] = {1, 10, 100, 250, 0, 255};
             m.levelsChannel = 1;
         },
         3,
         {1, 10, 100, 250, 0, 255}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.edit = c.edit;
        const PaperSnapshot before = PaperSnapshot::of(mgr.paper());
        ASSERT_EQ(run(c.id), c.code);
        if (c.code < 0)
            continue;
        EXPECT_EQ(params(), c.params);
        // The body repeats the size of the extra block in bytes at offset 42: two contrast values
        // give 8, six levels values give 24.
        EXPECT_EQ(getU32(sent.back().body.data() + 42), c.params.size() * 4);
        ASSERT_TRUE(sent.back().result);
        EXPECT_NE(PaperSnapshot::of(mgr.paper()), before);
        // Taking the filter back also gives the next case the same paper to start from.
        ASSERT_TRUE(undoLast());
        EXPECT_EQ(PaperSnapshot::of(mgr.paper()), before);
    }
}

// The levels dialog hands crossed levels on as they are: the command is sent and the filter
// refuses it, leaving the paper and the undo history as they were.
TEST_F(FilterMenuTest, CrossedLevelsAreSentAndRefusedByTheFilter) {
    dialogs.edit = [](FilterMemory &m) {
        // The second value, 200, lies above the fourth, 100, which is what crosses the levels.
        m.levels[0] = {0, 200, 100, 100, 0, 255};
        m.levelsChannel = 0;
    };
    const PaperSnapshot before = PaperSnapshot::of(mgr.paper());
    ASSERT_EQ(run(F::kLevels), 3);
    EXPECT_EQ(params(), (std::vector<std::int32_t>{0, 200, 100, 100, 0, 255}));
    EXPECT_FALSE(sent.back().result);
    EXPECT_EQ(PaperSnapshot::of(mgr.paper()), before);
    // False shows that the refused filter left no step to undo.
    EXPECT_FALSE(undoLast());
}

TEST_F(FilterMenuTest, RememberedValuesOutliveACancel) {
    dialogs.edit = [](FilterMemory &m) { m.gamma = {90, 90, 90}; };
    ASSERT_EQ(run(F::kGamma), 2);
    dialogs.ok = false;
    // The dialog does write 50 into the values it is handed, yet the memory must still hold the
    // confirmed 90.
    dialogs.edit = [](FilterMemory &m) { m.gamma = {50, 50, 50}; };
    EXPECT_EQ(run(F::kGamma), -1);
    EXPECT_EQ(FilterMemory::instance().gamma, (std::array<std::int32_t, 3>{90, 90, 90}));

    dialogs.ok = true;
    dialogs.singleValue = 4;
    ASSERT_EQ(run(F::kBlurBy), 14);
    EXPECT_EQ(dialogs.seenMargin, 100);
    // The first proposal is 5; the confirmed answer 4 then becomes the proposal of the second run.
    EXPECT_EQ(dialogs.seenValue, 5);
    ASSERT_EQ(run(F::kBlurBy), 14);
    EXPECT_EQ(dialogs.seenValue, 4);
    dialogs.singleValue = 1;
    EXPECT_EQ(run(F::kMosaic), -1) << "a cell of 1 changes nothing";
    dialogs.singleValue = 3;
    ASSERT_EQ(run(F::kMosaic), 7);
    // The single answer 3 appears twice, as the second and third parameters.
    EXPECT_EQ(params(), (std::vector<std::int32_t>{15, 3, 3, 0, 0}));

    // A single-colour layer links the gamma values without remembering that.
    FilterMemory::instance().gammaLinked = false;
    // The edit sets the link as well, so even a confirmed dialog must not carry it into the memory
    // for this layer.
    dialogs.edit = [](FilterMemory &m) { m.gammaLinked = true; };
    mgr.paper().setCurrentLayer(2, false);
    run(F::kGamma);
    EXPECT_TRUE(dialogs.seenLinked);
    EXPECT_TRUE(dialogs.seenSingle);
    EXPECT_FALSE(FilterMemory::instance().gammaLinked);
}

TEST_F(FilterMenuTest, OneShotFiltersKeepToAnEnabledSelection) {
    ASSERT_EQ(run(F::kNegative), 5);
    // Ten bytes at three characters each. The 0xFFFF at offset 2 stands where a command limited to
    // a selection has 0.
    EXPECT_EQ(lastBody().substr(0, 30), "01 00 ff ff 00 00 00 00 00 00 ");
    ASSERT_TRUE(
        SelectionSenders(*this).cmdSelectShape(1, 0, 2, 0, {fx(12), fx(10)}, {fx(20), fx(16)}));
    ASSERT_EQ(run(F::kNegative), 5);
    const std::vector<std::uint8_t> &b = sent.back().body;
    EXPECT_EQ(getU16(b.data() + 2), 0);
    // The corners (12, 10) and (20, 16) become an origin and a size, 8 x 6, stored from offset 6
    // on.
    EXPECT_EQ((Box{getI32(b.data() + 6), getI32(b.data() + 10), getI32(b.data() + 14),
                   getI32(b.data() + 18)}),
              (Box{12, 10, 8, 6}));
    ASSERT_TRUE(sent.back().result);
    // The selection still exists but is switched off, so the filter goes back to the whole layer.
    selectionOn = false;
    ASSERT_EQ(run(F::kFlipHorizontal), 17);
    EXPECT_EQ(getU16(sent.back().body.data() + 2), 0xFFFF);
    // This takes a filter code, not a menu id; 7 is the mosaic, which was sent above with values
    // from a dialog.
    EXPECT_FALSE(menu.runSimpleFilter(7));
    EXPECT_FALSE(menu.runSimpleFilter(11));
}

TEST_F(FilterMenuTest, ColourFiltersRefuseSingleColourLayers) {
    refusal = 0;
    CommandState state;
    ASSERT_TRUE(menu.commandState(F::kGreyscale, state));
    EXPECT_TRUE(state.enabled);
    // The log shows the flags the menu asked about: greyscale adds 0x2000 to the plain 1 that
    // negative uses.
    EXPECT_EQ(log.back(), "edit " + std::to_string(0x2001));
    ASSERT_TRUE(menu.commandState(F::kNegative, state));
    EXPECT_EQ(log.back(), "edit 1");
    refusal = 54;
    ASSERT_TRUE(menu.commandState(F::kBlur, state));
    EXPECT_FALSE(state.enabled);
    // The id still counts as handled, but nothing is sent while editing is refused.
    EXPECT_EQ(run(F::kBlur), -1);
}

} // namespace
} // namespace morvane::test
