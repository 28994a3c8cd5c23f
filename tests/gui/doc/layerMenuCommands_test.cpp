/*
 * Drives the layer menu by command id against a three-layer paper and checks whether a command is
 * enabled, which command code it sends and how the layer stack looks afterwards. A test activates
 * a layer, calls run(), then compares the returned code and stack(); dialog answers and modifier
 * keys are plain members set beforehand. Steps within a test share one paper, so later indices
 * depend on what earlier steps added or moved. A table at the end pairs a paper state with a
 * command id and the expected enabled flag.
 */
#include "gui/doc/layerMenuCommands_p.h"

#include "gui/doc/selectionSenders.h"

#include "core/paper/layers/layerInfo.h"
#include "gui/doc/layerDialogs.h"
#include "gui/doc/singleColorDefaults.h"
#include "senderFixture.h"

#include <functional>
#include <set>

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

// Replaces the user at the dialogs: newLayer confirms or cancels according to answer, and the
// other four cancel. The name is written even when answer is false, so a caller has to go by the
// return value and not by desc.
class AnsweringDialogs : public LayerDialogs {
public:
    bool newLayer(LayerDesc &desc) override {
        desc.name = "下塗り";
        return answer;
    }
    bool layerOffset(Size, Point &) override { return false; }
    bool layerScale(Size, std::int32_t, Size &) override { return false; }
    bool layerRotation(std::int32_t &) override { return false; }
    bool selectionToOpacity(std::int32_t &) override { return false; }
    bool answer = true;
};

using L = LayerMenuCommands;

// The fixture is itself the sender handed to the menu, so whatever a menu command sends ends up in
// the inherited sent list.
class LayerMenuTest : public SenderFixture {
protected:
    void SetUp() override {
        // The base set-up has to run first, since the loop below names layers that must already
        // exist. Index 0 is the bottom of the stack, so the paper reads "bg A B".
        SenderFixture::SetUp();
        const char *names[] = {"bg", "A", "B"};
        for (int i = 0; i < 3; ++i)
            mgr.paper().layers().at(i)->setName(names[i]);
        // The defaults are one object shared by the whole process. Without this reset, a test that
        // stores opacity 200 there would change the layers made by tests running after it.
        SingleColorDefaults::instance() = SingleColorDefaults{};
    }

    // Checks two separate answers: the return value says the menu owns the id, while state.enabled
    // says whether it can be used now. An id the menu doesn't own fails here instead of passing as
    // disabled.
    bool enabled(int id) {
        CommandState state;
        EXPECT_TRUE(menu.commandState(id, state));
        return state.enabled;
    }
    // Runs a command and answers the code of the one command it sent (-1 for none).
    int run(int id) {
        sent.clear();
        // True means the menu took the command, not that something was sent: a cancelled dialog or
        // a change of the active layer still passes here and gives -1.
        EXPECT_TRUE(menu.runCommand(id));
        // Code 0 is a real command, sent when a layer or folder is added, so "none" needs a value
        // outside the codes.
        return sent.empty() ? -1 : sent.back().code;
    }
    // The stack from the bottom: each layer's name (F for an unnamed folder) and its depth
    // when it is inside a folder.
    std::string stack() {
        std::string out;
        const LayerList &layers = mgr.paper().layers();
        for (std::int32_t i = 0; i < layers.count(); ++i) {
            const LayerBase &l = *layers.at(i);
            if (!out.empty())
                out += ' ';
            // A folder prints as F whatever its name is, so a folder at the bottom holding bg
            // reads "F bg:1".
            out += l.isFolder() ? "F" : l.name();
            if (l.depth() > 0)
                out += ":" + std::to_string(l.depth());
        }
        return out;
    }
    // Sets the paper's current layer directly and not through the menu, so a test can pick its
    // starting layer without depending on the select commands.
    void activate(std::int32_t index) { mgr.paper().setCurrentLayer(index, false); }
    // The new folder lands at index + 1 when the layer there is not a folder. The helper returns
    // void because ASSERT_EQ needs that; a failure leaves this helper but not the calling test.
    void addFolderAbove(std::int32_t index) {
        activate(index);
        ASSERT_EQ(run(L::kAddFolder), 0);
    }
    void collapse(std::int32_t folder) { ASSERT_TRUE(mgr.setFolderCollapsed(folder, true)); }

    AnsweringDialogs dialogs;
    // Declared after dialogs so that the dialogs exist before the menu is given them and are
    // destroyed after it.
    LayerMenuCommands menu{*this, dialogs};
};

