// The mode manager: the tool table it builds, the remembered sub-modes, and who hears of a
// tool change.
#include "gui/modes/modeMngr.h"

#include "gui/base/guiTestApp.h"
#include "gui/base/toolModes.h"

#include <gtest/gtest.h>

#include <set>

namespace morvane {
namespace {

// Keeps the changes in order of arrival, so a test can check how many came as well as what they
// said.
struct RecordingView : ModeChangeTarget {
    std::vector<ModeChange> changes;
    std::uint32_t applyModeChange(const ModeChange &change) override {
        changes.push_back(change);
        return 1;
    }
};

// Records the calls the manager makes on its host. The view pointers are not owned; the fixture
// fills them with its own two views.
struct RecordingHost : ModeMngrHost {
    std::vector<ToolPair> marked;
    std::vector<std::int32_t> pages;
    std::vector<ModeChangeTarget *> views;
    void selectToolInToolBox(ToolPair tool) override { marked.push_back(tool); }
    void rebuildToolOptions(std::int32_t page) override { pages.push_back(page); }
    std::vector<ModeChangeTarget *> allViews() override { return views; }
};

class ModeMngrTest : public ::testing::Test {
protected:
    // The application has to exist before the first QCursor is made, and init makes cursors for
    // the tools.
    static void SetUpTestSuite() { guiTestApp(); }
    void SetUp() override {
        // Only number 2 gives the pointing hand, so finding that shape on a tool later shows which
        // number its cursor was asked for with.
        ASSERT_TRUE(modes.init([](std::int32_t n) {
            // Tell the sources apart by a bitmap-less cursor shape per number.
            return QCursor(n == 2 ? Qt::PointingHandCursor : Qt::CrossCursor);
        }));
        host.views = {&a, &b};
        modes.setHost(&host);
    }
    ModeMngr modes;
    RecordingHost host;
    RecordingView a, b;
};

TEST(ToolModeTable, EveryRowSitsAtItsModeAndSubModeAndEveryIdNamesARowOrNothing) {
    // Adds up the rows of every mode, so that a row missing from or added to any of them shows
    // against the total.
    std::int32_t rows = 0;
    for (std::int32_t m = 0; m < kModeCount; ++m) {
        const ToolModeIndex &index = toolModeTable()[static_cast<std::size_t>(m)];
        for (std::size_t j = 0; j < index.rowCount; ++j) {
            // A row is found by using mode and sub-mode as indexes, so its stored pair has to
            // equal its position.
            EXPECT_EQ(index.rows[j].mode, m);
            EXPECT_EQ(index.rows[j].sub, static_cast<std::int32_t>(j));
            ++rows;
        }
    }
    EXPECT_EQ(rows, kToolCount);
    // Holds the tools already claimed by an id. Inserting a pair a second time reports false,
    // which exposes two ids for one tool.
    std::set<std::pair<int, int>> named;
    for (std::int32_t id = 0; id < kToolIdCount; ++id) {
        const ToolIdEntry &e = toolIdTable()[static_cast<std::size_t>(id)];
        EXPECT_EQ(e.id, id);
        // Flags of 0 mark an id without a tool, which has to resolve to the pair {0, 0}.
        if (e.flags == 0)
            EXPECT_EQ(toolPairOfId(id), (ToolPair{0, 0})) << id;
        else
            EXPECT_TRUE(named.insert({e.mode, e.sub}).second) << "two ids for one tool: " << id;
    }
}

// The named modes and sub-modes the code compares against must name the tools the table
// shows: a name that drifted from its row would send a click to another tool's handler.
TEST(ToolModeTable, NamedSubModesNameTheirRows) {
    const struct {
        std::int32_t mode, sub;
        const char *name;
    } cases[] = {
        {Mode::kZoom, ZoomSub::kZoomIn, "拡大"},
        {Mode::kZoom, ZoomSub::kZoomOut, "縮小"},
        {Mode::kViewTools, ViewSub::kScroll, "移動"},
        {Mode::kViewTools, ViewSub::kRotate, "回転"},
        {Mode::kViewTools, ViewSub::kPenSize, "ペンサイズ"},
        {Mode::kViewTools, ViewSub::kGuide, "ガイド"},
        {Mode::kBucket, BucketSub::kFill, "バケツ"},
        {Mode::kBucket, BucketSub::kAutoSelect, "自動選択"},
        {Mode::kLayerTools, LayerSub::kGradient, "グラデーション"},
        {Mode::kLayerTools, LayerSub::kTrim, "トリミング"},
        {Mode::kLayerTools, LayerSub::kKeyMoveLayer, "キーレイヤ移動"},
        {Mode::kLayerTools, LayerSub::kKeyMoveLayerAndSelection, "キーレイヤ+選択範囲移動"},
        {Mode::kLayerTools, LayerSub::kKeySplit, "Key Layer Split"},
        {Mode::kLayerTools, LayerSub::kRectTracker, "Rect Tracker"},
        {Mode::kLayerTools, LayerSub::kTransform, "選択レイヤ変型"},
        {Mode::kShapes, ShapeSub::kBox, "矩形描画"},
        {Mode::kShapes, ShapeSub::kPolygon, "多角形描画"},
        {Mode::kShapes, ShapeSub::kEllipse, "円形描画"},
        {Mode::kShapes, ShapeSub::kLine, "直線描画"},
        {Mode::kShapes, ShapeSub::kPolyline, "折れ線描画"},
        {Mode::kFillErase, FillEraseSub::kFillBox, "矩形塗りつぶし"},
        {Mode::kFillErase, FillEraseSub::kFillPolygon, "多角形塗りつぶし"},
        {Mode::kFillErase, FillEraseSub::kFillEllipse, "円形塗りつぶし"},
        {Mode::kFillErase, FillEraseSub::kEraseBox, "矩形消去"},
        {Mode::kFillErase, FillEraseSub::kEraseEllipse, "円形消去"},
        {Mode::kFillErase, FillEraseSub::kEraseFree, "自由消去"},
        {Mode::kSelection, SelectionSub::kBox, "矩形選択"},
        {Mode::kSelection, SelectionSub::kPolygon, "多角形選択"},
        {Mode::kSelection, SelectionSub::kEllipse, "円形選択"},
        {Mode::kSelection, SelectionSub::kFree, "自由選択"},
        {Mode::kText, TextSub::kInput, "文字入力"},
        {Mode::kText, TextSub::kSelect, "文字選択"},
    };
    for (const auto &c : cases) {
        const ToolModeIndex &index = toolModeTable()[static_cast<std::size_t>(c.mode)];
        // Stops before the row is read, since a sub-mode beyond the row count would index outside
        // the mode's rows.
        ASSERT_LT(static_cast<std::size_t>(c.sub), index.rowCount) << c.name;
        EXPECT_STREQ(index.rows[c.sub].name, c.name) << c.mode << "," << c.sub;
    }
}

TEST(ToolModeTable, OptionsPagesBoxToolsAndMiddleButton) {
    // Tools can share an options page and still differ as box tools: {7, 0}, {7, 1} and {7, 2} all
    // open page 3, but the first is box kind 0, the last is kind 1 and the middle one is no box
    // tool.
    struct Case {
        ToolPair tool;
        std::int32_t page;
        std::int32_t boxKind; // -1 not a box tool
    };
    const Case cases[] = {
        {{1, 0}, 1, -1},  {{5, 0}, 9, -1},  {{5, 1}, 10, -1}, {{6, 0}, 2, -1},   {{6, 1}, 12, -1},
        {{6, 3}, 0, -1},  {{6, 6}, 0, -1},  {{6, 7}, 11, -1}, {{6, 10}, 13, -1}, {{6, 11}, 14, -1},
        {{7, 0}, 3, 0},   {{7, 1}, 3, -1},  {{7, 2}, 3, 1},   {{8, 3}, 4, -1},   {{8, 4}, 5, 0},
        {{8, 6}, 5, 1},   {{8, 7}, 5, -1},  {{9, 0}, 7, 0},   {{9, 2}, 7, 1},    {{9, 3}, 7, -1},
        {{10, 0}, 6, -1}, {{10, 1}, 8, -1}, {{2, 0}, 0, -1},  {{3, 1}, 0, -1},   {{4, 2}, 0, -1},
        {{0, 0}, 0, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(toolOptionsPage(c.tool), c.page) << c.tool.mode << "," << c.tool.sub;
        // Starting at -1 lets one comparison cover both outcomes: a box tool must write its kind,
        // and for any other tool the value must still be -1 afterwards.
        std::int32_t kind = -1;
        EXPECT_EQ(isBoxToolPair(c.tool, &kind), c.boxKind >= 0) << c.tool.mode << "," << c.tool.sub;
        EXPECT_EQ(kind, c.boxKind);
    }
    ToolPair tool;
    // The setting is a choice number and not a mode: 2 happens to give mode 2, but 10 gives {6,
    // 0}. Numbers just outside, 11 and -1, are refused.
    ASSERT_TRUE(middleButtonTool(2, tool));
    EXPECT_EQ(tool, (ToolPair{2, 0}));
    ASSERT_TRUE(middleButtonTool(10, tool));
    EXPECT_EQ(tool, (ToolPair{6, 0}));
    EXPECT_FALSE(middleButtonTool(11, tool));
    EXPECT_FALSE(middleButtonTool(-1, tool));
}

TEST_F(ModeMngrTest, StartsWithNothingAndTheSelectionLayerMoveRemembered) {
    EXPECT_EQ(modes.currentTool(), (ToolPair{0, 0}));
    // A sub-mode of -1 asks for the one remembered for that mode, which for mode 6 is 4 from the
    // start. The lowest bit of the result tells that the tool changed.
    EXPECT_TRUE(modes.setModeValue(nullptr, {6, -1}, true, false) & 1);
    EXPECT_EQ(modes.currentTool(), (ToolPair{6, 4}));
    EXPECT_EQ(modes.toolEntry(modes.currentTool())->toolName, "選択レイヤ移動");
}

TEST_F(ModeMngrTest, TheSameToolAgainChangesNothingYetEveryoneHearsOfIt) {
    modes.setModeValue(nullptr, {7, 2}, true, false);
    host.marked.clear();
    // Only the first view's record is cleared. The second keeps the change from the selection
    // above, so after two more calls it holds three and the first holds two.
    a.changes.clear();
    // Both values mean the tool already selected: 2 names it, and -1 resolves to the remembered 2.
    for (const std::int32_t sub : {2, -1}) {
        EXPECT_EQ(modes.setModeValue(nullptr, {7, sub}, true, false) & 0xFF, 0u);
        // The host is given the resolved pair even when -1 was asked for, while the views receive
        // the -1 as it was passed.
        EXPECT_EQ(host.marked.back(), (ToolPair{7, 2}));
        EXPECT_EQ(host.pages.back(), 3);
    }
    ASSERT_EQ(a.changes.size(), 2u);
    EXPECT_EQ(b.changes.size(), 3u);
    EXPECT_EQ(a.changes[1].prevSub, 2);
    EXPECT_EQ(a.changes[1].newSub, -1);
}

TEST_F(ModeMngrTest, ModesOutsideTheTableSelectNothing) {
    for (const std::int32_t mode : {11, -1}) {
        // Selects a real tool in each pass, so that ending at {0, 0} shows the bad mode cleared it
        // and not that nothing had been selected yet.
        modes.setModeValue(nullptr, {1, 0}, false, false);
        modes.setModeValue(nullptr, {mode, 3}, false, false);
        EXPECT_EQ(modes.currentTool(), (ToolPair{0, 0})) << mode;
        // The views are told mode 0, not the number that was asked for, so they never have to
        // handle a mode outside the table.
        EXPECT_EQ(a.changes.back().newMode, 0);
    }
}

TEST_F(ModeMngrTest, AChangeForOneViewReachesOnlyThatView) {
    // Gives the change below a known starting tool, {1, 0}, which has to appear as its previous
    // mode and sub-mode.
    modes.setModeValue(nullptr, {1, 0}, true, false);
    const auto marked = host.marked.size();
    a.changes.clear();
    b.changes.clear();
    EXPECT_TRUE(modes.setModeValue(&a, {4, 0}, false, true) & 1);
    ASSERT_EQ(a.changes.size(), 1u);
    EXPECT_TRUE(b.changes.empty());
    // The tool box keeps its mark, since the change concerns one view and not the tool chosen for
    // the program.
    EXPECT_EQ(host.marked.size(), marked);
    const ModeChange &c = a.changes[0];
    // Comparing the four numbers as one array shows the whole step from {1, 0} to {4, 0} in a
    // single check.
    EXPECT_EQ((std::array{c.prevMode, c.prevSub, c.newMode, c.newSub}), (std::array{1, 0, 4, 0}));
    EXPECT_EQ(c.temporary, 1);
    EXPECT_EQ(c.endFirst, 0);
}

TEST_F(ModeMngrTest, EntriesByIdAndTheirCursors) {
    struct Case {
        std::int32_t id;
        const char *name;
        ToolPair tool;
    };
    // Ids without a tool, whether unused, too large or negative, give the NOP entry and not null,
    // so a caller can read the result without a check.
    const Case cases[] = {
        {44, "NOP", {0, 0}},
        {2, "NOP", {0, 0}},
        {-5, "NOP", {0, 0}},
        {4, "スポイト", {3, 1}},
        {15, "選択レイヤ変型", {6, 11}},
        {42, "多角形消去", {8, 5}},
    };
    for (const Case &c : cases) {
        const ToolEntry *e = modes.toolEntryById(c.id);
        ASSERT_NE(e, nullptr) << c.id;
        EXPECT_EQ(e->toolName, c.name);
        EXPECT_EQ((ToolPair{e->toolMode, e->toolSub}), c.tool);
    }
    // The pointing hand comes from number 2 of the function given to init. The I-beam and arrow
    // below are shapes that function never returns, so those tools get their cursors another way.
    EXPECT_EQ(modes.toolEntry({1, 0})->toolCursor.shape(), Qt::PointingHandCursor);
    EXPECT_EQ(modes.toolEntry({10, 0})->toolCursor.shape(), Qt::IBeamCursor);
    EXPECT_EQ(modes.toolEntry({6, 10})->toolCursor.shape(), Qt::ArrowCursor);
    EXPECT_EQ(modes.toolEntry({1, 0})->toolKey, 'B');
    EXPECT_EQ(modes.toolEntry({4, 0})->toolKey, 0);
    // Unlike the lookup by id, a pair outside the table gives null here. {6, 11} is still a tool,
    // so this is the first sub-mode past it.
    EXPECT_EQ(modes.toolEntry({6, 12}), nullptr);
    // Replaces the cursor held in the tool's entry, so the next lookup already returns the new
    // shape.
    modes.setToolCursor({1, 0}, QCursor(Qt::WaitCursor));
    EXPECT_EQ(modes.toolEntry({1, 0})->toolCursor.shape(), Qt::WaitCursor);
}

} // namespace
} // namespace morvane
