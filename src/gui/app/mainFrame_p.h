#pragma once

#include "core/app/brushEnds.h"
#include "core/app/colorSlots.h"
#include "core/app/commandIds.h"
#include "core/app/shortcutAccel.h"
#include "gui/app/frameToolHost_p.h"
#include "gui/base/commandTarget.h"
#include "gui/fileio/clipFormats.h"
#include "gui/input/tabletInput.h"
#include "gui/input/tabletLinearTrans.h"
#include "gui/modes/modeMngr.h"
#include "gui/modes/toolGroupList.h"
#include "gui/view/viewInputHost.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QChildEvent;
class QKeyEvent;
class QMoveEvent;
class QResizeEvent;
class QWheelEvent;
class QMdiSubWindow;
class QMenu;

namespace morvane {

class AppProfile;
class CChildFrame;
class CMDIClient;
class ColorWindows;
class CommandRouter;
class CZarelDoc;
class CZarelView;
class ExtProfile;
struct OptionSnapshot;
class WintabTablet;
class FrameObjects;
class FrameBrushGhost;
class FrameBrushSet;
class FrameGradients;
class FrameBrushWindows;
class FrameMaterialWindows;
class StatusBarEx;
class ToolBarEx;
class ToolWindowCommands;
class FrameDialogCommands;
class FrameIdlePass;
class FrameKeyRouter;
class FrameMemoryPane;
class FrameSizeLock;
class FrameViewServices;
class MenuPromptWatcher;
struct DisplayMode;
struct Rect32;

// Where the main window opens: the stored rectangle, when the primary screen still has the
// size it had when the rectangle was stored, the rectangle is not empty and it lies inside
// the virtual screen; otherwise nothing (the system's default place).
std::optional<QRect> storedFrameRect(const AppProfile &profile, QSize primaryScreen,
                                     const Rect32 &virtualScreen);

// The tool windows as the frame's key handling sees them: Tab hides and shows them all, and
// the windows whose hover feedback depends on the modifiers hear of every modifier change.
class ToolWindowKeys {
public:
    // The tool windows that follow the modifier keys.
    static constexpr int kPalette = 12;
    static constexpr int kLayer = 2;
    static constexpr int kMask = 3;
    static constexpr int kPenTipSet = 8;
    static constexpr int kBrushSet = 6;

    virtual ~ToolWindowKeys() = default;
    virtual void toggleHideAll() = 0;
    // Re-runs the window's hover handling under the cursor; false when it does not exist.
    virtual bool onKeyStateChanged(int index) = 0;
    // A docking drag is running: the windows are left alone.
    virtual bool dockDragActive() const = 0;
};

// The program's main window: the paper windows in its client area, the status bar, and the
// long-lived objects of the user interface that belong to no single document.
class CMainFrame : public QMainWindow, public CommandTarget {
    Q_OBJECT
    // The options sheet resets the hint line and reapplies the brush input's settings.
    friend class FrameDialogCommands;
    // Tab and the modifiers go to the tool windows' key handling.
    friend class FrameKeyRouter;
    // The end of a drag forgets the hint shown; the information window follows the settings.
    friend class FrameViewServices;

public:
    // The idle prompt of the status line.
    static constexpr int kIdlePrompt = cmd::kIdlePrompt;
    static constexpr int kStatusPaneCount = 5;
    // The status bar's display modes of the paper-size pane (barInfoType 0, 1, 2).
    static constexpr int kShowPaperSize = cmd::kShowPaperSize;
    static constexpr int kShowPhysicalMemory = cmd::kShowPhysicalMemory;
    static constexpr int kShowVirtualMemory = cmd::kShowVirtualMemory;

    CMainFrame(AppProfile &profile, ExtProfile &ext);
    ~CMainFrame() override;

    // The second start-up stage, after the window exists; false ends the start.
    bool initObjects();
    // The title "モルバンx64 v1.6.1", followed by the active document's name.
    void updateTitle();

    CMDIClient *mdiClient() const { return mdiClient_; }
    CChildFrame *activeChildFrame() const;
    // The active child frame's canvas view, or null.
    CZarelView *activeView() const;

