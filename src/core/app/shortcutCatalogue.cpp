/*
 * Holds the table of actions that can be given a key, addressed by category and slot, and the set
 * of keys a new user starts with. The constexpr tables list which command sits in which slot;
 * buildCatalogue expands them once, takes names from the command catalogue and generates the
 * tool-box, pen-method and blend slots by arithmetic. The built-in shortcuts are then derived by
 * searching that finished catalogue for each command and pairing the slot with the command's
 * default key. Shortcut entries carry slot numbers, not commands, so moving an action to another
 * slot changes what existing entries do.
 */
#include "core/app/shortcutCatalogue.h"

#include "core/app/commandCatalogue.h"

#include <array>
#include <cstdio>
#include <vector>

namespace morvane {

namespace {

// A slot of a category: its command, whose catalogue row gives the slot its name. A slot that
// is only named binds nothing: the hide-all item, whose Tab key belongs to the frame.
enum SlotUse : bool { kBinds = true, kNameOnly = false };

// One hand-written row. It carries its own slot number, so rows can leave gaps and their order in
// a table has no effect.
struct WrittenAction {
    // Index into the category's actions. It is used unchecked, so it must stay below the slotCount
    // given in kCategories.
    std::int32_t slot;
    int command;
    // Defaults to binding, so a table spells out the third value just for a slot that is named
    // without sending anything.
    SlotUse use = kBinds;
};

// Slots 10 and 11 have no row. Such gaps remain in the catalogue as numbered slots without an
// action, and closing one up would shift the numbers of the slots behind it.
constexpr WrittenAction kCategory0[] = {
    {0, cmd::kAppExit},        {1, cmd::kAppAbout},      {2, cmd::kOptions},
    {3, cmd::kShortcutEditor}, {4, cmd::kPrintSetup},    {5, cmd::kPrintPreview},
    {6, cmd::kPrint},          {7, cmd::kOpenScanner},   {8, cmd::kHelp},
    {9, cmd::kSupportPage},    {12, cmd::kTabletReinit}, {13, cmd::kGridDefaults},
};
// These rows stop at slot 46; slots 48 to 127 of the same category are generated in buildCatalogue
// and must not be written here, as they would be overwritten. The density rows run evenly,
// kDensity10 at 16 up to kDensity100 at 25.
constexpr WrittenAction kCategory2[] = {
    {0, cmd::kSelectBrush1},       {1, cmd::kSelectBrush2},       {2, cmd::kSelectBrush3},
    {3, cmd::kSelectBrush4},       {4, cmd::kSelectBrush5},       {8, cmd::kPreviousBrush},
    {9, cmd::kNextBrush},          {12, cmd::kRadiusSmaller1},    {13, cmd::kRadiusLarger1},
    {16, cmd::kDensity10},         {17, cmd::kDensity20},         {18, cmd::kDensity30},
    {19, cmd::kDensity40},         {20, cmd::kDensity50},         {21, cmd::kDensity60},
    {22, cmd::kDensity70},         {23, cmd::kDensity80},         {24, cmd::kDensity90},
    {25, cmd::kDensity100},        {28, cmd::kLoadStrokePreset1}, {29, cmd::kLoadStrokePreset2},
    {30, cmd::kLoadStrokePreset3}, {31, cmd::kLoadStrokePreset4}, {32, cmd::kLoadStrokePreset5},
    {36, cmd::kSaveStrokePreset1}, {37, cmd::kSaveStrokePreset2}, {38, cmd::kSaveStrokePreset3},
    {39, cmd::kSaveStrokePreset4}, {40, cmd::kSaveStrokePreset5}, {44, cmd::kPenToneSwitch},
    {45, cmd::kPenToneOutline},    {46, cmd::kPenToneWhole},
};
// Slots 3 and 7 are gaps, so the highest slot is 8 although there are seven rows.
constexpr WrittenAction kCategory3[] = {
    {0, cmd::kFileNew},    {1, cmd::kFileOpen},   {2, cmd::kFileRevert}, {4, cmd::kFileSave},
    {5, cmd::kFileSaveAs}, {6, cmd::kSaveForWeb}, {8, cmd::kFileClose},
};
// The gaps are 3, 6, 7, 11, 15 and 19. The last row, 25, sets the minimum slot count of 26.
constexpr WrittenAction kCategory4[] = {
    {0, cmd::kCopyAll},
    {1, cmd::kCopyLayer},
    {2, cmd::kCutLayer},
    {4, cmd::kPasteNewPicture},
    {5, cmd::kPasteAsLayer},
    {8, cmd::kUndo},
    {9, cmd::kRedo},
    {10, cmd::kReleaseUndo},
    {12, cmd::kPaperDpi},
    {13, cmd::kPaperColor},
    {14, cmd::kPaperColorToLayer},
    {16, cmd::kEffectFill},
    {17, cmd::kEffectErase},
    {18, cmd::kWatercolorBleed},
    {20, cmd::kAddMargin},
    {21, cmd::kPaperSize},
    {22, cmd::kPaperResolution},
    {23, cmd::kClearAllOutsidePaper},
    {24, cmd::kFill},
    {25, cmd::kErase},
};
// The longest of the written tables, reaching slot 71. Gaps such as 14 and 15 or 67 and 68
// separate groups of commands.
constexpr WrittenAction kCategory5[] = {
    {0, cmd::kNewLayerDialog},
    {1, cmd::kAddStandardLayer},
    {4, cmd::kDeleteLayer},
    {5, cmd::kDuplicateLayer},
    {6, cmd::kClearOutsidePaper},
    {7, cmd::kLayerProperties},
    {8, cmd::kMergeWithLower},
    {9, cmd::kMergeAll},
    {10, cmd::kMergeClipGroup},
    {11, cmd::kMergeAllKeepAlpha},
    {12, cmd::kClip},
    {13, cmd::kUnclip},
    {16, cmd::kProtectAlpha},
    {17, cmd::kProtectColor},
    {18, cmd::kInvertProtection},
    {19, cmd::kSelectionToOpacity},
    {20, cmd::kOffsetLayer},
    {21, cmd::kScaleLayer},
    {22, cmd::kRotateLayer},
    {23, cmd::kFreeTransform},
    {24, cmd::kFixWatercolorBorder},
    {25, cmd::kDeleteWatercolorBorder},
    {26, cmd::kInitialiseLayer},
    {27, cmd::kSaveLayer},
    {28, cmd::kSelectLayerAbove},
    {29, cmd::kSelectLayerBelow},
    {30, cmd::kMoveLayerUp},
    {31, cmd::kMoveLayerDown},
    {32, cmd::kAllTransparent},
    {33, cmd::kAllOpaque},
    {34, cmd::kInvertAlpha},
    {35, cmd::kLoadLayer},
    {36, cmd::kResetTransparent},
    {37, cmd::kFillTransparent},
    {40, cmd::kCopyIntoLower},
    {41, cmd::kMoveIntoLower},
    {44, cmd::kAddFolder},
    {45, cmd::kUngroupFolder},
    {48, cmd::kFlipLayerVertical},
    {49, cmd::kFlipLayerHorizontal},
    {52, cmd::kAddSingleColor},
    {53, cmd::kSetSingleColor},
    {54, cmd::kSingleColorAsDefault},
    {55, cmd::kSaveGreyLayer},
    {56, cmd::kSingleColorFromMask},
    {58, cmd::kSingleColorToSelection},
    {59, cmd::kSelectionToSingleColor},
    {60, cmd::kSingleColorFromAlpha},
    {61, cmd::kSingleColorFromLuminance},
    {62, cmd::kSingleColorToColorLayer},
    {64, cmd::kSetLayerTone},
    {65, cmd::kFixLayerTone},
    {66, cmd::kDeleteLayerTone},
    {69, cmd::kRotateLayer90},
    {70, cmd::kRotateLayer180},
    {71, cmd::kRotateLayer270},
};
// Slots 27 to 39 are empty. The ten numbered mask commands follow from 40, so mask n is at slot 39
// + n, for example mask 10 at 49.
constexpr WrittenAction kCategory6[] = {
    {0, cmd::kSelectAll},
    {1, cmd::kDeselect},
    {2, cmd::kInvertSelection},
    {3, cmd::kDuplicateMask},
    {4, cmd::kSaveSelection},
    {5, cmd::kLoadSelection},
    {6, cmd::kGrowSelection},
    {7, cmd::kShrinkSelection},
    {8, cmd::kSelectionSwitch},
    {9, cmd::kShowSelection},
    {10, cmd::kSelectionOutsidePaper},
    {11, cmd::kMaskOutsidePaper},
    {12, cmd::kSplitSelection},
    {13, cmd::kCopySelection},
    {14, cmd::kSelectionFromOpacity},
    {15, cmd::kSelectionFromLuminance},
    {16, cmd::kDeleteMask},
    {17, cmd::kInvertMask},
    {18, cmd::kMaskProperties},
    {19, cmd::kSelectionFromTransparency},
    {20, cmd::kGrowSelectionByOne},
    {21, cmd::kShrinkSelectionByOne},
    {22, cmd::kSelectionToNewMask},
    {23, cmd::kMaskToSelection},
    {24, cmd::kMaskAddToSelection},
    {25, cmd::kMaskSubtractFromSelection},
    {26, cmd::kMaskIntersectSelection},
    {40, cmd::kMask1ToSelection},
    {41, cmd::kMask2ToSelection},
    {42, cmd::kMask3ToSelection},
    {43, cmd::kMask4ToSelection},
    {44, cmd::kMask5ToSelection},
    {45, cmd::kMask6ToSelection},
    {46, cmd::kMask7ToSelection},
    {47, cmd::kMask8ToSelection},
    {48, cmd::kMask9ToSelection},
    {49, cmd::kMask10ToSelection},
};
// No gaps here: the four rows fill the category's four slots.
constexpr WrittenAction kCategory7[] = {
    {0, cmd::kOpenScript},
    {1, cmd::kSaveScript},
    {2, cmd::kStopRecording},
    {3, cmd::kPauseScript},
};
// Slots 10, 17, 26 and 27 are gaps, and the snap and guide commands close the table at 28 to 33.
constexpr WrittenAction kCategory8[] = {
    {0, cmd::kNewView},         {1, cmd::kZoomIn},
    {2, cmd::kZoomOut},         {3, cmd::kZoom100},
    {4, cmd::kFitToWindow},     {5, cmd::kAdjustWindowSize},
    {6, cmd::kResetAndFit},     {7, cmd::kResetAt100},
    {8, cmd::kAntialias},       {9, cmd::kHighQuality},
    {11, cmd::kPinTop},         {12, cmd::kRotateView0},
    {13, cmd::kRotateView90},   {14, cmd::kRotateView180},
    {15, cmd::kRotateView270},  {16, cmd::kFlipView},
    {18, cmd::kRotateStepPlus}, {19, cmd::kRotateStepMinus},
    {20, cmd::kScrollUp},       {21, cmd::kScrollDown},
    {22, cmd::kScrollLeft},     {23, cmd::kScrollRight},
    {24, cmd::kShowGrid},       {25, cmd::kGridDialog},
    {28, cmd::kSnapOff},        {29, cmd::kSnapParallel},
    {30, cmd::kSnapToLines},    {31, cmd::kSnapIntersections},
    {32, cmd::kShowGuides},     {33, cmd::kAddGuide},
};
// The category has 40 slots while the last row is 38, so slot 39 exists but is empty, as are 31,
// 33 to 35 and 37.
constexpr WrittenAction kCategory9[] = {
    {0, cmd::kTileStacked},
    {1, cmd::kTileSideBySide},
    {2, cmd::kCascade},
    {3, cmd::kArrangeIcons},
    {4, cmd::kShowPreview},
    {5, cmd::kShowLayerWindow},
    {6, cmd::kShowMaskWindow},
    {7, cmd::kShowOptionsWindow},
    {8, cmd::kShowRgbWindow},
    {9, cmd::kShowHsvWindow},
    {10, cmd::kShowHueWindow},
    {11, cmd::kShowPaletteWindow},
    {12, cmd::kShowPenWindow},
    {13, cmd::kShowNibSetWindow},
    {14, cmd::kShowBrushWindow},
    {15, cmd::kShowBrushSetWindow},
    {16, cmd::kShowJitterWindow},
    {17, cmd::kShowPressureWindow},
    {18, cmd::kShowRadiusListWindow},
    {19, cmd::kShowPenToneWindow},
    {20, cmd::kHideAll, kNameOnly},
    {21, cmd::kShowStatusBar},
    {22, cmd::kMaximize},
    {23, cmd::kRestore},
    {24, cmd::kShowToolBox},
    {25, cmd::kResetToolLayouts},
    {26, cmd::kSaveToolLayout},
    {27, cmd::kShowToolBar},
    {28, cmd::kShowPaperToneWindow},
    {29, cmd::kShowPenToneSetWindow},
    {30, cmd::kShowGradientWindow},
    {32, cmd::kShowInfoWindow},
    {36, cmd::kHideSome},
    {38, cmd::kHideSomeSettings},
};
// Slots 10 and 11 are empty; the rows after them edit single colors, apart from overwriting the
// palette at 12.
constexpr WrittenAction kCategory10[] = {
    {0, cmd::kSwapColors},      {1, cmd::kDefaultColors1},    {2, cmd::kDefaultColors2},
    {3, cmd::kDefaultColors3},  {4, cmd::kNewPalette},        {5, cmd::kPaletteOptions},
    {6, cmd::kOpenPalette},     {7, cmd::kSavePalette},       {8, cmd::kPaletteIcons},
    {9, cmd::kPaletteDetails},  {12, cmd::kOverwritePalette}, {13, cmd::kAddColor},
    {14, cmd::kDuplicateColor}, {15, cmd::kRemoveColor},
};
// Slots 5 and 15 are gaps. The brush-set commands take 8 to 11 and the icon sizes 12 to 14, the
// same places the tone, gradient and pattern tables use.
constexpr WrittenAction kCategory11[] = {
    {0, cmd::kSaveBrush},           {1, cmd::kAppendBrush},        {2, cmd::kDuplicateBrush},
    {3, cmd::kDeleteBrush},         {4, cmd::kRenameBrush},        {6, cmd::kRevertBrush},
    {7, cmd::kBrushAutoSave},       {8, cmd::kOpenBrushSet},       {9, cmd::kAddBrushSet},
    {10, cmd::kSaveBrushSet},       {11, cmd::kOverwriteBrushSet}, {12, cmd::kBrushIconsSmall},
    {13, cmd::kBrushIconsStandard}, {14, cmd::kBrushIconsLarge},   {16, cmd::kImportBrushIcon},
    {17, cmd::kClearBrushIcon},
};
// The set commands start at 12 here, not 8, because the nib image commands occupy 8, 9 and 11;
// slots 5 and 10 are empty.
constexpr WrittenAction kCategory12[] = {
    {0, cmd::kSaveNib},           {1, cmd::kAppendNib},        {2, cmd::kDuplicateNib},
    {3, cmd::kDeleteNib},         {4, cmd::kRenameNib},        {6, cmd::kNextNib},
    {7, cmd::kPreviousNib},       {8, cmd::kNibImageFromFile}, {9, cmd::kNibImageFromSelection},
    {11, cmd::kNibReleaseImage},  {12, cmd::kOpenNibSet},      {13, cmd::kAddNibSet},
    {14, cmd::kSaveNibSet},       {15, cmd::kOverwriteNibSet}, {16, cmd::kNibIconsSmall},
    {17, cmd::kNibIconsStandard}, {18, cmd::kNibIconsLarge},
};
// Slot 6 is the one gap. kCategory16 repeats this layout slot for slot with the pen-tone commands.
constexpr WrittenAction kCategory13[] = {
    {0, cmd::kCreatePaperTone},         {1, cmd::kPaperToneFromImage},
    {2, cmd::kPaperToneFromSelection},  {3, cmd::kPaperToneSettings},
    {4, cmd::kDuplicatePaperTone},      {5, cmd::kDeletePaperTone},
    {7, cmd::kPaperToneSwitch},         {8, cmd::kOpenPaperToneSet},
    {9, cmd::kAddPaperToneSet},         {10, cmd::kSavePaperToneSet},
    {11, cmd::kOverwritePaperToneSet},  {12, cmd::kPaperToneIconsSmall},
    {13, cmd::kPaperToneIconsStandard}, {14, cmd::kPaperToneIconsLarge},
};
// Slots 4, 10, 11 and 15 are gaps between the color, flip, sharpen and blur groups.
constexpr WrittenAction kCategory14[] = {
    {0, cmd::kFilterColor},    {1, cmd::kFilterContrast},       {2, cmd::kFilterGamma},
    {3, cmd::kFilterLevels},   {5, cmd::kFilterEdges},          {6, cmd::kFilterGreyscale},
    {7, cmd::kFilterNegative}, {8, cmd::kFilterFlipHorizontal}, {9, cmd::kFilterFlipVertical},
    {12, cmd::kFilterSharpen}, {13, cmd::kFilterSharpenMore},   {14, cmd::kFilterSharpenBy},
    {16, cmd::kFilterBlur},    {17, cmd::kFilterBlurMore},      {18, cmd::kFilterBlurBy},
    {19, cmd::kFilterMedian},  {20, cmd::kFilterMosaic},
};
// The radius file has open and save but no add or overwrite, so the commands sit at 12 and 13 and
// the icon sizes move to 16 to 18.
constexpr WrittenAction kCategory15[] = {
    {0, cmd::kSaveRadius},        {1, cmd::kAppendRadius},      {2, cmd::kDuplicateRadius},
    {3, cmd::kDeleteRadius},      {6, cmd::kRadiusAutoSort},    {7, cmd::kRadiusAutoSave},
    {8, cmd::kNextRadius},        {9, cmd::kPreviousRadius},    {12, cmd::kOpenRadiusFile},
    {13, cmd::kSaveRadiusFile},   {16, cmd::kRadiusIconsSmall}, {17, cmd::kRadiusIconsStandard},
    {18, cmd::kRadiusIconsLarge},
};
// Parallel to kCategory13, with slot 6 empty in both, so an action has the same slot number in
// either tone category.
constexpr WrittenAction kCategory16[] = {
    {0, cmd::kCreatePenTone},         {1, cmd::kPenToneFromImage},
    {2, cmd::kPenToneFromSelection},  {3, cmd::kPenToneSettings},
    {4, cmd::kDuplicatePenTone},      {5, cmd::kDeletePenTone},
    {7, cmd::kPenToneSwitch},         {8, cmd::kOpenPenToneSet},
    {9, cmd::kAddPenToneSet},         {10, cmd::kSavePenToneSet},
    {11, cmd::kOverwritePenToneSet},  {12, cmd::kPenToneIconsSmall},
    {13, cmd::kPenToneIconsStandard}, {14, cmd::kPenToneIconsLarge},
};
// Slots 2, 3, 6 and 7 are empty, which keeps the set commands at 8 to 11 and the icon sizes at 12
// to 14.
constexpr WrittenAction kCategory17[] = {
    {0, cmd::kNewGradient},         {1, cmd::kGradientSettings},
    {4, cmd::kDuplicateGradient},   {5, cmd::kDeleteGradient},
    {8, cmd::kOpenGradientSet},     {9, cmd::kAddGradientSet},
    {10, cmd::kSaveGradientSet},    {11, cmd::kOverwriteGradientSet},
    {12, cmd::kGradientIconsSmall}, {13, cmd::kGradientIconsStandard},
    {14, cmd::kGradientIconsLarge},
};
// Slots 3 and 6 are empty; from 7 on the layout is that of the two tone tables.
constexpr WrittenAction kCategory18[] = {
    {0, cmd::kPatternFromImage},   {1, cmd::kPatternFromSelection},
    {2, cmd::kPatternSettings},    {4, cmd::kDuplicatePattern},
    {5, cmd::kDeletePattern},      {7, cmd::kPatternSwitch},
    {8, cmd::kOpenPatternSet},     {9, cmd::kAddPatternSet},
    {10, cmd::kSavePatternSet},    {11, cmd::kOverwritePatternSet},
    {12, cmd::kPatternIconsSmall}, {13, cmd::kPatternIconsStandard},
    {14, cmd::kPatternIconsLarge},
};

// The source form of a category: what buildCatalogue needs to create its slots and fill in the
// written ones.
struct CategoryText {
    const char *name;
    // Counts the slots, not the rows, and must exceed the highest slot used. The brush category
    // needs 128 although its table ends at 46, because generated slots reach 127.
    std::int32_t slotCount;
    // Refers to one of the tables above without copying it; an empty span means that the table
    // supplies no slots.
    std::span<const WrittenAction> written;
};

// The row number is the category number kept in shortcut entries, so rows must not be reordered.
// ShortcutCategoryIndex has to agree as well: the tool box at row 1 gets its 48 slots from code,
// and the brushes are at row 2. Surplus rows don't compile, while a missing one would have a null
// name and no slots.
constexpr CategoryText kCategories[kShortcutCategoryCount] = {
    {"アプリケーション", 14, kCategory0},
    {"ツールボックス", 48, {}},
    {"ブラシ", 128, kCategory2},
    {"ファイル", 9, kCategory3},
    {"編集", 26, kCategory4},
    {"レイヤ", 72, kCategory5},
    {"選択範囲", 50, kCategory6},
    {"スクリプト", 4, kCategory7},
    {"表示", 34, kCategory8},
    {"ウインドウ", 40, kCategory9},
    {"カラー・パレット", 16, kCategory10},
    {"ブラシ集", 18, kCategory11},
    {"ペン先集", 19, kCategory12},
    {"用紙トーン集", 15, kCategory13},
    {"フィルタ", 21, kCategory14},
    {"半径リスト", 19, kCategory15},
    {"マチエールトーン集", 15, kCategory16},
    {"グラデーション集", 15, kCategory17},
    {"パターン集", 15, kCategory18},
};

// The tool box's buttons in catalogue order: slot n sends the command of tool-box row r(n).
constexpr std::int32_t kToolBoxRowOfSlot[24] = {0,  1,  2,  3,  4, 7,  6,  9,  10, 11, 8,  13,
                                                14, 15, 16, 17, 5, 12, 18, 19, 20, 21, 22, 23};

// Longer text would be cut at 31 characters; the stems used here and numbers up to 23 stay far
// below that.
std::string numbered(const char *stem, std::int32_t n) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%d", stem, n);
    return buffer;
}

// Works in two passes. The first creates the slots of every category and fills in the written
// rows; the second overwrites the generated ranges of the tool box and brushes, which therefore
// need their slots to exist already.
std::array<ShortcutCategory, kShortcutCategoryCount> buildCatalogue() {
    std::array<ShortcutCategory, kShortcutCategoryCount> catalogue;
    for (std::int32_t c = 0; c < kShortcutCategoryCount; ++c) {
        const CategoryText &text = kCategories[c];
        ShortcutCategory &category = catalogue[static_cast<std::size_t>(c)];
        category.name = text.name;
        category.actions.resize(static_cast<std::size_t>(text.slotCount));
        // Gaps get their number too, so that a slot's number equals its index in every category.
        for (std::int32_t s = 0; s < text.slotCount; ++s)
            category.actions[static_cast<std::size_t>(s)].slot = s;
        for (const WrittenAction &a : text.written) {
            auto &slot = category.actions[static_cast<std::size_t>(a.slot)];
            // The name is looked up by the real command even for a name-only slot, whose own
            // command is cleared on the next line.
            const CommandInfo *info = findCommand(a.command);
            // With command 0 shortcutCommand reports nothing to send and buildShortcutAccel drops
            // an entry placed on the slot, yet the slot still has a name to be listed by.
            slot.command = a.use == kBinds ? static_cast<std::uint16_t>(a.command) : 0;
            // Both an unknown command and one without action text end as an empty name, for which
            // shortcutActionName returns false.
            slot.name = info != nullptr && info->action != nullptr ? info->action : "";
        }
    }
    auto &tools = catalogue[ShortcutCategoryIndex::kToolBox].actions;
    for (std::int32_t n = 0; n < 24; ++n) {
        // Each row appears once in the map. Slot 5, for example, sends kToolRow + 7, and row 5 is
        // reached from slot 16.
        const std::int32_t row = kToolBoxRowOfSlot[n];
        // The name is numbered by slot, not by row, so slot 5 is "button5" although it sends row
        // 7. It is the fallback shown when there is no tool box.
        tools[static_cast<std::size_t>(n)] = {n, static_cast<std::uint16_t>(cmd::kToolRow + row),
                                              numbered("button", n)};
        // The toggle half mirrors the first in the same order: slot 24 + n toggles the tool that
        // slot n selects.
        tools[static_cast<std::size_t>(24 + n)] = {
            24 + n, static_cast<std::uint16_t>(cmd::kToolRowToggle + row), numbered("button", n)};
    }
    // The brush ranges are 48 to 71 for choosing a pen method, 72 to 95 for toggling it, 96 to 111
    // for choosing a blend shortcut and 112 to 127 for toggling it. shortcutActionName tests the
    // borders 48 and 96 by number, so the two have to change together.
    auto &brush = catalogue[ShortcutCategoryIndex::kBrush].actions;
    for (std::int32_t n = 0; n < 24; ++n) {
        brush[static_cast<std::size_t>(48 + n)] = {
            48 + n, static_cast<std::uint16_t>(cmd::kPenMethod + n), numbered("method", n)};
        // Pen method 7, for instance, has its toggle at slot 79.
        brush[static_cast<std::size_t>(72 + n)] = {
            72 + n, static_cast<std::uint16_t>(cmd::kPenMethodToggle + n), numbered("method", n)};
    }
    // Sixteen blend shortcuts against twenty-four pen methods: 48 + 2 * 24 + 2 * 16 = 128, exactly
    // the category's size.
    for (std::int32_t n = 0; n < 16; ++n) {
        brush[static_cast<std::size_t>(96 + n)] = {
            96 + n, static_cast<std::uint16_t>(cmd::kBlendShortcut + n), numbered("paintLM", n)};
        brush[static_cast<std::size_t>(112 + n)] = {
            112 + n, static_cast<std::uint16_t>(cmd::kBlendShortcutToggle + n),
            numbered("paintLM", n)};
    }
    return catalogue;
}

// The catalogue is built at the first call and never changed afterwards, which is why pointers to
// its categories can be handed out.
const std::array<ShortcutCategory, kShortcutCategoryCount> &catalogue() {
    static const std::array<ShortcutCategory, kShortcutCategoryCount> value = buildCatalogue();
    return value;
}

// The commands a new user has keys for, in the order of the built-in set; each takes its key
// from the catalogue and is bound in the first slot that sends it.
constexpr int kBuiltInOrder[] = {
    cmd::kOptions,
    cmd::kHelp,
    cmd::kPrint,
    cmd::kSelectBrush1,
    cmd::kSelectBrush2,
    cmd::kSelectBrush3,
    cmd::kSelectBrush4,
    cmd::kSelectBrush5,
    cmd::kPreviousBrush,
    cmd::kNextBrush,
    cmd::kRadiusSmaller1,
    cmd::kRadiusLarger1,
    cmd::kDensity100,
    cmd::kDensity10,
    cmd::kDensity20,
    cmd::kDensity30,
    cmd::kDensity40,
    cmd::kDensity50,
    cmd::kDensity60,
    cmd::kDensity70,
    cmd::kDensity80,
    cmd::kDensity90,
    cmd::kLoadStrokePreset1,
    cmd::kLoadStrokePreset2,
    cmd::kLoadStrokePreset3,
    cmd::kLoadStrokePreset4,
    cmd::kLoadStrokePreset5,
    cmd::kPenMethodToggle + 7,
    cmd::kPenMethodToggle + 8,
    cmd::kToolRow + 0,
    cmd::kToolRow + 1,
    cmd::kToolRow + 2,
    cmd::kToolRow + 3,
    cmd::kToolRow + 4,
    cmd::kToolRow + 7,
    cmd::kToolRow + 6,
    cmd::kToolRow + 9,
    cmd::kToolRow + 10,
    cmd::kToolRow + 11,
    cmd::kToolRow + 8,
    cmd::kToolRow + 13,
    cmd::kToolRow + 15,
    cmd::kToolRow + 16,
    cmd::kToolRow + 17,
    cmd::kToolRow + 5,
    cmd::kToolRow + 12,
    cmd::kFileNew,
    cmd::kFileOpen,
    cmd::kFileSave,
    cmd::kFileClose,
    cmd::kCopyAll,
    cmd::kCutLayer,
    cmd::kPasteAsLayer,
    cmd::kUndo,
    cmd::kRedo,
    cmd::kEffectFill,
    cmd::kEffectErase,
    cmd::kWatercolorBleed,
    cmd::kFill,
    cmd::kErase,
    cmd::kNewLayerDialog,
    cmd::kMergeWithLower,
    cmd::kMergeAll,
    cmd::kClip,
    cmd::kUnclip,
    cmd::kProtectAlpha,
    cmd::kSelectLayerAbove,
    cmd::kSelectLayerBelow,
    cmd::kMoveLayerUp,
    cmd::kMoveLayerDown,
    cmd::kSelectAll,
    cmd::kDeselect,
    cmd::kInvertSelection,
    cmd::kSelectionSwitch,
    cmd::kShowSelection,
    cmd::kCopySelection,
    cmd::kSplitSelection,
    cmd::kFilterColor,
    cmd::kFilterLevels,
    cmd::kZoomIn,
    cmd::kZoomOut,
    cmd::kZoom100,
    cmd::kFitToWindow,
    cmd::kAntialias,
    cmd::kHighQuality,
    cmd::kFlipView,
    cmd::kRotateView0,
    cmd::kRotateStepMinus,
    cmd::kRotateStepPlus,
    cmd::kSwapColors,
    cmd::kPreviousRadius,
    cmd::kNextRadius,
};

// The first (category, slot) that sends the command; false when none does.
bool slotOf(int command, std::uint16_t &category, std::uint16_t &slot) {
    // Categories are searched in order and slots in rising order, so a command present twice would
    // resolve to the lower place. Command 0 marks empty and name-only slots and is never matched.
    for (std::int32_t c = 0; c < kShortcutCategoryCount; ++c)
        for (const ShortcutAction &a : catalogue()[static_cast<std::size_t>(c)].actions)
            if (a.command != 0 && a.command == command) {
                // Both results are written on a match alone; on failure the caller's values stay
                // as they were.
                category = static_cast<std::uint16_t>(c);
                slot = static_cast<std::uint16_t>(a.slot);
                return true;
            }
    return false;
}

// Walks kBuiltInOrder and joins two lookups: the key from the command catalogue and the place from
// slotOf. The tool command kToolRow + 7, if it has a default key, is thus bound at category 1,
// slot 5.
std::vector<ShortcutEntry> buildBuiltIn() {
    std::vector<ShortcutEntry> entries;
    for (const int command : kBuiltInOrder) {
        ShortcutEntry e;
        const DefaultKey key = defaultKey(command);
        // A command without a default key or without a slot is left out silently, so the result
        // can be shorter than the order list. slotOf fills the entry's category and item as a side
        // effect of the test.
        if (key.empty() || !slotOf(command, e.category, e.item))
            continue;
        e.key = key.key;
        e.flags = key.flags;
        entries.push_back(e);
    }
    return entries;
}

} // namespace

// Returns null outside the category range. The pointer refers to the shared catalogue, so the
// caller doesn't own it and must not free it.
const ShortcutCategory *shortcutCategory(std::int32_t index) {
    if (index < 0 || index >= kShortcutCategoryCount)
        return nullptr;
    return &catalogue()[static_cast<std::size_t>(index)];
}

// Answers 0 for a bad category, a slot out of range, an empty slot and a name-only one alike, so
// callers need a single test. The parameters are signed, and negative values are rejected before
// the index is cast.
std::uint16_t shortcutCommand(std::int32_t category, std::int32_t slot) {
    const ShortcutCategory *c = shortcutCategory(category);
    if (!c || slot < 0 || static_cast<std::size_t>(slot) >= c->actions.size())
        return 0;
    return c->actions[static_cast<std::size_t>(slot)].command;
}

// The entries are built once at the first call, which also builds the catalogue if needed. The
// span views that static vector and stays usable after the call; a caller that wants to edit the
// set has to copy it.
std::span<const ShortcutEntry> builtInShortcuts() {
    static const std::vector<ShortcutEntry> entries = buildBuiltIn();
    return entries;
}

} // namespace morvane
