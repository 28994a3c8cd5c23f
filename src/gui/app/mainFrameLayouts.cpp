// The Window menu's saved tool layouts: the whole arrangement of the main window, the docking
// bases and the tool windows saved under a name, loaded again from a sub-menu, removed from the
// list, and everything put back to the built-in arrangement.
#include "core/base/messageSink.h"
#include "core/base/profileStore.h"
#include "gui/app/frameObjects.h"
#include "gui/app/mainFrame.h"
#include "gui/app/menuPreparation.h"
#include "gui/app/recentFileListEx.h"
#include "gui/app/toolLayoutNames.h"
#include "gui/base/menuBuilder.h"
#include "gui/dialogs/textInputDlg.h"
#include "gui/settings/appProfile.h"
#include "gui/uiframe/dockBaseList.h"
#include "gui/uiframe/dockLayout.h"
#include "gui/uiframe/monitorFit.h"
#include "gui/uiframe/toolWndMngr.h"
#include "platform/qt/settingsStore.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <algorithm>
#include <array>
#include <cstdio>

namespace morvane {

namespace {

constexpr int kLoadLayoutFirst = 38848;
// The two lists lie 32 ids apart, so ids 38848 to 38879 fall to loading. toolLayoutListRule tells
// the lists apart by this boundary, and the delete list must stay the higher one.
constexpr int kDeleteLayoutFirst = 38880;

// The placement values in the order they are written and read.
constexpr std::array<const char *, 9> kPlacementKeys = {
    "screenX", "screenY", "screenW", "screenH", "wndZoomed", "wndX", "wndY", "wndW", "wndH"};

// Null when the application's store is not a SettingsStore; the callers that read or write the
// placement check for it.
SettingsStore *layoutStore() {
    return dynamic_cast<SettingsStore *>(appProfileStore());
}

// Without a screen the result is an empty rectangle.
QRect virtualScreen() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect();
}

} // namespace

// The normal geometry is the one the window returns to from maximised, so it is kept apart from
// the maximised flag. Where Qt has none yet, all four numbers become 0.
void CMainFrame::placementToProfile() {
    const QRect normal = normalGeometry();
    const bool known = normal.isValid();
    profile_.appWindowX = known ? normal.x() : 0;
    profile_.appWindowY = known ? normal.y() : 0;
    profile_.appWindowW = known ? normal.width() : 0;
    profile_.appWindowH = known ? normal.height() : 0;
    profile_.appMaximize = isMaximized();
}

// The profile is brought up to date first, even when there is no store to write to. The values
// must stand in the order of kPlacementKeys, as they are paired by index.
bool CMainFrame::writeFramePlacement(const std::string &section) {
    placementToProfile();
    SettingsStore *store = layoutStore();
    if (!store)
        return false;
    const QRect screen = virtualScreen();
    const std::array<std::int32_t, 9> values = {screen.x(),
                                                screen.y(),
                                                screen.width(),
                                                screen.height(),
                                                isMaximized() ? 1 : 0,
                                                profile_.appWindowX,
                                                profile_.appWindowY,
                                                profile_.appWindowW,
                                                profile_.appWindowH};
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!store->writeInt(section, kPlacementKeys[i], values[i]))
            return false;
    return true;
}

// Returns 1 when the window was placed, 0 when it was left alone for want of a store or because
// the screens differ, and -1 when a value is missing. loadToolLayout treats the last as a broken
// layout.
int CMainFrame::readFramePlacement(const std::string &section) {
    SettingsStore *store = layoutStore();
    if (!store)
        return 0;
    std::array<std::int32_t, 9> v{};
    for (std::size_t i = 0; i < v.size(); ++i) {
        const auto n = store->readNumber(section, kPlacementKeys[i]);
        if (!n)
            return -1;
        v[i] = *n;
    }
    // Positions saved for other screens are not used: a layout saved on a 3840 x 1080 desktop
    // leaves the window where it is on a 1920 x 1080 one.
    if (QRect(v[0], v[1], v[2], v[3]) != virtualScreen())
        return 0;
    // The window leaves the maximised state first, so the geometry set next becomes its normal
    // one, to which it returns after being maximised again.
    if (isMaximized())
        showNormal();
    setGeometry(v[5], v[6], v[7], v[8]);
    if (v[4] != 0)
        showMaximized();
    return 1;
}

// The placement goes first and settles whether the save counts. It fails without a store, so the
// store can be used below without another check.
bool CMainFrame::saveToolLayout(const std::string &name) {
    const std::string section = toolLayoutSection(name);
    if (!writeFramePlacement(section))
        return false;
    ToolWndMngr *mngr = objects_->toolWndMngr();
    DockBaseList *bases = objects_->dockBases();
    if (!mngr || !bases)
        return true;
    saveDockLayout(*layoutStore(), section, *bases);
    mngr->saveStates(section);
    return true;
}

