// The mask window's menus: the menu bar of the floating window, the docked tab's menu and the
// pop-up menus of the rows.
#include "gui/toolwnd/maskWndMenus.h"

#include "core/app/commandIds.h"

namespace morvane {

namespace {

constexpr MenuRow kNewMaskItem = item(cmd::kSelectionToNewMask, "選択範囲 => 新規マスク(&S)");

// A mask's commands, shared by the menu bar, the tab and the pop-up menu on a mask.
constexpr MenuRow kMaskRows[] = {
    item(cmd::kMaskToSelection, "マスク => 選択範囲(&L)"),
    item(cmd::kMaskAddToSelection, "マスク +> 選択範囲(&A)"),
    item(cmd::kMaskSubtractFromSelection, "マスク -> 選択範囲(&S)"),
    item(cmd::kMaskIntersectSelection, "マスク x> 選択範囲(&X)"),
    separator(),
    item(cmd::kDuplicateMask, "マスクの複製(&C)"),
    item(cmd::kInvertMask, "マスクの反転(&I)"),
    item(cmd::kDeleteMask, "マスクの削除(&D)"),
    separator(),
    item(cmd::kMaskProperties, "マスクのプロパティ(&P)..."),
    item(cmd::kMaskOutsidePaper, "マスクの用紙外領域の削除(&U)"),
};
constexpr MenuTable kMaskRow{"マスク(&M)", kMaskRows};

constexpr MenuRow kMenuRows[] = {
    kNewMaskItem, separator(),  kMaskRows[0],  kMaskRows[1], kMaskRows[2],
    kMaskRows[3], separator(),  kMaskRows[5],  kMaskRows[6], kMaskRows[7],
    separator(),  kMaskRows[9], kMaskRows[10],
};
constexpr MenuTable kMenu{"マスク(&M)", kMenuRows};
constexpr const MenuTable *kBar[] = {&kMenu};

constexpr MenuRow kSelectionRows[] = {
    kNewMaskItem,
    item(cmd::kSaveSelection, "選択範囲の保存(&S)..."),
    separator(),
    item(cmd::kSelectAll, "すべて選択(&A)", "Ctrl+A"),
    item(cmd::kDeselect, "選択範囲の解除(&N)", "Ctrl+D"),
    item(cmd::kInvertSelection, "選択範囲の反転(&I)"),
    separator(),
    item(cmd::kSelectionProperties, "選択範囲のプロパティ(&R)..."),
    item(cmd::kSelectionOutsidePaper, "用紙外領域の削除(&U)"),
    separator(),
    item(cmd::kSelectionFromOpacity, "レイヤの不透明度から作成(&M)"),
    item(cmd::kSelectionFromTransparency, "レイヤの透明部分から作成(&T)"),
    item(cmd::kSelectionFromLuminance, "レイヤの輝度から作成(&Y)"),
    separator(),
    item(cmd::kSingleColorToSelection, "単色レイヤを削除して作成(&1)"),
    item(cmd::kSelectionToSingleColor, "削除して単色レイヤに変換(&2)"),
};
constexpr MenuTable kSelectionRow{"選択範囲(&S)", kSelectionRows};

constexpr MenuRow kOutsideRows[] = {kNewMaskItem};
constexpr MenuTable kOutside{"マスク(&M)", kOutsideRows};

} // namespace

std::span<const MenuTable *const> maskWndMenuBar() {
    return kBar;
}
const MenuTable &maskWndTabMenu() {
    return kMenu;
}
const MenuTable &selectionRowMenu() {
    return kSelectionRow;
}
const MenuTable &maskRowMenu() {
    return kMaskRow;
}
const MenuTable &newMaskMenu() {
    return kOutside;
}

} // namespace morvane
