// The mask window's menus: the menu bar of the floating window, the docked tab's menu and the
// pop-up menus of the rows.
#include "gui/toolwnd/maskWndMenus.h"

namespace morvane {

namespace {

constexpr MenuRow kNewMaskItem = item(33081, "選択範囲 => 新規マスク(&S)");

// A mask's commands, shared by the menu bar, the tab and the pop-up menu on a mask.
constexpr MenuRow kMaskRows[] = {
    item(33079, "マスク => 選択範囲(&L)"),
    item(33105, "マスク +> 選択範囲(&A)"),
    item(33106, "マスク -> 選択範囲(&S)"),
    item(33108, "マスク x> 選択範囲(&X)"),
    separator(),
    item(33246, "マスクの複製(&C)"),
    item(32833, "マスクの反転(&I)"),
    item(32832, "マスクの削除(&D)"),
    separator(),
    item(32838, "マスクのプロパティ(&P)..."),
    item(33109, "マスクの用紙外領域の削除(&U)"),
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
    item(32830, "選択範囲の保存(&S)..."),
    separator(),
    item(32827, "すべて選択(&A)", "Ctrl+A"),
    item(32828, "選択範囲の解除(&N)", "Ctrl+D"),
    item(32829, "選択範囲の反転(&I)"),
    separator(),
    item(33104, "選択範囲のプロパティ(&R)..."),
    item(32969, "用紙外領域の削除(&U)"),
    separator(),
    item(32921, "レイヤの不透明度から作成(&M)"),
    item(33224, "レイヤの透明部分から作成(&T)"),
    item(32920, "レイヤの輝度から作成(&Y)"),
    separator(),
    item(33292, "単色レイヤを削除して作成(&1)"),
    item(33293, "削除して単色レイヤに変換(&2)"),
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
