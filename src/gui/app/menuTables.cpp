// The menus of the main window and the tool windows as data. A menu is its rows in order; a
// new command joins a menu by a row here (its words are its row of the command catalogue), and
// its handler joins the command routing.
#include "gui/app/menuTables_p.h"

#include "core/app/commandIds.h"

#include <array>

namespace morvane {

namespace {

// --- File ---------------------------------------------------------------------------------

constexpr MenuRow kFileRows[] = {
    item(cmd::kFileNew),
    item(cmd::kFileOpen),
    item(cmd::kOpenScanner),
    item(cmd::kOpenScript),
    item(cmd::kFileClose),
    separator(),
    item(cmd::kFileSave),
    item(cmd::kFileSaveAs),
    item(cmd::kSaveForWeb),
    item(cmd::kFileRevert),
    separator(),
    item(cmd::kPauseScript),
    item(cmd::kStopRecording),
    item(cmd::kSaveScript),
    separator(),
    item(cmd::kPrint),
    item(cmd::kPrintPreview),
    item(cmd::kPrintSetup),
    separator(),
    item(cmd::kRecentFile),
    separator(),
    item(cmd::kOptions),
    item(cmd::kShortcutEditor),
    item(cmd::kGridDefaults),
    item(cmd::kTabletReinit),
    separator(),
    item(cmd::kAppExit),
};
// Shares its title and the mnemonic F with kFrameFile, which takes its place while no paper is
// open. The two are never in one bar, so F stays unique there.
constexpr MenuTable kFile{"ファイル(&F)", kFileRows};

// Without a paper only what makes or opens one, and the printer and the end.
constexpr MenuRow kFrameFileRows[] = {
    item(cmd::kFileNew),
    item(cmd::kFileOpen),
    item(cmd::kOpenScanner),
    item(cmd::kOpenScript),
    separator(),
    item(cmd::kPrintSetup),
    separator(),
    item(cmd::kRecentFile),
    separator(),
    item(cmd::kOptions),
    item(cmd::kShortcutEditor),
    item(cmd::kGridDefaults),
    item(cmd::kTabletReinit),
    separator(),
    item(cmd::kAppExit),
};
// The commands here also stand in kFileRows, in the same order, so a command meant for use with
// and without a paper needs a row in both arrays.
constexpr MenuTable kFrameFile{"ファイル(&F)", kFrameFileRows};

// --- Edit ---------------------------------------------------------------------------------

// Without a paper: a picture on the clipboard can still become a new paper.
constexpr MenuRow kFrameEditRows[] = {
    item(cmd::kPasteNewPicture),
};
// The same command id is a row of kEditRows, which keeps the command within reach in both bars.
constexpr MenuTable kFrameEdit{"編集(&E)", kFrameEditRows};

// Array order is menu order, so a new row is placed by its group. The separators cut the nineteen
// commands into groups of 3, 5, 3, 2, 3 and 3.
constexpr MenuRow kEditRows[] = {
    item(cmd::kUndo),
    item(cmd::kRedo),
    item(cmd::kReleaseUndo),
    separator(),
    item(cmd::kCopyAll),
    item(cmd::kCopyLayer),
    item(cmd::kCutLayer),
    item(cmd::kPasteAsLayer),
    item(cmd::kPasteNewPicture),
    separator(),
    item(cmd::kWatercolorBleed),
    item(cmd::kFill),
    item(cmd::kErase),
    separator(),
    item(cmd::kEffectFill),
    item(cmd::kEffectErase),
    separator(),
    item(cmd::kAddMargin),
    item(cmd::kPaperSize),
    item(cmd::kPaperResolution),
    separator(),
    item(cmd::kPaperDpi),
    item(cmd::kPaperColor),
    item(cmd::kPaperColorToLayer),
};
// Stands in the document bar; the frame bar has kFrameEdit under the same title and mnemonic.
constexpr MenuTable kEdit{"編集(&E)", kEditRows};

// --- Layer --------------------------------------------------------------------------------

constexpr MenuRow kLayerFolderRows[] = {
    item(cmd::kAddFolder),
    item(cmd::kUngroupFolder),
    item(cmd::kMergeFolder),
};
// Defined ahead of kLayerRows, because submenu(kLayerFolder) there needs the table already
// declared. The same order holds for the other sub-menus: rows, then table, then the parent's
// rows.
constexpr MenuTable kLayerFolder{"レイヤフォルダ(&J)", kLayerFolderRows};

// Groups of 2, 3, 2, 2 and 1 commands. The conversions to and from the selection form a pair of
// their own, apart from those that start from a mask, alpha or luminance.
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
// The mnemonic is the digit 1, not a letter; it counts like the letters when a free one is sought
// for kLayerRows.
constexpr MenuTable kSingleColor{"単色レイヤ(&1)", kSingleColorRows};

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
// Follows kMergeDown directly in kLayerRows, so the two similar titles are told apart by P here
// and B there.
constexpr MenuTable kMergeAll{"全レイヤの統合(&P)", kMergeAllRows};

constexpr MenuRow kProtectionRows[] = {
    item(cmd::kProtectAlpha),
    item(cmd::kProtectColor),
    item(cmd::kInvertProtection),
};
constexpr MenuTable kProtection{"保護(&Q)", kProtectionRows};

constexpr MenuRow kTransparentRows[] = {
    item(cmd::kFillTransparent),
    item(cmd::kResetTransparent),
};
// kGrid uses R as well, but it hangs under kView and this one under kLayer, so the two never meet
// in one menu.
constexpr MenuTable kTransparent{"透明部分の色の操作(&R)", kTransparentRows};

// Several rows share a source line; the menu reads them left to right and then down, so
// kSelectionToOpacity comes last, alone below the separator.
constexpr MenuRow kOpacityRows[] = {
    item(cmd::kAllTransparent),     item(cmd::kAllOpaque), item(cmd::kInvertAlpha), separator(),
    item(cmd::kSelectionToOpacity),
};
// E is also the mnemonic of kEdit on the bar. That is no clash, since a mnemonic has to be unique
// among the entries of one menu or one bar, not across levels.
constexpr MenuTable kOpacity{"不透明部分の操作(&E)", kOpacityRows};

constexpr MenuRow kWatercolorRows[] = {
    item(cmd::kFixWatercolorBorder),
    item(cmd::kDeleteWatercolorBorder),
};
constexpr MenuTable kWatercolor{"水彩境界(&W)", kWatercolorRows};

// The source lines do not follow the groups. Read in order, the menu has kFreeTransform alone,
// then the offset and the two flips, then scaling and the four rotations.
constexpr MenuRow kTransformRows[] = {
    item(cmd::kFreeTransform),       separator(),
    item(cmd::kOffsetLayer),         item(cmd::kFlipLayerVertical),
    item(cmd::kFlipLayerHorizontal), separator(),
    item(cmd::kScaleLayer),          item(cmd::kRotateLayer),
    item(cmd::kRotateLayer90),       item(cmd::kRotateLayer180),
    item(cmd::kRotateLayer270),
};
constexpr MenuTable kTransform{"変型(&H)", kTransformRows};

// The three commands that set, delete and fix a tone stand above the separator, and
// kRegisterLayerTone alone below it, although the source puts two rows on a line.
constexpr MenuRow kLayerToneRows[] = {
    item(cmd::kSetLayerTone),      item(cmd::kDeleteLayerTone),
    item(cmd::kFixLayerTone),      separator(),
    item(cmd::kRegisterLayerTone),
};
constexpr MenuTable kLayerTone{"レイヤトーン(&Y)", kLayerToneRows};

// The ten sub-menus take the mnemonics J, 1, B, P, Q, R, E, W, H and Y in this menu. A new item's
// catalogue text, or a new sub-menu's title, has to use another one.
constexpr MenuRow kLayerRows[] = {
    item(cmd::kAddStandardLayer),
    item(cmd::kNewLayerDialog),
    submenu(kLayerFolder),
    item(cmd::kDuplicateLayer),
    item(cmd::kDeleteLayer),
    separator(),
    submenu(kSingleColor),
    separator(),
    item(cmd::kClip),
    item(cmd::kUnclip),
    item(cmd::kMergeClipGroup),
    submenu(kMergeDown),
    submenu(kMergeAll),
    separator(),
    item(cmd::kClearOutsidePaper),
    item(cmd::kClearAllOutsidePaper),
    separator(),
    submenu(kProtection),
    item(cmd::kLayerProperties),
    separator(),
    submenu(kTransparent),
    item(cmd::kInitialiseLayer),
    submenu(kOpacity),
    submenu(kWatercolor),
    separator(),
    submenu(kTransform),
    separator(),
    submenu(kLayerTone),
    separator(),
    item(cmd::kSaveLayer),
    item(cmd::kLoadLayer),
};
// Missing from the frame bar, so these commands and the ten sub-menus are offered in the bar just
// while a paper is open.
constexpr MenuTable kLayer{"レイヤ(&L)", kLayerRows};

// --- Selection and masks ------------------------------------------------------------------

constexpr MenuRow kSelectionRows[] = {
    item(cmd::kSelectAll),
    item(cmd::kDeselect),
    item(cmd::kInvertSelection),
    separator(),
    item(cmd::kGrowSelectionByOne),
    item(cmd::kShrinkSelectionByOne),
    item(cmd::kGrowSelection),
    item(cmd::kShrinkSelection),
    separator(),
    item(cmd::kSelectionToNewMask),
    item(cmd::kSaveSelection),
    separator(),
    item(cmd::kMaskToSelection),
    item(cmd::kLoadSelection),
    separator(),
    item(cmd::kSplitSelection),
    item(cmd::kCopySelection),
    separator(),
    item(cmd::kSelectionFromOpacity),
    item(cmd::kSelectionFromTransparency),
    item(cmd::kSelectionFromLuminance),
    separator(),
    item(cmd::kSelectionProperties),
    item(cmd::kSelectionOutsidePaper),
    separator(),
    item(cmd::kSelectionSwitch),
    item(cmd::kShowSelection),
};
// Twenty commands in eight groups and no sub-menu, so their mnemonics all share this one menu. The
// two rows that store the selection come before the two that bring one back, each pair in its own
// group.
constexpr MenuTable kSelection{"選択範囲(&S)", kSelectionRows};

// --- Filter -------------------------------------------------------------------------------

constexpr MenuRow kFilterRows[] = {
    item(cmd::kFilterLevels),
    item(cmd::kFilterGamma),
    item(cmd::kFilterContrast),
    item(cmd::kFilterColor),
    separator(),
    item(cmd::kFilterBlur),
    item(cmd::kFilterBlurMore),
    item(cmd::kFilterBlurBy),
    item(cmd::kFilterMedian),
    separator(),
    item(cmd::kFilterSharpen),
    item(cmd::kFilterSharpenMore),
    item(cmd::kFilterSharpenBy),
    separator(),
    item(cmd::kFilterGreyscale),
    item(cmd::kFilterNegative),
    item(cmd::kFilterEdges),
    item(cmd::kFilterMosaic),
    separator(),
    item(cmd::kFilterFlipHorizontal),
    item(cmd::kFilterFlipVertical),
};
// Groups of 4, 4, 3, 4 and 2 commands. The flips here are filter commands with ids of their own,
// separate from kFlipLayerHorizontal and kFlipLayerVertical in kTransformRows.
constexpr MenuTable kFilter{"フィルタ(&T)", kFilterRows};

// --- View ---------------------------------------------------------------------------------

constexpr MenuRow kGridRows[] = {
    item(cmd::kShowGrid),
    item(cmd::kGridDialog),
    separator(),
    item(cmd::kSnapOff),
    item(cmd::kSnapParallel),
    item(cmd::kSnapToLines),
    item(cmd::kSnapIntersections),
    separator(),
    item(cmd::kShowGuides),
    item(cmd::kAddGuide),
};
// The four snap rows form one group between the grid rows and the guide rows. kGridDefaults is not
// among them: it stands in both file menus and so can be reached without a paper, which this menu
// cannot.
constexpr MenuTable kGrid{"グリッド・ガイド(&R)", kGridRows};

// The zoom and window fitting rows form the largest group, six commands; the one sub-menu, kGrid,
// closes the menu.
constexpr MenuRow kViewRows[] = {
    item(cmd::kNewView),
    separator(),
    item(cmd::kZoomIn),
    item(cmd::kZoomOut),
    item(cmd::kZoom100),
    item(cmd::kFitToWindow),
    item(cmd::kResetAndFit),
    item(cmd::kAdjustWindowSize),
    separator(),
    item(cmd::kFlipView),
    separator(),
    item(cmd::kAntialias),
    item(cmd::kHighQuality),
    item(cmd::kDelayedDisplay),
    separator(),
    item(cmd::kPinTop),
    item(cmd::kPinBottom),
    separator(),
    submenu(kGrid),
};
constexpr MenuTable kView{"表示(&V)", kViewRows};

// --- Window -------------------------------------------------------------------------------

// The saved tool layouts as the sub-menus open; the item stays with its own text, disabled,
// while none is saved.
constexpr MenuRow kLoadLayoutRows[] = {item(cmd::kLoadToolLayout)};
// One placeholder row carries the command id for the whole sub-menu, so the table does not grow
// with the number of saved layouts.
constexpr MenuTable kLoadLayout{"ツール配置の読み込み(&A)", kLoadLayoutRows};
// A command id of its own, so that choosing a layout here is told apart from choosing the same one
// under kLoadLayout.
constexpr MenuRow kDeleteLayoutRows[] = {item(cmd::kDeleteToolLayout)};
constexpr MenuTable kDeleteLayout{"ツール配置の削除(&E)", kDeleteLayoutRows};

// Each menu keeps every mnemonic once: the hide-some pair, the layouts and the paper windows
// sit in sub-menus of their own.
constexpr MenuRow kHideSomeRows[] = {
    item(cmd::kHideSome),
    item(cmd::kHideSomeSettings),
};
// The table kHideSome and the command cmd::kHideSome share a name: submenu(kHideSome) means this
// table, item(cmd::kHideSome) the first row inside it.
constexpr MenuTable kHideSome{"一部のツールの非表示(&V)", kHideSomeRows};

// Loading and deleting are sub-menus between two plain commands; kResetToolLayouts is kept behind
// a separator.
constexpr MenuRow kToolLayoutRows[] = {
    item(cmd::kSaveToolLayout),   submenu(kLoadLayout), submenu(kDeleteLayout), separator(),
    item(cmd::kResetToolLayouts),
};
// Holds sub-menus itself, so the saved layouts lie three levels below the bar: kWindow,
// kToolLayout, then kLoadLayout or kDeleteLayout.
constexpr MenuTable kToolLayout{"ツール配置(&Y)", kToolLayoutRows};

// The paper windows: the active one maximised or restored, all of them arranged; the open
// papers are listed after these as the menu opens.
constexpr MenuRow kPaperWindowRows[] = {
    item(cmd::kMaximize),     item(cmd::kRestore),     separator(),
    item(cmd::kCascade),      item(cmd::kTileStacked), item(cmd::kTileSideBySide),
    item(cmd::kArrangeIcons),
};
// Reached through kWindow, which is in both bars, so these rows are also shown while no paper
// window exists.
constexpr MenuTable kPaperWindow{"用紙ウインドウ(&M)", kPaperWindowRows};

// The first four groups hold the 22 commands that show a single window, 6, 8, 4 and 4 of them. A
// new window's row belongs there, above kHideAll and the layout rows.
constexpr MenuRow kWindowRows[] = {
    item(cmd::kShowToolBox),
    item(cmd::kShowPreview),
    item(cmd::kShowLayerWindow),
    item(cmd::kShowMaskWindow),
    item(cmd::kShowOptionsWindow),
    item(cmd::kShowInfoWindow),
    separator(),
    item(cmd::kShowPenWindow),
    item(cmd::kShowNibSetWindow),
    item(cmd::kShowBrushWindow),
    item(cmd::kShowBrushSetWindow),
    item(cmd::kShowPressureWindow),
    item(cmd::kShowJitterWindow),
    item(cmd::kShowPenToneWindow),
    item(cmd::kShowRadiusListWindow),
    separator(),
    item(cmd::kShowRgbWindow),
    item(cmd::kShowHsvWindow),
    item(cmd::kShowHueWindow),
    item(cmd::kShowPaletteWindow),
    separator(),
    item(cmd::kShowPaperToneWindow),
    item(cmd::kShowPenToneSetWindow),
    item(cmd::kShowGradientWindow),
    item(cmd::kShowPatternWindow),
    separator(),
    item(cmd::kHideAll),
    submenu(kHideSome),
    item(cmd::kSizeLock),
    submenu(kToolLayout),
    separator(),
    item(cmd::kShowToolBar),
    item(cmd::kShowStatusBar),
    separator(),
    submenu(kPaperWindow),
};
// One table serves both bars, so a row added here appears with and without a paper, and its update
// rule has to cope with both.
constexpr MenuTable kWindow{"ウインドウ(&W)", kWindowRows};

// --- Help ---------------------------------------------------------------------------------

constexpr MenuRow kHelpRows[] = {
    item(cmd::kHelp),
    item(cmd::kSupportPage),
    separator(),
    item(cmd::kAppAbout),
};
// Shares its name with the command cmd::kHelp, its first row; the bars below point to this table.
constexpr MenuTable kHelp{"ヘルプ(&H)", kHelpRows};

// --- Bars ---------------------------------------------------------------------------------

constexpr const MenuTable *kDocumentBar[] = {&kFile,   &kEdit, &kLayer,  &kSelection,
                                             &kFilter, &kView, &kWindow, &kHelp};
// Four menus against the document bar's eight. kWindow and kHelp are the very tables of the other
// bar, while the file and edit menus are the shorter ones.
constexpr const MenuTable *kFrameBar[] = {&kFrameFile, &kFrameEdit, &kWindow, &kHelp};

// Every item has its handler now; a new one waiting for its handler is listed here.
constexpr std::array<WaitingCommand, 0> kWaiting{};

} // namespace

// The span views a constant array of static storage, so it stays valid for the whole run and
// nothing has to be freed. Its order is the bar's order.
std::span<const MenuTable *const> documentMenuBar() {
    return kDocumentBar;
}
// Valid for the whole run as well. The entries are addresses of tables, never null, and two of
// them are equal to entries of documentMenuBar.
std::span<const MenuTable *const> frameMenuBar() {
    return kFrameBar;
}

// With no rows in kWaiting the span is empty, so a caller may loop over it but must not read its
// first element unasked.
std::span<const WaitingCommand> waitingCommands() {
    return kWaiting;
}

} // namespace morvane
