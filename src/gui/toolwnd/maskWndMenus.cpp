// The mask window's menus: the menu bar of the floating window, the docked tab's menu and the
// pop-up menus of the rows. An item numbered after its command shows that command's other
// wording, shorter than the main menus'.
#include "gui/toolwnd/maskWndMenus.h"

#include "core/app/commandIds.h"

namespace morvane {

namespace {

constexpr MenuRow kNewMaskItem = item(cmd::kSelectionToNewMask, 1);

// A mask's commands, shared by the menu bar, the tab and the pop-up menu on a mask.
constexpr MenuRow kMaskRows[] = {
    item(cmd::kMaskToSelection, 1),
    item(cmd::kMaskAddToSelection),
    item(cmd::kMaskSubtractFromSelection),
    item(cmd::kMaskIntersectSelection),
    separator(),
    item(cmd::kDuplicateMask),
    item(cmd::kInvertMask),
    item(cmd::kDeleteMask),
    separator(),
    item(cmd::kMaskProperties),
    item(cmd::kMaskOutsidePaper),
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
    item(cmd::kSaveSelection),
    separator(),
    item(cmd::kSelectAll),
    item(cmd::kDeselect),
    item(cmd::kInvertSelection),
    separator(),
    item(cmd::kSelectionProperties),
    item(cmd::kSelectionOutsidePaper),
    separator(),
    item(cmd::kSelectionFromOpacity),
    item(cmd::kSelectionFromTransparency),
    item(cmd::kSelectionFromLuminance),
    separator(),
    item(cmd::kSingleColorToSelection, 2),
    item(cmd::kSelectionToSingleColor, 1),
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
