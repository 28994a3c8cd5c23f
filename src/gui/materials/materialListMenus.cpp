#include "gui/materials/materialListMenus.h"

#include "core/app/commandIds.h"
#include "gui/base/menuTable.h"

namespace morvane {

namespace {

// --- brush set ------------------------------------------------------------------------------

// The recent sets take the place of the row when the sub-menu opens; it shows while there
// are none.
constexpr MenuRow kBrushRecentRows[] = {item(cmd::kRecentBrushSet, "使用したブラシ集")};
constexpr MenuTable kBrushRecent{"最近使用したブラシ集(&L)", kBrushRecentRows};

constexpr MenuRow kBrushSetFileRows[] = {
    item(cmd::kOpenBrushSet, "ブラシ集を開く(&O)..."),
    item(cmd::kAddBrushSet, "ブラシ集の追加(&Z)..."),
    submenu(kBrushRecent),
    separator(),
    item(cmd::kSaveBrushSet, "ブラシ集の保存(&V)..."),
    item(cmd::kOverwriteBrushSet, "ブラシ集の上書き保存(&W)"),
    separator(),
    item(cmd::kStartupBrushSet, "起動ブラシ集に設定(&B)"),
};
constexpr MenuTable kBrushSetFiles{"ブラシ集(&T)", kBrushSetFileRows};

constexpr MenuRow kBrushRows[] = {
    item(cmd::kSaveBrush, "保存(&S)"),
    item(cmd::kRenameBrush, "名前(&N)..."),
    item(cmd::kAppendBrush, "追加(&A)"),
    item(cmd::kDuplicateBrush, "複製(&C)"),
    item(cmd::kDeleteBrush, "削除(&D)"),
    item(cmd::kRevertBrush, "初期値に戻す(&R)"),
    separator(),
    item(cmd::kBrushAutoSave, "設定自動保存(&U)"),
    separator(),
    item(cmd::kOpenBrushSet, "ブラシ集を開く(&O)..."),
    item(cmd::kAddBrushSet, "ブラシ集の追加(&Z)..."),
    submenu(kBrushRecent),
    item(cmd::kSaveBrushSet, "ブラシ集の保存(&V)..."),
    item(cmd::kOverwriteBrushSet, "ブラシ集の上書き保存(&W)"),
    item(cmd::kStartupBrushSet, "起動ブラシ集に設定(&B)"),
};
constexpr MenuTable kBrush{"ブラシ(&B)", kBrushRows};

constexpr MenuRow kBrushViewRows[] = {
    item(cmd::kBrushIconsSmall, "小さいアイコン(&S)"),
    item(cmd::kBrushIconsStandard, "標準アイコン(&M)"),
    item(cmd::kBrushIconsLarge, "大きいアイコン(&L)"),
    separator(),
    item(cmd::kImportBrushIcon, "アイコンの読み込み(&I)"),
    item(cmd::kClearBrushIcon, "アイコンの解除(&D)"),
};
constexpr MenuTable kBrushView{"表示(&V)", kBrushViewRows};

constexpr const MenuTable *kBrushBar[] = {&kBrush, &kBrushView};

constexpr MenuRow kBrushPaneRows[] = {
    item(cmd::kSaveBrush, "保存(&S)"),
    item(cmd::kRenameBrush, "名前(&N)..."),
    item(cmd::kAppendBrush, "追加(&A)"),
    item(cmd::kDuplicateBrush, "複製(&C)"),
    item(cmd::kDeleteBrush, "削除(&D)"),
    item(cmd::kRevertBrush, "初期値に戻す(&R)"),
    separator(),
    item(cmd::kBrushAutoSave, "設定自動保存(&U)"),
    separator(),
    submenu(kBrushSetFiles),
    submenu(kBrushView),
};
constexpr MenuTable kBrushPane{"ブラシ集", kBrushPaneRows};

constexpr MenuRow kBrushBlankRows[] = {
    item(cmd::kAppendBrush, "追加(&A)"),
};
constexpr MenuTable kBrushBlank{"", kBrushBlankRows};

constexpr MenuRow kBrushItemAutoRows[] = {
    item(cmd::kDuplicateBrush, "複製(&C)"),
    item(cmd::kDeleteBrush, "削除(&D)"),
    separator(),
    item(cmd::kRenameBrush, "名前(&N)..."),
};
constexpr MenuTable kBrushItemAuto{"", kBrushItemAutoRows};

constexpr MenuRow kBrushItemRows[] = {
    item(cmd::kSaveBrush, "保存(&S)"),      item(cmd::kDuplicateBrush, "複製(&C)"),
    item(cmd::kDeleteBrush, "削除(&D)"),    separator(),
    item(cmd::kRenameBrush, "名前(&N)..."),
};
constexpr MenuTable kBrushItem{"", kBrushItemRows};

// --- gradients ------------------------------------------------------------------------------

constexpr MenuRow kGradRecentRows[] = {item(cmd::kRecentGradientSet, "使用したグラデーション集")};
constexpr MenuTable kGradRecent{"最近使用したグラデーション集(&L)", kGradRecentRows};

constexpr MenuRow kGradRows[] = {
    item(cmd::kNewGradient, "新規作成(&N)..."),
    item(cmd::kGradientSettings, "設定の変更(&R)..."),
    item(cmd::kDuplicateGradient, "複製(&C)"),
    item(cmd::kDeleteGradient, "削除(&D)"),
    separator(),
    item(cmd::kOpenGradientSet, "グラデーション集を開く(&O)..."),
    item(cmd::kAddGradientSet, "グラデーション集の追加(&Z)..."),
    submenu(kGradRecent),
    separator(),
    item(cmd::kSaveGradientSet, "グラデーション集の保存(&V)..."),
    item(cmd::kOverwriteGradientSet, "グラデーション集の上書き保存(&W)"),
    item(cmd::kStartupGradientSet, "起動グラデーション集に設定(&T)"),
};
constexpr MenuTable kGrad{"グラデーション(&G)", kGradRows};

constexpr MenuRow kGradViewRows[] = {
    item(cmd::kGradientIconsSmall, "小さいアイコン(&S)"),
    item(cmd::kGradientIconsStandard, "標準アイコン(&M)"),
    item(cmd::kGradientIconsLarge, "大きいアイコン(&L)"),
    separator(), // the window's own display
    item(cmd::kGradientPopup, "ポップアップ表示(&P)"),
};
constexpr MenuTable kGradView{"表示(&V)", kGradViewRows};

constexpr const MenuTable *kGradBar[] = {&kGrad, &kGradView};

constexpr MenuRow kGradSetRows[] = {
    item(cmd::kOpenGradientSet, "グラデーション集を開く(&O)..."),
    item(cmd::kAddGradientSet, "グラデーション集の追加(&Z)..."),
    submenu(kGradRecent),
    separator(),
    item(cmd::kSaveGradientSet, "グラデーション集の保存(&V)..."),
    item(cmd::kOverwriteGradientSet, "グラデーション集の上書き保存(&W)"),
    item(cmd::kStartupGradientSet, "起動グラデーション集に設定(&T)"),
};
constexpr MenuTable kGradSet{"グラデーション集", kGradSetRows};

constexpr MenuRow kGradPaneRows[] = {
    item(cmd::kNewGradient, "新規作成(&N)..."),
    item(cmd::kGradientSettings, "設定の変更(&R)..."),
    item(cmd::kDuplicateGradient, "複製(&C)"),
    item(cmd::kDeleteGradient, "削除(&D)"),
    separator(),
    submenu(kGradSet),
    submenu(kGradView),
};
constexpr MenuTable kGradPane{"グラデーション", kGradPaneRows};

constexpr MenuRow kGradItemRows[] = {
    item(cmd::kGradientSettings, "設定の変更(&R)..."),
    item(cmd::kDuplicateGradient, "複製(&C)"),
    item(cmd::kDeleteGradient, "削除(&D)"),
};
constexpr MenuTable kGradItem{"", kGradItemRows};

constexpr MenuRow kGradBlankRows[] = {
    item(cmd::kNewGradientAtEnd, "新規作成(&N)..."),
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
