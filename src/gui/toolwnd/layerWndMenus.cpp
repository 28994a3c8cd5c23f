// The layer window's menus: the menu bar of the floating window, the docked tab's menu and the
// pop-up menus of the rows. A menu is its rows in order; sub-menus with the same items share
// their rows.
#include "gui/toolwnd/layerWndMenus.h"

namespace morvane {

namespace {

// --- sub-menus --------------------------------------------------------------------------------

constexpr MenuRow kFolderRows[] = {
    item(33268, "レイヤフォルダの作成(&J)"),
    item(33269, "レイヤフォルダの解除(&U)"),
    item(33270, "レイヤフォルダの統合(&B)"),
};
constexpr MenuTable kFolder{"レイヤフォルダ(&J)", kFolderRows};

constexpr MenuRow kSingleColorRows[] = {
    item(33300, "単色レイヤの追加(&1)"),
    item(33307, "選択範囲/マスクから作成(&K)"),
    separator(),
    item(33304, "カラーレイヤのアルファから変換(&A)"),
    item(33305, "カラーレイヤの輝度から変換(&G)"),
    item(33306, "カラーレイヤに変換(&L)"),
    separator(),
    item(33292, "単色レイヤを削除して選択範囲に(&S)"),
    item(33293, "選択範囲を削除して単色レイヤに(&M)"),
    separator(),
    item(33301, "表示色変更(&C)"),
    item(33302, "この表示設定を既定値に(&D)"),
    separator(),
    item(33303, "グレイスケールでレイヤ保存(&V)..."),
};
constexpr MenuTable kSingleColor{"単色レイヤ(&1)", kSingleColorRows};

constexpr MenuRow kMergeDownRows[] = {
    item(32850, "下のレイヤと統合(&B)"),
    item(33251, "下のレイヤにコピー(&Y)"),
    item(33252, "下のレイヤに移動(&M)"),
};
constexpr MenuTable kMergeDown{"下のレイヤと統合(&B)", kMergeDownRows};

constexpr MenuRow kMergeAllRows[] = {
    item(32867, "全レイヤの統合(&A)"),
    item(33172, "全レイヤの統合(透明度維持)(&P)"),
};
constexpr MenuTable kMergeAll{"全レイヤの統合(&P)", kMergeAllRows};

constexpr MenuRow kClipRows[] = {
    item(32861, "下のレイヤでクリップ(&G)", "Ctrl+G"),
    item(32862, "クリップを解除(&K)", "Ctrl+Shift+G"),
    item(32866, "クリップグループの統合(&L)"),
};

constexpr MenuRow kToneRows[] = {
    item(33315, "レイヤトーンを設定(&Y)"), item(33316, "レイヤトーンの削除(&D)"),
    item(33317, "レイヤトーンの定着(&F)"), separator(),
    item(33296, "用紙トーンに登録(&S)"),
};
constexpr MenuTable kToneBar{"レイヤトーン(&V)", kToneRows};
constexpr MenuTable kTone{"レイヤトーン(&Y)", kToneRows};

constexpr MenuRow kWatercolorRows[] = {
    item(33036, "水彩境界の定着(&W)"),
    item(33038, "水彩境界の削除(&V)"),
};
constexpr MenuTable kWatercolor{"水彩境界(&W)", kWatercolorRows};

constexpr MenuRow kProtectionRows[] = {
    item(32924, "不透明部分の保護(&Q)"),
    item(32925, "色の保護(&C)"),
    item(32926, "保護の反転(&I)"),
};
constexpr MenuTable kProtection{"保護(&Q)", kProtectionRows};

// The rows' menus give the colour protection another mnemonic.
constexpr MenuRow kRowProtectionRows[] = {
    kProtectionRows[0],
    item(32925, "色の保護(&T)"),
    kProtectionRows[2],
};
constexpr MenuTable kRowProtection{"保護(&Q)", kRowProtectionRows};

constexpr MenuRow kTransparentRows[] = {
    item(33245, "透明部分の初期化(&Y)"),
    item(33244, "透明部分の塗りつぶし(&F)"),
};
constexpr MenuTable kTransparentBar{"透明部分の操作(&R)", kTransparentRows};
constexpr MenuTable kTransparent{"透明部分の色の操作(&R)", kTransparentRows};

constexpr MenuRow kOpacityRows[] = {
    item(33199, "全体の透明化(&T)"),
    item(33200, "全体の不透明化(&O)"),
    item(33201, "不透明部分の反転(&N)"),
    separator(),
    item(32923, "選択範囲を不透明部分に(&E)..."),
};
constexpr MenuTable kOpacity{"不透明部分の操作(&E)", kOpacityRows};

constexpr MenuRow kTransformRows[] = {
    item(32928, "平行移動(&M)..."),
    separator(),
    item(33253, "上下反転(&T)"),
    item(33254, "左右反転(&L)"),
    separator(),
    item(32891, "拡大縮小(&Z)..."),
    item(32892, "回転(&R)..."),
    item(33258, "90度回転(&0)"),
    item(33259, "180度回転(&1)"),
    item(33260, "270度回転(&2)"),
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

constexpr MenuRow kFreeTransform = item(33479, "自由変型(&F)");
constexpr MenuRow kOffPaper = item(32863, "用紙外領域の削除(&O)");
constexpr MenuRow kProperties = item(32837, "レイヤのプロパティ(&Z)...");
constexpr MenuRow kStandardLayer = item(32783, "標準レイヤの追加(&S)");
constexpr MenuRow kNewLayer = item(32966, "レイヤの新規作成(&N)...", "Ctrl+Shift+N");
constexpr MenuRow kSaveLayer = item(33248, "レイヤの保存(&V)...");
constexpr MenuRow kLoadLayer = item(33249, "レイヤの読み込み(&T)...");
constexpr MenuRow kDuplicate = item(32785, "レイヤの複製(&C)");
constexpr MenuRow kDelete = item(32784, "レイヤの削除(&D)");
constexpr MenuRow kClear = item(33076, "レイヤの初期化(&I)");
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
    item(33304, "レイヤアルファから変換(&A)"),
    item(33305, "レイヤ輝度から変換(&G)"),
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
    item(32852, "レイヤのコピー(&L)"),
    item(57635, "レイヤの切り取り(&T)"),
    item(32853, "新規レイヤとして貼り付け(&P)"),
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
    item(32785, "フォルダ全体の複製(&C)"),
    item(32784, "フォルダ全体の削除(&D)"),
    separator(),
    kFolderRows[0],
    kFolderRows[1],
    kFolderRows[2],
    separator(),
    kFreeTransform,
    submenu(kFolderTransform),
    separator(),
    item(32837, "フォルダのプロパティ(&Z)..."),
};
constexpr MenuTable kFolderRow{"フォルダ(&J)", kFolderRowRows};

constexpr MenuRow kSingleColorRowRows[] = {
    kStandardLayer,
    kMakeFolder,
    kAddSingleColor,
    item(33292, "削除して選択範囲に変換(&2)"),
    item(33306, "カラーレイヤに変換(&3)"),
    item(33301, "表示色変更(&4)"),
    item(33302, "この表示設定を既定値に(&5)"),
    separator(),
    kDuplicate,
    kDelete,
    kClear,
    separator(),
    item(33303, "グレイスケールでレイヤ保存(&V)..."),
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
    item(33315, "レイヤトーンを設定(&6)"),
    item(33316, "レイヤトーンの削除(&7)"),
    item(33317, "レイヤトーンの定着(&8)"),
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
