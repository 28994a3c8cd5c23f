#pragma once

#include "gui/app/frameIdlePass_p.h"
#include "gui/app/frameObjects_p.h"
#include "gui/app/frameSizeLock_p.h"
#include "gui/app/mainFrameToolHost_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/recentFileListEx_p.h"
#include "gui/uiframe/dockBaseList.h"
#include "gui/uiframe/toolWndMngr.h"

namespace morvane {

// The frame's objects with the tool windows: the 22 windows of the manager, the docking bases
// they gather in, and the frame services the windows call.
class FrameToolWindows : public FrameObjects,
                         private ToolWindowKeys,
                         private SizeLockCopies,
                         private ModalIdleWork {
public:
    FrameToolWindows(CMainFrame &frame, AppProfile &profile, ExtProfile &ext);
    ~FrameToolWindows() override;

    bool createToolWindows() override;
    // Bound gradient stops and the patterns' replacement colours follow every change of the
    // colours, and the information window goes idle over the client area's bare background.
    void connectColorSlots() override;
    void readRecentLists() override;
    void loadDockingLayout() override;
    void loadToolWindowStates() override;
    void applyPenToneMode(int mode) override;
    void initMaterialSelection() override;
    void installMatiereCombine() override;
    bool queryClose() override;
    void restoreHiddenTools() override;
    void saveLayout() override;
    CommandTarget *toolWindowTarget(int index, bool mustBeVisible) override;
    bool toolWindowHasFocus(int index) override;
    ToolWndMngr *toolWndMngr() override { return &mngr_; }
    DockBaseList *dockBases() override { return &bases_; }
    RecentFileListEx *toolLayouts() override { return &layouts_; }

private:
    // ToolWindowKeys
    void toggleHideAll() override;
    bool onKeyStateChanged(int index) override;
    bool dockDragActive() const override;
    // SizeLockCopies
    void setSizeLocked(bool locked) override;
    // ModalIdleWork
    void updateListWindows() override;
    void blitPreview() override;
    bool refreshPendingWindow() override;

    CMainFrame &frame_;
    AppProfile &profile_;
    ExtProfile &ext_;
    MainFrameToolHost host_;
    QMetaObject::Connection backgroundClears_;
    DockBaseList bases_;
    ToolWndMngr mngr_;
    // The names of the saved tool layouts, read at start-up and written at close.
    RecentFileListEx layouts_{"layout", "layout%d", 32};
};

} // namespace morvane
