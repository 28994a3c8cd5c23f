#pragma once

#include "gui/base/commandTarget.h"
#include "gui/materials/materialMenus.h"
#include "gui/uiframe/dockUICtrlWnd.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class QMenu;
class QMenuBar;

namespace morvane {

class RecentFileList;
class UIListPart;
struct MenuTable;

// The base of the material list windows (brush sets, gradients, pen radii, pen tips, patterns,
// paper and brush tones): the menu bar and the tab menu made from the window's tables, the
// recent-set sub-menu, the save question at close, the icon size and the recent sets kept with
// the placement, pop-up mode, and the commands every list shares ahead of the window's own.
class MaterialListWnd : public DockUICtrlWnd, public CommandTarget {
    Q_OBJECT
public:
    // The ids of the commands the lists share; 0 for one a window lacks.
    struct SharedCommands {
        int iconSmall = 0, iconStandard = 0, iconLarge = 0;
        int popup = 0;
        // The first of kRecentCount recent sets.
        int recentFirst = 0;
    };
    static constexpr std::int32_t kRecentCount = 32;

    // recent: the window's recent sets, kept in the settings (null: the window keeps them
    // itself, or has none).
    MaterialListWnd(std::string title, SharedCommands shared, RecentFileList *recent = nullptr);
    ~MaterialListWnd() override;

    QMenuBar *windowMenu() override;
    QMenu *tabMenu() override;
    bool queryClose() override { return offerSave(); }
    bool restorePlacement() override;
    int savePlacement() override;
    // A window in pop-up mode comes to the front, and hides itself when another window is
    // activated unless one of its own dialogs is open.
    bool setPopupMode(bool on, bool force) override;
    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;

    // The icon size kind: 0 small, 1 standard, 2 large.
    virtual std::int32_t iconKind() const = 0;
    virtual void setIconKind(std::int32_t kind) = 0;
    // The question before unsaved changes of the set are lost: false when the user cancels.
    virtual bool offerSave() { return true; }
    // Opens recent set index (add: into the set) after the save question unless adding; a set
    // that cannot be read leaves the list.
    virtual bool openRecent(std::int32_t index, bool add);
    // Reads a set file into the window (add: after its items); false when it was not read.
    virtual bool loadSet(const std::string &path, bool add) {
        (void)path;
        (void)add;
        return false;
    }
    bool isBusy() const { return busy_ > 0; }

    // Whether Shift is held now (a recent set opened with it is added); tests replace it.
    std::function<bool()> shiftHeld;

protected:
    virtual std::span<const MenuTable *const> menuBarTables() const = 0;
    virtual const MenuTable &tabMenuTable() const = 0;
    // The window's own commands, asked after the shared ones.
    virtual bool ownCommand(int id) = 0;
    virtual bool ownState(int id, CommandState &state) = 0;
    // The recent sets' menu texts, newest first, and keeping the list in the settings; the
    // defaults serve the list given at construction.
    virtual std::vector<QString> recentTexts() const;
    virtual void readRecent();
    virtual void writeRecent() const;
    // The menu texts of paths, a long one as its last characters behind "...".
    static std::vector<QString> pathTails(const std::vector<std::string> &paths);
    // The icon size kind of a window whose icon list part keeps it: the part's (standard
    // without a part), and setting it (a kind out of range is ignored).
    static std::int32_t partIconKind(const UIListPart *part);
    static void setPartIconKind(UIListPart *part, std::int32_t kind);

    // A menu from a table whose items run on this window; the caller owns it.
    QMenu *makeMenu(const MenuTable &table);
    // Opens a pop-up menu from a table at a client point.
    void openPopup(const MenuTable &table, QPoint clientPoint);
    RecentMenu recentMenu();
    void changeEvent(QEvent *event) override;

    // Busy while a dialog of the window runs: losing activation does not hide it.
    struct Busy {
        explicit Busy(MaterialListWnd &w) : wnd(w) { ++wnd.busy_; }
        ~Busy() { --wnd.busy_; }
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;
        MaterialListWnd &wnd;
    };

    RecentFileList *const recentList_;

private:
    SharedCommands shared_;
    int busy_ = 0;
    QMenuBar *menuBar_ = nullptr;
    std::unique_ptr<QMenu> tabMenu_;
};

} // namespace morvane
