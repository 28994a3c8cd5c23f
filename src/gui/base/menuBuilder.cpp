/*
 * Turns menu tables into Qt menus whose command entries carry their command number as the action's
 * data, which commandIdOf reads back. Submenus are built by recursion with the same hooks.
 */
#include "gui/base/menuBuilder.h"

#include "core/app/commandCatalogue.h"
#include "gui/base/menuTable.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace morvane {

QAction *makeCommandAction(const QString &text, int command, QObject *parent) {
    auto *action = new QAction(text, parent);
    action->setData(command);
    return action;
}

// Gives 0 for whatever carries no command: a separator, a submenu's title, or an action whose data
// is not a number.
int commandIdOf(const QAction &action) {
    if (action.isSeparator() || action.menu())
        return 0;
    bool ok = false;
    const int id = action.data().toInt(&ok);
    return ok ? id : 0;
}

QMenu *buildMenu(const MenuTable &table, QWidget *parent, const MenuHooks &hooks) {
    auto *menu = new QMenu(QString::fromUtf8(table.title), parent);
    for (const MenuRow &row : table.rows) {
        if (row.submenu != nullptr) {
            menu->addMenu(buildMenu(*row.submenu, menu, hooks));
            continue;
        }
        if (row.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        const MenuWording words = menuWording(row.id, row.wording);
        QString text = QString::fromUtf8(words.menu);
        // Qt shows what follows a tab in the shortcut column. It is display only: no shortcut is
        // set on the action here.
        if (words.keys != nullptr)
            text += QLatin1Char('\t') + QString::fromUtf8(words.keys);
        QAction *action = makeCommandAction(text, row.id, menu);
        // The hook and the number are captured by value, so the connection does not depend on the
        // caller's hooks object or on the row.
        if (hooks.send)
            QObject::connect(action, &QAction::triggered, menu,
                             [send = hooks.send, id = row.id] { send(id); });
        menu->addAction(action);
    }
    // Runs each time the menu is about to open, so the hook can bring its entries up to date.
    if (hooks.prepare)
        QObject::connect(menu, &QMenu::aboutToShow, menu,
                         [prepare = hooks.prepare, menu] { prepare(*menu); });
    return menu;
}

std::vector<QMenu *> buildMenus(std::span<const MenuTable *const> tables, QWidget *parent,
                                const MenuHooks &hooks) {
    std::vector<QMenu *> menus;
    menus.reserve(tables.size());
    for (const MenuTable *table : tables)
        menus.push_back(buildMenu(*table, parent, hooks));
    return menus;
}

void showMenus(QMenuBar &bar, const std::vector<QMenu *> &menus) {
    // The bar's entries are the menus' own actions: clearing it leaves the menus as they are.
    bar.clear();
    // QMenuBar::addMenu takes no ownership, so the menus still belong to the parent they were
    // built with.
    for (QMenu *menu : menus)
        bar.addMenu(menu);
}

} // namespace morvane
