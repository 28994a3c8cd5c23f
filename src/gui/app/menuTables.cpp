// The menus of the main window and the tool windows as data. A menu is its rows in order; a
// new command joins a menu by a row here, and its handler joins the command routing.
#include "gui/app/menuTables_p.h"

#include <array>

namespace morvane {

namespace {

// --- File ---------------------------------------------------------------------------------

constexpr MenuRow kFileRows[] = {
    item(57600, "新規作成(&N)...", "Ctrl+N"),
    item(57601, "開く(&O)...", "Ctrl+O"),
    item(32893, "スキャナから開く(&I)..."),
    item(32849, "スクリプトを開く(&E)..."),
    item(57602, "閉じる(&C)"),
    separator(),
    item(57603, "上書き保存(&S)", "Ctrl+S"),
    item(57604, "名前を付けて保存(&A)..."),
    item(33228, "WEB用に保存(&W)..."),
    item(32927, "復帰(&L)"),
    separator(),
    item(33138, "スクリプト再生の一時停止(&W)"),
    item(32975, "スクリプト記録の中止(&T)"),
    item(32848, "スクリプトの保存(&R)..."),
    separator(),
    item(57607, "印刷(&P)...", "Ctrl+P"),
    item(57609, "印刷プレビュー(&V)..."),
    item(57606, "プリンタの設定(&R)..."),
    separator(),
    item(57616, "最近使ったファイル"),
    separator(),
    item(32865, "環境設定(&F)..."),
    item(32988, "ショートカットキー設定(&U)..."),
    item(33330, "グリッド・ガイド設定(&R)..."),
    item(33226, "タブレットの再初期化(&T)"),
    separator(),
    item(57665, "アプリケーションの終了(&X)"),
};
constexpr MenuTable kFile{"ファイル(&F)", kFileRows};

// Without a paper only what makes or opens one, and the printer and the end.
constexpr MenuRow kFrameFileRows[] = {
    item(57600, "新規作成(&N)...", "Ctrl+N"),
    item(57601, "開く(&O)...", "Ctrl+O"),
    item(32893, "スキャナから開く(&I)..."),
    item(32849, "スクリプトを開く(&E)..."),
    separator(),
    item(57606, "プリンタの設定(&R)..."),
    separator(),
    item(57616, "最近使ったファイル"),
    separator(),
    item(32865, "環境設定(&F)..."),
    item(32988, "ショートカットキー設定(&U)..."),
    item(33330, "グリッド・ガイド設定(&R)..."),
    item(33226, "タブレットの再初期化(&T)"),
    separator(),
    item(57665, "アプリケーションの終了(&X)"),
};
constexpr MenuTable kFrameFile{"ファイル(&F)", kFrameFileRows};

// --- Edit ---------------------------------------------------------------------------------

// Without a paper: a picture on the clipboard can still become a new paper.
constexpr MenuRow kFrameEditRows[] = {
    item(32851, "新規画像として貼り付け(&I)"),
};
constexpr MenuTable kFrameEdit{"編集(&E)", kFrameEditRows};

constexpr MenuRow kEditRows[] = {
    item(57643, "元に戻す(&U)", "Ctrl+Z"),
    item(32787, "やり直し(&R)", "Ctrl+Y"),
    item(32864, "アンドゥメモリの解放(&M)"),
    separator(),
    item(57634, "全体のコピー(&C)", "Ctrl+C"),
    item(32852, "レイヤのコピー(&L)"),
    item(57635, "レイヤの切り取り(&T)", "Ctrl+X"),
    item(32853, "新規レイヤとして貼り付け(&P)", "Ctrl+V"),
    item(32851, "新規画像として貼り付け(&I)"),
    separator(),
    item(32967, "水彩にじみ(&W)", "Home"),
    item(33074, "塗りつぶし(&N)"),
    item(33075, "消去(&E)"),
    separator(),
    item(32845, "効果付き塗りつぶし(&F)", "Insert"),
    item(32846, "効果付き消去(&E)", "Delete"),
    separator(),
    item(32931, "用紙に余白を追加(&A)..."),
    item(32836, "用紙サイズの変更(&S)..."),
    item(32858, "用紙解像度の変更(&O)..."),
    separator(),
    item(32859, "用紙DPIの変更(&D)..."),
    item(32919, "用紙色を選択色に変更(&H)"),
    item(32965, "用紙色をレイヤに変換(&X)"),
};
constexpr MenuTable kEdit{"編集(&E)", kEditRows};

// --- Layer --------------------------------------------------------------------------------

constexpr MenuRow kLayerFolderRows[] = {
    item(33268, "レイヤフォルダの作成(&J)"),
    item(33269, "レイヤフォルダの解除(&U)"),
    item(33270, "レイヤフォルダの統合(&B)"),
};
constexpr MenuTable kLayerFolder{"レイヤフォルダ(&J)", kLayerFolderRows};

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

constexpr MenuRow kProtectionRows[] = {
    item(32924, "不透明部分の保護(&Q)"),
    item(32925, "色の保護(&C)"),
    item(32926, "保護の反転(&I)"),
};
constexpr MenuTable kProtection{"保護(&Q)", kProtectionRows};

constexpr MenuRow kTransparentRows[] = {
    item(33244, "透明部分の塗りつぶし(&F)"),
    item(33245, "透明部分の初期化(&Y)"),
};
constexpr MenuTable kTransparent{"透明部分の色の操作(&R)", kTransparentRows};

constexpr MenuRow kOpacityRows[] = {
    item(33199, "全体の透明化(&T)"),
    item(33200, "全体の不透明化(&O)"),
    item(33201, "不透明部分の反転(&N)"),
    separator(),
    item(32923, "選択範囲を不透明部分に(&E)..."),
};
constexpr MenuTable kOpacity{"不透明部分の操作(&E)", kOpacityRows};

constexpr MenuRow kWatercolorRows[] = {
    item(33036, "水彩境界の定着(&W)"),
    item(33038, "水彩境界の削除(&X)"),
};
constexpr MenuTable kWatercolor{"水彩境界(&W)", kWatercolorRows};

constexpr MenuRow kTransformRows[] = {
    item(33479, "自由変型(&F)"),    separator(),
    item(32928, "平行移動(&M)..."), item(33253, "上下反転(&T)"),
    item(33254, "左右反転(&L)"),    separator(),
    item(32891, "拡大縮小(&Z)..."), item(32892, "回転(&R)..."),
    item(33258, "90度回転(&0)"),    item(33259, "180度回転(&1)"),
    item(33260, "270度回転(&2)"),
};
constexpr MenuTable kTransform{"変型(&H)", kTransformRows};

constexpr MenuRow kLayerToneRows[] = {
    item(33315, "レイヤトーンを設定(&Y)"), item(33316, "レイヤトーンの削除(&D)"),
    item(33317, "レイヤトーンの定着(&F)"), separator(),
    item(33296, "用紙トーンに登録(&S)"),
};
constexpr MenuTable kLayerTone{"レイヤトーン(&Y)", kLayerToneRows};

constexpr MenuRow kLayerRows[] = {
    item(32783, "標準レイヤの追加(&S)"),
    item(32966, "レイヤの新規作成(&N)...", "Ctrl+Shift+N"),
    submenu(kLayerFolder),
    item(32785, "レイヤの複製(&C)"),
    item(32784, "レイヤの削除(&D)"),
    separator(),
    submenu(kSingleColor),
    separator(),
    item(32861, "下のレイヤでクリップ(&G)", "Ctrl+G"),
    item(32862, "クリップを解除(&K)", "Ctrl+Shift+G"),
    item(32866, "クリップグループの統合(&L)"),
    submenu(kMergeDown),
    submenu(kMergeAll),
    separator(),
    item(32863, "用紙外領域の削除(&O)"),
    item(33297, "全レイヤの用紙外領域の削除(&A)"),
    separator(),
    submenu(kProtection),
    item(32837, "レイヤのプロパティ(&Z)..."),
    separator(),
    submenu(kTransparent),
    item(33076, "レイヤの初期化(&I)"),
    submenu(kOpacity),
    submenu(kWatercolor),
    separator(),
    submenu(kTransform),
    separator(),
    submenu(kLayerTone),
    separator(),
    item(33248, "レイヤの保存(&V)..."),
    item(33249, "レイヤの読み込み(&T)..."),
};
constexpr MenuTable kLayer{"レイヤ(&L)", kLayerRows};

// --- Selection and masks ------------------------------------------------------------------

constexpr MenuRow kSelectionRows[] = {
    item(32827, "すべて選択(&A)", "Ctrl+A"),
    item(32828, "選択範囲の解除(&N)", "Ctrl+D"),
    item(32829, "選択範囲の反転(&I)"),
    separator(),
    item(33048, "選択範囲を1つ拡張(&1)"),
    item(33050, "選択範囲を1つ縮小(&0)"),
    item(32963, "選択範囲の拡張(&X)..."),
    item(32964, "選択範囲の縮小(&D)..."),
    separator(),
    item(33081, "選択範囲 => 新規マスク(&W)"),
    item(32830, "選択範囲の保存(&S)..."),
    separator(),
    item(33079, "アクティブマスク => 選択範囲(&K)"),
    item(32831, "選択範囲の読み込み(&L)..."),
    separator(),
    item(32854, "選択領域を新規レイヤに分離(&P)"),
    item(32855, "選択領域を新規レイヤにコピー(&C)"),
    separator(),
    item(32921, "レイヤの不透明度から作成(&M)"),
    item(33224, "レイヤの透明部分から作成(&T)"),
    item(32920, "レイヤの輝度から作成(&Y)"),
    separator(),
    item(33104, "選択範囲のプロパティ(&R)..."),
    item(32969, "用紙外領域の削除(&U)"),
    separator(),
    item(32835, "選択範囲の有効(&E)", "Ctrl+Shift+E"),
    item(32834, "選択範囲の表示(&V)", "Ctrl+Shift+H"),
};
constexpr MenuTable kSelection{"選択範囲(&S)", kSelectionRows};

// --- Filter -------------------------------------------------------------------------------

constexpr MenuRow kFilterRows[] = {
    item(33124, "レベル補正(&L)..."),
    item(33117, "ガンマ補正(&G)..."),
    item(33116, "明度・コントラスト(&C)..."),
    item(33112, "色の調整(&H)..."),
    separator(),
    item(33284, "ぼかし(&B)"),
    item(33285, "ぼかし強(&T)"),
    item(33286, "ぼかし(&V)..."),
    item(33287, "中間値(&M)..."),
    separator(),
    item(33281, "シャープ(&A)"),
    item(33282, "シャープ強(&Q)"),
    item(33283, "シャープ(&P)..."),
    separator(),
    item(33202, "グレイスケール(&S)"),
    item(33203, "ネガポジ反転(&N)"),
    item(33280, "輪郭抽出(&E)"),
    item(33288, "モザイク(&I)..."),
    separator(),
    item(33123, "左右反転(&R)"),
    item(33121, "上下反転(&U)"),
};
constexpr MenuTable kFilter{"フィルタ(&T)", kFilterRows};

// --- View ---------------------------------------------------------------------------------

constexpr MenuRow kGridRows[] = {
    item(33331, "グリッド表示(&G)"),
    item(33332, "グリッド・ガイド設定(&R)..."),
    separator(),
    item(33335, "スナップ無効(&D)"),
    item(33336, "グリッドに平行にスナップ(&S)"),
    item(33337, "グリッド線上にスナップ(&O)"),
    item(33338, "グリッド交点にスナップ(&I)"),
    separator(),
    item(33345, "ガイド線の表示(&H)"),
    item(33344, "ガイド線の追加(&L)..."),
};
constexpr MenuTable kGrid{"グリッド・ガイド(&R)", kGridRows};

constexpr MenuRow kViewRows[] = {
    item(57648, "新規ビュー(&N)"),
    separator(),
    item(32771, "拡大表示(&I)", "Ctrl++"),
    item(32772, "縮小表示(&O)", "Ctrl+-"),
    item(32894, "ピクセル等倍表示(&E)", "F7"),
    item(32895, "画面サイズに合わせる(&F)", "F8"),
    item(33004, "回転解除して全体表示(&G)"),
    item(32773, "ウインドウサイズの調整(&W)"),
    separator(),
    item(32857, "左右反転(&P)", "H"),
    separator(),
    item(32774, "アンチエイリアス表示(&A)", "F9"),
    item(32890, "高精細表示(遅い)(&Q)", "F10"),
    item(32775, "遅延表示処理(&D)"),
    separator(),
    item(32896, "最前面に表示(&T)"),
    item(32897, "最背面に表示(&B)"),
    separator(),
    submenu(kGrid),
};
constexpr MenuTable kView{"表示(&V)", kViewRows};

// --- Window -------------------------------------------------------------------------------

// The saved tool layouts as the sub-menus open; the item stays with its own text, disabled,
// while none is saved.
constexpr MenuRow kLoadLayoutRows[] = {item(38848, "(なし)")};
constexpr MenuTable kLoadLayout{"ツール配置の読み込み(&A)", kLoadLayoutRows};
constexpr MenuRow kDeleteLayoutRows[] = {item(38880, "(なし)")};
constexpr MenuTable kDeleteLayout{"ツール配置の削除(&E)", kDeleteLayoutRows};

// Each menu keeps every mnemonic once: the hide-some pair, the layouts and the paper windows
// sit in sub-menus of their own.
constexpr MenuRow kHideSomeRows[] = {
    item(33230, "一部のツールを隠す(&H)"),
    item(33235, "一部隠すツールの設定(&R)..."),
};
constexpr MenuTable kHideSome{"一部のツールの非表示(&V)", kHideSomeRows};

constexpr MenuRow kToolLayoutRows[] = {
    item(33127, "ツール配置の保存(&W)..."),
    submenu(kLoadLayout),
    submenu(kDeleteLayout),
    separator(),
    item(33092, "すべてのツール配置を初期化(&I)"),
};
constexpr MenuTable kToolLayout{"ツール配置(&Y)", kToolLayoutRows};

// The paper windows: the active one maximised or restored, all of them arranged; the open
// papers are listed after these as the menu opens.
constexpr MenuRow kPaperWindowRows[] = {
    item(33030, "最大化(&M)"),
    item(33031, "元のサイズに戻す(&N)"),
    separator(),
    item(57650, "重ねて表示(&C)"),
    item(57651, "上下に並べて表示(&H)"),
    item(57652, "左右に並べて表示(&V)"),
    item(57649, "アイコンの整列(&A)"),
};
constexpr MenuTable kPaperWindow{"用紙ウインドウ(&M)", kPaperWindowRows};

constexpr MenuRow kWindowRows[] = {
    item(33082, "ツールボックスを表示(&X)"),
    item(32786, "プレビューを表示(&P)"),
    item(32782, "レイヤを表示(&L)"),
    item(32841, "選択範囲を表示(&S)"),
    item(32842, "オプションを表示(&O)"),
    item(33209, "情報を表示(&I)"),
    separator(),
    item(32789, "ペン先を表示(&2)"),
    item(32800, "ペン先集を表示(&9)"),
    item(32790, "ブラシを表示(&3)"),
    item(32826, "ブラシ集を表示(&1)"),
    item(33064, "筆圧を表示(&4)"),
    item(33051, "ジッターを表示(&5)"),
    item(33174, "ペントーンを表示(&6)"),
    item(33150, "半径リストを表示(&0)"),
    separator(),
    item(32791, "RGBカラーを表示(&R)"),
    item(32792, "HSVカラーを表示(&H)"),
    item(32799, "色相カラーを表示(&U)"),
    item(32798, "カラーパレットを表示(&C)"),
    separator(),
    item(33179, "用紙トーンを表示(&T)"),
    item(33181, "マチエールトーンを表示(&A)"),
    item(33386, "グラデーションを表示(&G)"),
    item(33445, "パターンを表示(&K)"),
    separator(),
    item(32856, "すべてのツールを隠す(&D)", "Tab"),
    submenu(kHideSome),
    item(33032, "ツールサイズ変更の禁止(&E)"),
    submenu(kToolLayout),
    separator(),
    item(59392, "ツールバーを表示(&B)"),
    item(59393, "ステータスバーを表示(&N)"),
    separator(),
    submenu(kPaperWindow),
};
constexpr MenuTable kWindow{"ウインドウ(&W)", kWindowRows};

// --- Help ---------------------------------------------------------------------------------

constexpr MenuRow kHelpRows[] = {
    item(32929, "ヘルプを開く(&H)", "F1"),
    item(32933, "ホームページを開く(&W)"),
    separator(),
    item(57664, "バージョン情報(&A)..."),
};
constexpr MenuTable kHelp{"ヘルプ(&H)", kHelpRows};

// --- Bars ---------------------------------------------------------------------------------

constexpr const MenuTable *kDocumentBar[] = {&kFile,   &kEdit, &kLayer,  &kSelection,
                                             &kFilter, &kView, &kWindow, &kHelp};
constexpr const MenuTable *kFrameBar[] = {&kFrameFile, &kFrameEdit, &kWindow, &kHelp};

// Every item has its handler now; a new one waiting for its handler is listed here.
constexpr std::array<WaitingCommand, 0> kWaiting{};

} // namespace

std::span<const MenuTable *const> documentMenuBar() {
    return kDocumentBar;
}
std::span<const MenuTable *const> frameMenuBar() {
    return kFrameBar;
}

std::span<const WaitingCommand> waitingCommands() {
    return kWaiting;
}

} // namespace morvane
