/*
 * Checks the default palette and the foreground and background slots, from single changes to the
 * chips that the user presses. ColorSlots owns the colours, the palette and the HSV values, and
 * passes changes on to one observer, which a Recorder stands in for here. ColorChipsHandler keeps
 * no colours of its own: it turns a position into a zone and a press into a change of the slots
 * given to it.
 */
#include "core/app/colorChipsHandler.h"
#include "core/app/colorSlots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

// Records the change sequence as the colour windows and materials would see it.
struct Recorder : ColorSlotsObserver {
    std::vector<std::string> calls;
    // Starts at -2 because -1 is what find returns for a colour that is not in the palette.
    std::int32_t selected = -2;
    std::uint32_t start = 0, end = 0;
    bool withOpacity = false;

    void refreshColorWindows() override { calls.push_back("windows"); }
    void followForeground(std::int32_t index) override {
        calls.push_back("palette");
        selected = index;
    }
    void updateGradient(std::uint32_t s, std::uint32_t e, bool opacity, std::uint32_t,
                        std::uint32_t) override {
        calls.push_back("gradient");
        start = s;
        end = e;
        withOpacity = opacity;
    }
    void colorsChanged(std::uint32_t, std::uint32_t) override { calls.push_back("changed"); }
};

// Red steps with each entry, green with every 8th and blue with every 64th, which makes 8 x 8 x 4
// = 256 colours.
TEST(ColorPalette, DefaultSetRunsRedFastestThroughItsLevels) {
    ColorPalette p(16, 24, 16, 8);
    EXPECT_EQ(p.fillDefault(), 256);
    ASSERT_EQ(p.entries.size(), 256u);
    EXPECT_EQ(p.entries[0].color, 0x000000u);
    EXPECT_EQ(p.entries[1].color, 0x3F0000u);  // red 63
    EXPECT_EQ(p.entries[8].color, 0x003F00u);  // green 63
    EXPECT_EQ(p.entries[64].color, 0x00007Fu); // blue 127
    EXPECT_EQ(p.entries[255].color, 0xFFFFFFu);
    EXPECT_EQ(p.find(0x00007F), 64);
    EXPECT_EQ(p.find(0x01000000), -1); // the tag byte counts
}

TEST(ColorSlots, SettingsRoundTripWithClampedFilters) {
    ColorSlots slots;
    Recorder rec;
    slots.setObserver(&rec);
    // The last two values are the open and save filters, which are clamped: 7 becomes 4 and -2
    // becomes 0. init also reports the new colours, once and in a fixed order.
    slots.init({0x123456, 0xABCDEF, "/home/u/pal", 7, -2});
    EXPECT_EQ(slots.foreground, 0x123456u);
    EXPECT_EQ(slots.background, 0xABCDEFu);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"windows", "palette", "gradient", "changed"}));
    ColorSlotSettings out;
    slots.storeSettings(out);
    EXPECT_EQ(out.colFg, 0x123456u);
    EXPECT_EQ(out.colBg, 0xABCDEFu);
    EXPECT_EQ(out.palPath, "/home/u/pal");
    EXPECT_EQ(out.palOpenFilter, 4);
    EXPECT_EQ(out.palSaveFilter, 0);
}

TEST(ColorSlots, ColorPairSwapsRedAndBlueAndSwapKeepsColourSpacesInStep) {
    ColorSlots slots;
    Recorder rec;
    slots.setObserver(&rec);
    // The pair comes in with red in the lowest byte, whereas the slots keep red in the highest of
    // the three, so 0x0000FF is stored as 0xFF0000.
    EXPECT_TRUE(slots.setColorPair(0x0000FF, 0xFF0000));
    EXPECT_EQ(slots.foreground, 0xFF0000u); // red
    EXPECT_EQ(slots.background, 0x0000FFu); // blue
    EXPECT_EQ(rec.selected, slots.palette.find(0xFF0000));
    EXPECT_EQ(slots.hsv.hue, 0);
    EXPECT_EQ(slots.hsv.saturation, 255 << 16);

    slots.hsv.hue = 200 << 16; // a hue the HSV window kept for a grey
    // The swap works out the hue from the new foreground, 240 degrees for blue, in 16.16 fixed
    // point. The 200 set above is not kept for the way back: the second swap gives 0 for red.
    slots.swap();
    EXPECT_EQ(slots.foreground, 0x0000FFu);
    EXPECT_EQ(slots.hsv.hue, 240 << 16);
    slots.swap();
    EXPECT_EQ(slots.foreground, 0xFF0000u);
    EXPECT_EQ(slots.background, 0x0000FFu);
    EXPECT_EQ(slots.hsv.hue, 0);
}