TEST_F(LayerMenuTest, LayersMoveOverDisplayRowsIntoAndOutOfFolders) {
    const PaperSnapshot start = PaperSnapshot::of(mgr.paper());
    addFolderAbove(2);
    ASSERT_EQ(stack(), "bg A B F");
    // Rows run in order on one paper: active is an index into the stack left by the row before, so
    // rows can't be reordered alone. In the second row B stays at index 3 and just its depth drops
    // from 1 to 0.
    const struct {
        std::int32_t active;
        int id;
        const char *after;
    } steps[] = {
        {2, L::kMoveUp, "bg A F B:1"},   // into the open folder above, as its lowest member
        {3, L::kMoveUp, "bg A F B"},     // the top member leaves its folder
        {3, L::kMoveDown, "bg A F B:1"}, // into the empty open folder below
        {3, L::kMoveDown, "bg A B F"},   // out of its folder downwards
        {1, L::kMoveUp, "bg B A F"},     // past a layer of its depth
        {2, L::kMoveDown, "bg A B F"},
        {3, L::kMoveDown, "bg A F B"}, // a folder past a layer below
        {2, L::kMoveUp, "bg A B F"},   // and back up
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(::testing::Message() << s.active << " " << s.id << " -> " << s.after);
        activate(s.active);
        ASSERT_TRUE(enabled(s.id));
        ASSERT_NE(run(s.id), -1);
        EXPECT_EQ(stack(), s.after);
    }
    // Takes back the eight moves and the folder made before them, until there is nothing left to
    // undo.
    while (undoLast()) {
    }
    // The fixture starts with layer 1 active, while the steps activated others, so the selection
    // is put back before the snapshots are compared.
    activate(1);
    EXPECT_EQ(PaperSnapshot::of(mgr.paper()), start);
}

// A move goes by displayed rows. An open folder takes the layer in, but a collapsed one is a
// single row, so A at index 1 passes both F and its hidden member B and lands at index 3.
TEST_F(LayerMenuTest, ALayerJumpsOverACollapsedFolder) {
    addFolderAbove(2);
    activate(2);
    ASSERT_EQ(run(L::kMoveUp), 40);
    ASSERT_EQ(stack(), "bg A F B:1");
    collapse(2);
    activate(1);
    ASSERT_EQ(run(L::kMoveUp), 40);
    EXPECT_EQ(stack(), "bg F B:1 A");
    // No activate() comes before this, so it also relies on the moved layer staying active at its
    // new index.
    ASSERT_EQ(run(L::kMoveDown), 40);
    EXPECT_EQ(stack(), "bg A F B:1");
}

TEST_F(LayerMenuTest, MoveRulesAtTheEndsOfTheStack) {
    activate(2);
    EXPECT_FALSE(enabled(L::kMoveUp)) << "the top layer at depth 0";
    EXPECT_TRUE(enabled(L::kMoveDown));
    activate(0);
    EXPECT_FALSE(enabled(L::kMoveDown));
    EXPECT_FALSE(enabled(L::kSelectBelow));
    EXPECT_TRUE(enabled(L::kSelectAbove));
    // Selecting a neighbour changes the active layer without sending a command, hence -1.
    ASSERT_EQ(run(L::kSelectAbove), -1);
    EXPECT_EQ(mgr.activeLayer(), 1);
    addFolderAbove(2);
    activate(2);
    // B enters the folder, giving "bg A F B:1". Index 3 is still the top row, but at depth 1 it
    // has somewhere to go, unlike the top layer at depth 0 checked above.
    run(L::kMoveUp);
    activate(3);
    EXPECT_TRUE(enabled(L::kMoveUp)) << "the top member can still leave its folder";
}

