// The menus of the main window and the tool windows as data. A menu is its rows in order; a
// new command joins a menu by a row here, and its handler joins the command routing.
#include "gui/app/menuTables_p.h"

#include "core/app/commandIds.h"

#include <array>

namespace morvane {

namespace {

// --- File ---------------------------------------------------------------------------------

constexpr MenuRow kFileRows[] = {
    item(cmd::kFileNew, "新規作成(&N)...", "Ctrl+N"),
    item(cmd::kFileOpen, "開く(&O)...", "Ctrl+O"),
    item(cmd::kOpenScanner, "スキャナから開く(&I)..."),
    item(cmd::kOpenScript, "スクリプトを開く(&E)..."),
    item(cmd::kFileClose, "閉じる(&C)"),
    separator(),
    item(cmd::kFileSave, "上書き保存(&S)", "Ctrl+S"),
    item(cmd::kFileSaveAs, "名前を付けて保存(&A)..."),
    item(cmd::kSaveForWeb, "WEB用に保存(&W)..."),
    item(cmd::kFileRevert, "復帰(&L)"),
    separator(),
    item(cmd::kPauseScript, "スクリプト再生の一時停止(&W)"),
    item(cmd::kStopRecording, "スクリプト記録の中止(&T)"),
    item(cmd::kSaveScript, "スクリプトの保存(&R)..."),
    separator(),
    item(cmd::kPrint, "印刷(&P)...", "Ctrl+P"),
    item(cmd::kPrintPreview, "印刷プレビュー(&V)..."),
    item(cmd::kPrintSetup, "プリンタの設定(&R)..."),
    separator(),
    item(cmd::kRecentFile, "最近使ったファイル"),
    separator(),
    item(cmd::kOptions, "環境設定(&F)..."),
    item(cmd::kShortcutEditor, "ショートカットキー設定(&U)..."),
    item(cmd::kGridDefaults, "グリッド・ガイド設定(&R)..."),
    item(cmd::kTabletReinit, "タブレットの再初期化(&T)"),
    separator(),
    item(cmd::kAppExit, "アプリケーションの終了(&X)"),
};
constexpr MenuTable kFile{"ファイル(&F)", kFileRows};

// Without a paper only what makes or opens one, and the printer and the end.
constexpr MenuRow kFrameFileRows[] = {
    item(cmd::kFileNew, "新規作成(&N)...", "Ctrl+N"),
    item(cmd::kFileOpen, "開く(&O)...", "Ctrl+O"),
    item(cmd::kOpenScanner, "スキャナから開く(&I)..."),
    item(cmd::kOpenScript, "スクリプトを開く(&E)..."),
    separator(),
    item(cmd::kPrintSetup, "プリンタの設定(&R)..."),
    separator(),
    item(cmd::kRecentFile, "最近使ったファイル"),
    separator(),
    item(cmd::kOptions, "環境設定(&F)..."),
    item(cmd::kShortcutEditor, "ショートカットキー設定(&U)..."),
    item(cmd::kGridDefaults, "グリッド・ガイド設定(&R)..."),
    item(cmd::kTabletReinit, "タブレットの再初期化(&T)"),
    separator(),
    item(cmd::kAppExit, "アプリケーションの終了(&X)"),
};
constexpr MenuTable kFrameFile{"ファイル(&F)", kFrameFileRows};

// --- Edit ---------------------------------------------------------------------------------

// Without a paper: a picture on the clipboard can still become a new paper.
constexpr MenuRow kFrameEditRows[] = {
    item(cmd::kPasteNewPicture, "新規画像として貼り付け(&I)"),
};
constexpr MenuTable kFrameEdit{"編集(&E)", kFrameEditRows};

constexpr MenuRow kEditRows[] = {
    item(cmd::kUndo, "元に戻す(&U)", "Ctrl+Z"),
    item(cmd::kRedo, "やり直し(&R)", "Ctrl+Y"),
    item(cmd::kReleaseUndo, "アンドゥメモリの解放(&M)"),
    separator(),
    item(cmd::kCopyAll, "全体のコピー(&C)", "Ctrl+C"),
    item(cmd::kCopyLayer, "レイヤのコピー(&L)"),
    item(cmd::kCutLayer, "レイヤの切り取り(&T)", "Ctrl+X"),
    item(cmd::kPasteAsLayer, "新規レイヤとして貼り付け(&P)", "Ctrl+V"),
    item(cmd::kPasteNewPicture, "新規画像として貼り付け(&I)"),
    separator(),
    item(cmd::kWatercolorBleed, "水彩にじみ(&W)", "Home"),
    item(cmd::kFill, "塗りつぶし(&N)"),
    item(cmd::kErase, "消去(&E)"),
    separator(),
    item(cmd::kEffectFill, "効果付き塗りつぶし(&F)", "Insert"),
    item(cmd::kEffectErase, "効果付き消去(&E)", "Delete"),
    separator(),
    item(cmd::kAddMargin, "用紙に余白を追加(&A)..."),
    item(cmd::kPaperSize, "用紙サイズの変更(&S)..."),
    item(cmd::kPaperResolution, "用紙解像度の変更(&O)..."),
    separator(),
    item(cmd::kPaperDpi, "用紙DPIの変更(&D)..."),
    item(cmd::kPaperColor, "用紙色を選択色に変更(&H)"),
    item(cmd::kPaperColorToLayer, "用紙色をレイヤに変換(&X)"),
};
constexpr MenuTable kEdit{"編集(&E)", kEditRows};

// --- Layer --------------------------------------------------------------------------------

constexpr MenuRow kLayerFolderRows[] = {
    item(cmd::kAddFolder, "レイヤフォルダの作成(&J)"),
    item(cmd::kUngroupFolder, "レイヤフォルダの解除(&U)"),
    item(cmd::kMergeFolder, "レイヤフォルダの統合(&B)"),
};
constexpr MenuTable kLayerFolder{"レイヤフォルダ(&J)", kLayerFolderRows};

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

constexpr MenuRow kProtectionRows[] = {
    item(cmd::kProtectAlpha, "不透明部分の保護(&Q)"),
    item(cmd::kProtectColor, "色の保護(&C)"),
    item(cmd::kInvertProtection, "保護の反転(&I)"),
};
constexpr MenuTable kProtection{"保護(&Q)", kProtectionRows};

constexpr MenuRow kTransparentRows[] = {
    item(cmd::kFillTransparent, "透明部分の塗りつぶし(&F)"),
    item(cmd::kResetTransparent, "透明部分の初期化(&Y)"),
};
constexpr MenuTable kTransparent{"透明部分の色の操作(&R)", kTransparentRows};

constexpr MenuRow kOpacityRows[] = {
    item(cmd::kAllTransparent, "全体の透明化(&T)"),
    item(cmd::kAllOpaque, "全体の不透明化(&O)"),
    item(cmd::kInvertAlpha, "不透明部分の反転(&N)"),
    separator(),
    item(cmd::kSelectionToOpacity, "選択範囲を不透明部分に(&E)..."),
};
constexpr MenuTable kOpacity{"不透明部分の操作(&E)", kOpacityRows};

constexpr MenuRow kWatercolorRows[] = {
    item(cmd::kFixWatercolorBorder, "水彩境界の定着(&W)"),
    item(cmd::kDeleteWatercolorBorder, "水彩境界の削除(&X)"),
};
constexpr MenuTable kWatercolor{"水彩境界(&W)", kWatercolorRows};

constexpr MenuRow kTransformRows[] = {
    item(cmd::kFreeTransform, "自由変型(&F)"),       separator(),
    item(cmd::kOffsetLayer, "平行移動(&M)..."),      item(cmd::kFlipLayerVertical, "上下反転(&T)"),
    item(cmd::kFlipLayerHorizontal, "左右反転(&L)"), separator(),
    item(cmd::kScaleLayer, "拡大縮小(&Z)..."),       item(cmd::kRotateLayer, "回転(&R)..."),
    item(cmd::kRotateLayer90, "90度回転(&0)"),       item(cmd::kRotateLayer180, "180度回転(&1)"),
    item(cmd::kRotateLayer270, "270度回転(&2)"),
};
constexpr MenuTable kTransform{"変型(&H)", kTransformRows};

constexpr MenuRow kLayerToneRows[] = {
    item(cmd::kSetLayerTone, "レイヤトーンを設定(&Y)"),
    item(cmd::kDeleteLayerTone, "レイヤトーンの削除(&D)"),
    item(cmd::kFixLayerTone, "レイヤトーンの定着(&F)"),
    separator(),
    item(cmd::kRegisterLayerTone, "用紙トーンに登録(&S)"),
};
constexpr MenuTable kLayerTone{"レイヤトーン(&Y)", kLayerToneRows};

constexpr MenuRow kLayerRows[] = {
    item(cmd::kAddStandardLayer, "標準レイヤの追加(&S)"),
    item(cmd::kNewLayerDialog, "レイヤの新規作成(&N)...", "Ctrl+Shift+N"),
    submenu(kLayerFolder),
    item(cmd::kDuplicateLayer, "レイヤの複製(&C)"),
    item(cmd::kDeleteLayer, "レイヤの削除(&D)"),
    separator(),
    submenu(kSingleColor),
    separator(),
    item(cmd::kClip, "下のレイヤでクリップ(&G)", "Ctrl+G"),
    item(cmd::kUnclip, "クリップを解除(&K)", "Ctrl+Shift+G"),
    item(cmd::kMergeClipGroup, "クリップグループの統合(&L)"),
    submenu(kMergeDown),
    submenu(kMergeAll),
    separator(),
    item(cmd::kClearOutsidePaper, "用紙外領域の削除(&O)"),
    item(cmd::kClearAllOutsidePaper, "全レイヤの用紙外領域の削除(&A)"),
    separator(),
    submenu(kProtection),
    item(cmd::kLayerProperties, "レイヤのプロパティ(&Z)..."),
    separator(),
    submenu(kTransparent),
    item(cmd::kInitialiseLayer, "レイヤの初期化(&I)"),
    submenu(kOpacity),
    submenu(kWatercolor),
    separator(),
    submenu(kTransform),
    separator(),
    submenu(kLayerTone),
    separator(),
    item(cmd::kSaveLayer, "レイヤの保存(&V)..."),
    item(cmd::kLoadLayer, "レイヤの読み込み(&T)..."),
};
constexpr MenuTable kLayer{"レイヤ(&L)", kLayerRows};

// --- Selection and masks ------------------------------------------------------------------

constexpr MenuRow kSelectionRows[] = {
    item(cmd::kSelectAll, "すべて選択(&A)", "Ctrl+A"),
    item(cmd::kDeselect, "選択範囲の解除(&N)", "Ctrl+D"),
    item(cmd::kInvertSelection, "選択範囲の反転(&I)"),
    separator(),
    item(cmd::kGrowSelectionByOne, "選択範囲を1つ拡張(&1)"),
    item(cmd::kShrinkSelectionByOne, "選択範囲を1つ縮小(&0)"),
    item(cmd::kGrowSelection, "選択範囲の拡張(&X)..."),
    item(cmd::kShrinkSelection, "選択範囲の縮小(&D)..."),
    separator(),
    item(cmd::kSelectionToNewMask, "選択範囲 => 新規マスク(&W)"),
    item(cmd::kSaveSelection, "選択範囲の保存(&S)..."),
    separator(),
    item(cmd::kMaskToSelection, "アクティブマスク => 選択範囲(&K)"),
    item(cmd::kLoadSelection, "選択範囲の読み込み(&L)..."),
    separator(),
    item(cmd::kSplitSelection, "選択領域を新規レイヤに分離(&P)"),
    item(cmd::kCopySelection, "選択領域を新規レイヤにコピー(&C)"),
    separator(),
    item(cmd::kSelectionFromOpacity, "レイヤの不透明度から作成(&M)"),
    item(cmd::kSelectionFromTransparency, "レイヤの透明部分から作成(&T)"),
    item(cmd::kSelectionFromLuminance, "レイヤの輝度から作成(&Y)"),
    separator(),
    item(cmd::kSelectionProperties, "選択範囲のプロパティ(&R)..."),
    item(cmd::kSelectionOutsidePaper, "用紙外領域の削除(&U)"),
    separator(),
    item(cmd::kSelectionSwitch, "選択範囲の有効(&E)", "Ctrl+Shift+E"),
    item(cmd::kShowSelection, "選択範囲の表示(&V)", "Ctrl+Shift+H"),
};
constexpr MenuTable kSelection{"選択範囲(&S)", kSelectionRows};

// --- Filter -------------------------------------------------------------------------------

constexpr MenuRow kFilterRows[] = {
    item(cmd::kFilterLevels, "レベル補正(&L)..."),
    item(cmd::kFilterGamma, "ガンマ補正(&G)..."),
    item(cmd::kFilterContrast, "明度・コントラスト(&C)..."),
    item(cmd::kFilterColor, "色の調整(&H)..."),
    separator(),
    item(cmd::kFilterBlur, "ぼかし(&B)"),
    item(cmd::kFilterBlurMore, "ぼかし強(&T)"),
    item(cmd::kFilterBlurBy, "ぼかし(&V)..."),
    item(cmd::kFilterMedian, "中間値(&M)..."),
    separator(),
    item(cmd::kFilterSharpen, "シャープ(&A)"),
    item(cmd::kFilterSharpenMore, "シャープ強(&Q)"),
    item(cmd::kFilterSharpenBy, "シャープ(&P)..."),
    separator(),
    item(cmd::kFilterGreyscale, "グレイスケール(&S)"),
    item(cmd::kFilterNegative, "ネガポジ反転(&N)"),
    item(cmd::kFilterEdges, "輪郭抽出(&E)"),
    item(cmd::kFilterMosaic, "モザイク(&I)..."),
    separator(),
    item(cmd::kFilterFlipHorizontal, "左右反転(&R)"),
    item(cmd::kFilterFlipVertical, "上下反転(&U)"),
};
constexpr MenuTable kFilter{"フィルタ(&T)", kFilterRows};

// --- View ---------------------------------------------------------------------------------

constexpr MenuRow kGridRows[] = {
    item(cmd::kShowGrid, "グリッド表示(&G)"),
    item(cmd::kGridDialog, "グリッド・ガイド設定(&R)..."),
    separator(),
    item(cmd::kSnapOff, "スナップ無効(&D)"),
    item(cmd::kSnapParallel, "グリッドに平行にスナップ(&S)"),
    item(cmd::kSnapToLines, "グリッド線上にスナップ(&O)"),
    item(cmd::kSnapIntersections, "グリッド交点にスナップ(&I)"),
    separator(),
    item(cmd::kShowGuides, "ガイド線の表示(&H)"),
    item(cmd::kAddGuide, "ガイド線の追加(&L)..."),
};
constexpr MenuTable kGrid{"グリッド・ガイド(&R)", kGridRows};

constexpr MenuRow kViewRows[] = {
    item(cmd::kNewView, "新規ビュー(&N)"),
    separator(),
    item(cmd::kZoomIn, "拡大表示(&I)", "Ctrl++"),
    item(cmd::kZoomOut, "縮小表示(&O)", "Ctrl+-"),
    item(cmd::kZoom100, "ピクセル等倍表示(&E)", "F7"),
    item(cmd::kFitToWindow, "画面サイズに合わせる(&F)", "F8"),
    item(cmd::kResetAndFit, "回転解除して全体表示(&G)"),
    item(cmd::kAdjustWindowSize, "ウインドウサイズの調整(&W)"),
    separator(),
    item(cmd::kFlipView, "左右反転(&P)", "H"),
    separator(),
    item(cmd::kAntialias, "アンチエイリアス表示(&A)", "F9"),
    item(cmd::kHighQuality, "高精細表示(遅い)(&Q)", "F10"),
    item(cmd::kDelayedDisplay, "遅延表示処理(&D)"),
    separator(),
    item(cmd::kPinTop, "最前面に表示(&T)"),
    item(cmd::kPinBottom, "最背面に表示(&B)"),
    separator(),
    submenu(kGrid),
};
constexpr MenuTable kView{"表示(&V)", kViewRows};

// --- Window -------------------------------------------------------------------------------

// The saved tool layouts as the sub-menus open; the item stays with its own text, disabled,
// while none is saved.
constexpr MenuRow kLoadLayoutRows[] = {item(cmd::kLoadToolLayout, "(なし)")};
constexpr MenuTable kLoadLayout{"ツール配置の読み込み(&A)", kLoadLayoutRows};
constexpr MenuRow kDeleteLayoutRows[] = {item(cmd::kDeleteToolLayout, "(なし)")};
constexpr MenuTable kDeleteLayout{"ツール配置の削除(&E)", kDeleteLayoutRows};

// Each menu keeps every mnemonic once: the hide-some pair, the layouts and the paper windows
// sit in sub-menus of their own.
constexpr MenuRow kHideSomeRows[] = {
    item(cmd::kHideSome, "一部のツールを隠す(&H)"),
    item(cmd::kHideSomeSettings, "一部隠すツールの設定(&R)..."),
};
constexpr MenuTable kHideSome{"一部のツールの非表示(&V)", kHideSomeRows};

constexpr MenuRow kToolLayoutRows[] = {
    item(cmd::kSaveToolLayout, "ツール配置の保存(&W)..."),
    submenu(kLoadLayout),
    submenu(kDeleteLayout),
    separator(),
    item(cmd::kResetToolLayouts, "すべてのツール配置を初期化(&I)"),
};
constexpr MenuTable kToolLayout{"ツール配置(&Y)", kToolLayoutRows};

// The paper windows: the active one maximised or restored, all of them arranged; the open
// papers are listed after these as the menu opens.
constexpr MenuRow kPaperWindowRows[] = {
    item(cmd::kMaximize, "最大化(&M)"),
    item(cmd::kRestore, "元のサイズに戻す(&N)"),
    separator(),
    item(cmd::kCascade, "重ねて表示(&C)"),
    item(cmd::kTileStacked, "上下に並べて表示(&H)"),
    item(cmd::kTileSideBySide, "左右に並べて表示(&V)"),
    item(cmd::kArrangeIcons, "アイコンの整列(&A)"),
};
constexpr MenuTable kPaperWindow{"用紙ウインドウ(&M)", kPaperWindowRows};

constexpr MenuRow kWindowRows[] = {
    item(cmd::kShowToolBox, "ツールボックスを表示(&X)"),
    item(cmd::kShowPreview, "プレビューを表示(&P)"),
    item(cmd::kShowLayerWindow, "レイヤを表示(&L)"),
    item(cmd::kShowMaskWindow, "選択範囲を表示(&S)"),
    item(cmd::kShowOptionsWindow, "オプションを表示(&O)"),
    item(cmd::kShowInfoWindow, "情報を表示(&I)"),
    separator(),
    item(cmd::kShowPenWindow, "ペン先を表示(&2)"),
    item(cmd::kShowNibSetWindow, "ペン先集を表示(&9)"),
    item(cmd::kShowBrushWindow, "ブラシを表示(&3)"),
    item(cmd::kShowBrushSetWindow, "ブラシ集を表示(&1)"),
    item(cmd::kShowPressureWindow, "筆圧を表示(&4)"),
    item(cmd::kShowJitterWindow, "ジッターを表示(&5)"),
    item(cmd::kShowPenToneWindow, "ペントーンを表示(&6)"),
    item(cmd::kShowRadiusListWindow, "半径リストを表示(&0)"),
    separator(),
    item(cmd::kShowRgbWindow, "RGBカラーを表示(&R)"),
    item(cmd::kShowHsvWindow, "HSVカラーを表示(&H)"),
    item(cmd::kShowHueWindow, "色相カラーを表示(&U)"),
    item(cmd::kShowPaletteWindow, "カラーパレットを表示(&C)"),
    separator(),
    item(cmd::kShowPaperToneWindow, "用紙トーンを表示(&T)"),
    item(cmd::kShowPenToneSetWindow, "マチエールトーンを表示(&A)"),
    item(cmd::kShowGradientWindow, "グラデーションを表示(&G)"),
    item(cmd::kShowPatternWindow, "パターンを表示(&K)"),
    separator(),
    item(cmd::kHideAll, "すべてのツールを隠す(&D)", "Tab"),
    submenu(kHideSome),
    item(cmd::kSizeLock, "ツールサイズ変更の禁止(&E)"),
    submenu(kToolLayout),
    separator(),
    item(cmd::kShowToolBar, "ツールバーを表示(&B)"),
    item(cmd::kShowStatusBar, "ステータスバーを表示(&N)"),
    separator(),
    submenu(kPaperWindow),
};
constexpr MenuTable kWindow{"ウインドウ(&W)", kWindowRows};

// --- Help ---------------------------------------------------------------------------------

constexpr MenuRow kHelpRows[] = {
    item(cmd::kHelp, "ヘルプを開く(&H)", "F1"),
    item(cmd::kSupportPage, "ホームページを開く(&W)"),
    separator(),
    item(cmd::kAppAbout, "バージョン情報(&A)..."),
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
