#pragma once

#include "gui/app/tabletLinearTrans.h"
#include "gui/base/commandTarget.h"
#include "gui/fileio/clipFormats.h"

#include <QMainWindow>

#include <array>
#include <memory>
#include <optional>

class QKeyEvent;
class QMenu;

namespace morvane {

class AppProfile;
class CChildFrame;
class CMDIClient;
class CommandRouter;
class CZarelView;
class ExtProfile;
struct MemoryStatus;
class FrameObjects;
class StatusBarEx;
class ToolBarEx;
struct DisplayMode;
struct Rect32;

// Where the main window opens: the stored rectangle, when the primary screen still has the
// size it had when the rectangle was stored, the rectangle is not empty and it lies inside
// the virtual screen; otherwise nothing (the system's default place).
std::optional<QRect> storedFrameRect(const AppProfile &profile, QSize primaryScreen,
                                     const Rect32 &virtualScreen);

// The program's main window: the paper windows in its client area, the status bar, and the
// long-lived objects of the user interface that belong to no single document.
class CMainFrame : public QMainWindow, public CommandTarget {
    Q_OBJECT

public:
    static constexpr int kStatusPaneCount = 5;
    // The status bar's display modes of the paper-size pane (barInfoType 0, 1, 2).
    static constexpr int kShowPaperSize = 33440;
    static constexpr int kShowPhysicalMemory = 33441;
    static constexpr int kShowVirtualMemory = 33442;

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
    // The memory figures of the paper-size pane in memory modes, from the idle pass: at most
    // every 10 s, and every 30 s while the free amount stays the same. True when written.
    bool showMemoryStatus();

    // --- commands and keys --------------------------------------------------------------
    // Runs a menu, tool-bar or key command through the routing (tool window, active view,
    // its document, child frame, this frame, the application).
    bool routeCommand(int id);
    CommandState commandState(int id);
    CommandRouter &router() { return *router_; }
    // Prepares a pop-up menu as it opens: the bound keys behind the tabs and the states.
    void preparePopupMenu(QMenu &menu);
    // A key pressed anywhere in the program, before its widget sees it: a key bound in the
    // shortcut table sends its command and is consumed. Keys typed into a text field, and
    // keys while a modal dialog runs, are left to them.
    bool preTranslateKey(QObject *receiver, QKeyEvent &event);
    // The shortcut part of that: false without rows, for a key no row has, and for Backspace
    // while a polygon tool uses it.
    bool translateShortcut(const QKeyEvent &event);

    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;
    // A task-modal warning owned by the frame.
    void messageBox(const std::string &text);

    // Writes the frame's placement and the objects' state into the settings.
    void storeStateToProfile();

    const FrameObjects &objects() const { return *objects_; }

    ClipFormats formatIds;
    TabletLinearTrans tabletLinearTrans;

signals:
    // A double click on the empty client area.
    void openFileRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    AppProfile &profile_;
    ExtProfile &ext_;
    CMDIClient *mdiClient_;
    std::unique_ptr<FrameObjects> objects_;
    std::unique_ptr<CommandRouter> router_;
    StatusBarEx *statusBar_;
    ToolBarEx *toolBar_;
    int hintTextId_ = -1;
    // The memory pane's last write: tick and free amount.
    std::optional<std::uint32_t> memoryShownAt_;
    std::uint64_t memoryShownFree_ = 0;

    static const CommandTable<CMainFrame> &commandTable();
    void onStatusBarPressed(const QPoint &point);
    void createToolBar();
    void setBarInfoType(int id);
    void barInfoTypeRule(int id, CommandState &state);
    void writeMemoryText(const MemoryStatus &status);
};

} // namespace morvane