// Declared early because RuleCase holds a pointer to a function taking this class, while the class
// needs the complete RuleCase as its parameter type.
class LayerMenuRuleTest;
TEST_F(LayerMenuTest, SingleColourLayersStartVisibleAndTakeOverADefault) {
    activate(1);
    ASSERT_EQ(run(L::kAddSingleColor), 0);
    LayerInfo made;
    resetLayerInfo(made, 0);
    // The new layer sits directly above the active layer 1, so it is read back at index 2.
    ASSERT_TRUE(mgr.layerInfo(2, made));
    EXPECT_EQ(made.type, kLayerTypeSingleColor);
    EXPECT_EQ(made.attrs.opacity, 255) << "a new single-colour layer shows what is drawn on it";
    EXPECT_EQ(made.attrs.blendMode, 0);

    // The fixture's single-colour layer, opacity 200, becomes the default.
    activate(3);
    // The layer added at 2 pushed the fixture's single-colour layer from 2 to 3. Storing a default
    // touches the shared defaults and not the paper, so nothing is sent.
    ASSERT_EQ(run(L::kSingleColorAsDefault), -1);
    // The opacity is the low byte of the word, so the mask drops the other bits before comparing.
    EXPECT_EQ(SingleColorDefaults::instance().opacityWord & 0xFF, 200u);
    activate(1);
    ASSERT_EQ(run(L::kAddSingleColor), 0);
    ASSERT_TRUE(mgr.layerInfo(2, made));
    EXPECT_EQ(made.attrs.opacity, 200);
}

TEST_F(LayerMenuTest, ModifierKeysPickTheVariant) {
    // The byte at offset at must equal value. In the bodies of code 32, byte 4 is 1 for a copy
    // into the lower layer and 2 for a move. Shift alone on the button therefore matches
    // kMoveIntoLower, while Alt matches kCopyIntoLower and wins when both keys are held.
    const struct {
        bool shift, alt;
        int id;
        std::uint8_t code;
        std::size_t at;
        std::uint8_t value;
    } cases[] = {
        {false, false, L::kMergeDownButton, 6, 0, 1}, {true, false, L::kMergeDownButton, 32, 4, 2},
        {true, true, L::kMergeDownButton, 32, 4, 1},  {false, true, L::kMergeDownButton, 32, 4, 1},
        {false, false, L::kCopyIntoLower, 32, 4, 1},  {false, false, L::kMoveIntoLower, 32, 4, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.shift << c.alt << " " << c.id);
        shift = c.shift;
        alt = c.alt;
        activate(1);
        ASSERT_EQ(run(c.id), c.code);
        EXPECT_EQ(sent.back().body[c.at], c.value);
        // Puts the layers back, so the next case again finds its layer at index 1.
        ASSERT_TRUE(undoLast());
    }
}

TEST_F(LayerMenuTest, SelectionAndSingleColourExchange) {
    // Without a selection the conversion adds an empty single-colour layer.
    activate(1);
    ASSERT_EQ(run(L::kSelectionToSingleColor), 0);
    EXPECT_EQ(mgr.layerCount(), 4);
    ASSERT_TRUE(undoLast());

    // Made once for the loop below. Each pass undoes just its own command, so this selection is
    // still there for the next pass and for the conversion at the end.
    SelectionSenders(*this).cmdSelectShape(1, 0, 2, 0, {fx(4), fx(4)}, {fx(9), fx(9)});
    // The mode is 2, plus 1 for Shift and plus 2 for Alt: Shift gives 3, Alt gives 4 and both give
    // 5.
    const struct {
        bool shift, alt;
        std::uint16_t mode;
    } modes[] = {{false, false, 2}, {true, false, 3}, {false, true, 4}, {true, true, 5}};
    for (const auto &m : modes) {
        shift = m.shift;
        alt = m.alt;
        activate(3 - 1);
        ASSERT_EQ(run(L::kSingleColorToSelectionButton), 22);
        EXPECT_EQ(getU16(sent.back().body.data()), m.mode);
        ASSERT_TRUE(undoLast());
    }
    // The loop ends with both keys held, so they are released before a command that is meant to
    // run without modifiers.
    shift = alt = false;
    activate(1);
    // The same id sent code 0 when nothing was selected; with a selection it sends 23, the
    // conversion itself.
    ASSERT_EQ(run(L::kSelectionToSingleColor), 23);
    EXPECT_TRUE(sent.back().result);
}

