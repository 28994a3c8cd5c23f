#pragma once

#include "core/app/shortcutEntry.h"

#include <cstdint>
#include <span>
#include <vector>

namespace morvane {

// The shortcut editor's working set: one entry per slot of every catalogue category, stamped
// with its category and slot and empty until a key is placed in it.
class ShortcutSet {
public:
    // Builds the 19 categories of empty slots; false when that cannot be done.
    bool init();
    bool ready() const { return ready_; }
    // Places each keyed entry inside the catalogue into its slot (a later one for the same
    // slot wins); the number placed.
    std::int32_t apply(std::span<const ShortcutEntry> entries);
    // Appends every keyed entry, category by category, slot by slot; the number appended.
    std::int32_t collect(std::vector<ShortcutEntry> &out) const;
    // Empties every slot.
    void clearKeys();

    std::int32_t categoryCount() const { return static_cast<std::int32_t>(slots_.size()); }
    std::int32_t slotCount(std::int32_t category) const;
    // The entry of a slot; null outside the set.
    ShortcutEntry *entry(std::int32_t category, std::int32_t slot);
    const ShortcutEntry *entry(std::int32_t category, std::int32_t slot) const;

private:
    std::vector<std::vector<ShortcutEntry>> slots_;
    bool ready_ = false;
};

} // namespace morvane
