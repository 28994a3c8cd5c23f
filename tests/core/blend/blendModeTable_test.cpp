/*
 * Checks the blend mode table as the rest of the program sees it: entries looked up by number,
 * with their names, colours, flags and routine pointers, and the labels, shortcuts and menus built
 * from them. A menu item's id is the caller's first id plus the mode value, and checkMenuMode uses
 * the same sum to find the item to mark. The pen values add 0x100 for the half-transparent form of
 * normal, so their ids reach 256 past the base. The menu model's own operations and two small pen
 * callbacks are tested at the end.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/menuModel.h"
#include "core/blend/blendModeTable.h"
#include "support/blendTestSupport.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

class BlendModeTableTest : public ::testing::Test {};

TEST_F(BlendModeTableTest, NumbersOutsideTheModesGiveTheDefaultEntry) {
    // -1 and INT32_MIN test the lower bound and 99 the upper; 23 is the first number after
    // luminosity, 22.
    for (int number : {-1, 23, 99, INT32_MIN}) {
        const BlendModeEntry &e = BlendModeTable::entry(number);
        EXPECT_STREQ(e.name, "デフォルト") << number;
        EXPECT_EQ(e.number, 0);
        // The default entry reports number 0, just as normal does, so the number cannot tell them
        // apart. The name and the flags can: normal has 0x42A, which differs in bit 0x20.
        EXPECT_EQ(e.flags, 0x40Au);
        EXPECT_EQ(e.rowFn, BlendModeTable::entry(kBlendNormal).rowFn);
    }
    for (int mode = 0; mode < kBlendModeCount; ++mode)
        EXPECT_EQ(BlendModeTable::entry(mode).number, mode);
}

TEST_F(BlendModeTableTest, EntriesCarryTheirNamesColoursValuesAndFlags) {
    const struct {
        int mode;
        const char *name;
        std::uint32_t neutral, singleNeutral, backdrop, flags;
    } rows[] = {
        {0, "標準", 0xFFFFFF, 0, 0, 0x42A},
        {1, "乗算", 0xFFFFFF, 0xFFFFFF, 0xFFFF, 0x40F},
        {3, "減算", 0, 0, 0, 0x45D},
        {5, "オーバーレイ", 0x808080, 0x808080, 0x8000, 0x48B},
        {6, "焼き込み", 0xFFFFFF, 0xFFFFFF, 0, 0x189},
        {7, "覆い焼き", 0, 0, 0xFFFF, 0x18D},
        {12, "比較(暗)", 0xFFFFFF, 0xFFFFFF, 0xFFFF, 0x8F},
        {16, "ビビッドライト", 0xFFFFFF, 0, 0, 0x188},
        {17, "リニアライト", 0x808080, 0x808080, 0, 0x89},
        {22, "輝度", 0xFFFFFF, 0, 0, 0x380},
    };
    for (const auto &r : rows) {
        const BlendModeEntry &e = BlendModeTable::entry(r.mode);
        SCOPED_TRACE(r.mode);
        EXPECT_STREQ(e.name, r.name);
        EXPECT_EQ(e.neutralColor, r.neutral);
        EXPECT_EQ(e.singleColorNeutral, r.singleNeutral);
        EXPECT_EQ(e.backdrop16, r.backdrop);
        EXPECT_EQ(e.flags, r.flags);
        std::uint32_t neutral = 0;
        // The result comes back through the first argument and has to agree with the entry's own
        // field.
        BlendModeTable::neutralColor(neutral, r.mode);
        EXPECT_EQ(neutral, r.neutral);
    }
    // Vivid light: a white neutral colour, but no neutral choice for single-colour layers.
    EXPECT_FALSE(BlendModeTable::entry(kBlendVividLight).flags & kBlendFlagSingleColorNeutral);
    // The merge flags name exactly the modes the merges expect.
    for (int mode = 0; mode <= kBlendDefault; ++mode) {
        // The loop runs through kBlendDefault, so the default entry is also held to having none of
        // these four flags. Giving a flag to a further mode fails here until its condition is
        // widened.
        const std::uint32_t f = BlendModeTable::entry(mode).flags;
        EXPECT_EQ((f & kBlendFlagUnclamped16) != 0, mode == 2 || mode == 3) << mode;
        EXPECT_EQ((f & kBlendFlagNegatedMerge) != 0, mode == 3) << mode;
        EXPECT_EQ((f & kBlendFlagOtherBackdrop) != 0, mode == 0) << mode;
        EXPECT_EQ((f & kBlendFlagNonSeparable) != 0, mode >= 19 && mode <= 22) << mode;
    }
}

TEST_F(BlendModeTableTest, NonSeparableAndDefaultEntriesUseNormalRoutines) {
    const BlendModeEntry &normal = BlendModeTable::entry(kBlendNormal);
    for (int mode = kBlendHue; mode <= kBlendDefault; ++mode) {
        const BlendModeEntry &e = BlendModeTable::entry(mode);
        EXPECT_EQ(e.pixelFn, normal.pixelFn) << mode;
        EXPECT_EQ(e.rowFn, normal.rowFn) << mode;
        // The normal routine returns its second argument, the blend value, and ignores the base.
        EXPECT_EQ(e.pixelFn16(7, 9), 9u) << mode;
        EXPECT_EQ(e.pixelFnF(0.25f, 0.5f), 0.5f) << mode;
    }
    // The planar routines of the level's build.
    const BlendRowSet &set = blendRowsForLevel(detectCpuLevel());
    for (int mode = kBlendHue; mode <= kBlendLuminosity; ++mode)
        EXPECT_EQ(BlendModeTable::entry(mode).hueRowFn, set.planar[mode - kBlendHue]) << mode;
    // The default entry has no planar routine, so a caller must check the pointer before calling
    // it.
    EXPECT_EQ(BlendModeTable::entry(kBlendDefault).hueRowFn, nullptr);
    // Multiply's wide forms: a·b/65535 and a·b.
    EXPECT_EQ(BlendModeTable::entry(kBlendMultiply).pixelFn16(65535, 32768), 32768u);
    EXPECT_FLOAT_EQ(BlendModeTable::entry(kBlendMultiply).pixelFnF(0.5f, 0.5f), 0.25f);
}

// Short names differ from the full ones only where needed: mode 0 has the same text in both. A
// number outside the modes gets the default entry's name.
TEST_F(BlendModeTableTest, NamesAndLabels) {
    EXPECT_STREQ(BlendModeTable::modeShortName(8), "焼込リニア");
    EXPECT_STREQ(BlendModeTable::modeShortName(9), "覆焼リニア");
    EXPECT_STREQ(BlendModeTable::modeShortName(0), "標準");
    EXPECT_STREQ(BlendModeTable::modeName(99), "デフォルト");
    const struct {
        // Suffix 1 marks the half-transparent form and 2 the opaque one; 0 and an unknown value
        // such as 7 add nothing. The shortForm flag shortens both the mode name and the suffix, as
        // the two labels for mode 8 show.
        int mode, suffix;
        bool shortForm;
        const char *text;
    } labels[] = {
        {8, 2, true, "焼込リニア(不透)"}, {0, 1, false, "標準(半透明)"},
        {0, 1, true, "標準(透)"},         {8, 2, false, "焼き込みリニア(不透明)"},
        {4, 0, true, "スクリーン"},       {4, 7, false, "スクリーン"},
    };
    for (const auto &l : labels) {
        // Starts with text in it to show that describeMode replaces the string and does not append
        // to it.
        std::string text = "previous contents";
        BlendModeTable::describeMode(text, l.mode, l.suffix, l.shortForm);
        EXPECT_EQ(text, l.text);
    }
}

TEST_F(BlendModeTableTest, ShortcutsMapToPackedPenModes) {
    // The shortcut index is not the mode number: indexes 6 and 7 give modes 8 and 9, passing over
    // 6 and 7. The last value, 0x100, is mode 0 with bit 8 set, the half-transparent normal of the
    // pen menu.
    const std::int32_t expected[9] = {0, 1, 2, 3, 4, 5, 8, 9, 0x100};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(BlendModeTable::shortcutMode(i), expected[i]);
    // Indexes on either side of the nine shortcuts give -1, which is no mode value.
    EXPECT_EQ(BlendModeTable::shortcutMode(9), -1);
    EXPECT_EQ(BlendModeTable::shortcutMode(-1), -1);
}

// The menu as "text@id" and "-" for separators.
std::vector<std::string> describe(const MenuModel &menu) {
    std::vector<std::string> out;
    for (const MenuItem &item : menu.items())
        out.push_back(item.separator ? "-" : item.text + "@" + std::to_string(item.id));
    return out;
}

TEST_F(BlendModeTableTest, ModeMenuGroupsTheModes) {
    MenuModel menu;
    ASSERT_TRUE(menu.createPopup());
    // buildMenu has to empty the menu first; if this item survived, the count and every index
    // below would be off by one.
    menu.appendItem(1, "stale");
    ASSERT_TRUE(BlendModeTable::buildMenu(menu, 1000));
    const auto items = describe(menu);
    // 23 modes and the six separators at 1, 5, 8, 13, 18 and 24. A regrouping moves the indexes,
    // but the ids stay at 1000 plus the mode number.
    ASSERT_EQ(items.size(), 23u + 6u);
    EXPECT_EQ(items[0], "標準@1000");
    EXPECT_EQ(items[1], "-");
    EXPECT_EQ(items[2], "乗算@1001");
    EXPECT_EQ(items[5], "-");
    EXPECT_EQ(items[6], "スクリーン@1004");
    EXPECT_EQ(items[8], "-");
    EXPECT_EQ(items[13], "-");
    EXPECT_EQ(items[18], "-");
    EXPECT_EQ(items[24], "-");
    EXPECT_EQ(items[25], "色相@1019");
    EXPECT_EQ(items[28], "輝度@1022");
}

TEST_F(BlendModeTableTest, PenMenuKeepsThePenModes) {
    MenuModel menu;
    // No createPopup call comes first here: buildPenMenu creates the menu itself when there is
    // none.
    ASSERT_TRUE(BlendModeTable::buildPenMenu(menu, 1200));
    // 1456 is 1200 + 0x100. Modes left out of the pen menu leave gaps in the ids, as between 1205
    // and 1208.
    EXPECT_EQ(describe(menu), (std::vector<std::string>{
                                  "標準@1200", "標準(半透明)@1456", "-", "乗算@1201", "加算@1202",
                                  "減算@1203", "-", "スクリーン@1204", "オーバーレイ@1205", "-",
                                  "焼き込みリニア@1208", "覆い焼きリニア@1209"}));
}

TEST_F(BlendModeTableTest, CheckMarksFollowTheValue) {
    MenuModel menu;
    EXPECT_FALSE(BlendModeTable::checkMenuMode(menu, 1000, 0)); // no menu yet
    ASSERT_TRUE(BlendModeTable::buildPenMenu(menu, 1000));
    // Marks id 1256 first so that the next call has a mark to clear; the marks behave like a radio
    // group, and only 1004 may remain.
    ASSERT_TRUE(BlendModeTable::checkMenuMode(menu, 1000, 0x100));
    ASSERT_TRUE(BlendModeTable::checkMenuMode(menu, 1000, 4));
    std::vector<std::int32_t> checked;
    for (const MenuItem &item : menu.items())
        if (item.checked)
            checked.push_back(item.id);
    EXPECT_EQ(checked, std::vector<std::int32_t>{1004});
}

TEST(MenuModelTest, ItemOperations) {
    MenuModel menu;
    // -1 means that no menu exists, while 0 means an empty one. Appending fails until createPopup
    // has been called.
    EXPECT_EQ(menu.itemCount(), -1);
    EXPECT_FALSE(menu.appendItem(1, "a"));
    ASSERT_TRUE(menu.createPopup());
    EXPECT_EQ(menu.itemCount(), 0);
    menu.appendItem(1, "a");
    menu.appendSeparator();
    menu.insertItem(0, 2, "b");
    // A position past the end puts the item last, after the separator.
    menu.insertItem(99, 3, "c");
    menu.appendSeparator();
    menu.appendSeparator();
    EXPECT_EQ(describe(menu), (std::vector<std::string>{"b@2", "a@1", "-", "c@3", "-", "-"}));
    EXPECT_TRUE(menu.removeLastSeparator());
    EXPECT_TRUE(menu.removeLastSeparator());
    // Only a separator at the very end is removed. The last item is now "c", so the call fails
    // although a separator still stands before it.
    EXPECT_FALSE(menu.removeLastSeparator());
    // The argument is the item's id, not its position, so a second removal finds nothing.
    EXPECT_TRUE(menu.removeItem(1));
    EXPECT_FALSE(menu.removeItem(1));
    EXPECT_TRUE(menu.setChecked(3, true));
    EXPECT_FALSE(menu.setChecked(7, true));
    ASSERT_NE(menu.findItem(3), nullptr);
    EXPECT_TRUE(menu.findItem(3)->checked);
    // Destroying the menu returns the model to the state it had before createPopup.
    menu.destroy();
    EXPECT_EQ(menu.itemCount(), -1);
}

TEST_F(BlendModeTableTest, PenEngineCallbacks) {
    std::uint8_t row[5] = {0, 100, 200, 255, 50};
    const std::uint8_t values[5] = {255, 100, 0, 0, 0};
    // Joins the two rows as a + b − a·b/255 and returns the row it was given: 100 with 100 is 200
    // − 39 = 161, and a value of 0 leaves the row's byte alone. The count of 4 must keep the fifth
    // byte at 50.
    EXPECT_EQ(unionRowCallback(row, nullptr, values, 4), row);
    EXPECT_EQ(std::vector<std::uint8_t>(row, row + 5),
              (std::vector<std::uint8_t>{255, 161, 200, 255, 50}));
    EXPECT_EQ(identityValue(-7), -7);
}

} // namespace
} // namespace morvane
