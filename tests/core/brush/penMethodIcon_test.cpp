/*
 * Checks which icon number a mode gets, with unknown modes falling back to the pen's 48, and that
 * drawing scales the icon into the mode's own cell of a strip.
 */
#include "core/brush/penMethodIcon.h"
#include "core/materials/materialFixtures.h"

#include <gtest/gtest.h>

#include <map>

namespace morvane {
namespace {

TEST(PenMethodIcon, ModesShareIconsAndUnknownModesShowThePen) {
    EXPECT_EQ(penMethodIconNumber(0), 48);
    EXPECT_EQ(penMethodIconNumber(13), 50);
    EXPECT_EQ(penMethodIconNumber(2), 50);
    EXPECT_EQ(penMethodIconNumber(15), 60);
    EXPECT_EQ(penMethodIconNumber(16), 48);
    EXPECT_EQ(penMethodIconNumber(-1), 48);
}

TEST(PenMethodIcon, DrawnIntoItsCellOfTheStrip) {
    std::map<std::int32_t, Dib32> icons;
    colourImage(icons[50], 16, 16, [](std::int32_t, std::int32_t) { return 0xFF2040A0u; });
    // Returns null for a number without an icon, which drawPenMethodIcon answers by clearing the
    // cell.
    const BuiltInIconSource source = [&](std::int32_t n) -> const Dib32 * {
        const auto it = icons.find(n);
        return it == icons.end() ? nullptr : &it->second;
    };
    Dib32 strip;
    colourImage(strip, 8 * 16, 8, [](std::int32_t, std::int32_t) { return 0xFFFFFFFFu; });
    ASSERT_TRUE(drawPenMethodIcon(strip, Size{8, 8}, 13, source));
    // Cell 13 covers x from 104 to 111. The next two checks read 103 and 112, the nearest columns
    // outside it.
    EXPECT_EQ(pixel32(strip, 13 * 8 + 3, 3), 0xFF2040A0u);
    EXPECT_EQ(pixel32(strip, 12 * 8 + 7, 3), 0xFFFFFFFFu);
    EXPECT_EQ(pixel32(strip, 14 * 8, 3), 0xFFFFFFFFu);
    // No icon for the pen: its cell is emptied.
    ASSERT_TRUE(drawPenMethodIcon(strip, Size{8, 8}, 0, source));
    EXPECT_EQ(pixel32(strip, 4, 4), 0u);
}

} // namespace
} // namespace morvane
