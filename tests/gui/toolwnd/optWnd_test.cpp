/*
 * Checks the tool option window without a real document: a tool becomes current in the mode
 * manager, the window rebuilds its page for that tool, and the tests read back which parts are
 * shown and where. Choices and values go in through the window's setters and are then looked for
 * in the shared ToolOptions, while the fake host supplies layer names and records what the window
 * asks of the paper. The window is built on the fixture's modes, options and host, so a test may
 * change these first and rebuild afterwards.
 */
#include "gui/toolwnd/optWnd.h"
#include "toolWndTestSupport.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace morvane {
namespace {

// Stands in for the paper behind the window. It is plain data, so a test sets layers and
// activeLayer at any moment and the next question to the host sees the change.
class FakeOptHost : public OptWndHost {
public:
    bool paperLayers(std::vector<std::string> &names, std::int32_t &active) override {
        // An empty list plays the part of no paper: the answer is false and both outputs keep what
        // the caller had in them.
        if (layers.empty())
            return false;
        names = layers;
        active = activeLayer;
        return true;
    }
    // Every rectangle is kept in order, so trackers.back() is the last one the window sent.
    void applyTrackerRect(const Box &r) override { trackers.push_back(r); }
    void updateGradient() override { ++gradients; }
    std::vector<std::string> layers;
    std::int32_t activeLayer = 0;
    std::vector<Box> trackers;
    int gradients = 0;
};

// The window is declared last because it is built from modes, options and host. Members are
// destroyed in reverse order, so it also goes before them.
class OptWndTest : public ::testing::Test {
protected:
    // The modes and options get their starting values before the window is created over them.
    void SetUp() override {
        initModes(modes);
        options.init();
        ASSERT_TRUE(opt.create(&frame, nullptr, toolRecord(4, "オプション")));
    }
    // Changing the mode is followed by an explicit rebuild, which lays the page out from the
    // options as they stand at that moment. A test that needs a certain option on the page sets it
    // before calling this.
    void use(ToolPair tool) {
        modes.setModeValue(nullptr, tool, true, false);
        opt.rebuildForMode();
    }
    bool shown(int part) { return opt.parts.part(part)->isShown(); }
    int top(int part) { return opt.partBox(part).y; }

