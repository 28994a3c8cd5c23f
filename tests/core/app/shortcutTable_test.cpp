/*
 * Checks the shortcut table through a program start and exit: load the profile's file or the
 * built-in set, adapt it to the keyboard with rebuildAccel(), translate key presses into commands,
 * and save. rebuildAccel() changes the stored entries themselves, so a later save writes the
 * adapted keys. Each test works in its own temporary profile directory.
 */
#include "core/app/shortcutCatalogue.h"
#include "core/app/shortcutTable.h"
#include "platform/keyboardLayout.h"
#include "support/tempDir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace morvane {
namespace {

TEST(ShortcutTable, StartsFromTheBuiltInSetWithoutAFile) {
    TempDir profile;
    ShortcutTable table;
    EXPECT_EQ(table.loadDefault(profile.path()), 92);
    EXPECT_TRUE(table.rebuildAccel(KeyboardLayout::us()));
    // The character entries were normalised in the table itself.
    EXPECT_EQ(table.entries()[10],
              (ShortcutEntry{0xDB, ShortcutEntry::kRememberedChar, 2, 12, '['}));
    // 0x1A is the control character that Ctrl+Z types; the first of the three flags is Ctrl.
    EXPECT_EQ(table.translate({0x5A, 0x1A, true, false, false}), 57643);
}

TEST(ShortcutTable, SavedKeysComeBackOnTheNextStartAndFollowTheKeyboard) {
    TempDir profile;
    {
        ShortcutTable table;
        table.loadDefault(profile.path());
        table.rebuildAccel(KeyboardLayout::japanese106());
        ASSERT_TRUE(table.saveDefault(profile.path()));
    }
    ShortcutTable table;
    // 92 and not 184: a file that reads well takes the place of the built-in set.
    EXPECT_EQ(table.loadDefault(profile.path()), 92);
    // Saved on the Japanese keyboard, started on a US one: the bracket entries are found from
    // their characters, ':' style entries from their remembered key.
    EXPECT_TRUE(table.rebuildAccel(KeyboardLayout::us()));
    EXPECT_EQ(table.translate({0xDB, '[', false, false, false}), 32937);
    EXPECT_EQ(table.translate({0xDB, 0, false, false, true}), 33134);
}

TEST(ShortcutTable, ADamagedFileFallsBackToTheBuiltInsBehindWhatWasRead) {
    TempDir profile;
    // The length is given because the literal contains zero bytes. The header promises two
    // records, with a size of 0x28 = 8 + 2 * 16, but only one follows, so the read ends short.
    std::string bytes("SCTS\x28\0\0\0\x02\0\x01\0\x10\0\0\0", 16);
    bytes += std::string("\x41\0\x01\0\x04\0\x08\0\0\0\0\0\0\0\0\0", 16); // Ctrl+A: undo
    ASSERT_TRUE(writeFileBytes(ShortcutTable::defaultPath(profile.path()), bytes));
    ShortcutTable table;
    // The two entries are the record that was read and the empty one left for the missing record.
    // They stay in front of the built-ins.
    EXPECT_EQ(table.loadDefault(profile.path()), 2 + 92);
    EXPECT_EQ(table.entries()[0], (ShortcutEntry{0x41, ShortcutEntry::kCtrl, 4, 8}));
    EXPECT_TRUE(table.entries()[1].empty());
}

// The table was not loaded and so has no entries. The refusal must come before the file is opened
// for writing, which could truncate it.
TEST(ShortcutTable, AnEmptyTableLeavesTheFileAlone) {
    TempDir profile;
    const std::string path = ShortcutTable::defaultPath(profile.path());
    ASSERT_TRUE(writeFileBytes(path, "old"));
    ShortcutTable table;
    EXPECT_FALSE(table.saveDefault(profile.path()));
    EXPECT_EQ(readFileBytes(path), "old");
}

TEST(ShortcutTable, AFailedSaveKeepsTheOldFile) {
    TempDir profile;
    const std::string path = ShortcutTable::defaultPath(profile.path());
    ASSERT_TRUE(writeFileBytes(path, "old"));
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // A read-only file binds only a user who is not the superuser.
    EXPECT_EQ(checkAsUnprivileged({profile.path()},
                                  [&]() -> std::string {
                                      // The three bytes in the file are no valid set, so loading
                                      // falls back to the built-ins. The table is therefore not
                                      // empty, and the save can fail only because of the file's
                                      // mode.
                                      ShortcutTable table;
                                      table.loadDefault(profile.path());
                                      if (table.saveDefault(profile.path()))
                                          return "the save succeeded";
                                      if (readFileBytes(path) != "old")
                                          return "the old file changed";
                                      // An empty text means success; any other text describes what
                                      // went wrong and shows up in the comparison.
                                      return {};
                                  }),
              "");
}

} // namespace
} // namespace morvane
