/*
 * Checks the two keyboard layouts in both directions, from a character to the key code that types
 * it and from a key code back to its character. Two tables drive this through one helper that
 * picks the layout. The last test changes the active layout, which is shared state, and sets it
 * back to Us so that tests run later in the same process find it as before.
 */
#include "platform/keyboardLayout.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using Kind = KeyboardLayout::Kind;

const KeyboardLayout &layoutOf(Kind kind) {
    return kind == Kind::Us ? KeyboardLayout::us() : KeyboardLayout::japanese106();
}

TEST(KeyboardLayout, KeysThatTypeACharacter) {
    // Bit 0x100 marks a character typed with Shift: 'Z' is key 0x5A, so 0x15A, while 'a' is plain
    // 0x41. The same character moves between layouts: ':' is 0x1BA on Us but 0xBA on Japanese106.
    const struct {
        Kind layout;
        char c;
        std::uint16_t scan;
    } cases[] = {
        {Kind::Us, 'a', 0x41},
        {Kind::Us, 'Z', 0x15A},
        {Kind::Us, '7', 0x37},
        {Kind::Us, '@', 0x132},
        {Kind::Us, '*', 0x138},
        {Kind::Us, '[', 0xDB},
        {Kind::Us, ';', 0xBA},
        {Kind::Us, ':', 0x1BA},
        {Kind::Us, '-', 0xBD},
        {Kind::Us, '+', 0x1BB},
        {Kind::Us, '`', 0xC0},
        {Kind::Us, '\'', 0xDE},
        {Kind::Japanese106, '@', 0xC0},
        {Kind::Japanese106, '*', 0x1BA},
        {Kind::Japanese106, ';', 0xBB},
        {Kind::Japanese106, ':', 0xBA},
        {Kind::Japanese106, '^', 0xDE},
        {Kind::Japanese106, '"', 0x132},
        {Kind::Japanese106, '=', 0x1BD},
        {Kind::Japanese106, '_', 0x1E2},
        {Kind::Japanese106, '[', 0xDB},
        {Kind::Japanese106, '\\', 0xDC},
        {Kind::Us, '\x80', KeyboardLayout::kNoKey},
        {Kind::Us, '\x01', KeyboardLayout::kNoKey},
    };
    for (const auto &c : cases)
        EXPECT_EQ(layoutOf(c.layout).keyScan(c.c), c.scan) << "'" << c.c << "'";
}

TEST(KeyboardLayout, CharactersAKeyTypes) {
    // Letters come back in upper case and 0 means no character. 0x1BA still carries the Shift bit,
    // so it is no key code and gives 0, although 0xBA gives ';'.
    const struct {
        Kind layout;
        std::uint32_t vk;
        std::uint32_t c;
    } cases[] = {
        {Kind::Us, 0x41, 'A'},
        {Kind::Us, 0x35, '5'},
        {Kind::Us, 0x63, '3'},
        {Kind::Us, 0x6D, '-'},
        {Kind::Us, 0xBA, ';'},
        {Kind::Us, 0xC0, '`'},
        {Kind::Us, 0xE2, 0},
        {Kind::Us, 0x70, 0},
        {Kind::Us, 0x20, ' '},
        {Kind::Japanese106, 0xBA, ':'},
        {Kind::Japanese106, 0xBB, ';'},
        {Kind::Japanese106, 0xC0, '@'},
        {Kind::Japanese106, 0xDE, '^'},
        {Kind::Japanese106, 0xE2, '\\'},
        {Kind::Us, 0x1BA, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(layoutOf(c.layout).keyChar(c.vk), c.c) << std::hex << c.vk;
}

TEST(KeyboardLayout, TheActiveLayoutIsSetByTheDesktop) {
    EXPECT_EQ(activeKeyboardLayout().kind(), Kind::Us);
    setActiveKeyboardLayout(Kind::Japanese106);
    EXPECT_EQ(activeKeyboardLayout().kind(), Kind::Japanese106);
    setActiveKeyboardLayout(Kind::Us);
}

} // namespace
} // namespace morvane
