/*
 * Checks how a key entry is rewritten for a keyboard layout, how it is shown as text, and how key
 * codes are sorted into groups. An entry flagged kCharacter holds a character in its key field;
 * normalize() turns it into a key code plus modifiers where the layout allows, and remembers the
 * character so that another layout can find the key again. keyText() accepts entries in either
 * form.
 */
#include "core/app/shortcutEntry.h"
#include "platform/keyboardLayout.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

constexpr std::uint16_t kCtrl = ShortcutEntry::kCtrl;
constexpr std::uint16_t kShift = ShortcutEntry::kShift;
constexpr std::uint16_t kAlt = ShortcutEntry::kAlt;
constexpr std::uint16_t kChar = ShortcutEntry::kCharacter;
constexpr std::uint16_t kRemembered = ShortcutEntry::kRememberedChar;

// Category and item are the same throughout, as the cases differ only in key, flags and character.
ShortcutEntry entry(std::uint16_t key, std::uint16_t flags, std::uint16_t character = 0) {
    ShortcutEntry e;
    e.key = key;
    e.flags = flags;
    e.category = 5;
    e.item = 28;
    e.character = character;
    return e;
}

// The remembered character is the one the key gives without Shift. On the US layout ':' becomes
// key 0xBA with Shift and remembers ';', while the Japanese layout has ';' on 0xBB. That memory
// lets an entry saved as 0xBB with ';' move to 0xBA on a US keyboard. The change also runs the
// other way: key 0xBD with Ctrl turns into the character '-'.
TEST(ShortcutEntry, NormalisesForTheKeyboardInUse) {
    const KeyboardLayout &us = KeyboardLayout::us();
    const KeyboardLayout &jp = KeyboardLayout::japanese106();
    const struct {
        const char *name;
        const KeyboardLayout &layout;
        ShortcutEntry in, out;
    } cases[] = {
        {"bracket character becomes its key", us, entry('[', kChar), entry(0xDB, kRemembered, '[')},
        {"Alt keeps its modifier on the key", us, entry('[', kChar | kAlt),
         entry(0xDB, kAlt | kRemembered, '[')},
        {"colon is Shift with the semicolon key (US)", us, entry(':', kChar),
         entry(0xBA, kShift | kRemembered, ';')},
        {"colon is Shift with the semicolon key (JP)", jp, entry(':', kChar),
         entry(0xBB, kShift | kRemembered, ';')},
        {"closing brace is Shift with the bracket key", us, entry('}', kChar),
         entry(0xDD, kShift | kRemembered, ']')},
        {"greater-than is Shift with the keypad point", us, entry('>', kChar), entry(0x6E, kShift)},
        {"at sign alone stays a character", us, entry('@', kChar), entry('@', kChar)},
        {"at sign with Ctrl becomes its key (JP)", jp, entry('@', kChar | kCtrl),
         entry(0xC0, kCtrl | kRemembered, '@')},
        {"grave accent stays a character", us, entry('`', kChar), entry('`', kChar)},
        {"minus stays a character", us, entry('-', kChar), entry('-', kChar)},
        {"a remembered key moves to the other layout", us, entry(0xBB, kRemembered, ';'),
         entry(0xBA, kRemembered, ';')},
        {"a punctuation key found by its layout character", jp, entry(0xDD, 0),
         entry(0xDD, kRemembered, ']')},
        {"a punctuation key found by what it types", us, entry(0xBD, kCtrl),
         entry('-', kCtrl | kChar)},
        {"letters are left alone", us, entry(0x41, kCtrl | kShift), entry(0x41, kCtrl | kShift)},
        {"the empty entry stays empty", us, entry(0, 0), entry(0, 0)},
    };
    for (const auto &c : cases) {
        ShortcutEntry e = c.in;
        e.normalize(c.layout);
        EXPECT_EQ(e, c.out) << c.name << ": key " << std::hex << e.key << " flags " << e.flags
                            << " char " << e.character;
        // Entries are saved in normalised form and normalised again after loading, so a second
        // pass on the same layout must change nothing.
        ShortcutEntry again = e;
        again.normalize(c.layout);
        EXPECT_EQ(again, e) << c.name << " is not stable";
    }
}

// Modifiers appear in the order Ctrl, Shift, Alt. A character entry is quoted and a key entry is
// not, so '[' and key 0xDB stay distinguishable. Codes such as 0x05 and 0x9F, which have no name,
// are shown as two hex digits.
TEST(ShortcutEntry, KeyTexts) {
    const KeyboardLayout &us = KeyboardLayout::us();
    const struct {
        ShortcutEntry e;
        const char *text;
    } cases[] = {
        {entry(0x4E, kCtrl | kShift), "Ctrl+Shift+N"},
        {entry('[', kChar | kAlt), "Alt+'['"},
        {entry(0x78, 0), "F9"},
        {entry(0x25, kShift), "Shift+←"},
        {entry(0x6B, kCtrl | kShift | kAlt), "Ctrl+Shift+Alt++"},
        {entry(0x05, 0), "(0x05)"},
        {entry(0x9F, 0), "(0x9f)"},
        {entry(0xDB, kRemembered, '['), "["},
        {entry(0xE5, 0), "(?]"},
        {entry(0xB1, kChar), "'ｱ'"},
    };
    for (const auto &c : cases) {
        // The old content shows that keyText() replaces the string and does not append to it.
        std::string text = "old";
        EXPECT_TRUE(c.e.keyText(text, us));
        EXPECT_EQ(text, c.text);
    }
    std::string text;
    // Without a key the modifiers are dropped: the result is false, yet the text is still set to a
    // placeholder.
    EXPECT_FALSE(entry(0, kCtrl).keyText(text, us));
    EXPECT_EQ(text, "--");
}

// Group 0 means that the code belongs to no group, and a group number out of range gives an empty
// name, not a null pointer.
TEST(ShortcutEntry, KeyGroups) {
    EXPECT_EQ(keyGroup(0x41), 2);
    EXPECT_EQ(keyGroup(0x63), 6);
    EXPECT_EQ(keyGroup(0x1C), 8);
    EXPECT_EQ(keyGroup(0x3A), 0);
    EXPECT_EQ(keyGroup(0xDB), 0);
    EXPECT_STREQ(keyGroupName(4), "特殊・記号");
    EXPECT_STREQ(keyGroupName(10), "");
}

} // namespace
} // namespace morvane
