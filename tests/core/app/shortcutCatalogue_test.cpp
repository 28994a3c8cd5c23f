/*
 * Checks the lookups that turn a category and slot into a command number, a list of actions or a
 * display name, and checks the built-in key set against them. The slot number links the parts: an
 * entry's item is passed to shortcutCommand() as the slot. Tool names come from an optional
 * ToolRowNames object, and a small fake stands in for it here so that the expected texts are
 * fixed.
 */
#include "core/app/shortcutActionNames.h"
#include "core/app/shortcutCatalogue.h"

#include <gtest/gtest.h>

#include <numeric>

namespace morvane {
namespace {

// A command of 0 answers both an empty slot and a pair outside the catalogue. Category 0 has 14
// slots, so slot 13 is its last and slot 14 gives 0. The pairs 18/14 and 18/15 make the same step
// in the last category, and negative numbers must give 0 as well.
TEST(ShortcutCatalogue, CommandsBySlot) {
    const struct {
        std::int32_t category, slot;
        std::uint16_t command;
    } cases[] = {
        {0, 0, 57665},  {0, 10, 0},      {0, 13, 33330}, {0, 14, 0},     {1, 0, 38912},
        {1, 5, 38919},  {1, 10, 38920},  {1, 16, 38917}, {1, 17, 38924}, {1, 23, 38935},
        {1, 29, 38983}, {1, 47, 38999},  {2, 13, 32941}, {2, 48, 39168}, {2, 95, 39255},
        {2, 96, 39296}, {2, 127, 39375}, {5, 71, 33260}, {6, 49, 33102}, {9, 20, 0},
        {9, 21, 59393}, {18, 14, 33452}, {18, 15, 0},    {19, 0, 0},     {-1, 0, 0},
        {3, -1, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shortcutCommand(c.category, c.slot), c.command) << c.category << "/" << c.slot;
}

TEST(ShortcutCatalogue, SlotsAreNumberedByPositionInEveryCategory) {
    // A category added without a count here is expected to have 0 slots, so the size assertion
    // fails as soon as it holds an action.
    const std::int32_t slotCounts[kShortcutCategoryCount] = {
        14, 48, 128, 9, 26, 72, 50, 4, 34, 40, 16, 18, 19, 15, 21, 19, 15, 15, 15};
    for (std::int32_t c = 0; c < kShortcutCategoryCount; ++c) {
        const ShortcutCategory *category = shortcutCategory(c);
        ASSERT_NE(category, nullptr);
        ASSERT_EQ(category->actions.size(), static_cast<std::size_t>(slotCounts[c])) << c;
        for (std::size_t s = 0; s < category->actions.size(); ++s) {
            // Key entries refer to an action by its slot number, so an action inserted in the
            // middle would move the later ones under other keys.
            EXPECT_EQ(category->actions[s].slot, static_cast<std::int32_t>(s));
            // A slot either binds a command with a name or is empty.
            if (category->actions[s].command != 0) {
                EXPECT_FALSE(category->actions[s].name.empty()) << c << "/" << s;
            }
        }
    }
    EXPECT_EQ(shortcutCategory(kShortcutCategoryCount), nullptr);
}

TEST(ShortcutCatalogue, EveryBuiltInShortcutBindsAnAction) {
    const auto builtIn = builtInShortcuts();
    ASSERT_EQ(builtIn.size(), 92u);
    for (const ShortcutEntry &e : builtIn) {
        EXPECT_NE(shortcutCommand(e.category, e.item), 0) << e.category << "/" << e.item;
        EXPECT_EQ(e.character, 0);
    }
    // Spot checks of the table's ends and its character entries.
    EXPECT_EQ(builtIn[0], (ShortcutEntry{0x4B, ShortcutEntry::kCtrl, 0, 2}));
    EXPECT_EQ(builtIn[10], (ShortcutEntry{'[', ShortcutEntry::kCharacter, 2, 12}));
    EXPECT_EQ(builtIn[45], (ShortcutEntry{'@', ShortcutEntry::kCharacter, 1, 17}));
    EXPECT_EQ(builtIn[66],
              (ShortcutEntry{'[', ShortcutEntry::kCharacter | ShortcutEntry::kAlt, 5, 28}));
    EXPECT_EQ(builtIn[91], (ShortcutEntry{0x52, ShortcutEntry::kShift, 15, 8}));
}

class FakeToolBox : public ToolRowNames {
public:
    std::int32_t rowCount() const override { return 18; }
    std::string rowToolName(std::int32_t row) const override {
        return "tool" + std::to_string(row);
    }
};

// A tool's name follows from the command, not from the slot: 1/5 is command 38919, which is 38912
// + 7, hence tool7, and 1/29 is 38983, which is 38976 + 7, hence the toggle form. Without a tool
// box 1/5 falls back to button5. Slot 9/20 is named although its command is 0, so a name does not
// prove that there is a command.
TEST(ShortcutCatalogue, ActionNames) {
    FakeToolBox toolBox;
    const struct {
        std::int32_t category, slot;
        const ToolRowNames *toolBox;
        bool named;
        const char *categoryName, *actionName;
    } cases[] = {
        {0, 0, nullptr, true, "アプリケーション", "アプリケーションの終了"},
        {0, 10, nullptr, false, "アプリケーション", ""},
        {1, 5, nullptr, true, "ツールボックス", "button5"},
        {1, 5, &toolBox, true, "ツールボックス", "tool7"},
        {1, 29, &toolBox, true, "ツールボックス", "tool7 (トグル)"},
        {1, 18, &toolBox, false, "ツールボックス", ""},
        {2, 48, nullptr, true, "ブラシ", "「ペン」に変更"},
        {2, 79, nullptr, true, "ブラシ", "「消しゴム」にトグル"},
        {2, 64, nullptr, false, "ブラシ", ""},
        {2, 96, nullptr, true, "ブラシ", "演算「標準」に変更"},
        {2, 120, nullptr, true, "ブラシ", "演算「標準(半透明)」にトグル"},
        {2, 105, nullptr, false, "ブラシ", ""},
        {9, 20, nullptr, true, "ウインドウ", "すべてのツールを隠す"},
    };
    for (const auto &c : cases) {
        std::string category, action;
        EXPECT_EQ(shortcutActionName(c.category, c.slot, category, action, c.toolBox), c.named)
            << c.category << "/" << c.slot;
        if (c.named) {
            EXPECT_EQ(category, c.categoryName);
            EXPECT_EQ(action, c.actionName);
        }
    }
    std::string category, action;
    EXPECT_FALSE(shortcutActionName(19, 0, category, action, nullptr));
    EXPECT_FALSE(shortcutActionName(0, 14, category, action, nullptr));
}

// The fake has rows 0 to 17, so 38912 + 17 is the last tool with a name, while 38976 + 63 asks for
// row 63 and fails. 39295 lies one below the first blend command.
TEST(ShortcutCatalogue, LiveNamesOnlyInTheirRanges) {
    FakeToolBox toolBox;
    std::string text;
    EXPECT_FALSE(toolButtonActionName(38911, text, &toolBox));
    EXPECT_FALSE(toolButtonActionName(38912, text, nullptr));
    EXPECT_TRUE(toolButtonActionName(38912 + 17, text, &toolBox));
    EXPECT_EQ(text, "tool17");
    EXPECT_FALSE(toolButtonActionName(38976 + 63, text, &toolBox));
    EXPECT_FALSE(blendActionName(39295, text));
    EXPECT_TRUE(blendActionName(39296 + 6, text));
    EXPECT_EQ(text, "演算「焼き込みリニア」に変更");
    EXPECT_FALSE(blendActionName(39360 + 9, text));
}

} // namespace
} // namespace morvane