    // Empties status panes 0 to 2.
    void clearStatusPanes();
    void setStatusText(int pane, const QString &text);
    QString statusText(int pane) const;
    StatusBarEx *statusBarEx() const { return statusBar_; }
    ToolBarEx *toolBarEx() const { return toolBar_; }
    // The tool bar's buttons enabled and checked by their commands' rules (the idle pass).
    void updateToolBarUI();
    // Writes pane 4 unless the text of this id is already shown there.
    bool setHintPaneText(int textId, const QString &text);
    // The id of the hint pane 4 shows, -1 for none (a menu prompt or an empty line).
    int hintPaneId() const { return hintTextId_; }
    // A window's report (a set opened or saved) on the message line of pane 4, where menu
    // prompts and tool hints go: the hint shown before is forgotten, so the next prompt or hint
    // takes the line again. The report's line end is not drawn.
    void setMessageText(const QString &text);
    // What the paper-size pane shows, and its memory figures.
    FrameMemoryPane &memoryPane() { return *memoryPane_; }

    // --- commands and keys --------------------------------------------------------------
    // Runs a menu, tool-bar or key command through the routing (tool window, active view,
    // its document, child frame, this frame, the application).
    bool routeCommand(int id);
    CommandState commandState(int id);
    CommandRouter &router() { return *router_; }
    // Prepares a pop-up menu as it opens: the bound keys behind the tabs and the states.
    void preparePopupMenu(QMenu &menu);
    // The keys: shortcuts to commands, Tab and the modifiers to the tool windows. The two
    // calls below are its, kept here for the application's event filter.
    FrameKeyRouter &keys() { return *keyRouter_; }
    bool preTranslateKey(QObject *receiver, QKeyEvent &event);
    bool handleToolKey(QObject *receiver, QKeyEvent &event);
    void setToolWindowKeys(ToolWindowKeys *keys) { toolKeys_ = keys; }

    // --- tools ----------------------------------------------------------------------------
    ModeMngr &modeMngr() { return modeMngr_; }
    // The tool box's rows, chosen by their keys (commands 38912 + row) and toggled to and back
    // (38976 + row).
    ToolGroupList &toolGroups() { return toolGroups_; }
    static constexpr int kToolRowFirst = cmd::kToolRow;
    static constexpr int kToolRowLast = cmd::kToolRow + cmd::kToolRowCount - 1;
    static constexpr int kToolRowToggleFirst = cmd::kToolRowToggle;
    static constexpr int kToolRowToggleLast = cmd::kToolRowToggle + cmd::kToolRowToggleCount - 1;
    // Builds the tool table (application cursors by number) and installs the mode manager and
    // the frame's services for the canvas views.
    bool initModeMngr(const std::function<QCursor(int)> &appCursor);
    // The canvas views of every open document.
    std::vector<CZarelView *> canvasViews() const;

    // --- brush ------------------------------------------------------------------------------
    // The brushes of the pen's two ends and the drawing colours, kept here until the brush and
    // colour windows that show them exist.
    BrushEnds &brushEnds() { return brushEnds_; }
    ColorSlots &colorSlots() { return colorSlots_; }
    // The RGB, HSV, hue, palette and information windows around the colour slots.
    ColorWindows &colorWindows() { return *colorWindows_; }
    // The one brush ghost every canvas view draws.
    FrameBrushGhost &brushGhost() { return *ghost_; }

    // --- messages of the views, tool windows and other instances -----------------------
    // An error of the application error table (0..68), shown in a warning box owned by the
    // frame; other codes give the invalid-code text.
    int showErrorCode(std::int32_t code);
    // An error given as its text.
    int showErrorText(const std::string &text);
    // A view finished its first update: while trimming or the rect tracker is current, every
    // view drops its tracker frame and a tracker gives back the tool it replaced. The number
    // of views visited.
    int onViewReady();
    // A view of doc became active: when doc is the active view's document and its file was
    // changed by another program, the user is asked and the document reopened from its file.
    // The reopening's result (1 reopened, 0 not), or 0.
    int onFileChanged(CZarelDoc *doc);
    // The lock on the tool windows' sizes and its Window menu item.
    FrameSizeLock &sizeLock() { return *sizeLock_; }
    static constexpr int kSizeLockCommand = cmd::kSizeLock;
    static constexpr int kAppExit = cmd::kAppExit;
    void setDocumentReopener(std::function<bool(CZarelDoc &)> reopen) {
        reopen_ = std::move(reopen);
    }
    // The prompt of a menu item in the status line (tool windows' menus): ids below 8192 and
    // pop-ups show the idle prompt; the items of a numbered list share their first id's.
    int showMenuPrompt(int id, bool popup);
    // The same mapping for a prompt id shown directly.
    void setMessageString(int id);
    static int menuPromptId(int id);
    // The frame's background work, for the application's idle passes and a modal dialog's.
    FrameIdlePass &idle() { return *idle_; }
    // The wheel when it steps the pen size; true when taken.
    bool onFrameWheel(int delta);

    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;
    // The application's commands come last in the routing.
    void setApplicationTarget(CommandTarget *app) { appTarget_ = app; }
    // A task-modal warning owned by the frame.
    void messageBox(const std::string &text);

