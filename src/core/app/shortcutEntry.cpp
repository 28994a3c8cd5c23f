/*
 * Rewrites shortcut entries to suit a keyboard layout and turns them, or bare key codes, into
 * display text. The rewriting runs in two steps: a key code first goes back to the character it
 * types, then certain characters are looked up again as key codes on the given layout. Display
 * text joins the modifiers with either the quoted character or a key name. Names and groups of the
 * lower codes come from one table built at compile time.
 */
#include "core/app/shortcutEntry.h"

#include "platform/cp932.h"
#include "platform/keyboardLayout.h"

#include <array>
#include <cstdio>

namespace morvane {

namespace {

// A null name marks a code that keyName prints as a number; group is the index that keyGroupName
// takes.
struct KeyNameRow {
    const char *name;
    std::int8_t group;
};

// Both the table size and the bound tested before indexing, so 0x9F is the last code looked up
// there.
constexpr std::uint32_t kNamedKeys = 0xA0;

// The named keys; every code not listed is named by its number in group 0.
constexpr std::array<KeyNameRow, kNamedKeys> buildKeyNames() {
    // Value initialization gives every row a null name and group 0, which is what the codes not
    // assigned below keep.
    std::array<KeyNameRow, kNamedKeys> t{};
    constexpr const char *digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    constexpr const char *letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                       "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                       "S", "T", "U", "V", "W", "X", "Y", "Z"};
    constexpr const char *pad[] = {"NUM0", "NUM1", "NUM2", "NUM3", "NUM4",
                                   "NUM5", "NUM6", "NUM7", "NUM8", "NUM9"};
    constexpr const char *functions[] = {"F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",
                                         "F9",  "F10", "F11", "F12", "F13", "F14", "F15", "F16",
                                         "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
    t[0x01] = {"LButton", 1};
    t[0x02] = {"RButton", 1};
    t[0x03] = {"Cancel", 9};
    t[0x04] = {"MButton", 1};
    t[0x08] = {"BS", 4};
    t[0x09] = {"TAB", 4};
    t[0x0C] = {"CLEAR", 9};
    t[0x0D] = {"RETURN", 4};
    t[0x10] = {"SHIFT", 5};
    t[0x11] = {"CTRL", 5};
    t[0x12] = {"MENU", 5};
    t[0x13] = {"PAUSE", 4};
    t[0x14] = {"CAPITAL", 5};
    t[0x15] = {"KANA", 8};
    t[0x17] = {"JUNJA", 8};
    t[0x18] = {"FINAL", 8};
    t[0x19] = {"KANJI", 8};
    t[0x1B] = {"ESC", 4};
    t[0x1C] = {"CONVERT", 8};
    t[0x1D] = {"NOCONVERT", 8};
    t[0x1E] = {"ACCEPT", 8};
    t[0x1F] = {"MODECHAGE", 8};
    t[0x20] = {"SPACE", 4};
    t[0x21] = {"PageUp", 4};
    t[0x22] = {"PageDown", 4};
    t[0x23] = {"END", 4};
    t[0x24] = {"HOME", 4};
    t[0x25] = {"←", 4};
    t[0x26] = {"↑", 4};
    t[0x27] = {"→", 4};
    t[0x28] = {"↓", 4};
    t[0x29] = {"SELECT", 9};
    t[0x2A] = {"PRINT", 4};
    t[0x2B] = {"EXECUTE", 9};
    t[0x2C] = {"SNAPSHOT", 9};
    t[0x2D] = {"INS", 4};
    t[0x2E] = {"DEL", 4};
    t[0x2F] = {"HELP", 9};
    for (int i = 0; i < 10; ++i)
        t[0x30 + i] = {digits[i], 3};
    for (int i = 0; i < 26; ++i)
        t[0x41 + i] = {letters[i], 2};
    t[0x5B] = {"LWIN", 5};
    t[0x5C] = {"RWIN", 5};
    t[0x5D] = {"APPS", 5};
    for (int i = 0; i < 10; ++i)
        t[0x60 + i] = {pad[i], 6};
    t[0x6A] = {"*", 4};
    t[0x6B] = {"+", 4};
    t[0x6C] = {"SEPARATOR", 9};
    t[0x6D] = {"-", 4};
    t[0x6E] = {".", 4};
    t[0x6F] = {"/", 4};
    // The last pass, i = 23, puts F24 at 0x87; 0x88 to 0x8F stay unnamed.
    for (int i = 0; i < 24; ++i)
        t[0x70 + i] = {functions[i], 7};
    t[0x90] = {"NUMLOCK", 5};
    t[0x91] = {"SCROLL", 9};
    return t;
}

constexpr std::array<KeyNameRow, kNamedKeys> kKeyNames = buildKeyNames();

// The punctuation whose key moves between keyboards, in the order a key is matched to them.
constexpr char kLayoutChars[] = {'[', ']', '\\', ',', ';', '@'};

// The text of a character entry's character: ASCII as it is, a byte above it as the
// single-byte character of the files' code page.
std::string characterText(std::uint32_t c) {
    if (c >= 0x20 && c < 0x7F)
        return std::string(1, static_cast<char>(c));
    if (c >= 0x80 && c <= 0xFF)
        return cp932ToUtf8(std::string(1, static_cast<char>(c)));
    // Control characters, 0x7F and values above 0xFF end here: 0x3042 gives "(0x3042)". Even eight
    // hex digits fit the buffer.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "(0x%x)", c);
    return buffer;
}

} // namespace

// Repeated calls keep the meaning: ':' becomes the key of ';' with Shift and remembers ';', and
// the next call restores ';', looks its key up again and leaves Shift set.
void ShortcutEntry::normalize(const KeyboardLayout &layout) {
    // Back from key codes to characters: a remembered character is the surest, then the layout
    // character whose key this is.
    if ((flags & kRememberedChar) && character != 0) {
        key = character;
        character = 0;
        flags = static_cast<std::uint16_t>((flags & ~kRememberedChar) | kCharacter);
    } else if (!isCharacter() && key >= 0xB0 && key <= 0xDF) {
        // A key scan carries its shift state in the high byte, so only a character typed without
        // modifiers can equal a key between 0xB0 and 0xDF.
        std::uint32_t typed = 0;
        for (char c : kLayoutChars)
            if (layout.keyScan(c) == key) {
                typed = static_cast<unsigned char>(c);
                break;
            }
        // A key that types none of those characters takes what keyChar reports; if that is 0 too,
        // the entry stays a key code.
        if (typed == 0)
            typed = layout.keyChar(key) & 0xFFFF;
        if (typed != 0) {
            key = static_cast<std::uint16_t>(typed);
            character = 0;
            flags = static_cast<std::uint16_t>((flags & ~kRememberedChar) | kCharacter);
        }
    }
    if (!isCharacter())
        return;

    // Then to the key code of this layout where a typed character cannot carry what the
    // entry means: modifiers, or a character typed with Shift.
    const auto toKey = [&](char remembered, std::uint16_t extraFlags) {
        // Only kCharacter is cleared, so modifiers already set survive. Storing the character lets
        // a later call find its key afresh, even on another layout.
        character = static_cast<unsigned char>(remembered);
        flags = static_cast<std::uint16_t>((flags & ~kCharacter) | kRememberedChar | extraFlags);
        key = layout.keyScan(remembered);
    };
    switch (key) {
    case ',':
    case ';':
    case '[':
    case '\\':
    case ']':
        toKey(static_cast<char>(key), 0);
        break;
    case ':':
        toKey(';', kShift);
        break;
    case '<':
        toKey(',', kShift);
        break;
    case '{':
        toKey('[', kShift);
        break;
    case '|':
        toKey('\\', kShift);
        break;
    case '}':
        toKey(']', kShift);
        break;
    case '>':
        // The keypad's decimal key with Shift; its twin for the main '.' key is added where
        // the layout types '.' without modifiers.
        key = 0x6E;
        // No character is remembered, and 0x6E lies outside 0xB0 to 0xDF, so a later call leaves
        // this entry as it is.
        flags = static_cast<std::uint16_t>((flags & ~kCharacter) | kShift);
        break;
    case '@':
        // Without Ctrl the entry stays a character and is matched as typed.
        if (flags & kCtrl)
            toKey('@', 0);
        break;
    default:
        break;
    }
}

bool ShortcutEntry::keyText(std::string &out, const KeyboardLayout &layout) const {
    if (empty()) {
        out = "--";
        return false;
    }
    out.clear();
    if (flags & kCtrl)
        out += "Ctrl+";
    if (flags & kShift)
        out += "Shift+";
    if (flags & kAlt)
        out += "Alt+";
    // The key of a character entry must not reach the key table: ',' is 0x2C, which the table
    // names SNAPSHOT.
    if (isCharacter())
        out += "'" + characterText(key) + "'";
    else
        out += keyName(key, layout);
    return true;
}

std::string keyName(std::uint32_t code, const KeyboardLayout &layout) {
    if (code < kNamedKeys) {
        if (const char *name = kKeyNames[code].name)
            return name;
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "(0x%02x)", code);
        return buffer;
    }
    // The whole scan value is compared, shift state included, so a character that needs Shift on
    // this layout does not name the bare key.
    for (char c : kLayoutChars)
        if (layout.keyScan(c) == code)
            return std::string(1, c);
    return "(?]";
}

std::int32_t keyGroup(std::uint32_t code) {
    return code < kNamedKeys ? kKeyNames[code].group : 0;
}

const char *keyGroupName(std::int32_t group) {
    static constexpr const char *kNames[] = {
        "(予約)", "マウス",     "アルファベット", "数字",     "特殊・記号",
        "修飾",   "数値パッド", "ファンクション", "文字変換", "その他"};
    // The order of kNames has to follow the group numbers given in buildKeyNames, where 7 marks
    // the function keys.
    return group >= 0 && group < 10 ? kNames[group] : "";
}

} // namespace morvane
