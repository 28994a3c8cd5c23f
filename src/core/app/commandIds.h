#pragma once

// Every command id of the program, by name, and the status-line ids that are not commands.
// A command id is what a menu item, a tool-bar button, a key of the shortcut table or a
// pop-up choice sends through the routing. No file stores one (a shortcut file names a
// category and a slot); the numbers are fixed so that every table of the program agrees.
//
// A numbered list (recent files, saved layouts, tool-box rows, pen methods, ...) is one name
// for its first id and one for its length: member n is kName + n, for n below kNameCount.
// Series whose members have texts of their own (brush places, densities, masks, ...) have a
// name per member instead.
//
// What each id shows (menu text, key text, status prompt, shortcut name, built-in key) is in
// the catalogue beside this file (commandCatalogue.h), one row per id or list.

namespace morvane::cmd {

// --- The file menu and the application -----------------------------------------------------------
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kOpenScanner = 32893;
inline constexpr int kOpenScript = 32849;
inline constexpr int kFileClose = 57602;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kSaveForWeb = 33228;
inline constexpr int kFileRevert = 32927;
inline constexpr int kPauseScript = 33138;
inline constexpr int kStopRecording = 32975;
inline constexpr int kSaveScript = 32848;
inline constexpr int kPrint = 57607;
// Prints without the print dialog; routed with the other two, in no menu.
inline constexpr int kPrintDirect = 57608;
inline constexpr int kPrintPreview = 57609;
inline constexpr int kPrintSetup = 57606;
// The recent files: the placeholder item of the File menu, then one id per entry.
inline constexpr int kRecentFile = 57616;
inline constexpr int kRecentFileCount = 16;
inline constexpr int kOptions = 32865;
inline constexpr int kShortcutEditor = 32988;
inline constexpr int kGridDefaults = 33330;
inline constexpr int kTabletReinit = 33226;
inline constexpr int kAppExit = 57665;
inline constexpr int kAppAbout = 57664;
inline constexpr int kHelp = 32929;
inline constexpr int kSupportPage = 32933;
// The document's debug command; in no menu.
inline constexpr int kDebug = 32847;

// --- The Edit menu -------------------------------------------------------------------------------
inline constexpr int kUndo = 57643;
inline constexpr int kRedo = 32787;
inline constexpr int kReleaseUndo = 32864;
inline constexpr int kCopyAll = 57634;
inline constexpr int kCopyLayer = 32852;
inline constexpr int kCutLayer = 57635;
inline constexpr int kPasteAsLayer = 32853;
inline constexpr int kPasteNewPicture = 32851;
inline constexpr int kWatercolorBleed = 32967;
inline constexpr int kFill = 33074;
inline constexpr int kErase = 33075;
inline constexpr int kEffectFill = 32845;
inline constexpr int kEffectErase = 32846;
inline constexpr int kFillSelection = 32843;
inline constexpr int kEraseSelection = 32844;
inline constexpr int kAddMargin = 32931;
inline constexpr int kPaperSize = 32836;
inline constexpr int kPaperResolution = 32858;
inline constexpr int kPaperDpi = 32859;
inline constexpr int kPaperColor = 32919;
inline constexpr int kPaperColorToLayer = 32965;

// --- The Layer menu and the layer window ---------------------------------------------------------
inline constexpr int kAddStandardLayer = 32783;
inline constexpr int kNewLayerDialog = 32966;
inline constexpr int kAddFolder = 33268;
inline constexpr int kDuplicateLayer = 32785;
inline constexpr int kDeleteLayer = 32784;
inline constexpr int kUngroupFolder = 33269;
inline constexpr int kMergeFolder = 33270;
inline constexpr int kAddSingleColor = 33300;
// The layer window's button: a single-colour layer, with Shift in the current colour.
inline constexpr int kAddSingleColorButton = 33308;
inline constexpr int kSingleColorFromMask = 33307;
inline constexpr int kSingleColorFromAlpha = 33304;
inline constexpr int kSingleColorFromLuminance = 33305;
inline constexpr int kSingleColorToColorLayer = 33306;
inline constexpr int kSingleColorToSelection = 33292;
inline constexpr int kSingleColorToSelectionButton = 33295;
inline constexpr int kSelectionToSingleColor = 33293;
inline constexpr int kSelectionToSingleColorButton = 33294;
inline constexpr int kSetSingleColor = 33301;
inline constexpr int kSingleColorAsDefault = 33302;
inline constexpr int kSaveGreyLayer = 33303;
inline constexpr int kMoveLayerUp = 33132;
inline constexpr int kMoveLayerDown = 33133;
inline constexpr int kSelectLayerAbove = 33134;
inline constexpr int kSelectLayerBelow = 33135;
inline constexpr int kClip = 32861;
inline constexpr int kUnclip = 32862;
inline constexpr int kMergeClipGroup = 32866;
inline constexpr int kMergeWithLower = 32850;
inline constexpr int kCopyIntoLower = 33251;
inline constexpr int kMoveIntoLower = 33252;
// The layer window's merge button: Alt copies down, Shift moves down.
inline constexpr int kMergeDownButton = 33250;
inline constexpr int kMergeAll = 32867;
inline constexpr int kMergeAllKeepAlpha = 33172;
inline constexpr int kSplitSelection = 32854;
inline constexpr int kCopySelection = 32855;
inline constexpr int kClearOutsidePaper = 32863;
inline constexpr int kClearAllOutsidePaper = 33297;
inline constexpr int kLayerProperties = 32837;
inline constexpr int kSelectionToOpacity = 32923;
inline constexpr int kProtectAlpha = 32924;
inline constexpr int kProtectColor = 32925;
inline constexpr int kInvertProtection = 32926;
inline constexpr int kOffsetLayer = 32928;
inline constexpr int kScaleLayer = 32891;
inline constexpr int kRotateLayer = 32892;
inline constexpr int kFreeTransform = 33479;
// The tool bar's free transform button.
inline constexpr int kFreeTransformButton = 33480;
inline constexpr int kFlipLayerVertical = 33253;
inline constexpr int kFlipLayerHorizontal = 33254;
inline constexpr int kRotateLayer90 = 33258;
inline constexpr int kRotateLayer180 = 33259;
inline constexpr int kRotateLayer270 = 33260;
inline constexpr int kFixWatercolorBorder = 33036;
inline constexpr int kDeleteWatercolorBorder = 33038;
inline constexpr int kInitialiseLayer = 33076;
// The layer window's button: Shift clears only the transparent part.
inline constexpr int kInitialiseLayerButton = 33311;
inline constexpr int kFillTransparent = 33244;
inline constexpr int kResetTransparent = 33245;
inline constexpr int kAllTransparent = 33199;
inline constexpr int kAllOpaque = 33200;
inline constexpr int kInvertAlpha = 33201;
inline constexpr int kSaveLayer = 33248;
inline constexpr int kLoadLayer = 33249;
inline constexpr int kSetLayerTone = 33315;
inline constexpr int kDeleteLayerTone = 33316;
inline constexpr int kFixLayerTone = 33317;
inline constexpr int kRegisterLayerTone = 33296;

// --- The Selection menu and the mask window ------------------------------------------------------
inline constexpr int kSelectAll = 32827;
inline constexpr int kDeselect = 32828;
inline constexpr int kInvertSelection = 32829;
inline constexpr int kGrowSelectionByOne = 33048;
inline constexpr int kShrinkSelectionByOne = 33050;
inline constexpr int kGrowSelection = 32963;
inline constexpr int kShrinkSelection = 32964;
inline constexpr int kSelectionToNewMask = 33081;
inline constexpr int kSaveSelection = 32830;
inline constexpr int kMaskToSelection = 33079;
inline constexpr int kLoadSelection = 32831;
inline constexpr int kMaskAddToSelection = 33105;
inline constexpr int kMaskSubtractFromSelection = 33106;
inline constexpr int kMaskIntersectSelection = 33108;
// The mask window's button: the mask to the selection, combined as the keys held say.
inline constexpr int kMaskToSelectionByKeys = 33241;
// The mask window's key that saves the selection as a mask.
inline constexpr int kSelectionToMaskKey = 33240;
inline constexpr int kMask1ToSelection = 33093;
inline constexpr int kMask2ToSelection = 33094;
inline constexpr int kMask3ToSelection = 33095;
inline constexpr int kMask4ToSelection = 33096;
inline constexpr int kMask5ToSelection = 33097;
inline constexpr int kMask6ToSelection = 33098;
inline constexpr int kMask7ToSelection = 33099;
inline constexpr int kMask8ToSelection = 33100;
inline constexpr int kMask9ToSelection = 33101;
inline constexpr int kMask10ToSelection = 33102;
inline constexpr int kSelectionFromOpacity = 32921;
inline constexpr int kSelectionFromTransparency = 33224;
inline constexpr int kSelectionFromLuminance = 32920;
inline constexpr int kSelectionProperties = 33104;
inline constexpr int kSelectionOutsidePaper = 32969;
inline constexpr int kSelectionSwitch = 32835;
inline constexpr int kDeleteMask = 32832;
inline constexpr int kInvertMask = 32833;
inline constexpr int kDuplicateMask = 33246;
inline constexpr int kMaskProperties = 32838;
inline constexpr int kMaskOutsidePaper = 33109;
// The mask window's invert and delete buttons.
inline constexpr int kMaskWindowInvert = 33243;
inline constexpr int kMaskWindowDelete = 33242;

// --- The Filter menu -----------------------------------------------------------------------------
inline constexpr int kFilterLevels = 33124;
inline constexpr int kFilterGamma = 33117;
inline constexpr int kFilterContrast = 33116;
inline constexpr int kFilterColor = 33112;
inline constexpr int kFilterBlur = 33284;
inline constexpr int kFilterBlurMore = 33285;
inline constexpr int kFilterBlurBy = 33286;
inline constexpr int kFilterMedian = 33287;
inline constexpr int kFilterSharpen = 33281;
inline constexpr int kFilterSharpenMore = 33282;
inline constexpr int kFilterSharpenBy = 33283;
inline constexpr int kFilterGreyscale = 33202;
inline constexpr int kFilterNegative = 33203;
inline constexpr int kFilterEdges = 33280;
inline constexpr int kFilterMosaic = 33288;
inline constexpr int kFilterFlipHorizontal = 33123;
inline constexpr int kFilterFlipVertical = 33121;

// --- The View menu and the canvas ----------------------------------------------------------------
inline constexpr int kNewView = 57648;
inline constexpr int kZoomIn = 32771;
inline constexpr int kZoomOut = 32772;
inline constexpr int kZoom100 = 32894;
inline constexpr int kFitToWindow = 32895;
inline constexpr int kResetAndFit = 33004;
inline constexpr int kResetAt100 = 33005;
inline constexpr int kAdjustWindowSize = 32773;
inline constexpr int kFlipView = 32857;
inline constexpr int kAntialias = 32774;
inline constexpr int kHighQuality = 32890;
inline constexpr int kDelayedDisplay = 32775;
inline constexpr int kShowSelection = 32834;
inline constexpr int kPinTop = 32896;
inline constexpr int kPinBottom = 32897;
inline constexpr int kRotateView0 = 32776;
inline constexpr int kRotateView90 = 32777;
inline constexpr int kRotateView180 = 32778;
inline constexpr int kRotateView270 = 32779;
inline constexpr int kRotateStepPlus = 33052;
inline constexpr int kRotateStepMinus = 33053;
inline constexpr int kScrollUp = 33000;
inline constexpr int kScrollDown = 33001;
inline constexpr int kScrollLeft = 33002;
inline constexpr int kScrollRight = 33003;
inline constexpr int kShowGrid = 33331;
inline constexpr int kGridDialog = 33332;
inline constexpr int kSnapOff = 33335;
inline constexpr int kSnapParallel = 33336;
inline constexpr int kSnapToLines = 33337;
inline constexpr int kSnapIntersections = 33338;
inline constexpr int kShowGuides = 33345;
inline constexpr int kAddGuide = 33344;
// The guide tool's pop-up menu.
inline constexpr int kAddVerticalGuide = 33348;
inline constexpr int kAddHorizontalGuide = 33349;
// The rectangle tracker's pop-up menu (and the options window's copy of it).
inline constexpr int kTrackPaper = 33360;
inline constexpr int kTrackLayer = 33361;
inline constexpr int kTrackContent = 33362;
inline constexpr int kTrackFit = 33367;

// --- The Window menu -----------------------------------------------------------------------------
inline constexpr int kShowToolBox = 33082;
inline constexpr int kShowPreview = 32786;
inline constexpr int kShowLayerWindow = 32782;
inline constexpr int kShowMaskWindow = 32841;
inline constexpr int kShowOptionsWindow = 32842;
inline constexpr int kShowInfoWindow = 33209;
inline constexpr int kShowPenWindow = 32789;
inline constexpr int kShowNibSetWindow = 32800;
inline constexpr int kShowBrushWindow = 32790;
inline constexpr int kShowBrushSetWindow = 32826;
inline constexpr int kShowPressureWindow = 33064;
inline constexpr int kShowJitterWindow = 33051;
inline constexpr int kShowPenToneWindow = 33174;
inline constexpr int kShowRadiusListWindow = 33150;
inline constexpr int kShowRgbWindow = 32791;
inline constexpr int kShowHsvWindow = 32792;
inline constexpr int kShowHueWindow = 32799;
inline constexpr int kShowPaletteWindow = 32798;
inline constexpr int kShowPaperToneWindow = 33179;
inline constexpr int kShowPenToneSetWindow = 33181;
inline constexpr int kShowGradientWindow = 33386;
inline constexpr int kShowPatternWindow = 33445;
inline constexpr int kHideAll = 32856;
// The five hide-some sets and their settings.
inline constexpr int kHideSome = 33230;
inline constexpr int kHideSomeCount = 5;
inline constexpr int kHideSomeSettings = 33235;
inline constexpr int kHideSomeSettingsCount = 5;
inline constexpr int kSizeLock = 33032;
inline constexpr int kSaveToolLayout = 33127;
// The saved tool layouts, one id per name in the menu.
inline constexpr int kLoadToolLayout = 38848;
inline constexpr int kLoadToolLayoutCount = 32;
inline constexpr int kDeleteToolLayout = 38880;
inline constexpr int kDeleteToolLayoutCount = 32;
inline constexpr int kResetToolLayouts = 33092;
inline constexpr int kShowToolBar = 59392;
inline constexpr int kShowStatusBar = 59393;
inline constexpr int kMaximize = 33030;
inline constexpr int kRestore = 33031;
inline constexpr int kCascade = 57650;
inline constexpr int kTileStacked = 57651;
inline constexpr int kTileSideBySide = 57652;
inline constexpr int kArrangeIcons = 57649;
// The open papers listed at the end of the Window menu.
inline constexpr int kWindowList = 0xFF00;
inline constexpr int kWindowListCount = 256;

// --- The status bar ------------------------------------------------------------------------------
inline constexpr int kShowPaperSize = 33440;
inline constexpr int kShowPhysicalMemory = 33441;
inline constexpr int kShowVirtualMemory = 33442;
// Not a command: the status line's prompt while nothing is highlighted.
inline constexpr int kIdlePrompt = 57345;

// --- Keys without a menu: the tool box, brushes, the pen and the colours -------------------------
// Choose, or toggle to and back, the tool of tool-box row n (first + n).
inline constexpr int kToolRow = 38912;
inline constexpr int kToolRowCount = 64;
inline constexpr int kToolRowToggle = 38976;
inline constexpr int kToolRowToggleCount = 64;
// Choose, or toggle, built-in pen method n.
inline constexpr int kPenMethod = 39168;
inline constexpr int kPenMethodCount = 64;
inline constexpr int kPenMethodToggle = 39232;
inline constexpr int kPenMethodToggleCount = 64;
// Set, or toggle, the blend mode of blend shortcut n.
inline constexpr int kBlendShortcut = 39296;
inline constexpr int kBlendShortcutCount = 64;
inline constexpr int kBlendShortcutToggle = 39360;
inline constexpr int kBlendShortcutToggleCount = 64;
inline constexpr int kNextBrush = 32870;
inline constexpr int kPreviousBrush = 32871;
// The brush places of the brush set; places 6 to 8 do nothing.
inline constexpr int kSelectBrush1 = 32878;
inline constexpr int kSelectBrush2 = 32879;
inline constexpr int kSelectBrush3 = 32880;
inline constexpr int kSelectBrush4 = 32881;
inline constexpr int kSelectBrush5 = 32882;
inline constexpr int kSelectBrush6 = 32883;
inline constexpr int kSelectBrush7 = 32884;
inline constexpr int kSelectBrush8 = 32885;
// The pen radius one step smaller or larger, at speed 0, 1 and 2.
inline constexpr int kRadiusSmaller0 = 32936;
inline constexpr int kRadiusSmaller1 = 32937;
inline constexpr int kRadiusSmaller2 = 32938;
inline constexpr int kRadiusLarger0 = 32940;
inline constexpr int kRadiusLarger1 = 32941;
inline constexpr int kRadiusLarger2 = 32942;
inline constexpr int kDensity10 = 32977;
inline constexpr int kDensity20 = 32978;
inline constexpr int kDensity30 = 32979;
inline constexpr int kDensity40 = 32980;
inline constexpr int kDensity50 = 32981;
inline constexpr int kDensity60 = 32982;
inline constexpr int kDensity70 = 32983;
inline constexpr int kDensity80 = 32984;
inline constexpr int kDensity90 = 32985;
inline constexpr int kDensity100 = 32986;
inline constexpr int kSaveStrokePreset1 = 32898;
inline constexpr int kSaveStrokePreset2 = 32899;
inline constexpr int kSaveStrokePreset3 = 32900;
inline constexpr int kSaveStrokePreset4 = 32901;
inline constexpr int kSaveStrokePreset5 = 32902;
inline constexpr int kLoadStrokePreset1 = 32908;
inline constexpr int kLoadStrokePreset2 = 32909;
inline constexpr int kLoadStrokePreset3 = 32910;
inline constexpr int kLoadStrokePreset4 = 32911;
inline constexpr int kLoadStrokePreset5 = 32912;
inline constexpr int kSwapColors = 33055;
inline constexpr int kDefaultColors1 = 33056;
inline constexpr int kDefaultColors2 = 33057;
inline constexpr int kDefaultColors3 = 33058;
inline constexpr int kPaperToneSwitch = 33046;
inline constexpr int kPatternSwitch = 33047;
inline constexpr int kNextRadius = 33151;
inline constexpr int kPreviousRadius = 33152;
inline constexpr int kNextNib = 33158;
inline constexpr int kPreviousNib = 33159;

// --- The pen, brush, options and information windows ---------------------------------------------
inline constexpr int kPenToneOutline = 33039;
inline constexpr int kPenToneWhole = 33040;
inline constexpr int kPenToneSwitch = 33043;
// The brush window's line precision choices.
inline constexpr int kLinePrecision = 33160;
inline constexpr int kLinePrecisionCount = 4;
inline constexpr int kTargetActiveLayer = 32839;
inline constexpr int kTargetShownImage = 32840;
// The options window's layer choices: first + layer index. The list is as long as the paper's
// layers; beyond the third its values meet other commands' ids, which is harmless as the
// options window takes the choice from its own pop-up before anything is routed.
inline constexpr int kTargetLayer = 33476;
inline constexpr int kTargetLayerCount = 3;
// The information window's colour source key, and its menu.
inline constexpr int kInfoColorSource = 33205;
inline constexpr int kInfoImageColor = 33207;
inline constexpr int kInfoLayerColor = 33206;
inline constexpr int kInfoHexColor = 33211;
inline constexpr int kInfoUpdatePainting = 33213;

// --- The palette window --------------------------------------------------------------------------
inline constexpr int kNewPalette = 32930;
inline constexpr int kOpenPalette = 32795;
inline constexpr int kAppendPalette = 33067;
inline constexpr int kSavePalette = 32796;
inline constexpr int kOverwritePalette = 33218;
inline constexpr int kStartupPalette = 33066;
inline constexpr int kAddColor = 33084;
inline constexpr int kDuplicateColor = 33088;
inline constexpr int kRemoveColor = 33089;
// Stores the current colour in the chosen entry; in no menu.
inline constexpr int kStoreColor = 33086;
inline constexpr int kPaletteIcons = 32793;
inline constexpr int kPaletteDetails = 32794;
inline constexpr int kPaletteOptions = 32797;
inline constexpr int kRecentPalette = 39520;
inline constexpr int kRecentPaletteCount = 32;

// --- The brush set window ------------------------------------------------------------------------
inline constexpr int kSaveBrush = 32814;
inline constexpr int kRenameBrush = 32960;
inline constexpr int kAppendBrush = 32815;
inline constexpr int kDuplicateBrush = 32820;
inline constexpr int kDeleteBrush = 32817;
inline constexpr int kRevertBrush = 33170;
inline constexpr int kBrushAutoSave = 33111;
inline constexpr int kOpenBrushSet = 32822;
inline constexpr int kAddBrushSet = 32823;
inline constexpr int kSaveBrushSet = 32821;
inline constexpr int kOverwriteBrushSet = 33214;
inline constexpr int kStartupBrushSet = 33069;
inline constexpr int kBrushIconsSmall = 32818;
inline constexpr int kBrushIconsStandard = 32819;
inline constexpr int kBrushIconsLarge = 32860;
inline constexpr int kImportBrushIcon = 32824;
inline constexpr int kClearBrushIcon = 32825;
inline constexpr int kRecentBrushSet = 39456;
inline constexpr int kRecentBrushSetCount = 32;

// --- The pen-tip set window ----------------------------------------------------------------------
inline constexpr int kSaveNib = 32801;
inline constexpr int kRenameNib = 32962;
inline constexpr int kAppendNib = 32802;
inline constexpr int kDuplicateNib = 32803;
inline constexpr int kDeleteNib = 32804;
inline constexpr int kNibImageFromFile = 32808;
inline constexpr int kNibImageFromSelection = 32813;
inline constexpr int kNibReleaseImage = 32811;
inline constexpr int kOpenNibSet = 32809;
inline constexpr int kAddNibSet = 32812;
inline constexpr int kSaveNibSet = 32810;
inline constexpr int kOverwriteNibSet = 33219;
inline constexpr int kStartupNibSet = 33071;
inline constexpr int kNibIconsSmall = 32805;
inline constexpr int kNibIconsStandard = 32806;
inline constexpr int kNibIconsLarge = 32807;
inline constexpr int kRecentNibSet = 39424;
inline constexpr int kRecentNibSetCount = 32;

// --- The tone windows: paper tones, then pen tones -----------------------------------------------
inline constexpr int kCreatePaperTone = 32956;
inline constexpr int kCreatePaperToneAtEnd = 32959;
inline constexpr int kPaperToneFromImage = 32955;
inline constexpr int kPaperToneFromSelection = 32971;
inline constexpr int kPaperToneSettings = 32957;
inline constexpr int kDuplicatePaperTone = 32950;
inline constexpr int kDeletePaperTone = 32951;
// Adds the current paper tone to the list; in no menu.
inline constexpr int kAddCurrentPaperTone = 32949;
inline constexpr int kOpenPaperToneSet = 32952;
inline constexpr int kAddPaperToneSet = 32953;
inline constexpr int kSavePaperToneSet = 32954;
inline constexpr int kOverwritePaperToneSet = 33221;
inline constexpr int kStartupPaperToneSet = 33072;
inline constexpr int kPaperToneIconsSmall = 32946;
inline constexpr int kPaperToneIconsStandard = 32947;
inline constexpr int kPaperToneIconsLarge = 32948;
inline constexpr int kPaperTonePopup = 32958;
inline constexpr int kCreatePenTone = 33192;
inline constexpr int kCreatePenToneAtEnd = 33195;
inline constexpr int kPenToneFromImage = 33191;
inline constexpr int kPenToneFromSelection = 33196;
inline constexpr int kPenToneSettings = 33193;
inline constexpr int kDuplicatePenTone = 33186;
inline constexpr int kDeletePenTone = 33187;
// Adds the current pen tone to the list; in no menu.
inline constexpr int kAddCurrentPenTone = 33185;
inline constexpr int kOpenPenToneSet = 33188;
inline constexpr int kAddPenToneSet = 33189;
inline constexpr int kSavePenToneSet = 33190;
inline constexpr int kOverwritePenToneSet = 33222;
inline constexpr int kStartupPenToneSet = 33073;
inline constexpr int kPenToneIconsSmall = 33182;
inline constexpr int kPenToneIconsStandard = 33183;
inline constexpr int kPenToneIconsLarge = 33184;
inline constexpr int kPenTonePopup = 33194;
// The recent tone sets: both tone windows number their lists from here.
inline constexpr int kRecentToneSet = 39488;
inline constexpr int kRecentToneSetCount = 32;

// --- The gradient window and editor --------------------------------------------------------------
inline constexpr int kNewGradient = 33393;
inline constexpr int kNewGradientAtEnd = 33397;
inline constexpr int kGradientSettings = 33394;
inline constexpr int kDuplicateGradient = 33395;
inline constexpr int kDeleteGradient = 33396;
inline constexpr int kOpenGradientSet = 33410;
inline constexpr int kAddGradientSet = 33411;
inline constexpr int kSaveGradientSet = 33412;
inline constexpr int kOverwriteGradientSet = 33413;
inline constexpr int kStartupGradientSet = 33414;
inline constexpr int kGradientIconsSmall = 33390;
inline constexpr int kGradientIconsStandard = 33391;
inline constexpr int kGradientIconsLarge = 33392;
inline constexpr int kGradientPopup = 33389;
inline constexpr int kRecentGradientSet = 39552;
inline constexpr int kRecentGradientSetCount = 32;
// The gradient's type, map and repeat choices.
inline constexpr int kGradientType = 33420;
inline constexpr int kGradientTypeCount = 3;
inline constexpr int kGradientMap = 33427;
inline constexpr int kGradientMapCount = 2;
inline constexpr int kGradientRepeat = 33431;
inline constexpr int kGradientRepeatCount = 2;
inline constexpr int kGradEditSelectRight = 33371;
inline constexpr int kGradEditSelectLeft = 33370;
inline constexpr int kGradEditCopyRight = 33373;
inline constexpr int kGradEditCopyLeft = 33372;
inline constexpr int kGradEditCopy = 33381;
inline constexpr int kGradEditDivide = 33378;
inline constexpr int kGradEditDelete = 33374;
inline constexpr int kGradEditMirror = 33379;
inline constexpr int kGradEditDeleteMiddle = 33380;

// --- The pattern window --------------------------------------------------------------------------
inline constexpr int kPatternFromImage = 33453;
inline constexpr int kPatternFromSelection = 33457;
inline constexpr int kPatternSettings = 33454;
inline constexpr int kDuplicatePattern = 33455;
inline constexpr int kDeletePattern = 33456;
inline constexpr int kOpenPatternSet = 33460;
inline constexpr int kAddPatternSet = 33461;
inline constexpr int kSavePatternSet = 33462;
inline constexpr int kOverwritePatternSet = 33463;
inline constexpr int kStartupPatternSet = 33464;
inline constexpr int kPatternIconsSmall = 33450;
inline constexpr int kPatternIconsStandard = 33451;
inline constexpr int kPatternIconsLarge = 33452;
inline constexpr int kPatternPopup = 33449;
inline constexpr int kRecentPatternSet = 39616;
inline constexpr int kRecentPatternSetCount = 32;

// --- The radius list window ----------------------------------------------------------------------
inline constexpr int kSaveRadius = 33142;
inline constexpr int kAppendRadius = 33143;
inline constexpr int kDuplicateRadius = 33144;
inline constexpr int kDeleteRadius = 33145;
inline constexpr int kOpenRadiusFile = 33154;
inline constexpr int kSaveRadiusFile = 33153;
inline constexpr int kRadiusAutoSave = 33146;
inline constexpr int kRadiusIconsSmall = 33139;
inline constexpr int kRadiusIconsStandard = 33140;
inline constexpr int kRadiusIconsLarge = 33141;
inline constexpr int kRadiusAutoSort = 33156;

} // namespace morvane::cmd