// False means only that a placement value is missing, and onLoadToolLayout then drops the name. A
// layout from other screens gives true: nothing is changed and the name stays listed.
bool CMainFrame::loadToolLayout(const std::string &name) {
    const std::string section = toolLayoutSection(name);
    const int placed = readFramePlacement(section);
    if (placed < 0)
        return false;
    if (placed == 0)
        return true;
    ToolWndMngr *mngr = objects_->toolWndMngr();
    DockBaseList *bases = objects_->dockBases();
    if (!mngr || !bases)
        return true;
    bases->relayoutAll();
    // Docks that cannot be read are replaced by the built-in arrangement. The tool windows' own
    // states are loaded after the docks in either case.
    if (loadDockLayout(*layoutStore(), section, *bases, *mngr) < 1)
        buildDefaultDockLayout(*bases, *mngr);
    mngr->loadStates(section);
    return true;
}

void CMainFrame::onSaveToolLayout(int) {
    RecentFileListEx *layouts = objects_->toolLayouts();
    if (!layouts)
        return;
    TextInputDlg dialog(this, "名前(&N)");
    dialog.caption = "ツール配置の保存";
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::optional<std::string> name = checkedToolLayoutName(dialog.text);
    if (!name) {
        threadSink().warning("不正な名前です！\n", this);
        return;
    }
    // The name enters the list only after a successful save, so a failed one adds no item to the
    // menus.
    if (saveToolLayout(*name))
        layouts->store(*name);
}

void CMainFrame::onLoadToolLayout(int id) {
    RecentFileListEx *layouts = objects_->toolLayouts();
    // The id's distance from the list's first id is the entry's index: 38850 gives entry 2. An
    // empty entry means that no layout is listed there.
    const auto i = static_cast<std::size_t>(id - kLoadLayoutFirst);
    if (!layouts || layouts->entry(i).empty())
        return;
    const std::string name = layouts->entry(i);
    if (loadToolLayout(name))
        return;
    // The text is cut to fit the buffer, so a very long name loses the end of the message.
    char text[512];
    std::snprintf(text, sizeof text,
                  "ツール配置 \"%s\" の読み込みに失敗しました！\nこの配置は削除されます...\n",
                  name.c_str());
    threadSink().warning(text, this);
    layouts->remove(i);
}

void CMainFrame::onDeleteToolLayout(int id) {
    RecentFileListEx *layouts = objects_->toolLayouts();
    const auto i = static_cast<std::size_t>(id - kDeleteLayoutFirst);
    if (!layouts || layouts->entry(i).empty())
        return;
    char text[512];
    std::snprintf(text, sizeof text, "ツール配置 \"%s\" を削除してよろしいですか？\n",
                  layouts->entry(i).c_str());
    // Any answer other than Ok keeps the layout.
    if (threadSink().confirm(text, this) == BoxResult::Ok)
        layouts->remove(i);
}

// Only the docks and tool windows are put back; the main window keeps its place. The docks are
// built first, then each existing tool window is refreshed and brought onto a monitor.
void CMainFrame::onResetToolLayouts(int) {
    ToolWndMngr *mngr = objects_->toolWndMngr();
    DockBaseList *bases = objects_->dockBases();
    if (!mngr || !bases)
        return;
    bases->relayoutAll();
    buildDefaultDockLayout(*bases, *mngr);
    for (int i = 0; i < kToolWndCount; ++i)
        if (mngr->window(i)) {
            mngr->refreshShown(i);
            keepWindowOnMonitor(mngr->screenWindow(i));
        }
}

void CMainFrame::toolLayoutRule(int, CommandState &state) {
    // Saving or resetting while windows are hidden would keep them hidden.
    const ToolWndMngr *mngr = objects_->toolWndMngr();
    state.enabled = mngr && !mngr->hideAllActive && !mngr->visSets.applied;
}

// One rule serves both lists. An id from 38880 up belongs to the delete list, so 38885 asks for
// its entry 5, while 38850 asks for entry 2 of the load list.
void CMainFrame::toolLayoutListRule(int id, CommandState &state) {
    const RecentFileListEx *layouts = objects_->toolLayouts();
    const int first = id >= kDeleteLayoutFirst ? kDeleteLayoutFirst : kLoadLayoutFirst;
    state.enabled = layouts && !layouts->entry(static_cast<std::size_t>(id - first)).empty();
}

void CMainFrame::connectToolLayoutMenus(const std::vector<QMenu *> &menus) {
    // One prompt for each list: every name's item shows its list's.
    setPromptText(kLoadLayoutFirst, QStringLiteral("保存されているツール配置を読み込みます"));
    setPromptText(kDeleteLayoutFirst, QStringLiteral("保存されているツール配置を削除します"));
    for (QMenu *top : menus)
        for (QMenu *menu : top->findChildren<QMenu *>())
            for (const int first : {kLoadLayoutFirst, kDeleteLayoutFirst}) {
                // A menu takes part if it holds an item with the list's first id. One holding both
                // first ids is connected twice, once for each list.
                const QList<QAction *> items = menu->actions();
                if (std::none_of(items.begin(), items.end(),
                                 [first](QAction *a) { return commandIdOf(*a) == first; }))
                    continue;
                // The names are put in at each opening, so layouts saved or removed meanwhile show
                // up without a rebuild of the menus.
                connect(menu, &QMenu::aboutToShow, this, [this, menu, first] {
                    if (const RecentFileListEx *layouts = objects_->toolLayouts())
                        layouts->updateMenu(*menu, first, [this](int id) { routeCommand(id); });
                });
            }
}

} // namespace morvane
