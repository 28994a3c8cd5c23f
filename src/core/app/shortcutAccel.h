#pragma once

#include "core/app/shortcutEntry.h"

#include <cstdint>
#include <span>
#include <vector>

namespace morvane {

class KeyboardLayout;

// One accelerator row: a key (a key code, or a character for rows without kVirtKey) with its
// modifiers, and the command id it sends.
struct AccelRow {
    static constexpr std::uint8_t kVirtKey = 0x01;
    static constexpr std::uint8_t kNoInvert = 0x02;
    static constexpr std::uint8_t kShift = 0x04;
    static constexpr std::uint8_t kControl = 0x08;
    static constexpr std::uint8_t kAlt = 0x10;

    std::uint8_t fVirt = 0;
    std::uint16_t key = 0;
    std::uint16_t command = 0;

    bool operator==(const AccelRow &) const = default;
};

// A key press as the accelerators see it: the key code of the pressed key, the character it
// types (0 for none) and the modifiers held.
struct KeyStroke {
    std::uint16_t vk = 0;
    std::uint32_t character = 0;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};

// The accelerator rows of the entries, in their order: entries outside the catalogue or on an
// empty slot give none. Rows bound to the keypad's '-', '.' or '/' get a twin for the main key
// that types the same character when that key needs no modifier. Empty when no row is kept.
std::vector<AccelRow> buildShortcutAccel(std::span<const ShortcutEntry> entries,
                                         const KeyboardLayout &layout);

// The command of the first row the key press fires, 0 for none. Key-code rows match the key
// and exactly the modifiers held; character rows match the typed character, Alt held or not
// as the row says, whatever Ctrl and Shift are.
std::uint16_t translateAccel(std::span<const AccelRow> rows, const KeyStroke &stroke);

} // namespace morvane
