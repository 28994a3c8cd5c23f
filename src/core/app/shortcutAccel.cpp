#include "core/app/shortcutAccel.h"

#include "core/app/shortcutCatalogue.h"
#include "platform/keyboardLayout.h"

namespace morvane {

std::vector<AccelRow> buildShortcutAccel(std::span<const ShortcutEntry> entries,
                                         const KeyboardLayout &layout) {
    std::vector<AccelRow> rows;
    rows.reserve(entries.size());
    for (const ShortcutEntry &e : entries) {
        const std::uint16_t command = shortcutCommand(e.category, e.item);
        if (command == 0)
            continue;
        AccelRow row;
        row.fVirt = AccelRow::kNoInvert;
        if (e.flags & ShortcutEntry::kCtrl)
            row.fVirt |= AccelRow::kControl;
        if (e.flags & ShortcutEntry::kShift)
            row.fVirt |= AccelRow::kShift;
        if (e.flags & ShortcutEntry::kAlt)
            row.fVirt |= AccelRow::kAlt;
        if (!e.isCharacter())
            row.fVirt |= AccelRow::kVirtKey;
        row.key = e.key;
        row.command = command;
        rows.push_back(row);
    }
    if (rows.empty())
        return rows;

    // The keypad operators have twins on the main keyboard only where those type the same
    // character unshifted ('-' on a US keyboard, not '+'). Only the rows of entries are
    // twinned, never a twin of an earlier character.
    struct Twin {
        char character;
        std::uint16_t keypad;
    };
    static constexpr Twin kTwins[] = {{'-', 0x6D}, {'.', 0x6E}, {'/', 0x6F}};
    const std::size_t kept = rows.size();
    for (const Twin &twin : kTwins) {
        const std::uint16_t main = layout.keyScan(twin.character);
        if (main == twin.keypad || (main >> 8) != 0)
            continue;
        for (std::size_t i = 0; i < kept; ++i)
            if (rows[i].key == twin.keypad) {
                AccelRow copy = rows[i];
                copy.key = main;
                rows.push_back(copy);
            }
    }
    return rows;
}

std::uint16_t translateAccel(std::span<const AccelRow> rows, const KeyStroke &stroke) {
    constexpr std::uint8_t kModifiers = AccelRow::kShift | AccelRow::kControl | AccelRow::kAlt;
    std::uint8_t held = 0;
    if (stroke.shift)
        held |= AccelRow::kShift;
    if (stroke.ctrl)
        held |= AccelRow::kControl;
    if (stroke.alt)
        held |= AccelRow::kAlt;
    if (stroke.vk != 0)
        for (const AccelRow &row : rows)
            if ((row.fVirt & AccelRow::kVirtKey) && row.key == stroke.vk &&
                (row.fVirt & kModifiers) == held)
                return row.command;
    // A typed character carries Ctrl and Shift in the character itself; only Alt tells it
    // apart.
    if (stroke.character != 0)
        for (const AccelRow &row : rows)
            if (!(row.fVirt & AccelRow::kVirtKey) && row.key == stroke.character &&
                ((row.fVirt & AccelRow::kAlt) != 0) == stroke.alt)
                return row.command;
    return 0;
}

} // namespace morvane
