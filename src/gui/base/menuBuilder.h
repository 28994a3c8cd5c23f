#pragma once

#include <functional>
#include <span>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QString;
class QWidget;

namespace morvane {

struct MenuTable;

// A menu item or tool-bar button that sends a command id.
QAction *makeCommandAction(const QString &text, int command, QObject *parent);
// The command an item sends; 0 for separators, sub-menus and items of other kinds.
int commandIdOf(const QAction &action);

// What the items of a built menu do: send runs an item's command; prepare brings a menu's
// items up to date as it opens (keys and states), for every menu and sub-menu.
struct MenuHooks {
    std::function<void(int id)> send;
    std::function<void(QMenu &menu)> prepare;
};

// Builds a menu from its table: command items carrying their ids, with the words the command
// catalogue gives them, separators, and sub-menus built from their own tables. The menu
// belongs to parent.
QMenu *buildMenu(const MenuTable &table, QWidget *parent, const MenuHooks &hooks);

// Builds the menus of a bar, left to right, owned by parent.
std::vector<QMenu *> buildMenus(std::span<const MenuTable *const> tables, QWidget *parent,
                                const MenuHooks &hooks);
// Makes menus, left to right, the bar's menus in place of those it shows.
void showMenus(QMenuBar &bar, const std::vector<QMenu *> &menus);

} // namespace morvane
