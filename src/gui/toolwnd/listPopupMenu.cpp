/*
 * Shows a row's context menu and blocks until it closes. The send and prepare hooks hold the
 * window's ToolWndFrame by pointer, so the frame must outlive the menu, which is destroyed on
 * return.
 */
#include "gui/toolwnd/listPopupMenu.h"

#include "gui/base/commandTarget.h"
#include "gui/base/menuBuilder.h"
#include "gui/uiframe/toolWndFrame.h"
#include "gui/uiframe/uiCtrlWnd.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <functional>
#include <memory>

namespace morvane {

namespace {

// Brings every command item of a menu up to date from the frame's rules.
void prepareItems(QMenu &menu, ToolWndFrame *frame) {
    CommandTarget *target = frame != nullptr ? frame->commandTarget() : nullptr;
    for (QAction *action : menu.actions()) {
        const int id = commandIdOf(*action);
        // Without a target the items keep the state they were built with.
        if (id <= 0 || target == nullptr)
            continue;
        CommandState state;
        // A command the target does not know is disabled, whatever state holds.
        action->setEnabled(target->commandState(id, state) && state.enabled);
        if (action->isCheckable())
            action->setChecked(state.checked);
    }
}

} // namespace

void openListPopupMenu(UICtrlWnd &wnd, const MenuTable &table, QPoint clientPoint) {
    ToolWndFrame *frame = wnd.frame();
    MenuHooks hooks;
    hooks.send = [frame](int id) {
        if (frame != nullptr)
            frame->routeCommand(id);
    };
    hooks.prepare = [frame](QMenu &menu) { prepareItems(menu, frame); };
    std::unique_ptr<QMenu> menu(buildMenu(table, nullptr, hooks));
    if (!menu)
        return;
    QPoint at = wnd.clientArea()->mapToGlobal(clientPoint);
    const QScreen *screen = QGuiApplication::screenAt(at);
    // With no screen under the point, the assumed edge 1000 pixels to the right always selects the
    // left-aligned placement.
    const int right = screen != nullptr ? screen->geometry().right() : at.x() + 1000;
    if (at.x() < right - 300)
        at += QPoint(-4, -4);
    else
        at += QPoint(4 - menu->sizeHint().width(), -4);
    menu->exec(at);
}

} // namespace morvane
