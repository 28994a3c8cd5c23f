#pragma once

#include "core/app/shortcutEntry.h"

#include <span>
#include <string>
#include <string_view>

namespace morvane {

class KeyboardLayout;

// The index of the first entry whose action sends the command, -1 when none.
int findEntryByCommand(int command, std::span<const ShortcutEntry> entries);

// The text of a menu item with the key bound to its command behind a tab: the item's text up
// to its last tab, then the first bound entry's key text. An item whose command has no entry
// loses a key text it had. False (not handled) for separators, items without text and the
// hide-all item, whose "Tab" is not a shortcut of the table.
bool menuItemKeyText(int command, std::string_view text, std::span<const ShortcutEntry> entries,
                     const KeyboardLayout &layout, std::string &out);

} // namespace morvane
