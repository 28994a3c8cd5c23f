// The tool box's rows: a row's key chooses the tool the row offers, and pressed again steps
// through the row's tools.
#include "gui/modes/toolGroupList.h"

#include "gui/base/guiTestApp.h"

#include <gtest/gtest.h>

#include <functional>

namespace morvane {
namespace {

class ToolGroupListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { guiTestApp(); }
    void SetUp() override {
        ASSERT_TRUE(modes.init([](std::int32_t) { return QCursor(Qt::CrossCursor); }));
        modes.setModeValue(nullptr, {Mode::kBrush, 0}, true, false);
        ASSERT_TRUE(groups.selectTool(modes, modes.currentTool()));
    }
    ModeMngr modes;
    ToolGroupList groups;
};

TEST_F(ToolGroupListTest, RowKeysChooseAndCycleTheRowsTools) {
    struct Step {
        std::int32_t group;
        ToolPair after;
        bool changed;
    };
    const Step steps[] = {
        {17, {Mode::kZoom, 0}, true},       // zoom in
        {17, {Mode::kZoom, 1}, true},       // again: zoom out
        {17, {Mode::kZoom, 0}, true},       // and back to the first
        {3, {Mode::kShapes, 0}, true},      // rectangle drawing
        {3, {Mode::kShapes, 2}, true},      // ellipse drawing
        {12, {Mode::kViewTools, 3}, true},  // guides: a row of one tool
        {12, {Mode::kViewTools, 3}, false}, // ... stays
        {3, {Mode::kShapes, 2}, true},      // the row remembers its last tool
        {0, {Mode::kBrush, 0}, true},       // the brush
        {0, {Mode::kBrush, 0}, false},      // its slots are the brush set's
        {18, {Mode::kBrush, 0}, false},     // no such row
        {-1, {Mode::kBrush, 0}, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.group);
        EXPECT_EQ(groups.selectGroupCommand(modes, s.group), s.changed);
        EXPECT_EQ(modes.currentTool(), s.after);
        if (s.changed) {
            EXPECT_EQ(groups.currentGroup(), s.group);
        }
    }
}

TEST_F(ToolGroupListTest, ChoosingAToolElsewhereMovesTheRowToIt) {
    modes.setModeValue(nullptr, {Mode::kFillErase, 6}, true, false);
    ASSERT_TRUE(groups.selectTool(modes, modes.currentTool()));
    EXPECT_EQ(groups.currentGroup(), 5);
    EXPECT_EQ(groups.currentIndex(5), 1);
    // The row's key now steps on from the ellipse eraser to the polygon eraser.
    EXPECT_TRUE(groups.selectGroupCommand(modes, 5));
    EXPECT_EQ(modes.currentTool(), (ToolPair{Mode::kFillErase, 5}));
    EXPECT_FALSE(groups.selectTool(modes, {Mode::kLayerTools, 9})) << "no row has the split";
    EXPECT_FALSE(groups.setGroupIndex(6, 1));
    EXPECT_TRUE(groups.setGroupIndex(9, 1));
    EXPECT_EQ(groups.currentTool(modes, 9)->toolName, "文字選択");
}

} // namespace
} // namespace morvane

namespace morvane {
namespace {

TEST_F(ToolGroupListTest, ToggleKeysSwitchToARowAndBack) {
    struct Step {
        const char *what;
        std::function<void(ModeMngr &, ToolGroupList &)> act;
        ToolPair after;
    };
    const auto toggle = [](std::int32_t group) {
        return [group](ModeMngr &m, ToolGroupList &g) { g.toggleGroupCommand(m, group); };
    };
    const Step steps[] = {
        {"to the eyedropper", toggle(16), {Mode::kEyedropper, 1}},
        {"and back to the brush", toggle(16), {Mode::kBrush, 0}},
        {"to the zoom", toggle(17), {Mode::kZoom, 0}},
        {"the zoom row's own key changed the tool",
         [](ModeMngr &m, ToolGroupList &g) { g.selectGroupCommand(m, 17); },
         {Mode::kZoom, 1}},
        {"so the toggle is forgotten: the current row stays", toggle(17), {Mode::kZoom, 1}},
        {"a key-held layer move returns to the plain move",
         [](ModeMngr &m, ToolGroupList &g) {
             m.setModeValue(nullptr, {Mode::kLayerTools, 5}, true, false);
             g.toggleGroupCommand(m, 13);
         },
         {Mode::kLayerTools, 1}},
        {"back", toggle(13), {Mode::kLayerTools, 2}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        groups.selectTool(modes, modes.currentTool());
        s.act(modes, groups);
        EXPECT_EQ(modes.currentTool(), s.after);
    }
}

} // namespace
} // namespace morvane
