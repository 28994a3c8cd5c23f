// The layer list's geometry and drag plans, the opacity per-cent tables, the modifier keys'
// selection operations and the tool-bar button order, as tables over small stacks.
#include "gui/base/opacityPercent.h"
#include "gui/toolwnd/layerList.h"
#include "gui/toolwnd/layerStack.h"
#include "gui/toolwnd/layerWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

// Layers bottom first: {depth, folder, collapsed, clipped, members}.
StackLayer L(std::int32_t depth) {
    return {depth, false, false, false, 0};
}
StackLayer F(std::int32_t depth, std::int32_t members, bool collapsed = false) {
    return {depth, true, collapsed, false, members};
}

TEST(OpacityPercent, TablesRoundDownAndStoreTheLargestByte) {
    const struct {
        std::int32_t percent;
        std::uint8_t byte;
    } cases[] = {{0, 2}, {1, 5}, {50, 130}, {99, 254}, {100, 255}, {-5, 2}, {140, 255}};
    for (const auto &c : cases) {
        EXPECT_EQ(percentToByte(c.percent), c.byte) << c.percent;
        EXPECT_EQ(byteToPercent(c.byte), std::min(std::max(c.percent, 0), 100)) << c.percent;
    }
    EXPECT_EQ(byteToPercent(0), 0);
    EXPECT_EQ(byteToPercent(3), 1);
}

TEST(ModifierOperation, CtrlChoosesAndAnEmptySelectionReplaces) {
    const struct {
        bool ctrl, shift, alt, empty;
        std::int32_t op;
    } cases[] = {{false, true, true, false, 0}, {true, false, false, false, 2},
                 {true, true, false, false, 3}, {true, false, true, false, 4},
                 {true, true, true, false, 5},  {true, true, true, true, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(modifierOperation(c.ctrl, c.shift, c.alt, c.empty), c.op);
}

TEST(ButtonPermutation, SwapsValidPairsAndNormalisesTheText) {
    const struct {
        const char *text;
        const char *written;
        std::int32_t firstCommand;
        std::int32_t lastCommand;
    } cases[] = {{" ( 1 , 9 ) ", "(1,9)", 32784, 32783},
                 {"(0,3)", "", 32783, 32784},
                 {"(2,12)", "", 32783, 32784},
                 {"(1,2)(2,3)", "(1,2)(2,3)", 33308, 32784}};
    for (const auto &c : cases) {
        std::vector<UIToolButton> buttons(LayerWnd::defaultToolButtons().begin(),
                                          LayerWnd::defaultToolButtons().end());
        std::string text = c.text;
        applyButtonPermutation(buttons, text);
        EXPECT_EQ(text, c.written) << c.text;
        EXPECT_EQ(buttons.front().command, c.firstCommand) << c.text;
        EXPECT_EQ(buttons.back().command, c.lastCommand) << c.text;
    }
}

TEST(LayerStack, CollapsedFoldersHoldTheirMembersInOneRow) {
    // 0 layer, 1 folder {2 layer, 3 folder {4 layer}}, 5 layer.
    const LayerStack open({L(0), F(0, 3), L(1), F(1, 1), L(2), L(0)});
    EXPECT_EQ(open.rowCount(), 6);
    const LayerStack shut({L(0), F(0, 3, true), L(1), F(1, 1), L(2), L(0)});
    ASSERT_EQ(shut.rowCount(), 3);
    EXPECT_EQ(shut.rowLayer(2), 5);
    EXPECT_EQ(shut.rowOf(4), 1);
    EXPECT_EQ(shut.rowOf(9), 2);
    EXPECT_EQ(shut.listRowOf(5), 0);
    EXPECT_EQ(shut.layerAtListRow(1), 1);
}

TEST(LayerStack, LevelRangeAndDropLevel) {
    // 0 layer, 1 folder {2 layer}, 3 layer: the layer above the folder may step into it.
    const LayerStack s({L(0), F(0, 1), L(1), L(0)});
    const std::optional<LevelRange> top = levelRange(s, 3);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->lowest, 0);
    EXPECT_EQ(top->deepest, 1);
    EXPECT_EQ(levelInPlace(s, 3, 15), 1);
    EXPECT_EQ(levelInPlace(s, 3, 14), 0);
    // The member may step out, one level per full 15 pixels to the left.
    EXPECT_EQ(levelInPlace(s, 2, -20), 0);
    // Dropped just above the folder's top member it stays inside unless the pointer moved a
    // full 15 pixels left; between two members it joins the folder whatever the pointer does.
    EXPECT_EQ(dropLevel(s, 2, 0), 1);
    EXPECT_EQ(dropLevel(s, 2, -14), 1);
    EXPECT_EQ(dropLevel(s, 2, -15), 0);
    EXPECT_EQ(dropLevel(s, -1, 0), 0);
    const LayerStack deep({L(0), F(0, 2), L(1), L(1), L(0)});
    EXPECT_EQ(dropLevel(deep, 2, -40), 1);
}

TEST(LayerStack, DragPlans) {
    using C = LayerDragCommand;
    // List rows, top first: 0 = layer 4, 1 = layer 3, 2 = folder 1's member 2, 3 = folder 1,
    // 4 = layer 0. Stack: 0 layer, 1 folder {2 layer}, 3 layer, 4 layer.
    const LayerStack s({L(0), F(0, 1), L(1), L(0), L(0)});
    const struct {
        const char *what;
        std::int32_t from, to;
        bool onto;
        std::int32_t dx;
        C expected;
    } cases[] = {
        {"top layer down below the bottom", 0, 4, false, 0, {C::kMoveLayer, 4, 0, 0, 0, 0}},
        {"bottom layer to the top", 4, 0, false, 0, {C::kMoveLayer, 0, 0, 4, 0, 0}},
        {"top layer onto the folder", 0, 3, true, 0, {C::kMoveLayer, 4, 0, 2, 1, 0}},
        {"member out above the top", 2, 0, false, 0, {C::kMoveLayer, 2, 0, 4, 0, 0}},
        {"folder to the top", 3, 0, false, 0, {C::kMoveFolder, 1, 1, 4, 0, 0}},
        {"folder into its own block", 3, 2, false, 0, {C::kRefused, 1, 1, 2, 1, 0}},
        {"layer 3 right over its own row", 1, 1, false, 16, {C::kShiftLevel, 3, 0, -1, 0, 1}},
        {"layer 3 in place without moving", 1, 1, false, 3, {}},
        {"member left over its own row", 2, 2, false, -15, {C::kShiftLevel, 2, 0, -1, 1, -1}},
        {"a row past the list", 0, 9, false, 0, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(planLayerDrag(s, c.from, c.to, c.onto, c.dx), c.expected) << c.what;
    // Past a collapsed folder: the layer lands above the whole folder.
    const LayerStack shut({L(0), F(0, 1, true), L(1), L(0)});
    EXPECT_EQ(planLayerDrag(shut, 2, 1, false, 0), (C{C::kMoveLayer, 0, 0, 2, 0, 0}));
}

} // namespace
} // namespace morvane
