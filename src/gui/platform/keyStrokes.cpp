/*
 * Translates Qt key events into the Windows key codes and single-byte characters that the
 * accelerators compare. keyStrokeOf fills a KeyStroke from one event and asks virtualKeyOf for the
 * code, which tries computed ranges first, then the keypad and fixed tables, and last the keyboard
 * layout. The order matters, since the first match wins.
 */
#include "gui/platform/keyStrokes.h"

#include "platform/keyboardLayout.h"

#include <QKeyEvent>

namespace morvane {

namespace {

struct KeyCode {
    int qtKey;
    std::uint16_t vk;
};

// Keys whose code does not depend on the keyboard.
constexpr KeyCode kFixedKeys[] = {
    {Qt::Key_Backspace, 0x08},
    {Qt::Key_Tab, 0x09},
    {Qt::Key_Backtab, 0x09},
    {Qt::Key_Clear, 0x0C},
    {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0x10},
    {Qt::Key_Control, 0x11},
    {Qt::Key_Alt, 0x12},
    {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},
    {Qt::Key_Kana_Lock, 0x15},
    {Qt::Key_Katakana, 0x15},
    {Qt::Key_Hiragana_Katakana, 0x15},
    {Qt::Key_Kanji, 0x19},
    {Qt::Key_Escape, 0x1B},
    {Qt::Key_Henkan, 0x1C},
    {Qt::Key_Muhenkan, 0x1D},
    {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},
    {Qt::Key_Select, 0x29},
    {Qt::Key_Printer, 0x2A},
    {Qt::Key_Execute, 0x2B},
    {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},
    {Qt::Key_Help, 0x2F},
    {Qt::Key_Meta, 0x5B},
    {Qt::Key_Menu, 0x5D},
    {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},
    // The Japanese keyboard's yen key types '\' in the files' code page.
    {Qt::Key_yen, 0xDC},
};

// The keypad's operators and point.
constexpr KeyCode kKeypadKeys[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},  {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},   {Qt::Key_Comma, 0x6E}, {Qt::Key_Slash, 0x6F},
};

} // namespace

std::uint16_t virtualKeyOf(int qtKey, bool keypad, const KeyboardLayout &layout) {
    // Digits carry the same Qt key on both blocks, so the keypad flag picks the base: 7 gives 0x37
    // on the main row and 0x67 on the keypad.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<std::uint16_t>((keypad ? 0x60 : 0x30) + (qtKey - Qt::Key_0));
    // Qt numbers the letters by their upper-case ASCII codes, which are also their virtual-key
    // codes, so A is 0x41 in both.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<std::uint16_t>(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<std::uint16_t>(0x70 + (qtKey - Qt::Key_F1));
    // Must come before the layout lookup, or the keypad's plus would get the code of the main
    // block's key. Keypad keys missing from this table, such as Enter, go on to the fixed one.
    if (keypad)
        for (const KeyCode &k : kKeypadKeys)
            if (k.qtKey == qtKey)
                return k.vk;
    for (const KeyCode &k : kFixedKeys)
        if (k.qtKey == qtKey)
            return k.vk;
    // A punctuation key is named by the character it types, with or without Shift.
    if (qtKey > 0x20 && qtKey < 0x7F) {
        const std::uint16_t scan = layout.keyScan(static_cast<char>(qtKey));
        // The whole word is compared before masking, as the low byte alone could not tell kNoKey
        // from a real key code.
        if (scan != KeyboardLayout::kNoKey)
            return scan & 0xFF;
    }
    return 0;
}

KeyStroke keyStrokeOf(const QKeyEvent &event, const KeyboardLayout &layout) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    KeyStroke stroke;
    stroke.vk = virtualKeyOf(event.key(), modifiers.testFlag(Qt::KeypadModifier), layout);
    stroke.ctrl = modifiers.testFlag(Qt::ControlModifier);
    stroke.shift = modifiers.testFlag(Qt::ShiftModifier);
    stroke.alt = modifiers.testFlag(Qt::AltModifier);
    const QString text = event.text();
    // Half-width katakana U+FF61 to U+FF9F map in order onto 0xA1 to 0xDF: U+FF71 is 0x10 past the
    // start and gives 0xB1. Any other text, empty or longer than one unit included, leaves
    // character at its initial value.
    if (text.size() == 1) {
        const char16_t c = text.at(0).unicode();
        if (c < 0x80)
            stroke.character = c;
        else if (c >= 0xFF61 && c <= 0xFF9F)
            stroke.character = 0xA1 + (c - 0xFF61);
    }
    return stroke;
}

} // namespace morvane