TEST(ColorSlots, TwoColourGradientFollowsItsSettings) {
    struct Case {
        const char *name;
        TwoColorGradientSettings settings;
        std::uint32_t start, end;
    };
    // The settings are the start and end opacity in percent, the opacity switch, the one-colour
    // switch and the reversed direction. An opacity of 0 gives alpha 0x02, not 0, and 100 gives
    // 0xFF. Reversing exchanges the colours while the alphas stay at their ends. With the opacity
    // switch off, the one-colour setting has no effect, so the start stays blue, and the alphas
    // are still passed on.
    const Case cases[] = {
        {"background to foreground, opaque",
         {100, 100, true, false, false},
         0xFF0000FFu,
         0xFFFF0000u},
        {"opacities of both ends", {0, 50, true, false, false}, 0x020000FFu, 0x82FF0000u},
        {"one colour ramp", {10, 100, true, true, false}, 0x1CFF0000u, 0xFFFF0000u},
        {"one colour needs the opacity switch",
         {10, 100, false, true, false},
         0x1C0000FFu,
         0xFFFF0000u},
        {"foreground to background keeps the opacities in place",
         {0, 100, true, false, true},
         0x02FF0000u,
         0xFF0000FFu},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ColorSlots slots;
        Recorder rec;
        slots.setObserver(&rec);
        slots.setGradientSettings(c.settings);
        // Assigning the fields directly notifies nobody, so updateGradient has to be called to
        // reach the recorder.
        slots.foreground = 0xFF0000;
        slots.background = 0x0000FF;
        slots.updateGradient();
        EXPECT_EQ(rec.start, c.start);
        EXPECT_EQ(rec.end, c.end);
        EXPECT_EQ(rec.withOpacity, c.settings.gradEnbOpaque);
    }
}

TEST(ColorChipsHandler, ZonesAndPresses) {
    ColorSlots slots;
    slots.foreground = 0x111111;
    slots.background = 0x222222;
    ColorChipsHandler chips(slots);
    // This point lies in both chips, so its zone depends on which one is in front; the same point
    // gives 1 after the chips change places.
    EXPECT_EQ(chips.zoneAt(15, 15), 0); // A in front wins the overlap
    EXPECT_EQ(chips.zoneAt(40, 30), 1);
    EXPECT_EQ(chips.zoneAt(5, 28), 2);
    EXPECT_EQ(chips.zoneAt(35, 2), 3);

    const std::array<std::uint32_t, 3> fg{0x0000FF, 0x00FF00, 0xFF0000};
    const std::array<std::uint32_t, 3> bg{0xFFFFFF, 0x000000, 0x808080};
    EXPECT_FALSE(chips.onLeftDown(0, false, false, fg, bg)); // the front chip: nothing
    // The foreground is the colour of the front chip, so bringing B forward makes the former
    // background the foreground.
    EXPECT_TRUE(chips.onLeftDown(1, false, false, fg, bg));  // the back chip comes forward
    EXPECT_EQ(slots.frontIsA, 0);
    EXPECT_EQ(slots.foreground, 0x222222u);
    EXPECT_EQ(chips.zoneAt(15, 15), 1); // B now in front over the overlap
    // The tooltip depends on whether the chip is in front, not on its letter.
    EXPECT_STREQ(colorChipsTooltip(1, slots.frontIsA), colorChipsTooltip(0, 1));

    // With both keys held, the second colours of fg and bg are taken.
    EXPECT_TRUE(chips.onLeftDown(2, true, true, fg, bg)); // Ctrl wins over Shift
    EXPECT_EQ(slots.foreground, 0x00FF00u);
    EXPECT_EQ(slots.background, 0x000000u);
    EXPECT_TRUE(chips.onLeftDown(2, false, true, fg, bg));
    EXPECT_EQ(slots.foreground, 0x0000FFu); // COLORREF red arrives as pixel-order red
    EXPECT_TRUE(chips.onLeftDown(3, false, false, fg, bg));
    EXPECT_EQ(slots.foreground, 0x808080u);
}

} // namespace
} // namespace morvane
