/*
 * Builds a list window's menus from tables, all with the same two hooks, so the menu bar and the
 * pop-ups treat a command alike. The hooks hold the window by reference, so no menu may be used
 * after the window is gone.
 */
#include "gui/toolwnd/listWndMenus.h"

#include "gui/base/commandTarget.h"
#include "gui/uiframe/toolWndFrame.h"
#include "gui/uiframe/uiCtrlWnd.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <memory>

namespace morvane {

namespace {

// Brings every command item of a menu up to date from the frame's rules, the window's own for
// the commands the frame does not know.
void prepareItems(QMenu &menu, UICtrlWnd &wnd) {
    ToolWndFrame *frame = wnd.frame();
    CommandTarget *target = frame != nullptr ? frame->commandTarget() : nullptr;
    for (QAction *action : menu.actions()) {
        const int id = commandIdOf(*action);
        if (id <= 0)
            continue;
        CommandState state;
        // The window is asked only when there is no target or the target returns false. A command
        // unknown to both is disabled.
        const bool known = (target != nullptr && target->commandState(id, state)) ||
                           wnd.ownCommandState(id, state);
        action->setEnabled(known && state.enabled);
        if (action->isCheckable())
            action->setChecked(state.checked);
    }
}

} // namespace

MenuHooks listWndMenuHooks(UICtrlWnd &wnd) {
    MenuHooks hooks;
    hooks.send = [&wnd](int id) { wnd.sendCommand(0, id, nullptr); };
    hooks.prepare = [&wnd](QMenu &menu) { prepareItems(menu, wnd); };
    return hooks;
}

QMenuBar *buildListWndMenuBar(UICtrlWnd &wnd, std::span<const MenuTable *const> tables) {
    auto *bar = new QMenuBar(&wnd);
    for (QMenu *menu : buildMenus(tables, bar, listWndMenuHooks(wnd)))
        bar->addMenu(menu);
    return bar;
}

void openListPopupMenu(UICtrlWnd &wnd, const MenuTable &table, QPoint clientPoint) {
    std::unique_ptr<QMenu> menu(buildMenu(table, nullptr, listWndMenuHooks(wnd)));
    QPoint at = wnd.clientArea()->mapToGlobal(clientPoint);
    const QScreen *screen = QGuiApplication::screenAt(at);
    const int right = screen != nullptr ? screen->geometry().right() : at.x() + 1000;
    // On a screen spanning x 0 to 1919 the limit is 1619: a click at 1500 opens the menu at 1496,
    // while a click at 1700 with a menu 200 wide opens it at 1504, its right edge 4 pixels past
    // the click.
    if (at.x() < right - 300)
        at += QPoint(-4, -4);
    else
        at += QPoint(4 - menu->sizeHint().width(), -4);
    menu->exec(at);
}

} // namespace morvane