    // Declared first so that the application object exists before any widget member is built.
    QApplication &app_ = guiTestApp();
    FakeToolFrame frame;
    ModeMngr modes;
    ToolOptions options;
    FakeOptHost host;
    OptWnd opt{modes, options, nullptr, host};
};

// Rows that a page lacks leave no gap: part 6 stands at 50 under two other rows for {8, 0}, at 30
// under one for {9, 0} and at 10 when alone for {9, 1}. Parts with the same top share a row, as 9
// and 7 do at 49 for {5, 0}.
TEST_F(OptWndTest, EachPageLaysOutItsRows) {
    struct Case {
        ToolPair tool;
        std::vector<std::pair<int, int>> shownAt; // part, top
        std::vector<int> hidden;
    } cases[] = {
        {{8, 0}, {{1, 10}, {3, 30}, {6, 50}}, {5, 9, 11, 17}},
        {{9, 1}, {{6, 10}}, {1, 3, 5}},
        {{9, 0}, {{3, 10}, {6, 30}}, {1, 5}},
        {{5, 0}, {{1, 10}, {5, 30}, {9, 49}, {7, 49}}, {3, 11}},
        {{5, 1}, {{5, 10}, {9, 29}}, {1, 3}},
        {{2, 0}, {}, {0, 1, 2, 3, 5, 6, 9, 11, 17, 19, 26, 28}},
        {{10, 1}, {}, {0, 1, 2, 3, 5, 6, 9, 11}},
        {{6, 1}, {{19, 10}, {23, 30}, {26, 50}}, {1, 17}},
        {{6, 5}, {{17, 30}, {19, 10}}, {23, 1}},
    };
    for (const Case &c : cases) {
        // The trace packs the tool into one number, so {6, 5} reads 605 in a failure message.
        SCOPED_TRACE(c.tool.mode * 100 + c.tool.sub);
        use(c.tool);
        for (const auto &[part, y] : c.shownAt) {
            EXPECT_TRUE(shown(part)) << part;
            EXPECT_EQ(top(part), y) << part;
        }
        for (int part : c.hidden)
            EXPECT_FALSE(shown(part)) << part;
    }
    // The layer auto-select check is shown but disabled for the key-held layer move.
    EXPECT_TRUE(opt.parts.part(OptWnd::kAutoSelect)->isDisabled());
    // The disabled check above was read on {6, 5}, the tool left by the last case of the loop, so
    // a case added after that one changes what it tests. This tool hides the check altogether.
    use({6, 11});
    EXPECT_FALSE(shown(OptWnd::kAutoSelect));
}

TEST_F(OptWndTest, TheBrushPageShowsTheInterpolationRowsOfItsType) {
    // Set before the page is built, since the rebuild picks the interpolation rows from the stored
    // type.
    options.strokeType = 3;
    use({1, 0});
    EXPECT_EQ(top(OptWnd::kStrokeType), 30);
    EXPECT_TRUE(shown(OptWnd::kAverageDistance));
    EXPECT_EQ(top(OptWnd::kAverageDistance), 50);
    EXPECT_EQ(opt.choiceText(OptWnd::kStrokeType), "曲線1A");
    // A choice in the list stores the type and lays the rows out again by itself; no rebuild is
    // called here.
    ASSERT_TRUE(opt.choose(OptWnd::kStrokeType, 1));
    EXPECT_EQ(options.strokeType, 1);
    EXPECT_FALSE(shown(OptWnd::kAverageDistance));
    // Type 1 has no sections to choose: the part reads as dashes and a choice is refused.
    EXPECT_EQ(opt.choiceText(OptWnd::kSections), "---");
    EXPECT_FALSE(opt.choose(OptWnd::kSections, 5));
    ASSERT_TRUE(opt.choose(OptWnd::kStrokeType, 5));
    ASSERT_TRUE(opt.choose(OptWnd::kAveragePoints, 9));
    // The settings are kept per type, so with type 5 chosen the number of points lands in
    // filters[5].
    EXPECT_EQ(options.filters[5].opt1, 9);
    // A value the list does not offer is refused and the earlier 9 stays, as the text shows.
    EXPECT_FALSE(opt.choose(OptWnd::kAveragePoints, 2));
    EXPECT_EQ(opt.choiceText(OptWnd::kAveragePoints), "9");
    // A stored type beyond the known ones is taken as the last (smoothed curve 2) throughout.
    options.strokeType = 9;
    // With 9 stored, the page shows the rows of type 5 and the choice below is written to
    // filters[5], so the index never follows the stored number out of the known types.
    use({1, 0});
    EXPECT_TRUE(shown(OptWnd::kAverageDistance));
    ASSERT_TRUE(opt.choose(OptWnd::kAveragePoints, 7));
    EXPECT_EQ(options.filters[5].opt1, 7);
}

// The limits belong to the page and the part, not to the setter: a fill density of 0 becomes 1,
// while a gradient start density of -5 becomes 0. Ranges run from 0 to 300, so 350 is stored as
// 300.
TEST_F(OptWndTest, ValuesAreClampedIntoTheirPageRanges) {
    struct Case {
        ToolPair tool;
        int part;
        int value;
        // A pointer to member lets each row of the table name the option its value must reach.
        std::int32_t ToolOptions::*field;
        std::int32_t stored;
    } cases[] = {
        {{5, 0}, OptWnd::kDensityField, 0, &ToolOptions::seedfillOpaque, 1},
        {{5, 0}, OptWnd::kDensitySlider, 150, &ToolOptions::seedfillOpaque, 100},
        {{5, 0}, OptWnd::kRange, 350, &ToolOptions::seedfillLimit, 300},
        {{5, 1}, OptWnd::kRange, -5, &ToolOptions::wandLimit, 0},
        {{8, 4}, OptWnd::kDensityField, 40, &ToolOptions::eraseOpaque, 40},
        {{6, 0}, OptWnd::kStartDensity, -5, &ToolOptions::gradColOpaque0, 0},
        {{6, 0}, OptWnd::kDensityField, 55, &ToolOptions::gradOpaque, 55},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.part);
        use(c.tool);
        opt.setToolDensity(c.part, c.value);
        EXPECT_EQ(options.*c.field, c.stored);
    }
    // Two cases set a value on the gradient page, but the host was asked to update the gradient
    // just once over the whole table.
    EXPECT_EQ(host.gradients, 1);
    // The text selection page has no density: nothing is stored.
    use({10, 1});
    std::int32_t v = 0, lo = 0, hi = 0;
    // A part without a value on this page answers false, both when read and when set.
    EXPECT_FALSE(opt.getPartValue(OptWnd::kDensityField, v, lo, hi));
    EXPECT_FALSE(opt.setToolDensity(OptWnd::kDensityField, 30));
}

