// The Window menu: each tool window shown or hidden by its command, all of them hidden at once
// (also by Tab), the hide-some set switched on and off, a list window's pop-up mode ended, and
// the saved tool layouts: the whole arrangement of the main window, the docking bases and the
// tool windows saved under a name, loaded again from a sub-menu, removed from the list, and
// everything put back to the built-in arrangement.
#include "gui/app/toolWindowCommands_p.h"

#include "core/app/commandIds.h"
#include "core/base/messageSink.h"
#include "core/base/profileStore.h"
#include "gui/app/frameObjects_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/menuPreparation_p.h"
#include "gui/app/recentFileListEx_p.h"
#include "gui/app/reportedSizeFollower_p.h"
#include "gui/app/toolLayoutNames_p.h"
#include "gui/base/menuBuilder.h"
#include "gui/dialogs/textInputDlg.h"
#include "gui/dialogs/twinVisDlg.h"
#include "gui/platform/settingsStore.h"
#include "gui/settings/appProfile.h"
#include "gui/uiframe/dockBaseList.h"
#include "gui/uiframe/dockLayout.h"
#include "gui/uiframe/monitorFit.h"
#include "gui/uiframe/toolWndMngr.h"
#include "gui/uiframe/uiCtrlWnd.h"
#include "gui/view/zarelView.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <algorithm>
#include <array>
#include <cstdio>

namespace morvane {

namespace {

// The show command of each window, by window index.
constexpr std::array<int, kToolWndCount> kShowCommands = {
    cmd::kShowToolBox,          cmd::kShowPreview,          cmd::kShowLayerWindow,
    cmd::kShowMaskWindow,       cmd::kShowOptionsWindow,    cmd::kShowBrushWindow,
    cmd::kShowBrushSetWindow,   cmd::kShowPenWindow,        cmd::kShowNibSetWindow,
    cmd::kShowRgbWindow,        cmd::kShowHsvWindow,        cmd::kShowHueWindow,
    cmd::kShowPaletteWindow,    cmd::kShowPaperToneWindow,  cmd::kShowJitterWindow,
    cmd::kShowPressureWindow,   cmd::kShowRadiusListWindow, cmd::kShowPenToneWindow,
    cmd::kShowPenToneSetWindow, cmd::kShowInfoWindow,       cmd::kShowGradientWindow,
    cmd::kShowPatternWindow,
};

constexpr int kHideAll = cmd::kHideAll;
constexpr int kHideSomeFirst = cmd::kHideSome;
// Both ends of a command range count, so the last id is first + count - 1: three commands from 100
// run from 100 to 102.
constexpr int kHideSomeLast = cmd::kHideSome + cmd::kHideSomeCount - 1;
constexpr int kHideSomeSettingsFirst = cmd::kHideSomeSettings;
constexpr int kHideSomeSettingsLast = cmd::kHideSomeSettings + cmd::kHideSomeSettingsCount - 1;

// The list windows that can become pop-ups instead of docking.
bool popupCapable(int n) {
    // These are indices into kShowCommands: 13 is the paper tone window, 18 the pen tone set, 20
    // the gradient and 21 the pattern window. A change in that array's order has to be followed
    // here.
    return n == 13 || n == 18 || n == 20 || n == 21;
}

constexpr int kLoadLayoutFirst = cmd::kLoadToolLayout;
constexpr int kDeleteLayoutFirst = cmd::kDeleteToolLayout;

// The placement values in the order they are written and read.
constexpr std::array<const char *, 9> kPlacementKeys = {
    "screenX", "screenY", "screenW", "screenH", "wndZoomed", "wndX", "wndY", "wndW", "wndH"};

SettingsStore *layoutStore() {
    return dynamic_cast<SettingsStore *>(appProfileStore());
}

QRect virtualScreen() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect();
}

} // namespace

ToolWindowCommands::ToolWindowCommands(CMainFrame &frame, AppProfile &profile)
    : frame_(frame), profile_(profile) {}

bool ToolWindowCommands::runCommand(int id) {
    return commandTable().run(*this, id);
}

bool ToolWindowCommands::commandState(int id, CommandState &state) {
    return commandTable().state(*this, id, state);
}

