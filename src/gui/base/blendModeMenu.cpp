/*
 * Turns the blend table's menu model into a Qt menu, and later finds a mode's action again through
 * the command id stored as its data.
 */
#include "gui/base/blendModeMenu.h"

#include "core/base/menuModel.h"
#include "core/blend/blendModeTable.h"

#include <QAction>
#include <QMenu>

namespace morvane {

QMenu *makeBlendModeMenu(QWidget *parent, std::int32_t firstId) {
    auto *menu = new QMenu(parent);
    MenuModel model;
    // The caller still gets a menu when the model cannot be built, but an empty one.
    if (!BlendModeTable::buildMenu(model, firstId))
        return menu;
    for (const MenuItem &item : model.items()) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(QString::fromStdString(item.text));
        action->setData(item.id);
        action->setCheckable(true);
    }
    return menu;
}

void checkBlendModeMenu(QMenu &menu, std::int32_t firstId, std::int32_t mode) {
    // With firstId 100 and mode 3, the action whose data is 103 is checked.
    for (QAction *action : menu.actions())
        if (!action->isSeparator())
            action->setChecked(action->data().toInt() == firstId + mode);
}

} // namespace morvane
