/*
 * Checks that BtnPermutation turns text with pairs counted from 1 into pairs counted from 0 and
 * back.
 */
#include "gui/settings/btnPermutation.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(BtnPermutation, KeepsPairsInsideTheButtonRangeAndFormatsThemBack) {
    BtnPermutation p;
    p.lastIndex = 8;
    EXPECT_EQ(p.parse("(1,3)(2,9)"), 2);
    ASSERT_EQ(p.pairs.size(), 2u);
    EXPECT_EQ(p.pairs[0], std::make_pair(0, 2));
    EXPECT_EQ(p.pairs[1], std::make_pair(1, 8));
    std::string text;
    EXPECT_EQ(p.format(text), 2);
    EXPECT_EQ(text, "(1,3)(2,9)");

    // lastIndex is still 8, so 9 is the highest number kept and (10,1) is dropped, while the
    // unclosed "(1,2" counts.
    struct Case {
        const char *text;
        int count;
    } cases[] = {{"(0,3)(2,3)", 1}, {" ( 1 , 2 ) x (10,1)", 1},
                 {"", 0},           {"(1,2", 1},
                 {"garbage", 0},    {"(1)(2,3)", 1}};
    for (const Case &c : cases)
        EXPECT_EQ(p.parse(c.text), c.count) << c.text;
}

} // namespace
} // namespace morvane
