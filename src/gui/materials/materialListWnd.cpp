/*
 * Gives the material list windows their shared behaviour on top of a dock window. A chosen menu
 * item reaches runCommand, which tries the recent-set range, the icon sizes and the pop-up toggle
 * before handing the id to the window's ownCommand; commandState tests the same ids in the same
 * order, so a menu shows the state of the command that would run. The menu bar and tab menu are
 * built at their first request from the tables the window supplies. The icon size and the recent
 * sets are read and written together with the placement.
 */
#include "gui/materials/materialListWnd.h"

#include "gui/base/recentFileList.h"
#include "gui/uiframe/uiListPart.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace morvane {

MaterialListWnd::MaterialListWnd(std::string title, SharedCommands shared, RecentFileList *recent)
    : DockUICtrlWnd(std::move(title)), recentList_(recent), shared_(shared) {
    shiftHeld = [] { return (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0; };
}

// Defaulted here because tabMenu_ deletes a QMenu, which the header only forward declares.
MaterialListWnd::~MaterialListWnd() = default;

// --- menus ------------------------------------------------------------------------------------

RecentMenu MaterialListWnd::recentMenu() {
    if (shared_.recentFirst == 0)
        return {};
    // The menu code calls recentTexts through this each time it fills the sub-menu, so the texts
    // follow the list. The lambda holds this, so the menus must not outlive the window.
    return {shared_.recentFirst, [this] { return recentTexts(); }};
}

QMenuBar *MaterialListWnd::windowMenu() {
    if (!menuBar_)
        menuBar_ = makeMaterialMenuBar(this, menuBarTables(), *this, recentMenu());
    return menuBar_;
}

QMenu *MaterialListWnd::tabMenu() {
    // Kept for later calls and owned by the unique_ptr, whereas the menu bar gets this window as
    // its owner.
    if (!tabMenu_)
        tabMenu_.reset(makeMenu(tabMenuTable()));
    return tabMenu_.get();
}

QMenu *MaterialListWnd::makeMenu(const MenuTable &table) {
    return makeMaterialMenu(table, *this, recentMenu());
}

void MaterialListWnd::openPopup(const MenuTable &table, QPoint clientPoint) {
    openMaterialPopup(*this, table, *this, clientPoint, recentMenu());
}

// --- recent sets ------------------------------------------------------------------------------

std::vector<QString> MaterialListWnd::recentTexts() const {
    std::vector<QString> texts;
    if (recentList_)
        for (std::size_t i = 0; i < recentList_->entries().size(); ++i)
            texts.push_back(QString::fromStdString(recentList_->displayText(i)));
    return texts;
}

// A path over 30 characters becomes three dots and its last 27, so 30 in all: one of 31 loses its
// first four, and one of exactly 30 stays whole.
std::vector<QString> MaterialListWnd::pathTails(const std::vector<std::string> &paths) {
    std::vector<QString> texts;
    for (const std::string &path : paths) {
        const QString text = QString::fromStdString(path);
        texts.push_back(text.size() > 30 ? QStringLiteral("...") + text.right(27) : text);
    }
    return texts;
}

std::int32_t MaterialListWnd::partIconKind(const UIListPart *part) {
    return part ? part->iconSizeKind() : 1;
}

void MaterialListWnd::setPartIconKind(UIListPart *part, std::int32_t kind) {
    if (!part || kind < 0 || kind > 2)
        return;
    part->setIconSize(kind);
    part->refresh();
}

void MaterialListWnd::readRecent() {
    if (recentList_)
        recentList_->readList(nullptr);
}

void MaterialListWnd::writeRecent() const {
    if (recentList_)
        recentList_->writeList();
}

bool MaterialListWnd::openRecent(std::int32_t index, bool add) {
    if (!recentList_)
        return false;
    const auto &entries = recentList_->entries();
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size())
        return false;
    // Copied, not referenced: loadSet is virtual and an override may change the list while it
    // runs.
    const std::string path = entries[static_cast<std::size_t>(index)];
    if (!add && !offerSave())
        return false;
    if (loadSet(path, add))
        return true;
    // The path is looked up again because the load may have moved it; removing by the old index
    // could drop another set.
    const auto &now = recentList_->entries();
    const auto it = std::find(now.begin(), now.end(), path);
    if (it != now.end())
        recentList_->remove(static_cast<std::size_t>(it - now.begin()));
    return false;
}

