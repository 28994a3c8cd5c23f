#pragma once

#include "core/app/shortcutEntry.h"

#include <cstdint>
#include <vector>

namespace morvane {

class File;

// Shortcut set files (".scs"): one "SCTS" block of a 8-byte header (count, version 1, record
// size 16, 0) and the 16-byte entries. Results are codes of the object and file error table.

// Writes every entry at the file's position: 0; 3 for an empty list; 40 for more entries than
// the header can count; on failure the file is cut back to where the block began.
std::int32_t writeShortcutSet(const std::vector<ShortcutEntry> &entries, File &file);
// Appends the file's valid entries to the list: 0; 3 when the file holds none; 13 when it
// ends early (the list keeps the entries read so far and empty entries for the rest the
// header announced); 36, 32, 40, 37 for a bad header; 5, 6, 4 for what the read throws.
// Entries whose key is above 255 or whose reserved bytes are set are dropped.
std::int32_t readShortcutSet(std::vector<ShortcutEntry> &entries, File &file);

} // namespace morvane
