#pragma once

#include "core/base/appLimits.h"
#include "core/base/systemInfo.h"
#include "core/tools/gridSettings.h"
#include "gui/settings/toolOptions.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

class AccessCheck;
class ProfileIO;
class SettingsStore;

struct Rect32 {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The application's settings kept in the settings store (sections config, color, brush,
// material, tool, layerselect, font, grid), read once at start-up and written once at the
// orderly end of the program, with the facts about the machine that several parts need.
// Every part reads and changes the members directly.
class AppProfile : public SystemInfo {
public:
    enum Section { kConfig, kColor, kBrush, kMaterial, kTool, kLayerSelect, kFont, kGrid };
    static constexpr int kSectionCount = 8;

    // prfFlags bits: one-time adjustments already made.
    static constexpr std::int32_t kProfileFilesInstalled = 0x1;
    static constexpr std::int32_t kMaterialsInstalled = 0x2;
    static constexpr std::int32_t kAntiAliasTypeSet = 0x100;
    static constexpr std::int32_t kGuideLineSet = 0x200;
    static constexpr std::int32_t kAntiAliasHQSet = 0x400;

    // store: where settings are read and written (may be null: nothing is read or written).
    // access: the checker of the data folders (may be null: folders are only tested for
    // existence).
    explicit AppProfile(SettingsStore *store = nullptr, AccessCheck *access = nullptr);
    ~AppProfile() override = default;

    void load() override;
    void save() override;
    std::string sectionName(int index) const override;
    std::string keyName(int section, int key) const override;
    // The text of a key of a section by index, def when missing.
    std::string readString(int section, int key, std::string_view def);

    // Data folders and default files.
    bool resolveProfileFolder();
    bool resolveUserFolder(bool profileFolderOk);
    void installProfileFiles();
    // Makes the profile folder again when it went while the program ran (removed by the user
    // or another program) and puts the ini file's template back into it as a start does, so
    // the settings written at the end are kept. False when the folder cannot be made.
    bool restoreProfileFolder();
    bool installDefaultMaterials();
    void checkBackupFolder();
    bool resolveMaterialFile(std::string &filePath);
    // Settles penToneFile on a tone set of the pen-tone list's own, copying one when needed.
    bool resolvePenToneFile();
    bool findPenToneDefault(std::string &out) const;
    bool copyProfileFiles(std::string_view folder);

    // The read-only folder of default files beside the program file.
    static constexpr const char *kProgramDataFolder = "data";
    std::string programFolder;

    // Run-time facts, never stored.
    std::string userName;
    std::int32_t cpuLevel = 0;
    double cpuClock = 0;
    std::int32_t cpuPerformance = 0;
    std::int32_t cpuClass = 0;
    Rect32 virtualScreen;
    Rect32 virtualScreenMargin;
    bool player = false;
    bool quit = false;
    bool time = false;
    std::int32_t selectExpandAmount = 1;
    std::int32_t selectShrinkAmount = 1;

    // config
    std::int32_t appVer = 3;
    std::int32_t prfFlags = 0;
    std::string prfPath, userPath;
    std::string imageLoadPath, imageSavePath, scriptLoadPath, scriptSavePath, backupPath;
    std::string paperSetFile;
    std::int32_t imageLoadFilterIndex = 1, imageSaveFilterIndex = 1, imageSaveWebFilterIndex = 1;
    std::int32_t layerLoadFilterIndex = 1, layerSaveFilterIndex = 1;
    bool psdSaveClean = false, psdSaveNoSelect = false, saveUndoClean = false, saveBmp32 = false;
    std::int32_t paperDefID = -1;
    NewPaperParams newPaper;
    bool recordScript = false;
    std::int32_t lastScreenW = 0, lastScreenH = 0;
    std::int32_t appWindowX = 0, appWindowY = 0, appWindowW = 0, appWindowH = 0;
    std::uint32_t docBgCol = 0x606060;
    bool appMaximize = true, docMaximize = true, lockResize = false, useAutoScroll = false;
    bool lowDragQuality = true, useAntiAlias = true, useAntiAliasHQ = true;
    std::int32_t typeAntiAliasHQ = 2;
    bool paintUpdtAllView = false;
    std::int32_t undoCount = 30, historyCount = 3, antSpeed = 2, barInfoType = 0;
    bool infoColLayer = false, infoColHex = false, infoUpdtPainting = false;
    std::int32_t tabletType = 0, tabletFactor = 3, tabletMonitor = 0, tabletOfsX = 0,
                 tabletOfsY = 0, debugMode = 0;