int ToolWindowCommands::toolWindowOfCommand(int id) {
    for (int i = 0; i < kToolWndCount; ++i)
        if (kShowCommands[static_cast<std::size_t>(i)] == id)
            return i;
    return -1;
}

// Built on the first call and shared by every instance, which is why the entries hold member
// pointers and run and state are given the object.
const CommandTable<ToolWindowCommands> &ToolWindowCommands::commandTable() {
    static const CommandTable<ToolWindowCommands> table = [] {
        const auto show = [](int id) {
            return CommandTable<ToolWindowCommands>::Entry{id, id,
                                                           &ToolWindowCommands::onShowToolWindow,
                                                           &ToolWindowCommands::showToolWindowRule};
        };
        // The show entries are written out one by one, so a window added to kShowCommands needs a
        // line here too, or its command is not found in the table.
        return CommandTable<ToolWindowCommands>{
            show(kShowCommands[0]),
            show(kShowCommands[1]),
            show(kShowCommands[2]),
            show(kShowCommands[3]),
            show(kShowCommands[4]),
            show(kShowCommands[5]),
            show(kShowCommands[6]),
            show(kShowCommands[7]),
            show(kShowCommands[8]),
            show(kShowCommands[9]),
            show(kShowCommands[10]),
            show(kShowCommands[11]),
            show(kShowCommands[12]),
            show(kShowCommands[13]),
            show(kShowCommands[14]),
            show(kShowCommands[15]),
            show(kShowCommands[16]),
            show(kShowCommands[17]),
            show(kShowCommands[18]),
            show(kShowCommands[19]),
            show(kShowCommands[20]),
            show(kShowCommands[21]),
            {kHideAll, kHideAll, &ToolWindowCommands::onHideAll, &ToolWindowCommands::hideAllRule},
            {kHideSomeFirst, kHideSomeLast, &ToolWindowCommands::onHideSome,
             &ToolWindowCommands::hideSomeRule},
            {kHideSomeSettingsFirst, kHideSomeSettingsLast, &ToolWindowCommands::onHideSomeSettings,
             &ToolWindowCommands::hideSomeSettingsRule},
            {cmd::kSaveToolLayout, cmd::kSaveToolLayout, &ToolWindowCommands::onSaveToolLayout,
             &ToolWindowCommands::toolLayoutRule},
            {cmd::kResetToolLayouts, cmd::kResetToolLayouts,
             &ToolWindowCommands::onResetToolLayouts, &ToolWindowCommands::toolLayoutRule},
            {cmd::kLoadToolLayout, cmd::kLoadToolLayout + cmd::kLoadToolLayoutCount - 1,
             &ToolWindowCommands::onLoadToolLayout, &ToolWindowCommands::toolLayoutListRule},
            {cmd::kDeleteToolLayout, cmd::kDeleteToolLayout + cmd::kDeleteToolLayoutCount - 1,
             &ToolWindowCommands::onDeleteToolLayout, &ToolWindowCommands::toolLayoutListRule},
        };
    }();
    return table;
}

void ToolWindowCommands::onShowToolWindow(int id) {
    ToolWndMngr *mngr = frame_.objects().toolWndMngr();
    const int n = toolWindowOfCommand(id);
    if (!mngr || n < 0)
        return;
    UICtrlWnd *w = mngr->window(n);
    if (!w)
        return;
    // A list window in pop-up mode is not toggled: the command offers to end that mode, and the
    // window stays as it is when the user declines.
    if (popupCapable(n) && w->isPopupMode()) {
        releasePopupMode(n);
        return;
    }
    mngr->showWnd(n, !mngr->refreshShown(n));
}

void ToolWindowCommands::showToolWindowRule(int id, CommandState &state) {
    ToolWndMngr *mngr = frame_.objects().toolWndMngr();
    const int n = toolWindowOfCommand(id);
    UICtrlWnd *w = mngr ? mngr->window(n) : nullptr;
    if (!w) {
        state.enabled = false;
        return;
    }
    // A pop-up window is left unchecked even when it is visible, because choosing its item brings
    // it back as an ordinary window.
    state.checked = !(popupCapable(n) && w->isPopupMode()) && mngr->refreshShown(n);
}

