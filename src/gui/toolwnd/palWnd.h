#pragma once

#include "core/app/commandIds.h"
#include "gui/base/recentFileList.h"
#include "gui/toolwnd/colorWindows.h"
#include "gui/uiframe/dockUICtrlWnd.h"

#include <cstdint>
#include <span>
#include <vector>

class QMenu;
class QMenuBar;

namespace morvane {

class PalWnd;

// The palette's swatches (icon mode, a grid of cells) or rows with names (detail mode). A click
// acts by its modifier keys: take, store, insert, duplicate, remove; a drag from the current
// entry moves it.
class PaletteGridHandler : public UICanvasHandler {
public:
    explicit PaletteGridHandler(PalWnd &wnd) : wnd_(wnd) {}
    void leftDown(const Point &point, bool *capture) override;
    void rightDown(const Point &point, bool *capture) override;
    void leftDoubleClick(const Point &point) override;
    void buttonUp(const Point &point) override;
    void dragCancelled() override { dragFrom_ = -1; }
    void paint(DibDC32 &image) override;
    // The entry a move started from, -1 when no move runs.
    std::int32_t dragFrom() const { return dragFrom_; }

private:
    PalWnd &wnd_;
    std::int32_t dragFrom_ = -1;
};

// The palette window (window 12): the colour palette of the slots with the commands that edit
// it and open, append, save and overwrite palette files, the recent palettes, the start-up
// palette and the cell size.
class PalWnd : public DockUICtrlWnd, public CommandTarget {
    Q_OBJECT
public:
    static constexpr std::int32_t kIndex = 12;
    static constexpr int kListPart = 0;
    // Click kinds.
    enum Click { kNone = 0, kTake = 1, kStore = 2, kInsert = 3, kDuplicate = 4, kRemove = 5 };
    // Commands.
    static constexpr int kAddColor = cmd::kAddColor;
    static constexpr int kDuplicateColor = cmd::kDuplicateColor;
    static constexpr int kRemoveColor = cmd::kRemoveColor;
    static constexpr int kStoreColor = cmd::kStoreColor;
    static constexpr int kNewPalette = cmd::kNewPalette;
    static constexpr int kOpenPalette = cmd::kOpenPalette;
    static constexpr int kAppendPalette = cmd::kAppendPalette;
    static constexpr int kRecentFirst = cmd::kRecentPalette;
    static constexpr int kRecentLast = cmd::kRecentPalette + cmd::kRecentPaletteCount - 1;
    static constexpr int kSavePalette = cmd::kSavePalette;
    static constexpr int kOverwritePalette = cmd::kOverwritePalette;
    static constexpr int kStartupPalette = cmd::kStartupPalette;
    static constexpr int kIconMode = cmd::kPaletteIcons;
    static constexpr int kDetailMode = cmd::kPaletteDetails;
    static constexpr int kOptions = cmd::kPaletteOptions;

    explicit PalWnd(ColorWindows &windows);
    ~PalWnd() override;

    // Creates the window and loads the start-up palette.
    bool createWindow(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults);
    std::int32_t windowIndex() const override { return kIndex; }
    QMenuBar *windowMenu() override { return menuBar_; }
    QMenu *tabMenu() override { return popup_; }
    bool queryClose() override;
    bool partHint(int partIndex, Point *point, Qt::KeyboardModifiers modifiers, QString *text,
                  std::uint32_t *hintId) override;
    bool onWindowCommand(int id) override;
    // The display mode travels with the placement (its first parameter), also while docked.
    bool restorePlacement() override;
    bool applyPlacement() override;

    // Runs a command; false when it is not enabled (or not the window's).
    bool execute(int id, bool shift = false);
    bool commandEnabled(int id) const;
    // CommandTarget: the palette's commands as a key sends them through the frame (Shift read
    // as they run); the state its menus show.
    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;
    // Loads the start-up palette: "palFile" when it exists, else default.plt in the user folder.
    void loadStartupPalette();
    // Marks the entry (-1: none) and repaints the list.
    void selectCurrent(std::int32_t index);
    // Takes an entry as the foreground colour.
    void selectEntry(std::int32_t index);
    // A click of a kind on an item (count: the blank cell after the last entry).
    void click(Click kind, std::int32_t item);
    // The click kind of the modifier keys for an item.
    Click clickKind(Qt::KeyboardModifiers keys, std::int32_t item) const;
    // The item at a point of the list part: an entry, count for the blank cell right after the
    // last one, -1 elsewhere.
    std::int32_t itemAt(const Point &point) const;
    // Whether a point of the list part lies on an entry's name (detail mode).
    bool onName(const Point &point) const;
    // The save question before the palette is replaced or the program closes: false when the
    // user cancels or the save he asked for did not happen.
    bool askSave();
    void rename(std::int32_t index);

    ColorPalette &palette() { return windows_.colorSlots().palette; }
    const ColorPalette &palette() const { return windows_.colorSlots().palette; }
    std::int32_t current() const { return current_; }
    std::int32_t cellWidth() const { return cellW_; }
    std::int32_t cellHeight() const { return cellH_; }
    void setCellSize(std::int32_t w, std::int32_t h);
    bool detailMode() const { return detail_; }
    // Rows with names (true) or swatches.
    void setDetailMode(bool detail);
    // The cursor of the click the keys would make on the item under the mouse: the list
    // cursors of take, store, insert, duplicate and remove, the move cursor during a move, the
    // arrow over names and empty space.
    void updateHoverCursor();
    void keyStateChanged() override { updateHoverCursor(); }
    // The resource of the cursor shown over a point of the list part with these keys (0: the
    // arrow).
    int cursorResourceAt(const Point &point, Qt::KeyboardModifiers keys) const;
    std::int32_t scrollRow() const { return scroll_; }
    void scrollBy(std::int32_t rows);
    RecentFileList &recent() { return recent_; }
    QMenu *entryMenu() const { return entryMenu_; }
    QMenu *blankMenu() const { return blankMenu_; }
    static std::span<const UIPartDesc> partTable();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void updateMenu(QMenu *menu);
    // Adds the item of a command, in its catalogue words, to one of the window's menus.
    QAction *addCommand(QMenu *menu, int id);
    void fillRecentMenu();
    void refreshAfterLoad(bool append);
    bool openRecent(std::int32_t n, bool append);
    void overwrite();
    // The save dialog with the window's cell size stored in the palette; the file joins the
    // recent list.
    bool saveWithCells();
    void redrawList();
    void restoreDisplayMode();
    // Columns of the icon grid.
    std::int32_t columns() const;
    Box listBox() const;

    ColorWindows &windows_;
    PaletteGridHandler grid_{*this};
    UICanvasParams gridParams_;
    std::vector<UIPartDesc> descs_;
    RecentFileList recent_{"palFileMRU", "palFile%d", 32, 30};
    QMenuBar *menuBar_ = nullptr;
    QMenu *popup_ = nullptr;
    QMenu *entryMenu_ = nullptr;
    QMenu *blankMenu_ = nullptr;
    std::int32_t current_ = -1;
    std::int32_t cellW_ = 16;
    std::int32_t cellH_ = 24;
    std::int32_t scroll_ = 0;
    bool detail_ = false;
};

} // namespace morvane
