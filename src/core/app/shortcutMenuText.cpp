/*
 * Rebuilds a menu item's text from the current shortcut entries: the old key text is cut off, the
 * command's entry is searched for, and its key text is appended.
 */
#include "core/app/shortcutMenuText.h"

#include "core/app/commandIds.h"
#include "core/app/shortcutCatalogue.h"

namespace morvane {

int findEntryByCommand(int command, std::span<const ShortcutEntry> entries) {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (shortcutCommand(entries[i].category, entries[i].item) == command)
            return static_cast<int>(i);
    return -1;
}

bool menuItemKeyText(int command, std::string_view text, std::span<const ShortcutEntry> entries,
                     const KeyboardLayout &layout, std::string &out) {
    // Command 0 is turned away before the search because shortcutCommand also returns 0 for empty
    // slots.
    if (command == 0 || command == cmd::kHideAll || text.empty())
        return false;
    const std::size_t tab = text.rfind('\t');
    // Without a tab, rfind gives npos and the whole text is kept.
    const std::string_view label = text.substr(0, tab);
    const int index = findEntryByCommand(command, entries);
    out = label;
    if (index < 0)
        return true;
    std::string key;
    if (entries[static_cast<std::size_t>(index)].keyText(key, layout))
        out += "\t" + key;
    return true;
}

} // namespace morvane
