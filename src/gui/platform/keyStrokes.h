#pragma once

#include "core/app/shortcutAccel.h"

class QKeyEvent;

namespace morvane {

class KeyboardLayout;

// The Windows virtual-key code of a Qt key: letters, digits, function and editing keys by
// their fixed codes, the keypad by the keypad modifier, and the punctuation keys by the key
// that types their character on the layout. 0 for a key without one.
std::uint16_t virtualKeyOf(int qtKey, bool keypad, const KeyboardLayout &layout);

// A key press as the accelerators see it: its key code, the character it types (ASCII, or
// the single-byte code of a half-width katakana) and the modifiers held.
KeyStroke keyStrokeOf(const QKeyEvent &event, const KeyboardLayout &layout);

} // namespace morvane
