/*
 * Builds the tool windows with their docking bases, restores and saves their layout, and answers
 * the frame's calls about them. createToolWindows registers this object with the frame as key
 * handler, size-lock copy and idle work, and hands the manager and the bases to each other; the
 * later start-up steps rely on the windows it made. Most other methods look a window up by index
 * in the manager and pass over one that does not exist. At close, hidden tools come back before
 * the layout is saved.
 */
#include "gui/app/frameToolWindows_p.h"

#include "gui/app/toolWindowCommands_p.h"

#include "core/base/profileStore.h"
#include "gui/app/frameBrushWindows_p.h"
#include "gui/app/frameGradients_p.h"
#include "gui/app/frameMaterialWindows_p.h"
#include "gui/app/mdiClient_p.h"
#include "gui/app/toolWndCreators.h"
#include "gui/materials/patListWnd.h"
#include "gui/platform/settingsStore.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/toolwnd/colorWindows.h"
#include "gui/toolwnd/layerWnd.h"
#include "gui/toolwnd/maskWnd.h"
#include "gui/toolwnd/penWnd.h"
#include "gui/toolwnd/prevWnd.h"
#include "gui/uiframe/dockLayout.h"
#include "gui/uiframe/dockUICtrlWnd.h"
#include "gui/uiframe/uiBitmaps.h"
#include "gui/uiframe/uiCtrlWnd.h"

#include <QGuiApplication>
#include <QScreen>

