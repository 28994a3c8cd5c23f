// The Window menu: each tool window shown or hidden by its command, all of them hidden at once
// (also by Tab), the hide-some set switched on and off, and a list window's pop-up mode ended.
#include "core/base/messageSink.h"
#include "gui/app/frameObjects.h"
#include "gui/app/mainFrame.h"
#include "gui/dialogs/twinVisDlg.h"
#include "gui/uiframe/toolWndMngr.h"
#include "gui/uiframe/uiCtrlWnd.h"
#include "gui/view/zarelView.h"

#include <array>
#include <cstdio>

namespace morvane {

namespace {

// The show command of each window, by window index.
constexpr std::array<int, kToolWndCount> kShowCommands = {
    33082, 32786, 32782, 32841, 32842, 32790, 32826, 32789, 32800, 32791, 32792,
    32799, 32798, 33179, 33051, 33064, 33150, 33174, 33181, 33209, 33386, 33445,
};

constexpr int kHideAll = 32856;
// The five ids of this range share one handler that ignores which of them came, so each switches
// the same single set.
constexpr int kHideSomeFirst = 33230;
constexpr int kHideSomeLast = 33234;
constexpr int kHideSomeSettingsFirst = 33235;
constexpr int kHideSomeSettingsLast = 33239;

// The list windows that can become pop-ups instead of docking.
bool popupCapable(int n) {
    // These are window indices, not command ids: 13 is the window shown by command 33179, 18 the
    // one shown by 33181.
    return n == 13 || n == 18 || n == 20 || n == 21;
}

} // namespace

// The position in kShowCommands is the window index, so the table's order must follow the
// manager's numbering: 32782 gives 2 and 33445 gives 21. An id outside the table gives -1.
int CMainFrame::toolWindowOfCommand(int id) {
    for (int i = 0; i < kToolWndCount; ++i)
        if (kShowCommands[static_cast<std::size_t>(i)] == id)
            return i;
    return -1;
}

const CommandTable<CMainFrame> &CMainFrame::windowCommandTable() {
    // Built on the first call and kept, so every later call returns the same table. An entry holds
    // a first and a last id with one handler and one state rule; a single command repeats its id.
    static const CommandTable<CMainFrame> table = [] {
        const auto show = [](int id) {
            return CommandTable<CMainFrame>::Entry{id, id, &CMainFrame::onShowToolWindow,
                                                   &CMainFrame::showToolWindowRule};
        };
        // The show entries are written out one by one: a window added to kShowCommands needs its
        // own line here too, or its command has no entry.
        return CommandTable<CMainFrame>{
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
            {kHideAll, kHideAll, &CMainFrame::onHideAll, &CMainFrame::hideAllRule},
            {kHideSomeFirst, kHideSomeLast, &CMainFrame::onHideSome, &CMainFrame::hideSomeRule},
            {kHideSomeSettingsFirst, kHideSomeSettingsLast, &CMainFrame::onHideSomeSettings,
             &CMainFrame::hideSomeSettingsRule},
            {33127, 33127, &CMainFrame::onSaveToolLayout, &CMainFrame::toolLayoutRule},
            {33092, 33092, &CMainFrame::onResetToolLayouts, &CMainFrame::toolLayoutRule},
            {38848, 38879, &CMainFrame::onLoadToolLayout, &CMainFrame::toolLayoutListRule},
            {38880, 38911, &CMainFrame::onDeleteToolLayout, &CMainFrame::toolLayoutListRule},
        };
    }();
    return table;
}

void CMainFrame::onShowToolWindow(int id) {
    ToolWndMngr *mngr = objects_->toolWndMngr();
    const int n = toolWindowOfCommand(id);
    if (!mngr || n < 0)
        return;
    UICtrlWnd *w = mngr->window(n);
    if (!w)
        return;
    // For a window in pop-up mode the command ends that mode instead of toggling. releasePopupMode
    // shows the window itself, so going on to the toggle below would hide it again.
    if (popupCapable(n) && w->isPopupMode()) {
        releasePopupMode(n);
        return;
    }
    mngr->showWnd(n, !mngr->refreshShown(n));
}

void CMainFrame::showToolWindowRule(int id, CommandState &state) {
    ToolWndMngr *mngr = objects_->toolWndMngr();
    const int n = toolWindowOfCommand(id);
    UICtrlWnd *w = mngr ? mngr->window(n) : nullptr;
    if (!w) {
        state.enabled = false;
        return;
    }
    // A window in pop-up mode is left unchecked even while it can be seen, which fits the handler:
    // choosing the item then leads to showing the window, not hiding it.
    state.checked = !(popupCapable(n) && w->isPopupMode()) && mngr->refreshShown(n);
}

// True means the window is not in pop-up mode on return, also when it never was. A missing window
// or any answer other than Ok gives false and changes nothing.
bool CMainFrame::releasePopupMode(int n) {
    ToolWndMngr *mngr = objects_->toolWndMngr();
    UICtrlWnd *w = mngr ? mngr->window(n) : nullptr;
    if (!w)
        return false;
    if (!w->isPopupMode())
        return true;
    char text[256];
    std::snprintf(text, sizeof text, "%sウインドウ のポップアップモードを解除しますか？",
                  mngr->slot(n).record.title.c_str());
    if (threadSink().confirmWindow(text, this) != BoxResult::Ok)
        return false;
    w->setPopupMode(false, false);
    mngr->showWnd(n, true);
    return true;
}

// Flips one flag for all windows: every index gets the same new state, whatever the window's own
// shown state was.
void CMainFrame::toggleHideAll() {
    ToolWndMngr *mngr = objects_->toolWndMngr();
    if (!mngr)
        return;
    activateWindow();
    const bool hide = !mngr->hideAllActive;
    for (int i = 0; i < kToolWndCount; ++i)
        mngr->hideTemporarily(i, hide);
    // Written after the loop, so the flag still holds the old state while the windows are being
    // changed.
    mngr->hideAllActive = hide;
    // Only when the windows come back does the focus go to the active view, so that typing reaches
    // the paper again.
    if (!hide)
        if (CZarelView *view = activeView())
            view->setFocus();
}

void CMainFrame::onHideAll(int) {
    toggleHideAll();
}

void CMainFrame::hideAllRule(int, CommandState &state) {
    ToolWndMngr *mngr = objects_->toolWndMngr();
    state.enabled = mngr != nullptr;
    state.checked = mngr && mngr->hideAllActive;
}

void CMainFrame::onHideSome(int) {
    ToolWndMngr *mngr = objects_->toolWndMngr();
    if (!mngr)
        return;
    ToolVisSets &sets = mngr->visSets;
    // While everything is hidden, this command first brings the windows back. If the set was on as
    // well, it is taken off too, so one call ends both; if it was off, it stays off and needs a
    // second call to go on.
    if (mngr->hideAllActive) {
        // Read before toggleHideAll, then tested together with the value afterwards, so the set is
        // taken off only if it was on before and is still on.
        const bool wasApplied = sets.applied;
        toggleHideAll();
        if (wasApplied && sets.applied && !sets.entries.empty())
            sets.apply(false);
        return;
    }
    // The set goes on only if prepareHideSome succeeds; otherwise nothing is hidden.
    if (!sets.applied) {
        if (mngr->prepareHideSome())
            sets.apply(true);
    } else if (!sets.entries.empty()) {
        sets.apply(false);
    }
}

void CMainFrame::hideSomeRule(int, CommandState &state) {
    ToolWndMngr *mngr = objects_->toolWndMngr();
    state.enabled = mngr != nullptr;
    state.checked = mngr && mngr->visSets.applied;
}

void CMainFrame::onHideSomeSettings(int) {
    ToolWndMngr *mngr = objects_->toolWndMngr();
    if (!mngr)
        return;
    std::array<QString, kToolWndCount> titles;
    for (int i = 0; i < kToolWndCount; ++i)
        titles[static_cast<std::size_t>(i)] = QString::fromStdString(mngr->slot(i).record.title);
    TwinVisDlg dialog(this, titles, {QStringLiteral("閉じる"), QStringLiteral("表示")});
    // The dialog edits its own copy of the set. It is written back only on acceptance, so closing
    // the dialog any other way keeps the old choice.
    dialog.visStates = mngr->hideSomeSet;
    if (dialog.exec() == QDialog::Accepted)
        mngr->hideSomeSet = dialog.visStates;
}

void CMainFrame::hideSomeSettingsRule(int, CommandState &state) {
    // The set cannot change under the windows it hides.
    ToolWndMngr *mngr = objects_->toolWndMngr();
    state.enabled = mngr && !mngr->visSets.applied;
}

} // namespace morvane