    // Writes the frame's placement and the objects' state into the settings.
    void storeStateToProfile();
    // The frame's normal (restored) rectangle and its maximised state into the profile's window
    // fields; zeros when the rectangle is not known.
    void placementToProfile();

    // --- options, shortcuts, help -------------------------------------------------------
    static constexpr int kOptions = cmd::kOptions;
    static constexpr int kShortcutEditor = cmd::kShortcutEditor;
    static constexpr int kHelp = cmd::kHelp;
    static constexpr int kSupportPage = cmd::kSupportPage;
    static constexpr int kAppAbout = cmd::kAppAbout;
    static constexpr int kGridDefaults = cmd::kGridDefaults;
    static constexpr int kTabletReinit = cmd::kTabletReinit;
    // The options, shortcut, grid-default, help and About dialogs.
    FrameDialogCommands &dialogCommands() { return *dialogCommands_; }
    // The tablet as the options and About show it; null without one.
    const WintabTablet *wintabTablet() const;

    // The tool box, options and brush windows with the frame's brush and tool commands.
    FrameBrushWindows &brushWindows() { return *brushWindows_; }
    // The brush-set window with the frame's brush-set keys.
    FrameBrushSet &brushSet() { return *brushSet_; }
    // The gradient set and its window; the gradient tool draws with its current gradient.
    FrameGradients &gradients() { return *gradients_; }
    // The pattern, tone, pen radius and pen-tip set windows with the frame's material keys.
    FrameMaterialWindows &materialWindows() { return *materialWindows_; }

    // --- tool windows (the Window menu) ---------------------------------------------------
    // Showing and hiding the tool windows and the saved tool layouts.
    ToolWindowCommands &toolWindowCommands() { return *toolWindowCommands_; }

    // --- paper windows ----------------------------------------------------------------------
    static constexpr int kNewView = cmd::kNewView;
    static constexpr int kArrangeIcons = cmd::kArrangeIcons;
    static constexpr int kCascade = cmd::kCascade;
    static constexpr int kTileStacked = cmd::kTileStacked;
    static constexpr int kTileSideBySide = cmd::kTileSideBySide;
    // The open papers listed in the paper-window menu, in the order they were opened.
    static constexpr int kWindowListFirst = 0xFF00;
    static constexpr int kWindowListLast = 0xFFFF;
    static constexpr int kShowToolBar = cmd::kShowToolBar;
    static constexpr int kShowStatusBar = cmd::kShowStatusBar;
    // At most this many views show one document.
    static constexpr int kMaxViews = 4;
    // Makes the child frame and canvas view of another view of a document (the application's
    // part of the new-view command); not shown yet.
    void setViewFrameMaker(std::function<CChildFrame *(CZarelDoc &)> make) {
        makeViewFrame_ = std::move(make);
    }
    // Activates the next paper window (direction 1) or the previous one (-1), as Ctrl+Tab and
    // Ctrl+F6 do; false with fewer than two.
    bool stepPaperWindow(int direction);
    // Keeps the paper windows out of the strips of the client area that the shown docking
    // bases cover (see CMDIClient::coveredMargins); true when they changed.
    bool updateCoveredMargins();

    const FrameObjects &objects() const { return *objects_; }
    FrameObjects &objects() { return *objects_; }

    ClipFormats formatIds;
    TabletLinearTrans tabletLinearTrans;

signals:
    // A double click on the empty client area.
    void openFileRequested();
    // The pen window steps the brush radius (larger when positive).
    void penRadiusStepRequested(int direction);

protected:
    void closeEvent(QCloseEvent *event) override;
    // Asks every document whether it may close (a script stop or unsaved changes), each once,
    // and closes them all when none was kept; true when no paper window is left.
    bool closeAllDocuments();
    // A maximised paper window under the menu bar would add its own title in brackets; the
    // frame's title already names the document. The first activation restates the tool
    // windows' owner (restateOwnedWindows).
    void changeEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    // The first showing tells the window manager again whose the tool windows are.
    void setVisible(bool visible) override;

private:
    // The tool windows follow the paper window that became active (null: none is).
    void followActiveDocument(QMdiSubWindow *window);
    // The settings of the brush input and of the ghost's placement from the profiles.
    void applyBrushInputSettings();
    // The colours back into the profile.
    void storeBrushState();
    // The brush mode and blend shortcuts, for the brush window.
    void brushCommand(int id);

