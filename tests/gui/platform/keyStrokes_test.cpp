/*
 * Pins down how Qt key input becomes the program's own key strokes. A Qt key, a keypad flag and a
 * keyboard layout together give a virtual key code, and a whole QKeyEvent gives that code with its
 * character and modifier flags. The layout matters because Qt reports the symbol typed while the
 * code names the physical key, so the choice between the US and Japanese keyboards, read from a
 * list of X layouts, is tested as well.
 */
#include "gui/platform/keyStrokes.h"
#include "gui/platform/x11KeyboardLayout.h"
#include "platform/keyboardLayout.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace morvane {
namespace {

using Kind = KeyboardLayout::Kind;

TEST(KeyStrokes, QtKeysToKeyCodes) {
    const struct {
        const char *name;
        Kind layout;
        int key;
        // Qt uses one key value for both places on the keyboard, so this flag alone tells them
        // apart: Key_7 gives 0x37 on the main row and 0x67 on the keypad.
        bool keypad;
        // 0 is the answer for a key that has no code.
        std::uint16_t vk;
    } cases[] = {
        {"letter", Kind::Us, Qt::Key_Q, false, 0x51},
        {"digit", Kind::Us, Qt::Key_7, false, 0x37},
        {"keypad digit", Kind::Us, Qt::Key_7, true, 0x67},
        {"keypad minus", Kind::Us, Qt::Key_Minus, true, 0x6D},
        {"main minus", Kind::Us, Qt::Key_Minus, false, 0xBD},
        {"keypad point", Kind::Japanese106, Qt::Key_Period, true, 0x6E},
        {"keypad plus", Kind::Us, Qt::Key_Plus, true, 0x6B},
        {"main plus is Shift with '=' (US)", Kind::Us, Qt::Key_Plus, false, 0xBB},
        {"main plus is Shift with ';' (JP)", Kind::Japanese106, Qt::Key_Plus, false, 0xBB},
        {"colon (US)", Kind::Us, Qt::Key_Colon, false, 0xBA},
        {"at sign (US) is the 2 key", Kind::Us, Qt::Key_At, false, 0x32},
        {"at sign (JP) has its key", Kind::Japanese106, Qt::Key_At, false, 0xC0},
        {"bracket", Kind::Japanese106, Qt::Key_BracketLeft, false, 0xDB},
        {"yen key", Kind::Japanese106, Qt::Key_yen, false, 0xDC},
        {"underscore key (JP)", Kind::Japanese106, Qt::Key_Underscore, false, 0xE2},
        {"F9", Kind::Us, Qt::Key_F9, false, 0x78},
        {"F24", Kind::Us, Qt::Key_F24, false, 0x87},
        {"Page Up", Kind::Us, Qt::Key_PageUp, false, 0x21},
        {"keypad Home", Kind::Us, Qt::Key_Home, true, 0x24},
        {"Insert", Kind::Us, Qt::Key_Insert, false, 0x2D},
        {"conversion key", Kind::Japanese106, Qt::Key_Henkan, false, 0x1C},
        {"no code", Kind::Us, Qt::Key_VolumeUp, false, 0},
    };
    for (const auto &c : cases) {
        const KeyboardLayout &layout =
            c.layout == Kind::Us ? KeyboardLayout::us() : KeyboardLayout::japanese106();
        EXPECT_EQ(virtualKeyOf(c.key, c.keypad, layout), c.vk) << c.name;
    }
}

TEST(KeyStrokes, EventsCarryKeyCharacterAndModifiers) {
    const KeyboardLayout &us = KeyboardLayout::us();
    // With Ctrl held the event's text is the control character 0x1A; the stroke carries it
    // unchanged beside the code of the Z key.
    const QKeyEvent ctrlZ(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
    const KeyStroke z = keyStrokeOf(ctrlZ, us);
    EXPECT_EQ(z.vk, 0x5A);
    EXPECT_EQ(z.character, 0x1Au);
    EXPECT_TRUE(z.ctrl);
    EXPECT_FALSE(z.shift || z.alt);

    // Shift and Alt must not disturb the keypad code, and the keypad modifier itself must not show
    // up as Ctrl.
    const QKeyEvent padMinus(QEvent::KeyPress, Qt::Key_Minus,
                             Qt::KeypadModifier | Qt::ShiftModifier | Qt::AltModifier,
                             QStringLiteral("-"));
    const KeyStroke m = keyStrokeOf(padMinus, us);
    EXPECT_EQ(m.vk, 0x6D);
    EXPECT_EQ(m.character, static_cast<std::uint32_t>('-'));
    EXPECT_TRUE(m.shift && m.alt);
    EXPECT_FALSE(m.ctrl);

    // An event with no key value still delivers its text: half-width katakana U+FF71 becomes 0xB1,
    // its single-byte code in Shift JIS.
    const QKeyEvent kana(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0xFF71)));
    EXPECT_EQ(keyStrokeOf(kana, us).character, 0xB1u);
}

TEST(KeyStrokes, TheKeyboardFromTheXLayoutList) {
    // The first layout in the list decides, so "us,jp" is a US keyboard; an unknown or empty list
    // also falls back to US.
    EXPECT_EQ(keyboardKindOfLayouts("jp"), Kind::Japanese106);
    EXPECT_EQ(keyboardKindOfLayouts("jp,us"), Kind::Japanese106);
    EXPECT_EQ(keyboardKindOfLayouts("us,jp"), Kind::Us);
    EXPECT_EQ(keyboardKindOfLayouts("de"), Kind::Us);
    EXPECT_EQ(keyboardKindOfLayouts(""), Kind::Us);
    // Offscreen there is no X server to ask.
    EXPECT_FALSE(readX11KeyboardLayout().has_value());
}

} // namespace
} // namespace morvane
