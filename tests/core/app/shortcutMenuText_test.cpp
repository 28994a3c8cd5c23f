/*
 * Checks how the key part of a menu item's text, after the tab, is brought into line with the
 * current key entries. The item's command is matched against the command that each entry's
 * category and item stand for, and the first match supplies the key. An item that matches nothing
 * loses its old key.
 */
#include "core/app/shortcutMenuText.h"
#include "platform/keyboardLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

// Undo is bound twice and shows Ctrl+Z, since the earlier entry wins. Only the part after the last
// tab is replaced, so "a\tb\tc" becomes "a\tb\tF9". A false result means that the caller should
// leave the item as it is.
TEST(ShortcutMenuText, ItemsShowTheFirstKeyBoundToTheirCommand) {
    const std::vector<ShortcutEntry> entries = {
        {0x5A, ShortcutEntry::kCtrl, 4, 8},                         // undo: Ctrl+Z
        {0x5A, ShortcutEntry::kCtrl | ShortcutEntry::kShift, 4, 8}, // undo again: not shown
        {0, 0, 4, 9},                                               // redo: an empty entry
        {0x78, 0, 8, 8},                                            // antialias: F9
    };
    const struct {
        const char *name;
        int command;
        const char *text;
        bool handled;
        const char *result;
    } cases[] = {
        {"key added", 57643, "元に戻す(&U)", true, "元に戻す(&U)\tCtrl+Z"},
        {"old key replaced", 57643, "元に戻す(&U)\tCtrl+Y", true, "元に戻す(&U)\tCtrl+Z"},
        {"an empty entry shows no key", 32787, "やり直し(&R)\tCtrl+Y", true, "やり直し(&R)"},
        {"an unbound item loses its key", 57601, "開く(&O)...\tCtrl+O", true, "開く(&O)..."},
        {"an unbound item without key stays", 57601, "開く(&O)...", true, "開く(&O)..."},
        {"cut at the last tab", 32774, "a\tb\tc", true, "a\tb\tF9"},
        {"the hide-all item keeps its Tab", 32856, "すべてのツールを隠す\tTab", false, ""},
        {"separators are skipped", 0, "x", false, ""},
        {"items without text are skipped", 57643, "", false, ""},
    };
    for (const auto &c : cases) {
        std::string out = "untouched";
        EXPECT_EQ(menuItemKeyText(c.command, c.text, entries, KeyboardLayout::us(), out), c.handled)
            << c.name;
        if (c.handled) {
            EXPECT_EQ(out, c.result) << c.name;
        }
    }
    // The result is an index into the list, so 0 is a valid hit and only -1 means not found.
    EXPECT_EQ(findEntryByCommand(57643, entries), 0);
    EXPECT_EQ(findEntryByCommand(32774, entries), 3);
    EXPECT_EQ(findEntryByCommand(57601, entries), -1);
}

} // namespace
} // namespace morvane
