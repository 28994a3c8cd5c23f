/*
 * Prepares menus for showing: writes or measures the key texts, and takes the enabled and checked
 * state of the actions from the command router. commandIdOf ties an action to its command
 * throughout. updateMenuKeys and measureMenuKeys build their texts through the same
 * menuItemKeyText call, so a measured size fits what would be written.
 */
#include "gui/app/menuPreparation_p.h"

#include "core/app/shortcutMenuText.h"
#include "gui/app/commandRouter_p.h"
#include "gui/base/menuBuilder.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>

#include <algorithm>
#include <string>

namespace morvane {

int updateMenuKeys(QMenu &menu, std::span<const ShortcutEntry> entries,
                   const KeyboardLayout &layout) {
    // Without entries the texts stay as they are, a key written earlier included.
    if (entries.empty())
        return 0;
    int handled = 0;
    for (QAction *action : menu.actions()) {
        std::string text;
        if (!menuItemKeyText(commandIdOf(*action), action->text().toStdString(), entries, layout,
                             text))
            continue;
        action->setText(QString::fromStdString(text));
        ++handled;
    }
    return handled;
}

QSize measureMenuKeys(const QFontMetrics &metrics, const QMenu &menu,
                      std::span<const ShortcutEntry> entries, const KeyboardLayout &layout) {
    QSize largest(0, 0);
    if (entries.empty())
        return largest;
    for (const QAction *action : menu.actions()) {
        std::string text;
        if (!menuItemKeyText(commandIdOf(*action), action->text().toStdString(), entries, layout,
                             text))
            continue;
        const QSize size =
            metrics.size(Qt::TextExpandTabs | Qt::TextShowMnemonic, QString::fromStdString(text));
        // Width and height grow separately: texts of 120x16 and 90x18 give 120x18, the size of
        // neither.
        largest = largest.expandedTo(size);
    }
    return largest;
}

void updateMenuPopupUI(QMenu &menu, CommandRouter &router) {
    // Just the menu's own actions are passed, so the items inside a sub-menu need a call of their
    // own.
    updateActionsUI(menu.actions(), router);
}

void updateActionsUI(const QList<QAction *> &actions, CommandRouter &router) {
    for (QAction *action : actions) {
        const int id = commandIdOf(*action);
        // Id 0 gives no command to ask the router about, so the item keeps its state.
        if (id == 0)
            continue;
        const CommandState state = router.state(id);
        action->setEnabled(state.enabled);
        // Qt draws a check mark only on a checkable item.
        action->setCheckable(state.checked);
        action->setChecked(state.checked);
    }
}

} // namespace morvane