TEST_F(LayerMenuTest, AddingLayersAndFolders) {
    activate(1);
    dialogs.answer = false;
    EXPECT_EQ(run(L::kNewLayerDialog), -1) << "a cancelled dialog sends nothing";
    dialogs.answer = true;
    // The added layer becomes active: the standard layer that follows goes to index 3, above this
    // one at 2, and B moves up to 4.
    ASSERT_EQ(run(L::kNewLayerDialog), 0);
    EXPECT_EQ(mgr.paper().layers().at(2)->name(), "下塗り");
    ASSERT_EQ(run(L::kAddStandardLayer), 0);
    EXPECT_EQ(stack(), "bg A 下塗り " + mgr.paper().layers().at(3)->name() + " B");

    // A folder made on a folder goes above the whole folder at its depth; duplicating and
    // deleting a folder take its members along.
    activate(4);
    ASSERT_EQ(run(L::kAddFolder), 0);
    activate(4);
    ASSERT_EQ(run(L::kMoveUp), 40) << "B enters the folder";
    activate(4);
    ASSERT_EQ(run(L::kAddFolder), 0);
    // Four plain layers lie below the first folder at 4, which holds B at 5; the second folder was
    // placed past that member, at 6.
    EXPECT_EQ(mgr.layerCount(), 7);
    EXPECT_EQ(mgr.paper().layers().at(6)->depth(), 0);
    activate(4);
    // Folders use their own codes, 48 and 45, where a plain layer uses 3 and 1. The folder and its
    // one member count as two layers, so the total goes from 7 to 9 and back.
    ASSERT_EQ(run(L::kDuplicateLayer), 48);
    EXPECT_EQ(mgr.layerCount(), 9);
    ASSERT_EQ(run(L::kDeleteLayer), 45);
    EXPECT_EQ(mgr.layerCount(), 7);
    activate(1);
    ASSERT_EQ(run(L::kDuplicateLayer), 3);
    ASSERT_EQ(run(L::kDeleteLayer), 1);
}

// The single-colour layer commands' ids are spread over 33292..33308 with other handlers'
// commands between them (register the layer tone, clear outside the paper on all layers, save
// the grey layer): the layer menu takes exactly its own.
TEST_F(LayerMenuTest, TheSingleColourIdsAreTakenAndTheOnesBetweenLeft) {
    const std::set<int> own = {L::kSingleColorToSelection,
                               L::kSelectionToSingleColor,
                               L::kSelectionToSingleColorButton,
                               L::kSingleColorToSelectionButton,
                               L::kAddSingleColor,
                               L::kSetSingleColor,
                               L::kSingleColorAsDefault,
                               L::kFromColorAlpha,
                               L::kFromColorLuminance,
                               L::kToColorLayer,
                               L::kSingleColorFromMask,
                               L::kAddSingleColorButton};
    // Starts and ends two ids beyond the range, so the ids just outside it are checked too. The
    // return value is what counts here; state is ignored.
    for (int id = 33290; id <= 33310; ++id) {
        CommandState state;
        EXPECT_EQ(menu.commandState(id, state), own.count(id) == 1) << id;
    }
}

// One row of the rule table: setup brings the paper into the state, then id is asked for its
// enabled flag. A plain function pointer is enough because the setups are static members taking
// the test as argument.
struct RuleCase {
    const char *state;
    void (*setup)(LayerMenuRuleTest &);
    int id;
    bool enabled;
};

// The setups are public so that the table outside the class can name them. They take this class
// and not the base, which gives them access to the fixture's protected members.
class LayerMenuRuleTest : public LayerMenuTest, public ::testing::WithParamInterface<RuleCase> {
public:
    // Deletes twice from a paper of three. The second delete acts on whichever layer became active
    // after the first.
    static void single(LayerMenuRuleTest &t) {
        t.activate(0);
        t.run(L::kDeleteLayer);
        t.run(L::kDeleteLayer);
    }
    static void bottom(LayerMenuRuleTest &t) { t.activate(0); }
    static void colour(LayerMenuRuleTest &t) { t.activate(1); }
    static void singleColour(LayerMenuRuleTest &t) { t.activate(2); }
    // Hides the layer below by writing its attribute directly, so no command or undo step is
    // involved.
    static void belowHidden(LayerMenuRuleTest &t) {
        t.mgr.paper().layers().at(1)->attrs().visible = 0;
        t.activate(2);
    }
    static void playing(LayerMenuRuleTest &t) { t.base = false; }
    static void withSelection(LayerMenuRuleTest &t) {
        SelectionSenders(t).cmdSelectShape(1, 0, 2, 0, {fx(4), fx(4)}, {fx(9), fx(9)});
        t.activate(1);
    }
    // Shifts the red square 12 pixels left, so its pixel at x = 10 lands at x = -2, off the paper.
    static void outside(LayerMenuRuleTest &t) {
        t.activate(1);
        LayerSenders(t).cmdOffsetLayer(1, {-12, 0}, 0);
    }
    // A folder at the bottom holding the background and A, with B above it.
    static void folderOfTwo(LayerMenuRuleTest &t) {
        // The stack goes "bg F A B", then "F bg:1 A B" once bg moves up into the folder, then A at
        // index 2 moves down into it above bg. The folder ends up at index 0 and is left active.
        t.activate(0);
        t.run(L::kAddFolder);
        t.activate(0);
        t.run(L::kMoveUp);
        t.activate(2);
        t.run(L::kMoveDown);
        ASSERT_EQ(t.stack(), "F bg:1 A:1 B");
        t.activate(0);
    }
    // The same folder holding every layer.
    static void folderOfAll(LayerMenuRuleTest &t) {
        folderOfTwo(t);
        // B is the one layer still outside, at index 3 above the folder's two members.
        t.activate(3);
        t.run(L::kMoveDown);
        ASSERT_EQ(t.stack(), "F bg:1 A:1 B:1");
        t.activate(0);
    }
};

