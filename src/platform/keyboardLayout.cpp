#include "platform/keyboardLayout.h"

#include <array>
#include <atomic>

namespace morvane {

namespace {

using ScanTable = std::array<std::uint16_t, 128>;

constexpr std::uint16_t kShift = KeyboardLayout::kShiftState;

// Characters typed the same way on both keyboards: letters, digits, the space and the
// control keys, and the punctuation keys that did not move.
constexpr ScanTable commonTable() {
    ScanTable t{};
    for (auto &v : t)
        v = KeyboardLayout::kNoKey;
    for (int c = 'a'; c <= 'z'; ++c) {
        t[c] = static_cast<std::uint16_t>(0x41 + (c - 'a'));
        t[c - 'a' + 'A'] = static_cast<std::uint16_t>(kShift | (0x41 + (c - 'a')));
    }
    for (int c = '0'; c <= '9'; ++c)
        t[c] = static_cast<std::uint16_t>(0x30 + (c - '0'));
    t['\b'] = 0x08;
    t['\t'] = 0x09;
    t['\n'] = 0x020D; // Ctrl with Return
    t['\r'] = 0x0D;
    t[0x1B] = 0x1B;
    t[' '] = 0x20;
    t[','] = 0xBC;
    t['<'] = kShift | 0xBC;
    t['-'] = 0xBD;
    t['.'] = 0xBE;
    t['>'] = kShift | 0xBE;
    t['/'] = 0xBF;
    t['?'] = kShift | 0xBF;
    t['['] = 0xDB;
    t['{'] = kShift | 0xDB;
    t['\\'] = 0xDC;
    t['|'] = kShift | 0xDC;
    t[']'] = 0xDD;
    t['}'] = kShift | 0xDD;
    return t;
}

constexpr ScanTable usTable() {
    ScanTable t = commonTable();
    constexpr char shiftedDigits[] = ")!@#$%^&*(";
    for (int d = 0; d < 10; ++d)
        t[static_cast<unsigned char>(shiftedDigits[d])] =
            static_cast<std::uint16_t>(kShift | (0x30 + d));
    t['_'] = kShift | 0xBD;
    t['='] = 0xBB;
    t['+'] = kShift | 0xBB;
    t[';'] = 0xBA;
    t[':'] = kShift | 0xBA;
    t['\''] = 0xDE;
    t['"'] = kShift | 0xDE;
    t['`'] = 0xC0;
    t['~'] = kShift | 0xC0;
    return t;
}

// The Japanese keyboard: Shift with a digit types the symbols of the JIS layout, '@' and '['
// have keys of their own, ':' and ';' sit right of 'L', and '_' is on the extra key left of
// the right Shift.
constexpr ScanTable japaneseTable() {
    ScanTable t = commonTable();
    constexpr char shiftedDigits[] = "\0!\"#$%&'()";
    for (int d = 1; d < 10; ++d)
        t[static_cast<unsigned char>(shiftedDigits[d])] =
            static_cast<std::uint16_t>(kShift | (0x30 + d));
    t['='] = kShift | 0xBD;
    t['^'] = 0xDE;
    t['~'] = kShift | 0xDE;
    t['@'] = 0xC0;
    t['`'] = kShift | 0xC0;
    t[';'] = 0xBB;
    t['+'] = kShift | 0xBB;
    t[':'] = 0xBA;
    t['*'] = kShift | 0xBA;
    t['_'] = kShift | 0xE2;
    return t;
}

constexpr ScanTable kUs = usTable();
constexpr ScanTable kJapanese = japaneseTable();

std::atomic<KeyboardLayout::Kind> activeKind{KeyboardLayout::Kind::Us};

} // namespace

std::uint16_t KeyboardLayout::keyScan(char c) const {
    const auto index = static_cast<unsigned char>(c);
    if (index >= 128)
        return kNoKey;
    return (kind_ == Kind::Us ? kUs : kJapanese)[index];
}

std::uint32_t KeyboardLayout::keyChar(std::uint32_t vk) const {
    if (vk >= 0x41 && vk <= 0x5A)
        return vk;
    if (vk >= 0x60 && vk <= 0x69)
        return '0' + (vk - 0x60);
    switch (vk) {
    case 0x6A:
        return '*';
    case 0x6B:
        return '+';
    case 0x6D:
        return '-';
    case 0x6E:
        return '.';
    case 0x6F:
        return '/';
    case 0xE2:
        // The extra key of the Japanese keyboard types '\' there and nothing on the US one.
        return kind_ == Kind::Japanese106 ? '\\' : 0;
    default:
        break;
    }
    if (vk > 0xFF)
        return 0;
    // Every other key types the character that keyScan maps to it without modifiers.
    for (int c = 1; c < 128; ++c)
        if (keyScan(static_cast<char>(c)) == vk && !(c >= 'a' && c <= 'z'))
            return static_cast<std::uint32_t>(c);
    return 0;
}

const KeyboardLayout &KeyboardLayout::us() {
    static const KeyboardLayout layout(Kind::Us);
    return layout;
}

const KeyboardLayout &KeyboardLayout::japanese106() {
    static const KeyboardLayout layout(Kind::Japanese106);
    return layout;
}

const KeyboardLayout &activeKeyboardLayout() {
    return activeKind.load(std::memory_order_relaxed) == KeyboardLayout::Kind::Us
               ? KeyboardLayout::us()
               : KeyboardLayout::japanese106();
}

void setActiveKeyboardLayout(KeyboardLayout::Kind kind) {
    activeKind.store(kind, std::memory_order_relaxed);
}

} // namespace morvane