// True means the window is out of pop-up mode on return, also when it was not in it to begin with;
// false means there is no such window or the user did not answer Ok.
bool ToolWindowCommands::releasePopupMode(int n) {
    ToolWndMngr *mngr = frame_.objects().toolWndMngr();
    UICtrlWnd *w = mngr ? mngr->window(n) : nullptr;
    if (!w)
        return false;
    if (!w->isPopupMode())
        return true;
    char text[256];
    std::snprintf(text, sizeof text, "%sウインドウ のポップアップモードを解除しますか？",
                  mngr->slot(n).record.title.c_str());
    if (threadSink().confirmWindow(text, &frame_) != BoxResult::Ok)
        return false;
    w->setPopupMode(false, false);
    mngr->showWnd(n, true);
    return true;
}

void ToolWindowCommands::toggleHideAll() {
    ToolWndMngr *mngr = frame_.objects().toolWndMngr();
    if (!mngr)
        return;
    frame_.activateWindow();
    const bool hide = !mngr->hideAllActive;
    for (int i = 0; i < kToolWndCount; ++i)
        mngr->hideTemporarily(i, hide);
    mngr->hideAllActive = hide;
    if (!hide)
        if (CZarelView *view = frame_.activeView())
            view->setFocus();
}

void ToolWindowCommands::onHideAll(int) {
    toggleHideAll();
}

void ToolWindowCommands::hideAllRule(int, CommandState &state) {
    ToolWndMngr *mngr = frame_.objects().toolWndMngr();
    state.enabled = mngr != nullptr;
    state.checked = mngr && mngr->hideAllActive;
}

void ToolWindowCommands::onHideSome(int) {
    ToolWndMngr *mngr = frame_.objects().toolWndMngr();
    if (!mngr)
        return;
    ToolVisSets &sets = mngr->visSets;
    // While everything is hidden, this command first brings the windows back. A hide-some set that
    // was applied as well, and still has entries, is lifted in the same step, so one use of the
    // command undoes both; a set that was not applied stays off.
    if (mngr->hideAllActive) {
        const bool wasApplied = sets.applied;
        toggleHideAll();
        if (wasApplied && sets.applied && !sets.entries.empty())
            sets.apply(false);
        return;
    }
    if (!sets.applied) {
        if (mngr->prepareHideSome())
            sets.apply(true);
    } else if (!sets.entries.empty()) {
        sets.apply(false);
    }
}

void ToolWindowCommands::hideSomeRule(int, CommandState &state) {
    ToolWndMngr *mngr = frame_.objects().toolWndMngr();
    state.enabled = mngr != nullptr;
    state.checked = mngr && mngr->visSets.applied;
}

void ToolWindowCommands::onHideSomeSettings(int) {
    ToolWndMngr *mngr = frame_.objects().toolWndMngr();
    if (!mngr)
        return;
    std::array<QString, kToolWndCount> titles;
    for (int i = 0; i < kToolWndCount; ++i)
        titles[static_cast<std::size_t>(i)] = QString::fromStdString(mngr->slot(i).record.title);
    TwinVisDlg dialog(&frame_, titles, {QStringLiteral("閉じる"), QStringLiteral("表示")});
    dialog.visStates = mngr->hideSomeSet;
    // The manager's set is replaced only on Accepted; closing the dialog another way leaves it as
    // it was.
    if (dialog.exec() == QDialog::Accepted)
        mngr->hideSomeSet = dialog.visStates;
}

void ToolWindowCommands::hideSomeSettingsRule(int, CommandState &state) {
    // The set cannot change under the windows it hides.
    ToolWndMngr *mngr = frame_.objects().toolWndMngr();
    state.enabled = mngr && !mngr->visSets.applied;
}

bool ToolWindowCommands::writeFramePlacement(const std::string &section) {
    frame_.placementToProfile();
    SettingsStore *store = layoutStore();
    if (!store)
        return false;
    const QRect screen = virtualScreen();
    // The order is that of kPlacementKeys, and readFramePlacement relies on the same positions: 0
    // to 3 are the screen, 4 the maximised state, 5 to 8 the window.
    const std::array<std::int32_t, 9> values = {screen.x(),
                                                screen.y(),
                                                screen.width(),
                                                screen.height(),
                                                frame_.isMaximized() ? 1 : 0,
                                                profile_.appWindowX,
                                                profile_.appWindowY,
                                                profile_.appWindowW,
                                                profile_.appWindowH};
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!store->writeInt(section, kPlacementKeys[i], values[i]))
            return false;
    return true;
}