    ModeMngr modeMngr_;
    ToolGroupList toolGroups_;
    // The mode manager's, the views' and the tablet's way to the frame.
    std::unique_ptr<FrameViewServices> viewServices_;
    std::unique_ptr<TabletInput> tablet_;
    BrushEnds brushEnds_;
    ColorSlots colorSlots_;
    // The area tools' link to the colour slots and the brush.
    std::unique_ptr<FrameToolHost> toolHost_;
    std::unique_ptr<FrameBrushGhost> ghost_;
    CommandTarget *appTarget_ = nullptr;
    ToolWindowKeys *toolKeys_ = nullptr;
    std::unique_ptr<FrameIdlePass> idle_;
    std::function<bool(CZarelDoc &)> reopen_;
    std::unique_ptr<FrameSizeLock> sizeLock_;
    std::unique_ptr<FrameMemoryPane> memoryPane_;
    // Every menu's highlighted item to the status line; made with the menus.
    std::unique_ptr<MenuPromptWatcher> menuPrompts_;
    AppProfile &profile_;
    ExtProfile &ext_;
    CMDIClient *mdiClient_;
    // Before the tool windows and their holders, so it outlives them: a window that goes sends
    // what it still holds (a field loses the focus as its docking base lets it float).
    std::unique_ptr<CommandRouter> router_;
    // The frame's own command targets, before the objects for the same reason.
    std::unique_ptr<ToolWindowCommands> toolWindowCommands_;
    std::unique_ptr<FrameDialogCommands> dialogCommands_;
    std::unique_ptr<FrameKeyRouter> keyRouter_;
    // The colour windows' link to the colour slots; before the objects, which own the windows.
    std::unique_ptr<ColorWindows> colorWindows_;
    // Before the objects, which own the windows that use it.
    std::unique_ptr<FrameBrushWindows> brushWindows_;
    std::unique_ptr<FrameBrushSet> brushSet_;
    std::unique_ptr<FrameGradients> gradients_;
    std::unique_ptr<FrameMaterialWindows> materialWindows_;
    std::unique_ptr<FrameObjects> objects_;
    StatusBarEx *statusBar_;
    ToolBarEx *toolBar_;
    int hintTextId_ = -1;
    QString title_;
    // The documents are being asked and closed for the frame's close.
    bool closingDocuments_ = false;

    static const CommandTable<CMainFrame> &commandTable();
    void onStatusBarPressed(const QPoint &point);
    void createToolBar();
    // The menu bar's menus with and without a paper, built from their tables; the bar shows
    // the set that fits whether a paper window is active.
    void createMenus();
    void showMenusForActiveView();
    // Ends the program as the main window's close box does.
    void onAppExit(int id);
    std::vector<QMenu *> documentMenus_;
    std::vector<QMenu *> frameMenus_;
    void onToolRow(int id);
    void onToolRowToggle(int id);
    void toolRowRule(int id, CommandState &state);
    void onTabletReinit(int id);
    void tabletReinitRule(int id, CommandState &state);

    static const CommandTable<CMainFrame> &childCommandTable();
    void onNewView(int id);
    void newViewRule(int id, CommandState &state);
    void onArrange(int id);
    void arrangeRule(int id, CommandState &state);
    void onWindowListItem(int id);
    void windowListRule(int id, CommandState &state);
    void onShowBar(int id);
    void showBarRule(int id, CommandState &state);
    // The paper-window menus list the open papers as they open.
    void connectWindowListMenus(const std::vector<QMenu *> &menus);
    // The docking bases' moves, sizes and showing change the covered strips.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void childEvent(QChildEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The strips are worked out once the events of the moment are through.
    void scheduleCoveredMargins();
    // The tool windows and docking bases are shown before this window is on the screen: a
    // window manager that meets them first cannot tell whose they are, and stacks this window
    // over them. Their owner is written to it again once this window is shown, and they are
    // raised, so they stay above it as owned windows.
    void restateOwnedWindows();
    bool ownedWindowsRestated_ = false;
    bool activatedOnce_ = false;
    std::function<CChildFrame *(CZarelDoc &)> makeViewFrame_;
    bool marginsPending_ = false;
};

} // namespace morvane
