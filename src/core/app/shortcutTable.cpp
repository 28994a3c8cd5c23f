/*
 * Loads, replaces and saves the shortcut entries and derives the accelerator rows from them.
 * entries_ is the source and rows_ a product of it: loadDefault() changes only the entries, so
 * rebuildAccel() has to follow before translate() can see them. replaceEntries() does both steps
 * itself.
 */
#include "core/app/shortcutTable.h"

#include "core/app/shortcutCatalogue.h"
#include "core/app/shortcutSetFile.h"
#include "core/base/appServices.h"
#include "core/base/pathUtil.h"
#include "core/fileio/blockFileCodes.h"
#include "platform/file.h"
#include "platform/replaceFile.h"

#include <cstdio>

namespace morvane {

std::string ShortcutTable::defaultPath(std::string_view profileFolder) {
    return makeFilePathExt(profileFolder, "default", ".scs");
}

std::int32_t ShortcutTable::loadDefault(std::string_view profileFolder) {
    entries_.clear();
    entries_.shrink_to_fit();
    // Starting from a failure code sends a file that does not open down the same fallback path as
    // one that cannot be read.
    std::int32_t code = BlockCode::kUnknown;
    File file;
    if (file.open(defaultPath(profileFolder), File::ModeRead | File::ShareDenyWrite))
        code = readShortcutSet(entries_, file);
    if (code != BlockCode::kOk) {
        writeLog("  Failed to load default shortcut.\n");
        const auto builtIn = builtInShortcuts();
        entries_.insert(entries_.end(), builtIn.begin(), builtIn.end());
    }
    return static_cast<std::int32_t>(entries_.size());
}

bool ShortcutTable::rebuildAccel(const KeyboardLayout &layout) {
    rows_.clear();
    // Normalising changes the stored entries themselves and comes before the build, which reads
    // them.
    for (ShortcutEntry &e : entries_)
        e.normalize(layout);
    rows_ = buildShortcutAccel(entries_, layout);
    return hasAccel();
}

bool ShortcutTable::replaceEntries(std::vector<ShortcutEntry> entries,
                                   const KeyboardLayout &layout) {
    if (entries.empty())
        return false;
    entries_ = std::move(entries);
    // The result is ignored: true here means the entries were taken over, even if they yield no
    // rows.
    rebuildAccel(layout);
    return true;
}

bool ShortcutTable::saveDefault(std::string_view profileFolder) const {
    if (entries_.empty())
        return false;
    // A file the user may not write, or one that cannot be replaced, is an open failure.
    std::int32_t code = BlockCode::kCannotOpen;
    // The code tells the failures apart: it stays kCannotOpen if the callback never runs, and
    // otherwise takes the result of the write.
    const bool replaced = replaceFile(defaultPath(profileFolder), [&](File &file) {
        code = writeShortcutSet(entries_, file);
        return code == BlockCode::kOk;
    });
    // Written whole but not renamed over the old file.
    if (!replaced && code == BlockCode::kOk)
        code = BlockCode::kWriteError;
    if (replaced) {
        writeLog("OK: Default shortcut settings are saved.\n");
        return true;
    }
    // The text needs at most 51 characters, even for the longest negative code, so it fits.
    char line[64];
    std::snprintf(line, sizeof line, "Failed to save default shortcut. (err=%d)\n", code);
    writeLog(line);
    return false;
}

} // namespace morvane