// Returns -1 when a value cannot be read, 0 when there is no store or the screens have changed,
// and 1 when the frame was placed. loadToolLayout treats only -1 as a failure.
int ToolWindowCommands::readFramePlacement(const std::string &section) {
    SettingsStore *store = layoutStore();
    if (!store)
        return 0;
    std::array<std::int32_t, 9> v{};
    // All nine values are read before any is used, so an incomplete section leaves the frame where
    // it is.
    for (std::size_t i = 0; i < v.size(); ++i) {
        const auto n = store->readNumber(section, kPlacementKeys[i]);
        if (!n)
            return -1;
        v[i] = *n;
    }
    // A layout saved on one 1920 x 1080 monitor does not match after a second one beside it makes
    // the virtual screen 3840 wide; it is then not applied at all, since its positions belong to
    // the old screens.
    if (QRect(v[0], v[1], v[2], v[3]) != virtualScreen())
        return 0;
    followReportedSize(frame_);
    // The rectangle is meant for the normal window, so a maximised frame is restored first; a
    // layout saved maximised is maximised again once the rectangle is set.
    if (frame_.isMaximized())
        frame_.showNormal();
    frame_.setGeometry(v[5], v[6], v[7], v[8]);
    if (v[4] != 0)
        frame_.showMaximized();
    return 1;
}

// The placement goes first, and its failure ends the save. Without a window manager or docking
// bases the save still counts as done, with the placement alone.
bool ToolWindowCommands::saveToolLayout(const std::string &name) {
    const std::string section = toolLayoutSection(name);
    if (!writeFramePlacement(section))
        return false;
    ToolWndMngr *mngr = frame_.objects().toolWndMngr();
    DockBaseList *bases = frame_.objects().dockBases();
    if (!mngr || !bases)
        return true;
    // writeFramePlacement returned true, which it does only with a store, so layoutStore() can be
    // dereferenced.
    saveDockLayout(*layoutStore(), section, *bases);
    mngr->saveStates(section);
    return true;
}

// False only when the placement cannot be read, which makes onLoadToolLayout drop the entry.
// Changed screens give true with nothing moved, so the layout stays in the list for when the old
// screens are back.
bool ToolWindowCommands::loadToolLayout(const std::string &name) {
    const std::string section = toolLayoutSection(name);
    const int placed = readFramePlacement(section);
    if (placed < 0)
        return false;
    if (placed == 0)
        return true;
    ToolWndMngr *mngr = frame_.objects().toolWndMngr();
    DockBaseList *bases = frame_.objects().dockBases();
    if (!mngr || !bases)
        return true;
    // The docking arrangement is replaced inside the callback. A section without a usable docking
    // part (a result below 1) gets the built-in arrangement, so the bases are not left without
    // one.
    bases->rebuild([&] {
        if (loadDockLayout(*layoutStore(), section, *bases, *mngr) < 1)
            buildDefaultDockLayout(*bases, *mngr);
    });
    // The windows' own states are read after the bases have been rebuilt, so that they apply to
    // the new arrangement.
    mngr->loadStates(section);
    return true;
}

void ToolWindowCommands::onSaveToolLayout(int) {
    RecentFileListEx *layouts = frame_.objects().toolLayouts();
    if (!layouts)
        return;
    TextInputDlg dialog(&frame_, "名前(&N)");
    dialog.caption = "ツール配置の保存";
    if (dialog.exec() != QDialog::Accepted)
        return;
    // No value covers an empty name and the two names kept for the live layout; the user is warned
    // and nothing is written.
    const std::optional<std::string> name = checkedToolLayoutName(dialog.text);
    if (!name) {
        threadSink().warning("不正な名前です！\n", &frame_);
        return;
    }
    if (saveToolLayout(*name))
        layouts->store(*name);
}

