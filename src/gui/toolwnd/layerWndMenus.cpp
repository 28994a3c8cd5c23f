// The layer window's menus: the menu bar of the floating window, the docked tab's menu and the
// pop-up menus of the rows. A menu is its rows in order; sub-menus with the same items share
// their rows. An item numbered after its command shows that command's other wording (the
// window's own mnemonic, a folder's words, a row's numbered mnemonics, no key text).
#include "gui/toolwnd/layerWndMenus.h"

#include "core/app/commandIds.h"

namespace morvane {

namespace {

// --- sub-menus --------------------------------------------------------------------------------

constexpr MenuRow kFolderRows[] = {
    item(cmd::kAddFolder),
    item(cmd::kUngroupFolder),
    item(cmd::kMergeFolder),
};
// The menu bar and the docked tab both open this table as a sub-menu. The folder pop-up lists the
// same rows flat as kFolderRows[0] to [2], so a new order here changes that menu too.
constexpr MenuTable kFolder{"レイヤフォルダ(&J)", kFolderRows};

// Element 0 must stay the add command: kAddSingleColor is copied from it, and the pop-ups of layer
// and single-colour rows show that copy.
constexpr MenuRow kSingleColorRows[] = {
    item(cmd::kAddSingleColor),
    item(cmd::kSingleColorFromMask),
    separator(),
    item(cmd::kSingleColorFromAlpha),
    item(cmd::kSingleColorFromLuminance),
    item(cmd::kSingleColorToColorLayer),
    separator(),
    item(cmd::kSingleColorToSelection),
    item(cmd::kSelectionToSingleColor),
    separator(),
    item(cmd::kSetSingleColor),
    item(cmd::kSingleColorAsDefault),
    separator(),
    item(cmd::kSaveGreyLayer),
};
constexpr MenuTable kSingleColor{"単色レイヤ(&1)", kSingleColorRows};

// The docked tab shows these rows through kMergeDown, while the menu bar and the layer and
// single-colour pop-ups name [0], [1] and [2] one by one. A fourth row would therefore turn up in
// the tab alone until the other menus name it.
constexpr MenuRow kMergeDownRows[] = {
    item(cmd::kMergeWithLower),
    item(cmd::kCopyIntoLower),
    item(cmd::kMoveIntoLower),
};
constexpr MenuTable kMergeDown{"下のレイヤと統合(&B)", kMergeDownRows};

constexpr MenuRow kMergeAllRows[] = {
    item(cmd::kMergeAll),
    item(cmd::kMergeAllKeepAlpha),
};
// Opened by the docked tab only; the menu bar lists the two rows flat, and the row pop-ups leave
// them out.
constexpr MenuTable kMergeAll{"全レイヤの統合(&P)", kMergeAllRows};

// No table wraps these rows. Each menu that offers clipping picks them by index, so a row appended
// here stays invisible until those menus name it.
constexpr MenuRow kClipRows[] = {
    item(cmd::kClip),
    item(cmd::kUnclip),
    item(cmd::kMergeClipGroup),
};

constexpr MenuRow kToneRows[] = {
    item(cmd::kSetLayerTone),      item(cmd::kDeleteLayerTone),
    item(cmd::kFixLayerTone),      separator(),
    item(cmd::kRegisterLayerTone),
};
// Two titles over one set of rows: the letter after & is the keyboard mnemonic, V in the menu bar
// and Y in the tab and the layer pop-up. A change to kToneRows reaches both.
constexpr MenuTable kToneBar{"レイヤトーン(&V)", kToneRows};
constexpr MenuTable kTone{"レイヤトーン(&Y)", kToneRows};

constexpr MenuRow kWatercolorRows[] = {
    item(cmd::kFixWatercolorBorder),
    item(cmd::kDeleteWatercolorBorder, 1),
};
constexpr MenuTable kWatercolor{"水彩境界(&W)", kWatercolorRows};

constexpr MenuRow kProtectionRows[] = {
    item(cmd::kProtectAlpha),
    item(cmd::kProtectColor),
    item(cmd::kInvertProtection),
};
constexpr MenuTable kProtection{"保護(&Q)", kProtectionRows};

// The rows' menus give the colour protection another mnemonic.
constexpr MenuRow kRowProtectionRows[] = {
    kProtectionRows[0],
    item(cmd::kProtectColor, 1),
    kProtectionRows[2],
};
// Elements 0 and 2 are taken from kProtectionRows by position. If colour moved to position 0
// there, this menu would show colour twice and lose alpha.
constexpr MenuTable kRowProtection{"保護(&Q)", kRowProtectionRows};

constexpr MenuRow kTransparentRows[] = {
    item(cmd::kResetTransparent),
    item(cmd::kFillTransparent),
};
// The menu bar's edit menu uses this title; the tab and the layer and single-colour pop-ups use
// the longer one below, over the same rows.
constexpr MenuTable kTransparentBar{"透明部分の操作(&R)", kTransparentRows};
constexpr MenuTable kTransparent{"透明部分の色の操作(&R)", kTransparentRows};

constexpr MenuRow kOpacityRows[] = {
    item(cmd::kAllTransparent),     item(cmd::kAllOpaque), item(cmd::kInvertAlpha), separator(),
    item(cmd::kSelectionToOpacity),
};
constexpr MenuTable kOpacity{"不透明部分の操作(&E)", kOpacityRows};

// Separators take up an index as well, so the flips are [2] and [3], not [1] and [2].
// kFolderTransformRows picks by these numbers; a row inserted above them would shift its choice
// without a compile error.
constexpr MenuRow kTransformRows[] = {
    item(cmd::kOffsetLayer),
    separator(),
    item(cmd::kFlipLayerVertical),
    item(cmd::kFlipLayerHorizontal),
    separator(),
    item(cmd::kScaleLayer),
    item(cmd::kRotateLayer),
    item(cmd::kRotateLayer90),
    item(cmd::kRotateLayer180),
    item(cmd::kRotateLayer270),
};
constexpr MenuTable kTransform{"変型(&H)", kTransformRows};

// A folder moves and flips as a whole; it has no pixels of its own to scale or rotate.
constexpr MenuRow kFolderTransformRows[] = {
    kTransformRows[0],
    separator(),
    kTransformRows[2],
    kTransformRows[3],
};
constexpr MenuTable kFolderTransform{"変型(&H)", kFolderTransformRows};

// Rows that several menus share are defined once from here on, so a change of command or wording
// reaches each menu that uses the name.
constexpr MenuRow kFreeTransform = item(cmd::kFreeTransform);
constexpr MenuRow kOffPaper = item(cmd::kClearOutsidePaper);
constexpr MenuRow kProperties = item(cmd::kLayerProperties);
constexpr MenuRow kStandardLayer = item(cmd::kAddStandardLayer);
constexpr MenuRow kNewLayer = item(cmd::kNewLayerDialog);
constexpr MenuRow kSaveLayer = item(cmd::kSaveLayer);
constexpr MenuRow kLoadLayer = item(cmd::kLoadLayer);
constexpr MenuRow kDuplicate = item(cmd::kDuplicateLayer);
constexpr MenuRow kDelete = item(cmd::kDeleteLayer);
constexpr MenuRow kClear = item(cmd::kInitialiseLayer);
// A copy by position, like the next one: it follows whatever row stands first in kFolderRows.
constexpr MenuRow kMakeFolder = kFolderRows[0];
constexpr MenuRow kAddSingleColor = kSingleColorRows[0];

// --- the menu bar -----------------------------------------------------------------------------

constexpr MenuRow kBarLayerRows[] = {
    kStandardLayer,
    kNewLayer,
    separator(),
    kSaveLayer,
    kLoadLayer,
    separator(),
    kDuplicate,
    kDelete,
    kClear,
    separator(),
    submenu(kSingleColor),
    submenu(kFolder),
    separator(),
    kMergeDownRows[0],
    kMergeDownRows[1],
    kMergeDownRows[2],
    kMergeAllRows[0],
    kMergeAllRows[1],
    separator(),
    kClipRows[0],
    kClipRows[1],
    kClipRows[2],
    separator(),
    submenu(kToneBar),
    submenu(kWatercolor),
};
constexpr MenuTable kBarLayer{"レイヤ(&L)", kBarLayerRows};

constexpr MenuRow kBarEditRows[] = {
    kProtectionRows[0],
    kProtectionRows[1],
    kProtectionRows[2],
    separator(),
    submenu(kTransparentBar),
    submenu(kOpacity),
    separator(),
    kFreeTransform,
    submenu(kTransform),
    separator(),
    kOffPaper,
    separator(),
    kProperties,
};
constexpr MenuTable kBarEdit{"編集(&E)", kBarEditRows};

// The order of the pointers is the order in which layerWndMenuBar() hands out the menus. The
// tables need static storage for their addresses to be constant expressions.
constexpr const MenuTable *kBar[] = {&kBarLayer, &kBarEdit};

// --- the docked tab ---------------------------------------------------------------------------

constexpr MenuRow kTabRows[] = {
    kStandardLayer,
    kNewLayer,
    submenu(kFolder),
    kDuplicate,
    kDelete,
    separator(),
    submenu(kSingleColor),
    separator(),
    kClipRows[0],
    kClipRows[1],
    kClipRows[2],
    submenu(kMergeDown),
    submenu(kMergeAll),
    separator(),
    kOffPaper,
    separator(),
    submenu(kProtection),
    kProperties,
    separator(),
    submenu(kTransparent),
    kClear,
    submenu(kOpacity),
    submenu(kWatercolor),
    separator(),
    kFreeTransform,
    submenu(kTransform),
    separator(),
    submenu(kTone),
    separator(),
    kSaveLayer,
    kLoadLayer,
};
// Gathers the commands of both menu-bar menus into one list. The two are kept in step by hand, so
// a command added straight to kBarLayerRows or kBarEditRows needs its own row here.
constexpr MenuTable kTab{"レイヤ(&L)", kTabRows};

// --- the rows' pop-ups ------------------------------------------------------------------------

constexpr MenuRow kToSingleColorRows[] = {
    item(cmd::kSingleColorFromAlpha, 1),
    item(cmd::kSingleColorFromLuminance, 1),
};
// Both commands also stand in kSingleColorRows with their default wording; this sub-menu of the
// layer pop-up shows wording 1.
constexpr MenuTable kToSingleColor{"単色レイヤに変換(&2)", kToSingleColorRows};

constexpr MenuRow kLayerRowRows[] = {
    kStandardLayer,
    kMakeFolder,
    kAddSingleColor,
    submenu(kToSingleColor),
    separator(),
    kDuplicate,
    kDelete,
    kClear,
    separator(),
    item(cmd::kCopyLayer),
    item(cmd::kCutLayer, 1),
    item(cmd::kPasteAsLayer, 1),
    separator(),
    kSaveLayer,
    kLoadLayer,
    kProperties,
    kOffPaper,
    separator(),
    kMergeDownRows[0],
    kMergeDownRows[1],
    kMergeDownRows[2],
    separator(),
    kClipRows[0],
    kClipRows[1],
    kClipRows[2],
    separator(),
    submenu(kTone),
    submenu(kWatercolor),
    submenu(kRowProtection),
    submenu(kTransparent),
    submenu(kOpacity),
    separator(),
    kFreeTransform,
    submenu(kTransform),
};
constexpr MenuTable kLayerRow{"レイヤ(&L)", kLayerRowRows};

constexpr MenuRow kFolderRowRows[] = {
    kStandardLayer,
    kNewLayer,
    kLoadLayer,
    separator(),
    item(cmd::kDuplicateLayer, 1),
    item(cmd::kDeleteLayer, 1),
    separator(),
    kFolderRows[0],
    kFolderRows[1],
    kFolderRows[2],
    separator(),
    kFreeTransform,
    submenu(kFolderTransform),
    separator(),
    item(cmd::kLayerProperties, 1),
};
// Duplicate, delete and properties use wording 1 here, so the shared kDuplicate, kDelete and
// kProperties rows can't replace them.
constexpr MenuTable kFolderRow{"フォルダ(&J)", kFolderRowRows};

// The tone commands stand flat with wording 1 instead of opening kTone, so edits to kToneRows
// don't reach this menu.
constexpr MenuRow kSingleColorRowRows[] = {
    kStandardLayer,
    kMakeFolder,
    kAddSingleColor,
    item(cmd::kSingleColorToSelection, 1),
    item(cmd::kSingleColorToColorLayer, 1),
    item(cmd::kSetSingleColor, 1),
    item(cmd::kSingleColorAsDefault, 1),
    separator(),
    kDuplicate,
    kDelete,
    kClear,
    separator(),
    item(cmd::kSaveGreyLayer),
    kSaveLayer,
    kLoadLayer,
    kProperties,
    kOffPaper,
    separator(),
    kMergeDownRows[0],
    kMergeDownRows[1],
    kMergeDownRows[2],
    separator(),
    kClipRows[0],
    kClipRows[1],
    kClipRows[2],
    separator(),
    item(cmd::kSetLayerTone, 1),
    item(cmd::kDeleteLayerTone, 1),
    item(cmd::kFixLayerTone, 1),
    separator(),
    submenu(kRowProtection),
    submenu(kTransparent),
    submenu(kOpacity),
    separator(),
    kFreeTransform,
    submenu(kTransform),
};
constexpr MenuTable kSingleColorRow{"単色レイヤ(&1)", kSingleColorRowRows};

} // namespace

// The span takes its length from kBar, so another menu needs only a new entry there. It views
// static data and stays valid for the whole run.
std::span<const MenuTable *const> layerWndMenuBar() {
    return kBar;
}
const MenuTable &layerWndTabMenu() {
    return kTab;
}
const MenuTable &layerRowMenu() {
    return kLayerRow;
}
const MenuTable &folderRowMenu() {
    return kFolderRow;
}
const MenuTable &singleColorRowMenu() {
    return kSingleColorRow;
}

} // namespace morvane