namespace morvane {

std::unique_ptr<FrameObjects> makeFrameObjects(CMainFrame &frame, AppProfile &profile,
                                               ExtProfile &ext) {
    return std::make_unique<FrameToolWindows>(frame, profile, ext);
}

FrameToolWindows::FrameToolWindows(CMainFrame &frame, AppProfile &profile, ExtProfile &ext)
    : FrameObjects(profile), frame_(frame), profile_(profile), ext_(ext), host_(frame),
      bases_(&frame, &host_) {}

FrameToolWindows::~FrameToolWindows() {
    // The idle driver holds a pointer to this object, so it is cleared before the windows and
    // bases it would reach are destroyed.
    frame_.idle().setWork(nullptr);
    // The connected lambda uses host_, so it must not outlive this object. If connectColorSlots
    // never ran, the connection is empty and this does nothing.
    QObject::disconnect(backgroundClears_);
    if (DockUICtrlWnd::baseList() == &bases_)
        DockUICtrlWnd::setBaseList(nullptr);
}

// The defaults are fitted to the screen and the tool box's docking flag is set before createAll,
// so the windows are made from the adjusted values. The base list and the host's manager are also
// in place by then, ready for windows that ask for them while being built.
bool FrameToolWindows::createToolWindows() {
    initToolWndResources();
    UiBitmaps::loadAll();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        fitDockDefaultsToScreen({screen->size().width(), screen->size().height()});
    dockWndDefaults()[0].dockable = ext_.toolBoxDockable;
    DockUICtrlWnd::setBaseList(&bases_);
    host_.setManager(&mngr_);
    // The stored lock is passed on by hand because setCopies only keeps the pointer; without this
    // call the bases would learn of the lock at its next toggle.
    setSizeLocked(profile_.lockResize);
    frame_.setToolWindowKeys(this);
    frame_.sizeLock().setCopies(this);
    frame_.idle().setWork(this);
    // The cast gives null when there is no profile store or it is of another kind, so createAll
    // has to accept a null store.
    return mngr_.createAll(&host_, &frame_, &bases_, toolWndCreators(),
                           dynamic_cast<SettingsStore *>(appProfileStore()), &frame_, &ext_);
}

void FrameToolWindows::connectColorSlots() {
    ColorWindows &colours = frame_.colorWindows();
    colours.gradientFollower = [this](std::uint32_t start, std::uint32_t end, bool withOpacity,
                                      std::uint32_t foreground, std::uint32_t background) {
        frame_.gradients().followColours(start, end, withOpacity, foreground, background);
    };
    colours.colorsFollower = [this](std::uint32_t foreground, std::uint32_t background) {
        FrameMaterialWindows &materials = frame_.materialWindows();
        // A result of zero or less means there is nothing for the pattern list to show anew, so
        // its window is left alone.
        if (materials.patterns().setReplacementColours(foreground, background) <= 0)
            return;
        if (PatListWnd *list = materials.patternList())
            list->followColours();
    };
    // The fixed two-colour gradient from the settings and the colours of the moment.
    frame_.brushWindows().updateGradient();
    // Dropping the earlier connection first keeps a repeated call from clearing the cursor
    // information twice per signal.
    QObject::disconnect(backgroundClears_);
    backgroundClears_ = QObject::connect(frame_.mdiClient(), &CMDIClient::pointerOverBackground,
                                         [this] { host_.clearInfoCursor(true); });
}

void FrameToolWindows::applyPenToneMode(int mode) {
    frame_.brushWindows().applyPenToneMode(mode);
}

void FrameToolWindows::initMaterialSelection() {
    frame_.materialWindows().holders().initMaterialSelection();
}

void FrameToolWindows::installMatiereCombine() {
    frame_.brushWindows().installMatiereCombine();
}

void FrameToolWindows::readRecentLists() {
    if (ProfileStore *store = appProfileStore())
        layouts_.readList(*store);
}

void FrameToolWindows::loadDockingLayout() {
    // Nothing stored (a first start, or settings without a docking key) gives the built-in
    // bases; a stored layout of no base means the user undocked everything.
    auto *store = dynamic_cast<SettingsStore *>(appProfileStore());
    if (store && loadDockLayout(*store, {}, bases_, mngr_) >= 0)
        return;
    buildDefaultDockLayout(bases_, mngr_);
}

void FrameToolWindows::loadToolWindowStates() {
    mngr_.loadStates({});
}

// The first window that refuses ends the round: those before it have already been asked, those
// after it are not.
bool FrameToolWindows::queryClose() {
    for (int i = 0; i < kToolWndCount; ++i)
        if (UICtrlWnd *w = mngr_.window(i); w && !w->queryClose())
            return false;
    return true;
}

void FrameToolWindows::restoreHiddenTools() {
    // The command is a toggle, so it may run only while the tools are hidden; otherwise it would
    // hide them just before their states are saved.
    if (mngr_.hideAllActive)
        frame_.toolWindowCommands().toggleHideAll();
    if (mngr_.visSets.applied)
        mngr_.visSets.apply(false);
}

void FrameToolWindows::saveLayout() {
    if (auto *store = dynamic_cast<SettingsStore *>(appProfileStore())) {
        saveDockLayout(*store, {}, bases_);
        layouts_.writeList(*store);
    }
    // Runs even without a settings store, which only the docking layout and the layout names need
    // here.
    mngr_.saveStates({});
}

// Null has three causes: no such window, a window not shown although mustBeVisible asks for it, or
// a window that takes no commands.
CommandTarget *FrameToolWindows::toolWindowTarget(int index, bool mustBeVisible) {
    UICtrlWnd *w = mngr_.window(index);
    if (!w || (mustBeVisible && !mngr_.refreshShown(index)))
        return nullptr;
    return dynamic_cast<CommandTarget *>(w);
}

bool FrameToolWindows::toolWindowHasFocus(int index) {
    const UICtrlWnd *w = mngr_.window(index);
    return w && w->isActiveWindow();
}

void FrameToolWindows::toggleHideAll() {
    frame_.toolWindowCommands().toggleHideAll();
}

bool FrameToolWindows::onKeyStateChanged(int index) {
    UICtrlWnd *w = mngr_.window(index);
    if (!w || !w->isVisible())
        return false;
    w->keyStateChanged();
    w->update();
    return true;
}

bool FrameToolWindows::dockDragActive() const {
    return bases_.dragState().dockDragActive();
}

void FrameToolWindows::setSizeLocked(bool locked) {
    bases_.dragState().setSizeLocked(locked);
}

void FrameToolWindows::updateListWindows() {
    for (const int index : {LayerWnd::kIndex, MaskWnd::kIndex})
        if (UICtrlWnd *w = mngr_.window(index))
            w->idleUpdateCmdUI();
}

void FrameToolWindows::blitPreview() {
    if (auto *preview = dynamic_cast<PrevWnd *>(mngr_.window(PrevWnd::kIndex)))
        preview->blitPreview();
}

// Refreshes at most one window per call, which keeps each idle step short. The list order is the
// priority: with the layer and pen windows both pending, this call refreshes the layer window and
// returns true, and the pen window waits for a later call.
bool FrameToolWindows::refreshPendingWindow() {
    for (const int index : {PrevWnd::kIndex, LayerWnd::kIndex, MaskWnd::kIndex, PenWnd::kIndex})
        if (UICtrlWnd *w = mngr_.window(index); w && w->refreshPending()) {
            w->refresh(false);
            return true;
        }
    return false;
}

} // namespace morvane
