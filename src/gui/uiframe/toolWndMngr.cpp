/*
 * Owns the tool windows in slots and keeps each slot's record in step with what is on screen,
 * whether the window floats or sits in a docking base. createAll() has to run first, as it fills
 * the slots and stores the base list and settings that the other methods use; loadStates() then
 * places the windows. Docking can change at any time, so the show and hide methods ask the base
 * list again where a window is instead of trusting the slot's docked flag. The hide-some set is
 * prepared here and carried out by visSets.
 */
#include "gui/uiframe/toolWndMngr.h"

#include "core/base/appException.h"
#include "gui/platform/settingsStore.h"
#include "gui/uiframe/dockBaseList.h"
#include "gui/uiframe/dockUICtrlWnd.h"
#include "gui/uiframe/monitorFit.h"
#include "gui/uiframe/toolWndFrame.h"

#include <QWidget>

#include <cctype>
#include <new>

namespace morvane {

namespace {

constexpr char kWindowSection[] = "window";
constexpr char kHideSomeKey[] = "hideVisState0";
// Shows windows 0, 2 and 4 and hides the others it lists; indexes past its end keep what
// hideSomeSet held.
constexpr char kHideSomeDefault[] = "1,0,1,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";

bool validIndex(int n) {
    return n >= 0 && n < kToolWndCount;
}

} // namespace

// visSets may only store the reference at this point: slots_ is declared after it and is not
// constructed yet.
ToolWndMngr::ToolWndMngr() : visSets(*this) {}

ToolWndMngr::~ToolWndMngr() {
    // Bases hold the windows as children: they float again before the windows go.
    if (bases_)
        bases_->relayoutAll();
}

UICtrlWnd *ToolWndMngr::window(int n) const {
    return validIndex(n) ? slots_[static_cast<std::size_t>(n)].window.get() : nullptr;
}

bool ToolWndMngr::createAll(ToolWndFrame *frame, QWidget *parent, DockBaseList *bases,
                            const ToolWndCreator *creators, SettingsStore *profile,
                            CMainFrame *mainFrame, ExtProfile *ext) {
    frame_ = frame;
    parent_ = parent;
    bases_ = bases;
    profile_ = profile;
    // The owner's window exists before the first tool window shows, so each tool window is
    // shown knowing its owner. One shown before would be taken off the screen and shown again
    // when the owner first shows, to learn it then.
    if (parent)
        parent->window()->winId();
    try {
        for (int i = 0; i < kToolWndCount; ++i) {
            ToolWndSlot &s = slot(i);
            s.record = dockWndDefaults()[static_cast<std::size_t>(i)];
            s.window.reset();
            s.docked = s.wasVisible = false;
            // The first missing creator, misplaced record or null window ends the loop; windows of
            // lower indexes stay in their slots.
            if (!creators || !creators[i] || s.record.index != i)
                return false;
            std::unique_ptr<UICtrlWnd> w =
                creators[i](ToolWndEnv{frame, parent, s.record, *this, mainFrame, ext});
            if (!w)
                return false;
            if (auto *dock = dynamic_cast<DockUICtrlWnd *>(w.get())) {
                dock->setWindowIndex(i);
                dock->dockable = s.record.dockable;
            }
            w->setProfile(profile, s.record.profileKey);
            w->setVisible(s.record.shown);
            // The slot takes the window last: window(i) is still null while creator i runs, and an
            // exception on the way destroys the window instead of leaving it half set up.
            s.window = std::move(w);
        }
        return true;
    } catch (const std::bad_alloc &) {
        showErrorCode(5);
    } catch (...) {
        showErrorCode(8);
    }
    return false;
}

QWidget *ToolWndMngr::screenWindow(int n) const {
    UICtrlWnd *w = window(n);
    if (!w)
        return nullptr;
    if (auto *dock = dynamic_cast<DockUICtrlWnd *>(w); dock && dock->docked && dock->base)
        return dock->base.data();
    return w;
}

void ToolWndMngr::loadStates(std::string_view section) {
    for (int i = 0; i < kToolWndCount; ++i) {
        UICtrlWnd *w = window(i);
        if (!w)
            continue;
        // With a named section a window moves only if its placement was read and is valid;
        // otherwise it stays where it is. The hide-some set below comes from the same key whatever
        // the section.
        if (section.empty()) {
            w->restorePlacement();
        } else if (w->loadPlacement(section, w->wndStyle().sysMenu) && w->placementValid()) {
            w->applyPlacement();
        }
        refreshShown(i);
        // For a docked window this moves the base, as the window itself is only a child in it.
        keepWindowOnMonitor(screenWindow(i));
    }
    if (profile_)
        parseHideSomeSet(profile_->readString(kWindowSection, kHideSomeKey, kHideSomeDefault),
                         hideSomeSet);
}

void ToolWndMngr::saveStates(std::string_view section) {
    for (int i = 0; i < kToolWndCount; ++i) {
        UICtrlWnd *w = window(i);
        if (!w)
            continue;
        if (section.empty())
            w->savePlacement();
        else
            w->writePlacement(section, w->isVisible(), w->screenRect());
    }
    if (profile_)
        profile_->writeString(kWindowSection, kHideSomeKey, formatHideSomeSet(hideSomeSet));
}

bool ToolWndMngr::refreshShown(int n) {
    UICtrlWnd *w = window(n);
    if (!w)
        return false;
    ToolWndSlot &s = slot(n);
    int pane = -1, tab = -1;
    const int b = bases_ ? bases_->findWnd(w, &pane, &tab) : -1;
    s.docked = b >= 0;
    if (!s.docked) {
        s.record.shown = w->isVisible();
        return s.record.shown;
    }
    // A docked window is its base's child: its own flag is whether it is not hidden in it.
    s.record.shown = !w->isHidden();
    // The record and the result can differ: a tab that is not hidden, in a hidden base, has shown
    // true but returns false. isVisible() could not tell this apart, since it is false for any
    // child of a hidden parent.
    return s.record.shown && bases_->isBaseVisible(b);
}

bool ToolWndMngr::showWnd(int n, bool show) {
    UICtrlWnd *w = window(n);
    if (!w)
        return false;
    // While all windows are hidden, or a hide-some set is on, the call only brings the former
    // state back. n and show are not acted on, so showing or hiding that window takes another
    // call.
    if (hideAllActive) {
        for (int i = 0; i < kToolWndCount; ++i)
            hideTemporarily(i, false);
        hideAllActive = false;
        return true;
    }
    if (visSets.applied)
        return visSets.prepared ? visSets.apply(false) > 0 : true;
    ToolWndSlot &s = slot(n);
    int pane = -1, tab = -1;
    const int b = bases_ ? bases_->findWnd(w, &pane, &tab) : -1;
    s.docked = b >= 0;
    if (!s.docked) {
        if (show) {
            w->showNormal();
            w->raise();
            w->activateWindow();
            w->setFocus();
        } else {
            w->hide();
        }
        s.record.shown = show;
        return true;
    }
    DockBaseWnd *base = bases_->base(b);
    if (show) {
        if (!base->isVisible())
            base->show();
        bases_->activateTab(b, pane, tab);
    } else if (base->panes[pane]->active == tab) {
        // Reached only for the active tab of its pane; hiding a tab behind it changes nothing. An
        // open pane is folded, and one folded already takes the whole base off the screen.
        if (base->isPaneFolded(pane))
            base->hide();
        else
            bases_->foldPane(b, pane);
    }
    s.record.shown = !w->isHidden();
    return true;
}

bool ToolWndMngr::hideTemporarily(int n, bool hide) {
    UICtrlWnd *w = window(n);
    if (!w)
        return false;
    ToolWndSlot &s = slot(n);
    int pane = -1, tab = -1;
    const int b = bases_ ? bases_->findWnd(w, &pane, &tab) : -1;
    s.docked = b >= 0;
    if (!s.docked) {
        if (hide) {
            // Call once per hide: a second hide before the restore would store false here, and the
            // window would not come back.
            s.wasVisible = w->isVisible();
            w->hide();
            s.record.shown = false;
        } else if (s.wasVisible) {
            w->showNormal();
            s.record.shown = true;
        }
        return true;
    }
    // Pane 0, tab 0 acts for the whole base and its slot keeps wasVisible; the other docked
    // windows report success without doing anything.
    if (pane != 0 || tab != 0)
        return true;
    DockBaseWnd *base = bases_->base(b);
    if (hide) {
        s.wasVisible = base->isVisible();
        base->hide();
    } else if (s.wasVisible) {
        base->show();
    }
    return true;
}

bool ToolWndMngr::setDockable(int n, bool on) {
    UICtrlWnd *w = window(n);
    if (!w)
        return false;
    refreshShown(n);
    ToolWndSlot &s = slot(n);
    if (!on && s.docked && bases_) {
        int pane = -1, tab = -1;
        const int b = bases_->findWnd(w, &pane, &tab);
        if (DockBaseWnd *base = bases_->base(b))
            bases_->floatTab(*base, {pane, tab}, std::nullopt);
        refreshShown(n);
    }
    s.record.dockable = on;
    // A window that is still in a base after the attempt to float it stays dockable, even with on
    // false.
    if (auto *dock = dynamic_cast<DockUICtrlWnd *>(w))
        dock->dockable = on || (dock->docked && dock->base);
    return true;
}

bool ToolWndMngr::prepareHideSome() {
    // Works on a copy, so the -1 given to a window in pop-up mode never reaches the stored set.
    // The order matters: build() reads values and clears prepared, and computeTarget needs the
    // finished entries.
    visSets.values = hideSomeSet;
    for (int popupCapable : {13, 18})
        if (UICtrlWnd *w = window(popupCapable); w && w->isPopupMode())
            visSets.values[static_cast<std::size_t>(popupCapable)] = -1;
    if (visSets.build() < 1)
        return false;
    for (auto &e : visSets.entries)
        e->computeTarget(visSets.values);
    visSets.prepared = true;
    return true;
}

// Any non-zero number becomes 1, and a run of commas counts as one separator. "2,,0 1" sets the
// first three entries to 1, 0 and 1 and leaves the rest; a minus sign, or a space before a comma,
// ends the parse.
void parseHideSomeSet(std::string_view text, std::array<std::int32_t, kToolWndCount> &set) {
    std::size_t i = 0;
    for (int n = 0; n < kToolWndCount; ++n) {
        while (i < text.size() && text[i] == ',')
            ++i;
        while (i < text.size() && text[i] == ' ')
            ++i;
        if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
            return;
        bool nonZero = false;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            nonZero |= text[i++] != '0';
        set[static_cast<std::size_t>(n)] = nonZero ? 1 : 0;
    }
}

// The text ends in a comma, which the parser skips.
std::string formatHideSomeSet(const std::array<std::int32_t, kToolWndCount> &set) {
    std::string text;
    for (std::int32_t v : set)
        text += std::to_string(v) + ",";
    return text;
}

} // namespace morvane
