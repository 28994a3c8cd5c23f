/*
 * Keeps a grid of shortcut entries indexed by category and slot, with its shape taken from the
 * shortcut catalogue. init() has to succeed first, because before that the grid has no categories
 * and entry() finds nothing. apply() spreads a flat list over the grid and collect() flattens it
 * again; in both directions a key of 0 means an empty slot.
 */
#include "core/app/shortcutSet.h"

#include "core/app/shortcutCatalogue.h"

#include <new>

namespace morvane {

bool ShortcutSet::init() {
    ready_ = false;
    try {
        slots_.assign(kShortcutCategoryCount, {});
        for (std::int32_t c = 0; c < kShortcutCategoryCount; ++c) {
            const ShortcutCategory *category = shortcutCategory(c);
            // A category the catalogue does not return gets no slots but keeps its place, so an
            // index into slots_ stays equal to the category number.
            const std::size_t count = category != nullptr ? category->actions.size() : 0;
            auto &slots = slots_[static_cast<std::size_t>(c)];
            slots.resize(count);
            for (std::size_t s = 0; s < count; ++s) {
                slots[s].category = static_cast<std::uint16_t>(c);
                slots[s].item = static_cast<std::uint16_t>(s);
            }
        }
    } catch (const std::bad_alloc &) {
        // Drops a half-built grid, so that categoryCount() is 0 and entry() gives null after a
        // failure.
        slots_.clear();
        return false;
    }
    ready_ = true;
    return true;
}

std::int32_t ShortcutSet::slotCount(std::int32_t category) const {
    return category >= 0 && category < categoryCount()
               ? static_cast<std::int32_t>(slots_[static_cast<std::size_t>(category)].size())
               : 0;
}

ShortcutEntry *ShortcutSet::entry(std::int32_t category, std::int32_t slot) {
    // slotCount() is 0 for a category out of range, so this one test guards both indexes.
    if (slot < 0 || slot >= slotCount(category))
        return nullptr;
    return &slots_[static_cast<std::size_t>(category)][static_cast<std::size_t>(slot)];
}

const ShortcutEntry *ShortcutSet::entry(std::int32_t category, std::int32_t slot) const {
    return const_cast<ShortcutSet *>(this)->entry(category, slot);
}

std::int32_t ShortcutSet::apply(std::span<const ShortcutEntry> entries) {
    std::int32_t placed = 0;
    for (const ShortcutEntry &e : entries) {
        if (e.key == 0)
            continue;
        // The entry's own category and item are its address. Two entries for one slot both count
        // as placed, though only the second remains.
        if (ShortcutEntry *slot = entry(e.category, e.item)) {
            *slot = e;
            ++placed;
        }
    }
    return placed;
}

std::int32_t ShortcutSet::collect(std::vector<ShortcutEntry> &out) const {
    std::int32_t appended = 0;
    for (const auto &category : slots_)
        for (const ShortcutEntry &e : category)
            if (e.key != 0) {
                out.push_back(e);
                ++appended;
            }
    return appended;
}

void ShortcutSet::clearKeys() {
    for (auto &category : slots_)
        for (ShortcutEntry &e : category) {
            // The category and item stay, because collect() hands them out and apply() needs them
            // to find the slot again.
            e.key = 0;
            e.flags = 0;
        }
}

} // namespace morvane