// --- commands ---------------------------------------------------------------------------------

bool MaterialListWnd::runCommand(int id) {
    const SharedCommands &c = shared_;
    // The range is half open: with recentFirst 500, ids 500 to 531 are recent sets and 503 opens
    // entry 3. The command counts as handled even when the set is not opened.
    if (c.recentFirst != 0 && id >= c.recentFirst && id < c.recentFirst + kRecentCount) {
        openRecent(id - c.recentFirst, shiftHeld && shiftHeld());
        return true;
    }
    // An id of 0 marks a command the window lacks, so 0 must not match it.
    if (id != 0 && (id == c.iconSmall || id == c.iconStandard || id == c.iconLarge)) {
        setIconKind(id == c.iconSmall ? 0 : id == c.iconStandard ? 1 : 2);
        return true;
    }
    if (c.popup != 0 && id == c.popup) {
        setPopupMode(!isPopupMode(), true);
        return true;
    }
    return ownCommand(id);
}

bool MaterialListWnd::commandState(int id, CommandState &state) {
    state = CommandState{};
    const SharedCommands &c = shared_;
    if (c.recentFirst != 0 && id >= c.recentFirst && id < c.recentFirst + kRecentCount) {
        // With five sets the ids at offsets 0 to 4 are enabled; later ones in the range are known
        // but disabled.
        state.enabled = static_cast<std::size_t>(id - c.recentFirst) < recentTexts().size();
        return true;
    }
    if (id != 0 && (id == c.iconSmall || id == c.iconStandard || id == c.iconLarge)) {
        state.checked = iconKind() == (id == c.iconSmall ? 0 : id == c.iconStandard ? 1 : 2);
        return true;
    }
    if (c.popup != 0 && id == c.popup) {
        state.checked = isPopupMode();
        return true;
    }
    return ownState(id, state);
}

// --- placement and pop-up mode ------------------------------------------------------------------

bool MaterialListWnd::restorePlacement() {
    const bool placed = DockUICtrlWnd::restorePlacement();
    readRecent();
    // param0 holds the kind plus one, leaving 0 for nothing stored: 1 gives kind 0, 3 gives kind
    // 2, and a 7 is clamped to 3 first.
    if (param0 != 0)
        setIconKind(std::clamp(param0, 1, 3) - 1);
    return placed;
}

int MaterialListWnd::savePlacement() {
    // Set before the base class saves the placement, so that it is in place by then.
    param0 = iconKind() + 1;
    const int saved = DockUICtrlWnd::savePlacement();
    writeRecent();
    return saved;
}

bool MaterialListWnd::setPopupMode(bool on, bool force) {
    const bool changed = DockUICtrlWnd::setPopupMode(on, force);
    if (on && isVisible())
        raise();
    return changed;
}

void MaterialListWnd::changeEvent(QEvent *event) {
    DockUICtrlWnd::changeEvent(event);
    // Hiding needs all of these at once. An open menu, a modal dialog or a Busy guard also takes
    // the activation away, and hiding then would remove the window the user is still working with.
    if (shared_.popup != 0 && event->type() == QEvent::ActivationChange && !isActiveWindow() &&
        isPopupMode() && !isBusy() && !isMinimized() && isVisible() &&
        QApplication::activePopupWidget() == nullptr &&
        QApplication::activeModalWidget() == nullptr)
        hide();
}

} // namespace morvane
