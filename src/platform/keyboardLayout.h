#pragma once

#include <cstdint>

namespace morvane {

// What the keyboard shortcuts need to know of the keyboard in use: which key (a Windows
// virtual-key code, the unit of the shortcut files) types a character, and which character a
// key types. Shortcut files keep key codes, so a binding to the key that types '[' must be
// found again on a keyboard where another key types it. Two layouts are built in, the US
// keyboard and the Japanese 106/109-key keyboard; the desktop picks the active one from the
// window system's keyboard map.
class KeyboardLayout {
public:
    enum class Kind : std::uint8_t { Us, Japanese106 };

    // Bits of the shift state in the high byte of keyScan's result.
    static constexpr std::uint16_t kShiftState = 0x0100;
    static constexpr std::uint16_t kNoKey = 0xFFFF;

    explicit KeyboardLayout(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    // The key that types character c in the low byte and the modifiers it needs in the high
    // byte (1 Shift, 2 Ctrl, 4 Alt); kNoKey when no key of the layout types it.
    std::uint16_t keyScan(char c) const;
    // The character key vk types without modifiers (letters as capitals, keypad keys as
    // their digit or operator); 0 when it types none.
    std::uint32_t keyChar(std::uint32_t vk) const;

    static const KeyboardLayout &us();
    static const KeyboardLayout &japanese106();

private:
    Kind kind_;
};

// The layout the shortcuts are read for; the US layout until the desktop sets another.
const KeyboardLayout &activeKeyboardLayout();
void setActiveKeyboardLayout(KeyboardLayout::Kind kind);

} // namespace morvane
