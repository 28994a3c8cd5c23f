#pragma once

#include "core/app/shortcutEntry.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace morvane {

// The actions a key can be bound to: 19 categories of numbered slots, each slot with the
// command id it sends (0: an empty slot that binds nothing) and its name. Shortcut files
// store only (category, slot), so the slot numbers never change, empty slots included.
struct ShortcutAction {
    std::int32_t slot = 0;
    std::uint16_t command = 0;
    std::string name;
};

struct ShortcutCategory {
    const char *name = "";
    // One action per slot, in slot order.
    std::vector<ShortcutAction> actions;
};

inline constexpr std::int32_t kShortcutCategoryCount = 19;

// The category names of the catalogue the live names depend on.
namespace ShortcutCategoryIndex {
inline constexpr std::int32_t kToolBox = 1;
inline constexpr std::int32_t kBrush = 2;
} // namespace ShortcutCategoryIndex

// The category of an index 0..18, else null.
const ShortcutCategory *shortcutCategory(std::int32_t index);
// The command of (category, slot); 0 outside the catalogue or for an empty slot.
std::uint16_t shortcutCommand(std::int32_t category, std::int32_t slot);

// The shortcuts used when no shortcut file can be read, in their order.
std::span<const ShortcutEntry> builtInShortcuts();

} // namespace morvane
