#pragma once

#include <span>

namespace morvane {

struct MenuTable;

// One row of a menu table: a command item, a separator or a sub-menu.
struct MenuRow {
    // The command the item sends; 0 for a separator and a sub-menu.
    int id = 0;
    // UTF-8 text with its mnemonic ("&"); null for a separator. A sub-menu's text is its
    // table's title.
    const char *text = nullptr;
    // The key shown behind the text until the shortcut table says otherwise; null for none.
    const char *keys = nullptr;
    const MenuTable *submenu = nullptr;

    bool isSeparator() const { return id == 0 && submenu == nullptr; }
};

constexpr MenuRow item(int id, const char *text, const char *keys = nullptr) {
    return {id, text, keys, nullptr};
}
constexpr MenuRow separator() {
    return {};
}
constexpr MenuRow submenu(const MenuTable &table) {
    return {0, nullptr, nullptr, &table};
}

// A menu: its title with its mnemonic and its rows in order.
struct MenuTable {
    const char *title;
    std::span<const MenuRow> rows;
};

// The menu bar while a paper is open, its menus left to right.
std::span<const MenuTable *const> documentMenuBar();
// The menu bar without a paper.
std::span<const MenuTable *const> frameMenuBar();

// The mask window's menu bar menu.
const MenuTable &maskMenu();
// The layer window's pop-up menus on a layer, a layer folder and a single-colour layer.
const MenuTable &layerPopupMenu();
const MenuTable &layerFolderPopupMenu();
const MenuTable &singleColorLayerPopupMenu();
// The mask window's pop-up menus on the selection's entry, on a mask's entry and on the
// new-mask entry.
const MenuTable &selectionEntryPopupMenu();
const MenuTable &maskEntryPopupMenu();
const MenuTable &newMaskPopupMenu();

// A menu command whose handler is not built yet: the menus show it disabled. waitsFor names
// the window or part that will handle it.
struct WaitingCommand {
    int id;
    const char *waitsFor;
};
std::span<const WaitingCommand> waitingCommands();

} // namespace morvane
