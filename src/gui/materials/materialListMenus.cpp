/*
 * Holds the menus of the brush-set and gradient list windows as constant tables and hands them out
 * by reference or span. Rows are built first, then the table that titles them, then the menus that
 * take that table as a sub-menu, so the order of definitions matters. The pane menus reuse rows of
 * the menu-bar menus by position, which ties the two together. The tables are constants of static
 * storage, so what the functions return stays valid for the whole run.
 */
#include "gui/materials/materialListMenus.h"

#include "core/app/commandIds.h"
#include "gui/base/menuTable.h"

namespace morvane {

namespace {

// --- brush set ------------------------------------------------------------------------------

// The recent sets take the place of the row when the sub-menu opens; it shows while there
// are none.
constexpr MenuRow kBrushRecentRows[] = {item(cmd::kRecentBrushSet)};
// One table serves both places that offer the recent sets, kBrushSetFileRows and kBrushRows.
constexpr MenuTable kBrushRecent{"最近使用したブラシ集(&L)", kBrushRecentRows};

// The set commands for the pane's sub-menu. kBrushRows lists the same commands directly in its
// rows 9 to 14, so a command added to one is not in the other until it is added there too.
constexpr MenuRow kBrushSetFileRows[] = {
    item(cmd::kOpenBrushSet),
    item(cmd::kAddBrushSet),
    submenu(kBrushRecent),
    separator(),
    item(cmd::kSaveBrushSet),
    item(cmd::kOverwriteBrushSet),
    separator(),
    item(cmd::kStartupBrushSet),
};
constexpr MenuTable kBrushSetFiles{"ブラシ集(&T)", kBrushSetFileRows};

// kBrushPaneRows picks rows 0 to 5 and 7 by index. A row inserted before row 8 shifts these, and
// the pane would then show a different command without any compile error; rows added at the end
// leave it alone.
constexpr MenuRow kBrushRows[] = {
    item(cmd::kSaveBrush),
    item(cmd::kRenameBrush),
    item(cmd::kAppendBrush),
    item(cmd::kDuplicateBrush),
    item(cmd::kDeleteBrush),
    item(cmd::kRevertBrush),
    separator(),
    item(cmd::kBrushAutoSave),
    separator(),
    item(cmd::kOpenBrushSet),
    item(cmd::kAddBrushSet),
    submenu(kBrushRecent),
    item(cmd::kSaveBrushSet),
    item(cmd::kOverwriteBrushSet),
    item(cmd::kStartupBrushSet),
};
constexpr MenuTable kBrush{"ブラシ(&B)", kBrushRows};

// This menu stands in the menu bar and, through kBrushView, as a sub-menu of the pane, so a change
// here shows in both.
constexpr MenuRow kBrushViewRows[] = {
    item(cmd::kBrushIconsSmall), item(cmd::kBrushIconsStandard),
    item(cmd::kBrushIconsLarge), separator(),
    item(cmd::kImportBrushIcon), item(cmd::kClearBrushIcon),
};
constexpr MenuTable kBrushView{"表示(&V)", kBrushViewRows};

// The span returned by brushSetMenuBar takes its length from this array, so a menu added here
// needs no count changed elsewhere.
constexpr const MenuTable *kBrushBar[] = {&kBrush, &kBrushView};

// The pane's menu: the brush items of the menu bar, then the set and view menus as sub-menus.
constexpr MenuRow kBrushPaneRows[] = {
    kBrushRows[0], kBrushRows[1],           kBrushRows[2],       kBrushRows[3],
    kBrushRows[4], kBrushRows[5],           separator(),         kBrushRows[7],
    separator(),   submenu(kBrushSetFiles), submenu(kBrushView),
};
constexpr MenuTable kBrushPane{"ブラシ集", kBrushPaneRows};

constexpr MenuRow kBrushBlankRows[] = {
    item(cmd::kAppendBrush),
};
constexpr MenuTable kBrushBlank{"", kBrushBlankRows};

// The same as kBrushItemRows but without kSaveBrush; other changes to the item menu have to be
// made in both arrays.
constexpr MenuRow kBrushItemAutoRows[] = {
    item(cmd::kDuplicateBrush),
    item(cmd::kDeleteBrush),
    separator(),
    item(cmd::kRenameBrush),
};
constexpr MenuTable kBrushItemAuto{"", kBrushItemAutoRows};

constexpr MenuRow kBrushItemRows[] = {
    item(cmd::kSaveBrush), item(cmd::kDuplicateBrush), item(cmd::kDeleteBrush),
    separator(),           item(cmd::kRenameBrush),
};
constexpr MenuTable kBrushItem{"", kBrushItemRows};

// --- gradients ------------------------------------------------------------------------------

constexpr MenuRow kGradRecentRows[] = {item(cmd::kRecentGradientSet)};
constexpr MenuTable kGradRecent{"最近使用したグラデーション集(&L)", kGradRecentRows};

// The pane menus index these rows: kGradPaneRows takes 0 to 3, and kGradSetRows takes 5 to 7 and 9
// to 11. Rows 4 and 8 are the separators between those groups. Inserting a row anywhere but at the
// end means renumbering the indexes after it.
constexpr MenuRow kGradRows[] = {
    item(cmd::kNewGradient),
    item(cmd::kGradientSettings),
    item(cmd::kDuplicateGradient),
    item(cmd::kDeleteGradient),
    separator(),
    item(cmd::kOpenGradientSet),
    item(cmd::kAddGradientSet),
    submenu(kGradRecent),
    separator(),
    item(cmd::kSaveGradientSet),
    item(cmd::kOverwriteGradientSet),
    item(cmd::kStartupGradientSet),
};
constexpr MenuTable kGrad{"グラデーション(&G)", kGradRows};

constexpr MenuRow kGradViewRows[] = {
    item(cmd::kGradientIconsSmall),
    item(cmd::kGradientIconsStandard),
    item(cmd::kGradientIconsLarge),
    separator(), // the window's own display
    item(cmd::kGradientPopup),
};
constexpr MenuTable kGradView{"表示(&V)", kGradViewRows};

constexpr const MenuTable *kGradBar[] = {&kGrad, &kGradView};

// The pane's menu: the gradient items of the menu bar, then the set's items and the view
// menu as sub-menus.
constexpr MenuRow kGradSetRows[] = {
    kGradRows[5], kGradRows[6],  kGradRows[7],  separator(),
    kGradRows[9], kGradRows[10], kGradRows[11],
};
// Unlike the brush set's sub-menu, this one is made from the menu bar's own rows, so replacing a
// set command in kGradRows changes it here as well.
constexpr MenuTable kGradSet{"グラデーション集", kGradSetRows};

constexpr MenuRow kGradPaneRows[] = {
    kGradRows[0], kGradRows[1],      kGradRows[2],       kGradRows[3],
    separator(),  submenu(kGradSet), submenu(kGradView),
};
constexpr MenuTable kGradPane{"グラデーション", kGradPaneRows};

// The commands of rows 1 to 3 of kGradRows, those that act on an existing gradient; adding a new
// one is left to the other menus.
constexpr MenuRow kGradItemRows[] = {
    item(cmd::kGradientSettings),
    item(cmd::kDuplicateGradient),
    item(cmd::kDeleteGradient),
};
constexpr MenuTable kGradItem{"", kGradItemRows};

// Uses kNewGradientAtEnd, a different command from the kNewGradient of the menu bar and pane, so
// the two need separate handling.
constexpr MenuRow kGradBlankRows[] = {
    item(cmd::kNewGradientAtEnd),
};
constexpr MenuTable kGradBlank{"", kGradBlankRows};

} // namespace

std::span<const MenuTable *const> brushSetMenuBar() {
    return kBrushBar;
}
const MenuTable &brushSetPaneMenu() {
    return kBrushPane;
}
const MenuTable &brushSetBlankMenu() {
    return kBrushBlank;
}
// This function does not look at the auto-save setting: the caller picks between it and
// brushSetItemMenu.
const MenuTable &brushSetItemMenuAutoSave() {
    return kBrushItemAuto;
}
const MenuTable &brushSetItemMenu() {
    return kBrushItem;
}
std::span<const MenuTable *const> gradientMenuBar() {
    return kGradBar;
}
const MenuTable &gradientPaneMenu() {
    return kGradPane;
}
const MenuTable &gradientItemMenu() {
    return kGradItem;
}
const MenuTable &gradientBlankMenu() {
    return kGradBlank;
}

} // namespace morvane
