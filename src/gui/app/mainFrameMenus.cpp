// The menu bar: the menus of the tables, built once, each item sending its command through
// the frame's routing; the items' keys and states are brought up to date as a menu opens.
// With a paper window active the bar shows the document's menus, otherwise the frame's own.
#include "gui/app/mainFrame_p.h"
#include "gui/app/mdiClient_p.h"
#include "gui/app/menuPrompts_p.h"
#include "gui/app/menuTables_p.h"
#include "gui/app/recentFilesMenu_p.h"
#include "gui/app/toolWindowCommands_p.h"
#include "gui/base/menuBuilder.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace morvane {

void CMainFrame::createMenus() {
    const MenuHooks hooks{[this](int id) { routeCommand(id); },
                          [this](QMenu &menu) { preparePopupMenu(menu); }};
    documentMenus_ = buildMenus(documentMenuBar(), this, hooks);
    frameMenus_ = buildMenus(frameMenuBar(), this, hooks);
    // The File menus list the recent files as they open.
    for (QMenu *file : {documentMenus_.front(), frameMenus_.front()})
        connect(file, &QMenu::aboutToShow, this,
                [this, file] { updateRecentFileMenu(*file, *this); });
    toolWindowCommands_->connectToolLayoutMenus(documentMenus_);
    toolWindowCommands_->connectToolLayoutMenus(frameMenus_);
    connectWindowListMenus(documentMenus_);
    connectWindowListMenus(frameMenus_);
    menuPrompts_ = std::make_unique<MenuPromptWatcher>(*this);
    showMenusForActiveView();
    connect(mdiClient_, &QMdiArea::subWindowActivated, this, [this] { showMenusForActiveView(); });
}

void CMainFrame::showMenusForActiveView() {
    // The paper window stays current while a dialog or another program has the focus.
    const std::vector<QMenu *> &menus =
        mdiClient_->currentSubWindow() != nullptr ? documentMenus_ : frameMenus_;
    const QList<QAction *> shown = menuBar()->actions();
    const bool same =
        shown.size() == static_cast<qsizetype>(menus.size()) &&
        std::equal(menus.begin(), menus.end(), shown.begin(),
                   [](QMenu *menu, QAction *action) { return menu->menuAction() == action; });
    if (!same)
        showMenus(*menuBar(), menus);
}

void CMainFrame::onAppExit(int) {
    close();
}

} // namespace morvane