void ToolWindowCommands::onLoadToolLayout(int id) {
    RecentFileListEx *layouts = frame_.objects().toolLayouts();
    // The command's distance from the first id is the list index: kLoadLayoutFirst + 2 means entry
    // 2. An empty entry has no layout behind it.
    const auto i = static_cast<std::size_t>(id - kLoadLayoutFirst);
    if (!layouts || layouts->entry(i).empty())
        return;
    const std::string name = layouts->entry(i);
    if (loadToolLayout(name))
        return;
    char text[512];
    std::snprintf(text, sizeof text,
                  "ツール配置 \"%s\" の読み込みに失敗しました！\nこの配置は削除されます...\n",
                  name.c_str());
    threadSink().warning(text, &frame_);
    // Removal follows the warning without a question, unlike onDeleteToolLayout, which asks first.
    layouts->remove(i);
}

void ToolWindowCommands::onDeleteToolLayout(int id) {
    RecentFileListEx *layouts = frame_.objects().toolLayouts();
    const auto i = static_cast<std::size_t>(id - kDeleteLayoutFirst);
    if (!layouts || layouts->entry(i).empty())
        return;
    char text[512];
    std::snprintf(text, sizeof text, "ツール配置 \"%s\" を削除してよろしいですか？\n",
                  layouts->entry(i).c_str());
    if (threadSink().confirm(text, &frame_, {}, BoxStyle::ConfirmWindow) == BoxResult::Ok)
        layouts->remove(i);
}

void ToolWindowCommands::onResetToolLayouts(int) {
    ToolWndMngr *mngr = frame_.objects().toolWndMngr();
    DockBaseList *bases = frame_.objects().dockBases();
    if (!mngr || !bases)
        return;
    // As in loadToolLayout, the change is made inside rebuild; the built-in positions are then
    // checked against the monitors window by window. The list of saved layouts is left alone.
    bases->rebuild([&] {
        buildDefaultDockLayout(*bases, *mngr);
        for (int i = 0; i < kToolWndCount; ++i)
            keepWindowOnMonitor(mngr->screenWindow(i));
    });
    for (int i = 0; i < kToolWndCount; ++i)
        mngr->refreshShown(i);
}

void ToolWindowCommands::toolLayoutRule(int, CommandState &state) {
    // Saving or resetting while windows are hidden would keep them hidden.
    const ToolWndMngr *mngr = frame_.objects().toolWndMngr();
    state.enabled = mngr && !mngr->hideAllActive && !mngr->visSets.applied;
}

void ToolWindowCommands::toolLayoutListRule(int id, CommandState &state) {
    const RecentFileListEx *layouts = frame_.objects().toolLayouts();
    // Works only while the delete ids lie above every load id. With it one rule serves both
    // ranges, as kDeleteLayoutFirst + 3 and kLoadLayoutFirst + 3 both look up entry 3.
    const int first = id >= kDeleteLayoutFirst ? kDeleteLayoutFirst : kLoadLayoutFirst;
    state.enabled = layouts && !layouts->entry(static_cast<std::size_t>(id - first)).empty();
}

// Finds the list menus by their contents, so it has to run once the menus hold their first load or
// delete command. A second call would connect each menu again.
void ToolWindowCommands::connectToolLayoutMenus(const std::vector<QMenu *> &menus) {
    for (QMenu *top : menus)
        for (QMenu *menu : top->findChildren<QMenu *>())
            for (const int first : {kLoadLayoutFirst, kDeleteLayoutFirst}) {
                const QList<QAction *> items = menu->actions();
                if (std::none_of(items.begin(), items.end(),
                                 [first](QAction *a) { return commandIdOf(*a) == first; }))
                    continue;
                // The items are brought up to date each time the menu opens, from whatever the
                // list holds then. The frame is the context object, so the connection ends with
                // it, but the captured this is a plain pointer: the commands object has to live as
                // long as the frame and menus do.
                QObject::connect(menu, &QMenu::aboutToShow, &frame_, [this, menu, first] {
                    if (const RecentFileListEx *layouts = frame_.objects().toolLayouts())
                        layouts->updateMenu(*menu, first,
                                            [this](int id) { frame_.routeCommand(id); });
                });
            }
}

} // namespace morvane
