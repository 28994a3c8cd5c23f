#pragma once

#include "core/app/commandIds.h"

#include <cstdint>
#include <span>

namespace morvane {

// The catalogue of commands: one row per command id (or per numbered list of ids, see
// commandIds.h), with what the program shows for it; the status line's idle prompt has a row
// too. Menus, prompts, keys and the shortcut catalogue read their texts here, so a command's
// number and words live in one place.
//
// A row holds the texts of the main menu that shows the command (the menu bar first, then the
// tool windows' and material windows' menus). A menu that words the same command differently
// (a folder's pop-up says "フォルダ全体の削除(&D)" where the Layer menu says
// "レイヤの削除(&D)"; a pop-up may number its mnemonics or leave the key out) finds its words
// in the row too, among the row's other wordings, which its table names by number.
//
// A list row's texts belong to its first id (the item the menus show while the list is empty);
// its prompt is every member's, and its built-in keys are listed per member.

// A key the built-in shortcut set binds: a key code, or with kCharacter a character, and the
// modifier flags of ShortcutEntry.
struct DefaultKey {
    std::uint16_t key = 0;
    std::uint16_t flags = 0;

    constexpr bool empty() const { return key == 0; }
    bool operator==(const DefaultKey &) const = default;
};

// The built-in key of one member of a numbered list.
struct ListKey {
    std::int32_t member = 0;
    DefaultKey key;
};

// The words one menu shows for a command: its text and the key text behind it (null for
// none). A null text is the row's main text.
struct MenuWording {
    const char *menu = nullptr;
    const char *keys = nullptr;
};

struct CommandInfo {
    // The command's id, or the first id of a numbered list.
    int id = 0;
    // The ids the row covers: 1, or the list's length.
    int count = 1;
    // The main menu's text, mnemonic ("&") and trailing "..." included; null in no menu.
    const char *menu = nullptr;
    // The key text that menu shows behind the text until the shortcut table says otherwise;
    // null for none.
    const char *keys = nullptr;
    // The status-line prompt, then "\n" and the tool-bar tip; null for none.
    const char *prompt = nullptr;
    // The name the shortcut editor lists; null where no key can be bound.
    const char *action = nullptr;
    // The built-in shortcut's key; empty for none.
    DefaultKey key{};
    // A list's members that the built-in set binds.
    std::span<const ListKey> listKeys{};
    // The words of the menus that show the command otherwise than its main menu; a menu table
    // names them 1, 2, ... in this order.
    std::span<const MenuWording> otherMenus{};

    constexpr bool covers(int command) const { return command >= id && command < id + count; }
};

// Every row, in the catalogue's order (by subject, not by id).
std::span<const CommandInfo> commandCatalogue();
// The row covering an id; null for an id the catalogue does not hold. (The idle prompt's id,
// which is no command, has a row for its prompt.)
const CommandInfo *findCommand(int id);
// The built-in key of a command, a list member's included; empty for none.
DefaultKey defaultKey(int id);
// What a menu shows for a command: wording 0 is the main menu's text and keys, n the row's
// n-th other wording. A null text for an id without a menu text or a wording the row lacks.
MenuWording menuWording(int id, int wording = 0);

} // namespace morvane
