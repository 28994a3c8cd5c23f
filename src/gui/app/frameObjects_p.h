#pragma once

#include "core/app/shortcutTable.h"
#include "gui/app/commandRouter_p.h"
#include "gui/app/frameDialogs_p.h"

#include <memory>

namespace morvane {

class AppProfile;
class CMainFrame;
class DockBaseList;
class ExtProfile;
class PaperToneSet;
class RecentFileListEx;
class PenShapeCacheHolder;
class ToneMaterial;
class ToolWndMngr;

// The main frame's long-lived objects that later parts of the program supply: the tool windows and
// their docking, the colour slots, the material selection, the keyboard shortcuts and the pen
// caches. The frame calls them in its start-up and close order. This base holds the keyboard
// shortcuts; for the objects that are not there yet every step succeeds and does nothing.
class FrameObjects : public ToolWindowDirectory {
public:
    explicit FrameObjects(const AppProfile &profile);
    virtual ~FrameObjects();

    // Start-up, in order.
    virtual bool createToolWindows() { return true; }
    virtual void connectColorSlots() {}
    virtual void readRecentLists() {}
    virtual void loadDockingLayout() {}
    virtual void loadToolWindowStates() {}
    virtual void applyPenToneMode(int /*mode*/) {}
    virtual void initMaterialSelection() {}
    virtual void startBrushSet() {}
    virtual void installMatiereCombine() {}
    // Reads default.scs (else the built-in keys) for the keyboard the window system has.
    virtual void loadShortcuts();
    // Builds the 31 standard round pen shapes of radius 20 to 50 pixels that the documents'
    // stroke engines then share.
    virtual void prefillPenShapeCache();
    // Installs the paper-tone set (the built-in tones until the tone list loads its set) for
    // the layer tone commands.
    virtual void installPaperTones();

    // Close, in order. False from queryClose keeps the program running.
    virtual bool queryClose() { return true; }
    virtual void restoreHiddenTools() {}
    virtual void storeState(AppProfile & /*profile*/) {}
    virtual void saveLayout() {}
    virtual void saveShortcuts();

    // The tool windows and their docking bases; null until they exist.
    virtual ToolWndMngr *toolWndMngr() { return nullptr; }
    virtual DockBaseList *dockBases() { return nullptr; }
    // The names of the saved tool layouts; null without tool windows.
    virtual RecentFileListEx *toolLayouts() { return nullptr; }

    const ShortcutTable &shortcuts() const { return shortcuts_; }
    ShortcutTable &shortcuts() { return shortcuts_; }
    // The shared pen shapes once prefilled; none before.
    PenShapeCacheHolder *penShapeCache() const;
    // The main window's paper-tone holder.
    ToneMaterial &paperTones() { return *paperTones_; }
    // The dialogs the document's commands open, installed at start-up.
    FrameDialogs &dialogs() { return dialogs_; }
    const FrameDialogs &dialogs() const { return dialogs_; }

private:
    const AppProfile &profile_;
    ShortcutTable shortcuts_;
    FrameDialogs dialogs_;
    struct Tones;
    std::unique_ptr<Tones> tones_;
    ToneMaterial *paperTones_;
    bool penShapesFilled_ = false;
};

// Makes the frame's objects: the tool windows with their docking, the shortcuts and the rest.
std::unique_ptr<FrameObjects> makeFrameObjects(CMainFrame &frame, AppProfile &profile,
                                               ExtProfile &ext);

} // namespace morvane
