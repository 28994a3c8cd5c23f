// The layer window's menus: the menu bar of the floating window, the docked tab's menu and the
// pop-up menus of the rows. A menu is its rows in order; sub-menus with the same items share
// their rows.
#include "gui/toolwnd/layerWndMenus.h"

#include "core/app/commandIds.h"

namespace morvane {

namespace {

// --- sub-menus --------------------------------------------------------------------------------

constexpr MenuRow kFolderRows[] = {
    item(cmd::kAddFolder, "レイヤフォルダの作成(&J)"),
    item(cmd::kUngroupFolder, "レイヤフォルダの解除(&U)"),
    item(cmd::kMergeFolder, "レイヤフォルダの統合(&B)"),
};
constexpr MenuTable kFolder{"レイヤフォルダ(&J)", kFolderRows};

constexpr MenuRow kSingleColorRows[] = {
    item(cmd::kAddSingleColor, "単色レイヤの追加(&1)"),
    item(cmd::kSingleColorFromMask, "選択範囲/マスクから作成(&K)"),
    separator(),
    item(cmd::kSingleColorFromAlpha, "カラーレイヤのアルファから変換(&A)"),
    item(cmd::kSingleColorFromLuminance, "カラーレイヤの輝度から変換(&G)"),
    item(cmd::kSingleColorToColorLayer, "カラーレイヤに変換(&L)"),
    separator(),
    item(cmd::kSingleColorToSelection, "単色レイヤを削除して選択範囲に(&S)"),
    item(cmd::kSelectionToSingleColor, "選択範囲を削除して単色レイヤに(&M)"),
    separator(),
    item(cmd::kSetSingleColor, "表示色変更(&C)"),
    item(cmd::kSingleColorAsDefault, "この表示設定を既定値に(&D)"),
    separator(),
    item(cmd::kSaveGreyLayer, "グレイスケールでレイヤ保存(&V)..."),
};
constexpr MenuTable kSingleColor{"単色レイヤ(&1)", kSingleColorRows};

constexpr MenuRow kMergeDownRows[] = {
    item(cmd::kMergeWithLower, "下のレイヤと統合(&B)"),
    item(cmd::kCopyIntoLower, "下のレイヤにコピー(&Y)"),
    item(cmd::kMoveIntoLower, "下のレイヤに移動(&M)"),
};
constexpr MenuTable kMergeDown{"下のレイヤと統合(&B)", kMergeDownRows};

constexpr MenuRow kMergeAllRows[] = {
    item(cmd::kMergeAll, "全レイヤの統合(&A)"),
    item(cmd::kMergeAllKeepAlpha, "全レイヤの統合(透明度維持)(&P)"),
};
constexpr MenuTable kMergeAll{"全レイヤの統合(&P)", kMergeAllRows};

constexpr MenuRow kClipRows[] = {
    item(cmd::kClip, "下のレイヤでクリップ(&G)", "Ctrl+G"),
    item(cmd::kUnclip, "クリップを解除(&K)", "Ctrl+Shift+G"),
    item(cmd::kMergeClipGroup, "クリップグループの統合(&L)"),
};

constexpr MenuRow kToneRows[] = {
    item(cmd::kSetLayerTone, "レイヤトーンを設定(&Y)"),
    item(cmd::kDeleteLayerTone, "レイヤトーンの削除(&D)"),
    item(cmd::kFixLayerTone, "レイヤトーンの定着(&F)"),
    separator(),
    item(cmd::kRegisterLayerTone, "用紙トーンに登録(&S)"),
};
constexpr MenuTable kToneBar{"レイヤトーン(&V)", kToneRows};
constexpr MenuTable kTone{"レイヤトーン(&Y)", kToneRows};

constexpr MenuRow kWatercolorRows[] = {
    item(cmd::kFixWatercolorBorder, "水彩境界の定着(&W)"),
    item(cmd::kDeleteWatercolorBorder, "水彩境界の削除(&V)"),
};
constexpr MenuTable kWatercolor{"水彩境界(&W)", kWatercolorRows};

constexpr MenuRow kProtectionRows[] = {
    item(cmd::kProtectAlpha, "不透明部分の保護(&Q)"),
    item(cmd::kProtectColor, "色の保護(&C)"),
    item(cmd::kInvertProtection, "保護の反転(&I)"),
};
constexpr MenuTable kProtection{"保護(&Q)", kProtectionRows};

// The rows' menus give the colour protection another mnemonic.
constexpr MenuRow kRowProtectionRows[] = {
    kProtectionRows[0],
    item(cmd::kProtectColor, "色の保護(&T)"),
    kProtectionRows[2],
};
constexpr MenuTable kRowProtection{"保護(&Q)", kRowProtectionRows};

constexpr MenuRow kTransparentRows[] = {
    item(cmd::kResetTransparent, "透明部分の初期化(&Y)"),
    item(cmd::kFillTransparent, "透明部分の塗りつぶし(&F)"),
};
constexpr MenuTable kTransparentBar{"透明部分の操作(&R)", kTransparentRows};
constexpr MenuTable kTransparent{"透明部分の色の操作(&R)", kTransparentRows};

constexpr MenuRow kOpacityRows[] = {
    item(cmd::kAllTransparent, "全体の透明化(&T)"),
    item(cmd::kAllOpaque, "全体の不透明化(&O)"),
    item(cmd::kInvertAlpha, "不透明部分の反転(&N)"),
    separator(),
    item(cmd::kSelectionToOpacity, "選択範囲を不透明部分に(&E)..."),
};
constexpr MenuTable kOpacity{"不透明部分の操作(&E)", kOpacityRows};

constexpr MenuRow kTransformRows[] = {
    item(cmd::kOffsetLayer, "平行移動(&M)..."),
    separator(),
    item(cmd::kFlipLayerVertical, "上下反転(&T)"),
    item(cmd::kFlipLayerHorizontal, "左右反転(&L)"),
    separator(),
    item(cmd::kScaleLayer, "拡大縮小(&Z)..."),
    item(cmd::kRotateLayer, "回転(&R)..."),
    item(cmd::kRotateLayer90, "90度回転(&0)"),
    item(cmd::kRotateLayer180, "180度回転(&1)"),
    item(cmd::kRotateLayer270, "270度回転(&2)"),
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

constexpr MenuRow kFreeTransform = item(cmd::kFreeTransform, "自由変型(&F)");
constexpr MenuRow kOffPaper = item(cmd::kClearOutsidePaper, "用紙外領域の削除(&O)");
constexpr MenuRow kProperties = item(cmd::kLayerProperties, "レイヤのプロパティ(&Z)...");
constexpr MenuRow kStandardLayer = item(cmd::kAddStandardLayer, "標準レイヤの追加(&S)");
constexpr MenuRow kNewLayer = item(cmd::kNewLayerDialog, "レイヤの新規作成(&N)...", "Ctrl+Shift+N");
constexpr MenuRow kSaveLayer = item(cmd::kSaveLayer, "レイヤの保存(&V)...");
constexpr MenuRow kLoadLayer = item(cmd::kLoadLayer, "レイヤの読み込み(&T)...");
constexpr MenuRow kDuplicate = item(cmd::kDuplicateLayer, "レイヤの複製(&C)");
constexpr MenuRow kDelete = item(cmd::kDeleteLayer, "レイヤの削除(&D)");
constexpr MenuRow kClear = item(cmd::kInitialiseLayer, "レイヤの初期化(&I)");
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
constexpr MenuTable kTab{"レイヤ(&L)", kTabRows};

// --- the rows' pop-ups ------------------------------------------------------------------------

constexpr MenuRow kToSingleColorRows[] = {
    item(cmd::kSingleColorFromAlpha, "レイヤアルファから変換(&A)"),
    item(cmd::kSingleColorFromLuminance, "レイヤ輝度から変換(&G)"),
};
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
    item(cmd::kCopyLayer, "レイヤのコピー(&L)"),
    item(cmd::kCutLayer, "レイヤの切り取り(&T)"),
    item(cmd::kPasteAsLayer, "新規レイヤとして貼り付け(&P)"),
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
    item(cmd::kDuplicateLayer, "フォルダ全体の複製(&C)"),
    item(cmd::kDeleteLayer, "フォルダ全体の削除(&D)"),
    separator(),
    kFolderRows[0],
    kFolderRows[1],
    kFolderRows[2],
    separator(),
    kFreeTransform,
    submenu(kFolderTransform),
    separator(),
    item(cmd::kLayerProperties, "フォルダのプロパティ(&Z)..."),
};
constexpr MenuTable kFolderRow{"フォルダ(&J)", kFolderRowRows};

constexpr MenuRow kSingleColorRowRows[] = {
    kStandardLayer,
    kMakeFolder,
    kAddSingleColor,
    item(cmd::kSingleColorToSelection, "削除して選択範囲に変換(&2)"),
    item(cmd::kSingleColorToColorLayer, "カラーレイヤに変換(&3)"),
    item(cmd::kSetSingleColor, "表示色変更(&4)"),
    item(cmd::kSingleColorAsDefault, "この表示設定を既定値に(&5)"),
    separator(),
    kDuplicate,
    kDelete,
    kClear,
    separator(),
    item(cmd::kSaveGreyLayer, "グレイスケールでレイヤ保存(&V)..."),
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
    item(cmd::kSetLayerTone, "レイヤトーンを設定(&6)"),
    item(cmd::kDeleteLayerTone, "レイヤトーンの削除(&7)"),
    item(cmd::kFixLayerTone, "レイヤトーンの定着(&8)"),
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
