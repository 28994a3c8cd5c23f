#pragma once

#include "core/app/shortcutAccel.h"
#include "core/app/shortcutEntry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

class KeyboardLayout;

// The user's keyboard shortcuts, owned by the main frame: the entries in the order they were
// loaded (one key may be bound to several actions and one action to several keys) and the
// accelerator rows built from them. The active set is "default.scs" in the profile folder,
// read at start-up and written when the main window closes.
class ShortcutTable {
public:
    // Replaces the entries with those of default.scs; when it cannot be read whole, logs so
    // and appends the built-in set. Returns the number of entries.
    std::int32_t loadDefault(std::string_view profileFolder);
    // Normalises every entry for the layout and rebuilds the rows; true when there are rows.
    // Without rows keys reach only the frame's own accelerators.
    bool rebuildAccel(const KeyboardLayout &layout);
    // The shortcut editor's bindings become the entries and the rows are rebuilt for the
    // layout; an empty list leaves the table as it was and gives false.
    bool replaceEntries(std::vector<ShortcutEntry> entries, const KeyboardLayout &layout);
    // Writes the entries to default.scs beside the old file, renamed over it when complete,
    // and logs the outcome. False for an empty list (the file is left alone) or a failure.
    bool saveDefault(std::string_view profileFolder) const;

    // The command a key press sends through the rows, 0 for none.
    std::uint16_t translate(const KeyStroke &stroke) const { return translateAccel(rows_, stroke); }

    const std::vector<ShortcutEntry> &entries() const { return entries_; }
    const std::vector<AccelRow> &accelRows() const { return rows_; }
    bool hasAccel() const { return !rows_.empty(); }

    // The path of the active set in a profile folder.
    static std::string defaultPath(std::string_view profileFolder);

private:
    std::vector<ShortcutEntry> entries_;
    std::vector<AccelRow> rows_;
};

} // namespace morvane