// The host lists layers by index and the submenu shows them the other way round, so index 2 comes
// first. The active layer is greyed out there.
TEST_F(OptWndTest, TheFillTargetMenuListsThePapersLayersAndForgetsADeletedOne) {
    host.layers = {"背景", "レイヤ1", "線画"};
    host.activeLayer = 1;
    use({5, 0});
    QMenu *menu = opt.targetMenu();
    ASSERT_EQ(menu->actions().size(), 4);
    QMenu *layers = menu->actions()[3]->menu();
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(layers->actions().size(), 3);
    EXPECT_EQ(layers->actions()[0]->text(), "線画");
    EXPECT_FALSE(layers->actions()[1]->isEnabled());
    // The command ids of the layers start at 33476 and add the layer index, so + 2 is the third
    // name of the host's list.
    ASSERT_TRUE(opt.choose(OptWnd::kTarget, 33476 + 2));
    EXPECT_EQ(opt.choiceText(OptWnd::kTarget), "[線画]");
    EXPECT_EQ(options.seedfillTarget, 2);
    host.layers.pop_back();
    // Nothing tells the window that the layer is gone. Asking for the text finds it missing, falls
    // back to the active layer and resets the stored target, so the text must be read before the
    // option.
    EXPECT_EQ(opt.choiceText(OptWnd::kTarget), "アクティブレイヤ");
    EXPECT_EQ(options.seedfillTarget, 0);
}

// Only the width changes: 3 is raised to 8 while x, y and height stay. The corrected 8 also goes
// back into the number field.
TEST_F(OptWndTest, ATypedTrackerWidthIsKeptAtEightPixels) {
    use({6, 10});
    opt.setTrackerRect({10, 20, 100, 50});
    numberPart(opt, OptWnd::kW)->setValue(3);
    ASSERT_FALSE(host.trackers.empty());
    EXPECT_EQ(host.trackers.back(), (Box{10, 20, 8, 50}));
    EXPECT_EQ(numberPart(opt, OptWnd::kW)->field()->format.value, 8);
}

// The interpolation memory button opens its menu beside it, and its arrow says so: the dark
// pixels on the button stand in a triangle whose base is its left edge.
TEST_F(OptWndTest, TheMemoryButtonShowsAnArrowPointingRight) {
    use({1, 0});
    opt.show();
    ASSERT_TRUE(shown(OptWnd::kStrokeMemory));
    ASSERT_TRUE(opt.parts.invalidatePart(OptWnd::kStrokeMemory));
    expectRightArrow(opt.parts.buffer(), opt.partBox(OptWnd::kStrokeMemory));
}

// A width typed key by key keeps its text while each key's width reaches the tracker, at least
// eight pixels: after the window's refresh the 3 of 30 stays a 3. Left, the field shows the
// width kept.
TEST_F(OptWndTest, ATrackerWidthBeingTypedKeepsItsTextUntilItIsLeft) {
    use({6, 10});
    opt.setTrackerRect({10, 20, 100, 50});
    opt.show();
    NumEdit &width = *numberPart(opt, OptWnd::kW)->field();
    // The second pass starts from the 30 left by the first. Its single 3 is below the minimum, so
    // the tracker gets 8 and the field turns to 8 once it is left.
    for (const auto &[typed, kept] : {std::pair{"30", 30}, std::pair{"3", 8}}) {
        SCOPED_TRACE(typed);
        // A fatal failure inside the helper ends only the helper, so this wrapper is what stops
        // the test when the field got no focus.
        ASSERT_NO_FATAL_FAILURE(focusField(opt, width));
        typeKeys(width, typed, [this] { opt.refresh(false); });
        pressKey(width, Qt::Key_Tab);
        EXPECT_EQ(width.text().toStdString(), std::to_string(kept));
        ASSERT_FALSE(host.trackers.empty());
        EXPECT_EQ(host.trackers.back(), (Box{10, 20, kept, 50}));
    }
}

} // namespace
} // namespace morvane
