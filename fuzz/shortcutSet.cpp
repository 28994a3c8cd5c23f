// Reads a shortcut set from arbitrary bytes, then does with its entries what start-up and the
// menus do: normalises them for each keyboard, builds the accelerator rows, presses keys
// through them and names every entry's key.
#include "core/app/shortcutAccel.h"
#include "core/app/shortcutActionNames.h"
#include "core/app/shortcutSetFile.h"
#include "memoryFile.h"
#include "platform/keyboardLayout.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzInput input(data, size);
    if (!input.isOpen())
        return 0;
    std::vector<ShortcutEntry> read;
    readShortcutSet(read, input.file());
    for (const KeyboardLayout *layout : {&KeyboardLayout::us(), &KeyboardLayout::japanese106()}) {
        std::vector<ShortcutEntry> entries = read;
        std::string text, category, action;
        for (ShortcutEntry &e : entries) {
            e.normalize(*layout);
            e.keyText(text, *layout);
            shortcutActionName(e.category, e.item, category, action, nullptr);
        }
        const auto rows = buildShortcutAccel(entries, *layout);
        for (const ShortcutEntry &e : entries)
            translateAccel(rows, {e.key, e.key, (e.flags & ShortcutEntry::kCtrl) != 0,
                                  (e.flags & ShortcutEntry::kShift) != 0,
                                  (e.flags & ShortcutEntry::kAlt) != 0});
    }
    return 0;
}
