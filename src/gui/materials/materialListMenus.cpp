#include "gui/materials/materialListMenus.h"

#include "gui/base/menuTable.h"

namespace morvane {

namespace {

// --- brush set ------------------------------------------------------------------------------

// The recent sets take the place of the row when the sub-menu opens; it shows while there
// are none.
constexpr MenuRow kBrushRecentRows[] = {item(39456, "使用したブラシ集")};
constexpr MenuTable kBrushRecent{"最近使用したブラシ集(&L)", kBrushRecentRows};

constexpr MenuRow kBrushSetFileRows[] = {
    item(32822, "ブラシ集を開く(&O)..."),
    item(32823, "ブラシ集の追加(&Z)..."),
    submenu(kBrushRecent),
    separator(),
    item(32821, "ブラシ集の保存(&V)..."),
    item(33214, "ブラシ集の上書き保存(&W)"),
    separator(),
    item(33069, "起動ブラシ集に設定(&B)"),
};
constexpr MenuTable kBrushSetFiles{"ブラシ集(&T)", kBrushSetFileRows};

constexpr MenuRow kBrushRows[] = {
    item(32814, "保存(&S)"),
    item(32960, "名前(&N)..."),
    item(32815, "追加(&A)"),
    item(32820, "複製(&C)"),
    item(32817, "削除(&D)"),
    item(33170, "初期値に戻す(&R)"),
    separator(),
    item(33111, "設定自動保存(&U)"),
    separator(),
    item(32822, "ブラシ集を開く(&O)..."),
    item(32823, "ブラシ集の追加(&Z)..."),
    submenu(kBrushRecent),
    item(32821, "ブラシ集の保存(&V)..."),
    item(33214, "ブラシ集の上書き保存(&W)"),
    item(33069, "起動ブラシ集に設定(&B)"),
};
constexpr MenuTable kBrush{"ブラシ(&B)", kBrushRows};

constexpr MenuRow kBrushViewRows[] = {
    item(32818, "小さいアイコン(&S)"),     item(32819, "標準アイコン(&M)"),
    item(32860, "大きいアイコン(&L)"),     separator(),
    item(32824, "アイコンの読み込み(&I)"), item(32825, "アイコンの解除(&D)"),
};
constexpr MenuTable kBrushView{"表示(&V)", kBrushViewRows};

constexpr const MenuTable *kBrushBar[] = {&kBrush, &kBrushView};

constexpr MenuRow kBrushPaneRows[] = {
    item(32814, "保存(&S)"),
    item(32960, "名前(&N)..."),
    item(32815, "追加(&A)"),
    item(32820, "複製(&C)"),
    item(32817, "削除(&D)"),
    item(33170, "初期値に戻す(&R)"),
    separator(),
    item(33111, "設定自動保存(&U)"),
    separator(),
    submenu(kBrushSetFiles),
    submenu(kBrushView),
};
constexpr MenuTable kBrushPane{"ブラシ集", kBrushPaneRows};

constexpr MenuRow kBrushBlankRows[] = {
    item(32815, "追加(&A)"),
};
constexpr MenuTable kBrushBlank{"", kBrushBlankRows};

constexpr MenuRow kBrushItemAutoRows[] = {
    item(32820, "複製(&C)"),
    item(32817, "削除(&D)"),
    separator(),
    item(32960, "名前(&N)..."),
};
constexpr MenuTable kBrushItemAuto{"", kBrushItemAutoRows};

constexpr MenuRow kBrushItemRows[] = {
    item(32814, "保存(&S)"),    item(32820, "複製(&C)"), item(32817, "削除(&D)"), separator(),
    item(32960, "名前(&N)..."),
};
constexpr MenuTable kBrushItem{"", kBrushItemRows};

// --- gradients ------------------------------------------------------------------------------

constexpr MenuRow kGradRecentRows[] = {item(39552, "使用したグラデーション集")};
constexpr MenuTable kGradRecent{"最近使用したグラデーション集(&L)", kGradRecentRows};

constexpr MenuRow kGradRows[] = {
    item(33393, "新規作成(&N)..."),
    item(33394, "設定の変更(&R)..."),
    item(33395, "複製(&C)"),
    item(33396, "削除(&D)"),
    separator(),
    item(33410, "グラデーション集を開く(&O)..."),
    item(33411, "グラデーション集の追加(&Z)..."),
    submenu(kGradRecent),
    separator(),
    item(33412, "グラデーション集の保存(&V)..."),
    item(33413, "グラデーション集の上書き保存(&W)"),
    item(33414, "起動グラデーション集に設定(&T)"),
};
constexpr MenuTable kGrad{"グラデーション(&G)", kGradRows};

constexpr MenuRow kGradViewRows[] = {
    item(33390, "小さいアイコン(&S)"),
    item(33391, "標準アイコン(&M)"),
    item(33392, "大きいアイコン(&L)"),
    separator(), // the window's own display
    item(33389, "ポップアップ表示(&P)"),
};
constexpr MenuTable kGradView{"表示(&V)", kGradViewRows};

constexpr const MenuTable *kGradBar[] = {&kGrad, &kGradView};

constexpr MenuRow kGradSetRows[] = {
    item(33410, "グラデーション集を開く(&O)..."),
    item(33411, "グラデーション集の追加(&Z)..."),
    submenu(kGradRecent),
    separator(),
    item(33412, "グラデーション集の保存(&V)..."),
    item(33413, "グラデーション集の上書き保存(&W)"),
    item(33414, "起動グラデーション集に設定(&T)"),
};
constexpr MenuTable kGradSet{"グラデーション集", kGradSetRows};

constexpr MenuRow kGradPaneRows[] = {
    item(33393, "新規作成(&N)..."),
    item(33394, "設定の変更(&R)..."),
    item(33395, "複製(&C)"),
    item(33396, "削除(&D)"),
    separator(),
    submenu(kGradSet),
    submenu(kGradView),
};
constexpr MenuTable kGradPane{"グラデーション", kGradPaneRows};

constexpr MenuRow kGradItemRows[] = {
    item(33394, "設定の変更(&R)..."),
    item(33395, "複製(&C)"),
    item(33396, "削除(&D)"),
};
constexpr MenuTable kGradItem{"", kGradItemRows};

constexpr MenuRow kGradBlankRows[] = {
    item(33397, "新規作成(&N)..."),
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