    // color
    std::uint32_t colFg = 0, colBg = 0xFFFFFF;
    std::array<std::uint32_t, 3> colFgDefault{0, 0, 0};
    std::array<std::uint32_t, 3> colBgDefault{0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    std::string palPath, palFile;
    std::int32_t palOpenFilter = 1, palSaveFilter = 1, palIconW = 16, palIconH = 24;
    bool palKeepSize = false, palHueHSV = false;
    std::array<std::uint32_t, 16> customColors{};

    // brush
    std::string cursorFile, shapePath, shapeFile, methodPath, methodFile;
    std::int32_t shapeFltIndex = 0;
    bool penGradePrev = true, methodAutoSave = true, radiusAutoSave = true, radiusAutoSort = true,
         radiusCorrect = true, penImgPrevClip = true;
    std::int32_t brushGhostType = 1;
    bool brushGhostCenter = true, brushGhostCsrOnly = true;
    std::int32_t brushGhostCsrOnlyMax = 400;
    bool brushGhostHidePainting = true;
    std::int32_t brushGhostCrossMax = 10;
    std::string lastShapeFile, lastMethodFile;
    std::int32_t lastShapeIndex = -1, lastShapeIndex2 = -1;
    std::int32_t lastMethodIndex = -1, lastMethodIndex2 = -1, lastMethodActPlace = -1,
                 lastMethodCntPlace = 0;
    std::array<std::int32_t, 5> lastMethodPlace{-1, -1, -1, -1, -1};

    // material
    std::string tonePath, toneFile, lastToneFile, penToneFile, lastPenToneFile;
    std::int32_t toneFltIndex = 0, lastToneIndex = -1, lastPenToneIndex = -1, lastPenToneMode = 1;
    bool popupToneListWnd = true, popupPenToneListWnd = true;
    std::string patPath, patFile, lastPatFile;
    std::int32_t patFltIndex = 0, lastPatIndex = -1;
    bool popupPatListWnd = true;
    std::string gradPath, gradFile, lastGradFile;
    std::int32_t lastGradIndex = -1;
    bool popupGradListWnd = true, checkOvwtPack = true;

    // tool
    std::int32_t toolMBtnFunc = 2, toolWheelFunc = 1, toolDragZoom = 0, toolBarPopup = 1,
                 toolIgnoreDrag = 3, toolIDLBtnShiftPaint = 22, toolMoveRot = 0, toolRBtnSpuit = 0,
                 toolAltSpuit = 1, toolPaintCtrlMove = 1, toolSelectAltSub = 1,
                 toolSelectClkDel = 1, toolLBtnDragZoom = 1, toolCtrlAltPenSize = 1;
    bool toolListAutoAppend = true;
    ToolOptions toolOptions;
    std::array<StrokePreset, 5> strokePresets{};
    // Stroke preset n (0..4) alone from or into the tool section. Loading: false when it is
    // disabled (then left as it was) or its stored type or sub were out of range. Saving: true
    // when enabled (only then are its values written). Any other n: false, nothing done.
    bool loadStrokePreset(int n);
    bool saveStrokePreset(int n);
    std::array<std::int32_t, 18> toolBtnIndex{};

    // layerselect
    std::int32_t layerMonotoneLM = 0, layerMonotoneOpaque = 128;
    std::uint32_t layerMonotoneColor = 0xFF0000;

    // font
    std::string fontFaceName;
    std::int32_t fontCharSet = 1, fontSize = 12, fontSpacing = 0, fontLeading = 0, fontBold = 0,
                 fontItalic = 0, fontVert = 0, fontUseFont = 0, fontPreview = 0;
    Rect32 fontDlgRect; // fontDlgPosX, fontDlgPosY, fontDlgSizeX, fontDlgSizeY as stored
    // The text window's placement: taken from the stored one only on a screen of the stored
    // size, and what is saved.
    Rect32 fontWndPlacement;

    // grid
    GridSettings grid;
    std::int32_t guidelineOpaque = 50;
    std::uint32_t guidelineColor = 0xFF0000;

private:
    void exchange(ProfileIO &io, int section);
    void exchangeConfig(ProfileIO &io);
    void exchangeColor(ProfileIO &io);
    void exchangeBrush(ProfileIO &io);
    void exchangeMaterial(ProfileIO &io);
    void exchangeTool(ProfileIO &io);
    void exchangeLayerSelect(ProfileIO &io);
    void exchangeFont(ProfileIO &io);
    void exchangeGrid(ProfileIO &io);
    bool checkFolderAccess(std::string_view folder, bool showBox) const;

    SettingsStore *store_;
    AccessCheck *access_;
};

} // namespace morvane
