#pragma once

#include <cstdint>
#include <string>

namespace morvane {

class KeyboardLayout;

// One keyboard shortcut: a key with its modifiers bound to one action of the shortcut
// catalogue, by category and slot. The 16 bytes are also the record of the shortcut set files
// (little-endian, in this order).
struct ShortcutEntry {
    // Flag bits.
    static constexpr std::uint16_t kCtrl = 0x0001;
    static constexpr std::uint16_t kShift = 0x0002;
    static constexpr std::uint16_t kAlt = 0x0004;
    // The key is a character, matched as typed, not a key code.
    static constexpr std::uint16_t kCharacter = 0x0080;
    // The character field holds the character this key types on the layout it was bound on.
    static constexpr std::uint16_t kRememberedChar = 0x0100;
    static constexpr std::uint16_t kModifiers = kCtrl | kShift | kAlt;

    // A virtual-key code 0x01..0xFF (with the shift state of a key scan in the high byte when
    // it came from one), or the character of a character entry; 0 is an empty entry.
    std::uint16_t key = 0;
    std::uint16_t flags = 0;
    std::uint16_t category = 0;
    std::uint16_t item = 0;
    std::uint16_t character = 0;
    std::uint16_t reserved16 = 0;
    std::uint32_t reserved32 = 0;

    bool operator==(const ShortcutEntry &) const = default;

    bool empty() const { return key == 0; }
    bool isCharacter() const { return (flags & kCharacter) != 0; }

    // Rewrites the entry for the keyboard layout: keys of the layout-dependent punctuation
    // are found again from the character they type, and the characters that need a modifier
    // or a key code to fire with modifiers become key-code entries that remember their
    // character. Entries are stored and saved in this form.
    void normalize(const KeyboardLayout &layout);
    // "Ctrl+Shift+N", "Alt+'['", "F9": the modifiers, then the key's name or the quoted
    // character. "--" and false for an empty entry.
    bool keyText(std::string &out, const KeyboardLayout &layout) const;
};

static_assert(sizeof(ShortcutEntry) == 16);

// The name of a key code: the key-name table below 0xA0; above it, the layout character the
// key types; else "(?]".
std::string keyName(std::uint32_t code, const KeyboardLayout &layout);
// The group of a key code below 0xA0 in the key-name table (0 reserved .. 9 other), else 0.
std::int32_t keyGroup(std::uint32_t code);
// The names of the key groups 0..9 as the shortcut editor lists them; empty outside.
const char *keyGroupName(std::int32_t group);

} // namespace morvane
