/*
 * Follows a key press to its command. Shortcut entries are first normalised for a keyboard layout,
 * then buildShortcutAccel turns them into rows for that layout, and translateAccel looks up a
 * stroke in the rows and returns the command id, or 0 when nothing matches. Some keypad keys also
 * get a twin row for the matching key of the main block. The order of the rows matters, because
 * the first match wins.
 */
#include "core/app/shortcutAccel.h"
#include "core/app/shortcutCatalogue.h"
#include "platform/keyboardLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace morvane {
namespace {

using Kind = KeyboardLayout::Kind;

// The built-in set as the program holds it after start-up on a layout.
std::vector<ShortcutEntry> normalisedBuiltIns(const KeyboardLayout &layout) {
    // Copied because normalize changes the entries in place. The layout given here must be the one
    // the rows are later built for.
    const auto builtIn = builtInShortcuts();
    std::vector<ShortcutEntry> entries(builtIn.begin(), builtIn.end());
    for (ShortcutEntry &e : entries)
        e.normalize(layout);
    return entries;
}

// A stroke carries both the key code and the typed character, since a row may match on either one.
KeyStroke key(std::uint16_t vk, std::uint32_t character = 0, bool ctrl = false, bool shift = false,
              bool alt = false) {
    return {vk, character, ctrl, shift, alt};
}

TEST(ShortcutAccel, BuiltInKeysSendTheirCommandsOnBothLayouts) {
    // Strokes with modifiers show which way a row matches: Alt with the bracket key carries no
    // character and Ctrl with the closing one carries 0x1D, so both can only be found by key code.
    // The at sign is matched as a character, so the Shift needed to type it on the US layout does
    // not count, while Alt does.
    const struct {
        const char *name;
        Kind layout;
        KeyStroke stroke;
        std::uint16_t command;
    } cases[] = {
        {"Ctrl+Z undoes", Kind::Us, key(0x5A, 0x1A, true), 57643},
        {"Z alone picks the tool of row 17", Kind::Us, key(0x5A, 'z'), 38912 + 17},
        {"Shift+Z is not bound", Kind::Us, key(0x5A, 'Z', false, true), 0},
        {"keypad minus toggles pen method 7", Kind::Us, key(0x6D, '-'), 39239},
        {"main minus is its twin (US)", Kind::Us, key(0xBD, '-'), 39239},
        {"main minus is its twin (JP)", Kind::Japanese106, key(0xBD, '-'), 39239},
        {"Shift with the main minus", Kind::Us, key(0xBD, '_', false, true), 39240},
        {"Ctrl with the main minus zooms out", Kind::Us, key(0xBD, 0, true), 32772},
        {"keypad plus zooms in with Ctrl", Kind::Us, key(0x6B, 0, true), 32771},
        {"the main plus has no twin", Kind::Us, key(0xBB, 0, true, true), 0},
        {"the bracket key (US)", Kind::Us, key(0xDB, '['), 32937},
        {"the bracket key (JP)", Kind::Japanese106, key(0xDB, '['), 32937},
        {"Alt with the bracket key", Kind::Us, key(0xDB, 0, false, false, true), 33134},
        {"Ctrl with the closing bracket", Kind::Us, key(0xDD, 0x1D, true), 33133},
        {"at sign typed with Shift (US)", Kind::Us, key(0x32, '@', false, true), 38912 + 12},
        {"at sign key (JP)", Kind::Japanese106, key(0xC0, '@'), 38912 + 12},
        {"at sign with Alt is not the same", Kind::Japanese106, key(0xC0, '@', false, false, true),
         0},
        {"keypad slash protects opacity", Kind::Us, key(0x6F, '/'), 32924},
        {"main slash is its twin", Kind::Us, key(0xBF, '/'), 32924},
        {"F10", Kind::Us, key(0x79), 32890},
        {"nothing for an unbound key", Kind::Us, key(0x7B), 0},
    };
    for (const auto &c : cases) {
        const KeyboardLayout &layout =
            c.layout == Kind::Us ? KeyboardLayout::us() : KeyboardLayout::japanese106();
        const auto entries = normalisedBuiltIns(layout);
        const auto rows = buildShortcutAccel(entries, layout);
        EXPECT_EQ(translateAccel(rows, c.stroke), c.command) << c.name;
    }
}

TEST(ShortcutAccel, RowsFollowTheEntriesAndTwinsComeLast) {
    const KeyboardLayout &us = KeyboardLayout::us();
    // Seven entries, of which two lead to no command and are dropped. The five kept give one row
    // each in their own order, and the three keypad entries add a twin each, which makes eight
    // rows.
    const std::vector<ShortcutEntry> entries = {
        {0x6D, 0, 2, 79},                        // keypad '-'
        {0x41, ShortcutEntry::kCtrl, 99, 0},     // outside the catalogue: dropped
        {0x41, ShortcutEntry::kCtrl, 4, 3},      // empty slot: dropped
        {0, 0, 4, 8},                            // empty entry of a valid slot: kept
        {0x6E, ShortcutEntry::kShift, 5, 0},     // keypad '.' with Shift
        {'@', ShortcutEntry::kCharacter, 1, 17}, // a character row
        {0x6D, ShortcutEntry::kAlt, 4, 9},       // keypad '-' again
    };
    const auto rows = buildShortcutAccel(entries, us);
    constexpr std::uint8_t V = AccelRow::kVirtKey | AccelRow::kNoInvert;
    // A twin keeps the command and modifiers of its entry and changes only the key: 0x6D becomes
    // 0xBD and 0x6E becomes 0xBE. Standing after all the entries' own rows, twins give way to an
    // entry that binds the main key itself.
    const std::vector<AccelRow> expected = {
        {V, 0x6D, 39239},
        {V, 0, 57643},
        {V | AccelRow::kShift, 0x6E, 32966},
        {AccelRow::kNoInvert, '@', 38924},
        {V | AccelRow::kAlt, 0x6D, 32787},
        {V, 0xBD, 39239},
        {V | AccelRow::kAlt, 0xBD, 32787},
        {V | AccelRow::kShift, 0xBE, 32966},
    };
    EXPECT_EQ(rows, expected);
}

TEST(ShortcutAccel, TheFirstOfTwoBindingsOfOneKeyWins) {
    // Both bindings keep their rows; the choice falls only in the lookup, which stops at slot 8's
    // command, 57643, before reaching slot 9's.
    const std::vector<ShortcutEntry> entries = {{0x41, 0, 4, 8}, {0x41, 0, 4, 9}};
    const auto rows = buildShortcutAccel(entries, KeyboardLayout::us());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(translateAccel(rows, key(0x41, 'a')), 57643);
}

TEST(ShortcutAccel, ManyKeypadBindingsGetEveryTwin) {
    // More twins than the rows' spare room of old: every one is kept.
    std::vector<ShortcutEntry> entries(100, ShortcutEntry{0x6F, 0, 4, 8});
    const auto rows = buildShortcutAccel(entries, KeyboardLayout::us());
    // 100 own rows and 100 twins: identical bindings are not merged.
    EXPECT_EQ(rows.size(), 200u);
    EXPECT_EQ(
        std::count_if(rows.begin(), rows.end(), [](const AccelRow &r) { return r.key == 0xBF; }),
        100);
}

TEST(ShortcutAccel, NoRowsWithoutBoundEntries) {
    EXPECT_TRUE(buildShortcutAccel({}, KeyboardLayout::us()).empty());
    // Slot 10 of category 0 and category 30 lead to no command, so entries that do hold a key
    // still give no rows.
    const std::vector<ShortcutEntry> unbound = {{0x41, 0, 0, 10}, {0x42, 0, 30, 0}};
    EXPECT_TRUE(buildShortcutAccel(unbound, KeyboardLayout::us()).empty());
}

} // namespace
} // namespace morvane
