/*
 * Checks how a brush's parameters lead to a description of its option rows, and how a choice made
 * there is written back into modeOptions. MtdParamDesc::find picks the description from the
 * parameters; its methods then tell whether it applies, store a choice, name it or list the
 * choices in a menu.
 */
#include "core/brush/mtdParamDesc.h"
#include "core/brush/penMethodObj.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane {
namespace {

// Returns a copy of the parameters, so a test can edit them after the object that loaded them is
// gone.
PenMethodParams builtin(std::int32_t mode) {
    PenMethodObj b;
    EXPECT_TRUE(b.loadBuiltin(mode));
    return b.params;
}

TEST(MtdParamDesc, FoundThroughTheBrushMode) {
    struct Case {
        std::int32_t mode;
        const char *label;
        bool applicable;
    };
    const Case cases[] = {
        {0, "通常", true},        {1, "通常", false}, // the airbrush has no rows
        {3, "水彩+にじみ", true}, {4, "水彩+境界", true}, {7, "消しゴム", false},
        {13, "水彩2", true},      {14, "フィルタ", true},
    };
    for (const Case &c : cases) {
        const PenMethodParams p = builtin(c.mode);
        const MtdParamDesc *d = MtdParamDesc::find(p);
        ASSERT_TRUE(d) << c.mode;
        EXPECT_STREQ(d->label, c.label);
        EXPECT_EQ(d->isApplicable(&p), c.applicable) << c.mode;
    }
    PenMethodParams none;
    none.kind = 7; // kind 7 needs the pen flag
    EXPECT_FALSE(MtdParamDesc::find(none));
}

TEST(MtdParamDesc, FilterChoiceClampsOptionsToItsRows) {
    PenMethodParams p = builtin(14);
    const MtdParamDesc *d = MtdParamDesc::find(p);
    ASSERT_TRUE(d);
    p.modeOptions[0] = 70;
    p.modeOptions[1] = 5;
    p.modeOptions[2] = -3;
    p.modeOptions[6] = 0x0307;
    // Choice 9 falls back to id 0, and the rows of that id then decide what the options may hold:
    // 70 comes down to 20 and -3 goes up to 0.
    EXPECT_TRUE(d->selectChoice(p, 9));
    EXPECT_EQ(p.modeOptions[6], 0x0300); // the default id, high byte kept
    EXPECT_EQ(p.modeOptions[0], 20);
    EXPECT_EQ(p.modeOptions[1], 0);
    EXPECT_EQ(p.modeOptions[2], 0);

    // Gamma per channel keeps values inside 10..1000 and resets the others to 100.
    p.modeOptions[0] = 500;
    p.modeOptions[1] = 5;
    EXPECT_TRUE(d->selectChoice(p, 4));
    EXPECT_EQ(p.modeOptions[0], 500);
    EXPECT_EQ(p.modeOptions[1], 100);
    EXPECT_EQ(p.modeOptions[2], 100);
    EXPECT_TRUE(d->isApplicable(&p));
    EXPECT_TRUE(d->selectChoice(p, 6)); // grey: no rows
    EXPECT_FALSE(d->isApplicable(&p));
}

TEST(MtdParamDesc, ClarityChoiceGoesToOption3) {
    PenMethodParams p = builtin(13);
    const MtdParamDesc *d = MtdParamDesc::find(p);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->storedChoice(p), 8);
    // 13 lies past the last of the 12 choices, so 4 is stored instead; the name lookup falls back
    // the same way, as id 0 shows below.
    EXPECT_TRUE(d->selectChoice(p, 13));
    EXPECT_EQ(p.modeOptions[3], 4);
    EXPECT_EQ(p.modeOptions[0], 30); // no per-choice rows: the options stay
    EXPECT_STREQ(d->choiceName(12), "透明度12");
    EXPECT_STREQ(d->choiceName(0), "透明度4");

    PenMethodParams pen = builtin(0);
    EXPECT_FALSE(MtdParamDesc::find(pen)->selectChoice(pen, 1)); // no choices
}

TEST(MtdParamDesc, ChoiceMenu) {
    const PenMethodParams p = builtin(13);
    const MtdParamDesc *d = MtdParamDesc::find(p);
    MenuModel menu;
    ASSERT_TRUE(d->buildChoiceMenu(menu, 2000, 4));
    ASSERT_EQ(menu.itemCount(), 12);
    // Choices count from 1 while items count from 0: choice 1 gets id 2000 + 1, and the checked
    // choice 4 sits at index 3.
    EXPECT_EQ(menu.items()[0].id, 2001);
    EXPECT_EQ(menu.items()[0].text, "透明度1");
    EXPECT_TRUE(menu.items()[3].checked);
    EXPECT_FALSE(menu.items()[4].checked);

    const PenMethodParams e = builtin(7);
    EXPECT_FALSE(MtdParamDesc::find(e)->buildChoiceMenu(menu, 2000, 0));
}

} // namespace
} // namespace morvane
