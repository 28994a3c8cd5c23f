#pragma once

#include <span>

namespace morvane {

// The menus of the program and of its windows are tables of rows, read by one builder. A row
// names its command; the words it shows (text, mnemonic, key text) are the command's in the
// command catalogue.

struct MenuTable;

// One row of a menu table: a command item, a separator or a sub-menu.
struct MenuRow {
    // The command the item sends; 0 for a separator and a sub-menu.
    int id = 0;
    // Which of the command's wordings the item shows: 0 its main menu's, n its n-th other one
    // (commandCatalogue.h).
    int wording = 0;
    const MenuTable *submenu = nullptr;

    bool isSeparator() const { return id == 0 && submenu == nullptr; }
};

// The item of a command in its main menu's words, or (wording n) in its n-th other wording.
constexpr MenuRow item(int id, int wording = 0) {
    return {id, wording, nullptr};
}
constexpr MenuRow separator() {
    return {};
}
constexpr MenuRow submenu(const MenuTable &table) {
    return {0, 0, &table};
}

// A menu: its title with its mnemonic and its rows in order.
struct MenuTable {
    const char *title;
    std::span<const MenuRow> rows;
};

} // namespace morvane
