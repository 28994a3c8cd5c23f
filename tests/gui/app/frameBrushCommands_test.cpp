/*
 * Checks the density digits, the stroke presets and the colour commands without a window. The
 * command object works directly on the fixture's profile and colour slots, so a test sets those,
 * runs a command by id and reads the result back from them.
 */
#include "core/app/colorSlots.h"
#include "gui/app/frameBrushCommands_p.h"
#include "gui/settings/appProfile.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// A lone digit gives tens, with 0 as 100. A second digit within wait * 100 time units joins the
// first: with wait 5, 1 then 0 gives 10 at 300 but 100 at 500, where the 0 starts afresh. A third
// digit also starts afresh, so 3, 5, 7 ends at 70, and wait 0 joins nothing.
TEST(QuickDensityTest, DigitsTypedWithinTheWaitMakeTwoDigitValues) {
    struct Step {
        std::int32_t key;
        std::int64_t at;
        std::int32_t expected;
    };
    struct Case {
        std::int32_t wait;
        std::vector<Step> steps;
    } cases[] = {
        {5, {{3, 0, 30}}},
        {5, {{3, 0, 30}, {5, 100, 35}}},
        {5, {{0, 0, 100}}},
        {5, {{5, 0, 50}, {0, 499, 50}}},
        {5, {{1, 0, 10}, {0, 300, 10}}},
        {5, {{1, 0, 10}, {0, 500, 100}}},
        {5, {{3, 0, 30}, {5, 100, 35}, {7, 200, 70}}},
        {0, {{3, 0, 30}, {5, 10, 50}}},
    };
    for (const Case &c : cases) {
        // New for each case, as the digit typed last is remembered between calls.
        QuickDensity quick;
        for (const Step &s : c.steps) {
            SCOPED_TRACE(s.at);
            EXPECT_EQ(quick.type(s.key, 1000 + s.at, c.wait), s.expected);
        }
    }
}

class FrameBrushCommandsTest : public ::testing::Test {
protected:
    AppProfile profile;
    ColorSlots colours;
    FrameBrushCommands commands{profile, colours};
};

TEST_F(FrameBrushCommandsTest, StrokePresetsAreSavedValidAndLoadedOnlyWhenEnabled) {
    CommandState state;
    ASSERT_TRUE(commands.commandState(FrameBrushCommands::kPresetLoadFirst, state));
    EXPECT_FALSE(state.enabled);
    // An empty preset through its key leaves the filter alone.
    profile.toolOptions.strokeType = 2;
    EXPECT_TRUE(commands.runCommand(FrameBrushCommands::kPresetLoadFirst));
    EXPECT_EQ(profile.toolOptions.strokeType, 2);

    profile.toolOptions.strokeType = 3;
    profile.toolOptions.filters[3] = {3, 6, 5, 7, 0};
    ASSERT_TRUE(commands.runCommand(FrameBrushCommands::kPresetSaveFirst + 1));
    EXPECT_TRUE(profile.strokePresets[1].enabled);
    // Both the type and the filter's value are changed, so the load has to bring back each of
    // them: type 3 and sub 6.
    profile.toolOptions.strokeType = 0;
    profile.toolOptions.filters[3].sub = 2;
    ASSERT_TRUE(commands.commandState(FrameBrushCommands::kPresetLoadFirst + 1, state));
    EXPECT_TRUE(state.enabled);
    ASSERT_TRUE(commands.runCommand(FrameBrushCommands::kPresetLoadFirst + 1));
    EXPECT_EQ(profile.toolOptions.strokeType, 3);
    EXPECT_EQ(profile.toolOptions.filters[3].sub, 6);

    // A filter whose section count is out of range is not saved.
    profile.toolOptions.filters[4] = {4, 40, 0, 0, 0};
    profile.toolOptions.strokeType = 4;
    // Called directly because its result tells whether the preset was stored; slot 2 must stay
    // disabled after the refusal.
    EXPECT_FALSE(commands.savePreset(2));
    EXPECT_FALSE(profile.strokePresets[2].enabled);
}

TEST_F(FrameBrushCommandsTest, ColourCommandsWaitForAPlayingScript) {
    colours.foreground = 0x112233;
    colours.background = 0xFFFFFF;
    bool playing = true;
    commands.scriptPlaying = [&playing] { return playing; };
    // The command is taken even while the script plays, so the result is true and only the
    // unchanged colour shows that it was held back.
    EXPECT_TRUE(commands.runCommand(FrameBrushCommands::kSwapColours));
    EXPECT_EQ(colours.foreground, 0x112233u);
    playing = false;
    EXPECT_TRUE(commands.runCommand(FrameBrushCommands::kSwapColours));
    EXPECT_EQ(colours.foreground, 0xFFFFFFu);
    profile.colFgDefault[1] = 0x0000FF; // red, as COLORREF
    profile.colBgDefault[1] = 0x000000;
    EXPECT_TRUE(commands.runCommand(FrameBrushCommands::kDefaultColoursFirst + 1));
    // The profile keeps red in the lowest byte and the slots keep it in the highest, so 0x0000FF
    // arrives as 0xFF0000.
    EXPECT_EQ(colours.foreground, 0xFF0000u);
    EXPECT_FALSE(commands.runCommand(32000));
}

} // namespace
} // namespace morvane