TEST_P(LayerMenuRuleTest, EnabledAsTheStateAllows) {
    const RuleCase &c = GetParam();
    c.setup(*this);
    EXPECT_EQ(enabled(c.id), c.enabled);
    if (!c.enabled) {
        // The setup may have sent commands of its own, so the list is emptied first. runCommand is
        // called directly because run() would also demand that it return true.
        sent.clear();
        menu.runCommand(c.id);
        EXPECT_TRUE(sent.empty()) << "a disabled command sends nothing";
    }
}

using R = LayerMenuRuleTest;
// Deleting a folder takes its members along, so the folder of all layers can't be deleted, as no
// layer would remain, but it can be ungrouped. With the folder of two, B remains and deletion is
// allowed.
INSTANTIATE_TEST_SUITE_P(
    States, LayerMenuRuleTest,
    ::testing::Values(RuleCase{"one layer", R::single, L::kDeleteLayer, false},
                      RuleCase{"one layer", R::single, L::kMergeWithLower, false},
                      RuleCase{"one layer", R::single, L::kMergeAll, false},
                      RuleCase{"one layer", R::single, L::kAddStandardLayer, true},
                      RuleCase{"three layers", R::colour, L::kDeleteLayer, true},
                      RuleCase{"bottom layer", R::bottom, L::kMergeWithLower, false},
                      RuleCase{"above the background", R::colour, L::kMergeWithLower, true},
                      RuleCase{"layer below hidden", R::belowHidden, L::kMergeDownButton, false},
                      RuleCase{"single colour", R::singleColour, L::kSingleColorToSelection, true},
                      RuleCase{"colour layer", R::colour, L::kSingleColorToSelection, false},
                      RuleCase{"colour layer", R::colour, L::kFromColorAlpha, true},
                      RuleCase{"single colour", R::singleColour, L::kFromColorLuminance, false},
                      RuleCase{"single colour", R::singleColour, L::kSingleColorAsDefault, true},
                      RuleCase{"no selection", R::colour, L::kSplitSelection, false},
                      RuleCase{"a selection", R::withSelection, L::kSplitSelection, true},
                      RuleCase{"inside the paper", R::colour, L::kClearOutsidePaper, false},
                      RuleCase{"beyond the paper", R::outside, L::kClearOutsidePaper, true},
                      RuleCase{"not clipped", R::colour, L::kUnclip, false},
                      RuleCase{"above a plain layer", R::colour, L::kClip, true},
                      RuleCase{"not a folder", R::colour, L::kUngroupFolder, false},
                      RuleCase{"no clipped layers", R::colour, L::kMergeClipGroup, false},
                      RuleCase{"script playing", R::playing, L::kAddStandardLayer, false},
                      RuleCase{"script playing", R::playing, L::kMoveDown, false},
                      RuleCase{"folder of all", R::folderOfAll, L::kDeleteLayer, false},
                      RuleCase{"folder of all", R::folderOfAll, L::kUngroupFolder, true},
                      RuleCase{"folder of two", R::folderOfTwo, L::kDeleteLayer, true},
                      RuleCase{"not a folder", R::colour, L::kMergeFolder, false},
                      RuleCase{"folder of two", R::folderOfTwo, L::kMergeFolder, true}),
    [](const ::testing::TestParamInfo<RuleCase> &info) {
        // Test names must be unique and may hold just letters, digits and underscores. The state
        // text has spaces and ids repeat between rows, so the row index keeps names apart.
        return "c" + std::to_string(info.index) + "_" + std::to_string(info.param.id);
    });

} // namespace
} // namespace morvane::test
