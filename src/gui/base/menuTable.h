#pragma once

#include <span>

namespace morvane {

// The menus of the program and of its windows are tables of rows, read by one builder.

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

} // namespace morvane
