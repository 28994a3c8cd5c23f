#pragma once

#include <QPoint>
#include <QString>

#include <functional>
#include <span>
#include <string>
#include <vector>

class QMenu;
class QMenuBar;
class QWidget;

namespace morvane {

class CommandTarget;
class UICtrlWnd;
struct MenuTable;

// The menus of the material list windows: a window's menu bar and its pop-up menus.
namespace materialMenus {

// Pen radius list: the menu bar and the pop-up menu.
std::span<const MenuTable *const> radiusBar();
const MenuTable &radiusPopup();
// Pen-tip set: the menu bar, the window's pop-up, a tip's and the empty area's menus.
std::span<const MenuTable *const> nibBar();
const MenuTable &nibPopup();
const MenuTable &nibItemPopup();
const MenuTable &nibEmptyPopup();
// Pattern list.
std::span<const MenuTable *const> patternBar();
const MenuTable &patternPopup();
const MenuTable &patternItemPopup();
const MenuTable &patternEmptyPopup();
// Paper-tone list (brushTone false) and brush-tone list (true).
std::span<const MenuTable *const> toneBar(bool brushTone);
const MenuTable &tonePopup(bool brushTone);
const MenuTable &toneItemPopup(bool brushTone);
const MenuTable &toneEmptyPopup(bool brushTone);

} // namespace materialMenus

// A recent-set sub-menu: the command of its first entry and the menu texts of the sets it
// shows, newest first (unset: the window has no recent sets).
struct RecentMenu {
    int firstId = 0;
    std::function<std::vector<QString>()> texts;
};

// Builds a window's menu bar from tables; the items run on target and take its states as a
// menu opens. A menu holding the recent list's first id shows the list's entries instead, or,
// while the list is empty, that row of its table disabled.
QMenuBar *makeMaterialMenuBar(QWidget *owner, std::span<const MenuTable *const> tables,
                              CommandTarget &target, RecentMenu recent = {});
// A pop-up menu from a table whose items run on target; the caller owns it.
QMenu *makeMaterialMenu(const MenuTable &table, CommandTarget &target, RecentMenu recent = {});
// Opens a pop-up menu of the window at a client point and runs the chosen command on target.
void openMaterialPopup(UICtrlWnd &wnd, const MenuTable &table, CommandTarget &target,
                       QPoint clientPoint, RecentMenu recent = {});

} // namespace morvane
