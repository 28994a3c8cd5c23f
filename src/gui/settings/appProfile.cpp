/*
 * Loads, saves and lists the application's settings through one set of exchange functions. Each
 * names its keys once, with the member and its default, and the ProfileIO passed in decides
 * whether values are read, written or only their names gathered. The constructor looks up the
 * user, processor and screen first, because some defaults depend on the processor figures. load()
 * and save() then go through the sections in index order, config first, since later sections use
 * its userPath and prfFlags.
 */
#include "gui/settings/appProfile.h"

#include "core/base/appServices.h"
#include "core/base/pathUtil.h"
#include "gui/platform/settingsStore.h"
#include "gui/settings/profileIO_p.h"
#include "platform/cpuLevel.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <pwd.h>
#include <unistd.h>

namespace morvane {

namespace {

// The order must match the section constants that exchange() switches on. These names are also the
// sections in the store, so renaming one loses touch with the values saved under it.
constexpr const char *kSectionNames[AppProfile::kSectionCount] = {
    "config", "color", "brush", "material", "tool", "layerselect", "font", "grid"};

// The format takes the name first and the number second: "%s%d" with "colFgDefault" and 1 gives
// "colFgDefault1". snprintf cuts the result at 63 characters.
std::string numbered(const char *format, const char *name, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, name, n);
    return buf;
}

std::string numbered(const char *format, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

// Levels outside the table use its nearest end: 7 counts as 5 and gives 1.4.
double performanceFactor(int level) {
    static constexpr double kFactor[6] = {0.75, 0.75, 0.9, 1.0, 1.1, 1.4};
    return kFactor[std::clamp(level, 0, 5)];
}

} // namespace

// Both pointers may be null, as in the scratch object keyName() makes. The processor figures must
// be ready before any exchange, which takes defaults from cpuClock and cpuLevel.
AppProfile::AppProfile(SettingsStore *store, AccessCheck *access) : store_(store), access_(access) {
    programFolder = joinPath(moduleFolder, kProgramDataFolder);
    toolOptions.init();
    writeLog("CZarelApp.AppProfile: enter constructor.\n");
    // getpwuid gives null when the user has no entry; userName then stays as it was. The record
    // belongs to the C library and later calls may overwrite it, so the name is copied at once.
    if (const passwd *pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        userName = std::string(pw->pw_name).substr(0, 256);
    cpuLevel = detectCpuLevel();
    cpuClock = measureCpuClock(100);
    // cpuClock is in hertz. 2e9 at level 2 gives 2000 * 0.9 = 1800.
    cpuPerformance = static_cast<std::int32_t>(cpuClock / 1000000.0 * performanceFactor(cpuLevel));
    cpuClass = cpuClassOf(cpuidFlags());
    char line[128];
    std::snprintf(line, sizeof line, " CPU info: level=%d(%d), clocks=%dMHz\n", cpuLevel, cpuClass,
                  static_cast<int>(cpuClock / 1000000.0));
    writeLog(line);
    // Without a Qt application or a screen, virtualScreen keeps its initial value. virtualGeometry
    // covers all the screens of the desktop together, so x and y can be negative.
    if (const QScreen *screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr) {
        const QRect r = screen->virtualGeometry();
        virtualScreen = {r.x(), r.y(), r.width(), r.height()};
    }
    // Eight pixels more on each side: 0, 0, 1920, 1080 becomes -8, -8, 1936, 1096.
    virtualScreenMargin = {virtualScreen.x - 8, virtualScreen.y - 8, virtualScreen.width + 16,
                           virtualScreen.height + 16};
    writeLog("CZarelApp.AppProfile: leave constructor.\n");
}

std::string AppProfile::sectionName(int index) const {
    return index >= 0 && index < kSectionCount ? kSectionNames[index] : std::string();
}

// The key tables come from the exchange functions themselves, listed once per section.
std::string AppProfile::keyName(int section, int key) const {
    // Built on the first call from a scratch profile, so the live settings are not touched; that
    // call runs the whole constructor again, log lines included. A key's index is its place in the
    // order of the exchange calls, so a listed key inserted in the middle shifts the index of
    // those after it. Keys between unlisted() and listed() stay out of the count.
    static const auto tables = [] {
        std::array<std::vector<std::string>, kSectionCount> t;
        AppProfile scratch(nullptr, nullptr);
        for (int s = 0; s < kSectionCount; ++s) {
            ProfileIO io(nullptr, ProfileIO::Mode::ListNames, kSectionNames[s], &t[s]);
            scratch.exchange(io, s);
        }
        return t;
    }();
    if (section < 0 || section >= kSectionCount || key < 0 ||
        key >= static_cast<int>(tables[section].size()))
        return {};
    return tables[section][key];
}

std::string AppProfile::readString(int section, int key, std::string_view def) {
    // Without a store there is nothing to look up, so the caller's default is the answer.
    if (!store_)
        return std::string(def);
    return store_->readString(sectionName(section), keyName(section, key), def);
}

void AppProfile::exchange(ProfileIO &io, int section) {
    switch (section) {
    case kConfig:
        exchangeConfig(io);
        break;
    case kColor:
        exchangeColor(io);
        break;
    case kBrush:
        exchangeBrush(io);
        break;
    case kMaterial:
        exchangeMaterial(io);
        break;
    case kTool:
        exchangeTool(io);
        break;
    case kLayerSelect:
        exchangeLayerSelect(io);
        break;
    case kFont:
        exchangeFont(io);
        break;
    case kGrid:
        exchangeGrid(io);
        break;
    default:
        break;
    }
}

void AppProfile::load() {
    writeLog(" AppProfile::load: enter.\n");
    // Section 0 has to come first: its userPath is the default for paths in the brush and material
    // sections, and its prfFlags is tested in exchangeGrid.
    for (int s = 0; s < kSectionCount; ++s) {
        ProfileIO io(store_, ProfileIO::Mode::Load, kSectionNames[s]);
        exchange(io, s);
    }
    installProfileFiles();
    installDefaultMaterials();
    checkBackupFolder();
    // The saved font window rectangle is taken up only on a screen of the same size as the last
    // one. Saved on 1920 x 1080 and loaded on 1280 x 720, it is left aside and fontWndPlacement
    // stays as it was.
    const DisplayMode &screen = currentDisplayMode();
    if (screen.width == lastScreenW && screen.height == lastScreenH)
        fontWndPlacement = fontDlgRect;
    // Set only after the sections are read, since exchangeConfig tests the stored version. The
    // next save writes 3.
    appVer = 3;
    writeLog(" AppProfile::load: leave.\n");
}

void AppProfile::save() {
    if (!store_)
        return;
    // exchangeFont stores fontDlgRect, so the current placement has to be copied there before the
    // sections are written.
    fontDlgRect = fontWndPlacement;
    for (int s = 0; s < kSectionCount; ++s) {
        ProfileIO io(store_, ProfileIO::Mode::Save, kSectionNames[s]);
        exchange(io, s);
    }
    store_->flush();
    writeLog("AppProfile::save: done.\n");
}

void AppProfile::exchangeConfig(ProfileIO &io) {
    const DisplayMode &screen = currentDisplayMode();
    io.writeOnlyText("appPath", programFolder);
    io.num("appVer", appVer, 3);
    // Kept for the version test further down. A store without the key gives the default 3 and so
    // counts as current.
    const std::int32_t storedAppVer = appVer;
    io.num("prfFlags", prfFlags, 0);
    // Loading resolves the folders instead of reading these two keys directly. This has to come
    // before the path keys below, which fall back on userPath.
    if (io.loading()) {
        resolveProfileFolder();
    } else {
        io.text("prfPath", prfPath, "");
        io.text("userPath", userPath, "");
    }
    io.text("imageLoadPath", imageLoadPath, userPath);
    io.num("imageLoadFilterIndex", imageLoadFilterIndex, 1);
    io.text("imageSavePath", imageSavePath, userPath);
    io.num("imageSaveFilterIndex", imageSaveFilterIndex, 1);
    io.num("imageSaveWebFilterIndex", imageSaveWebFilterIndex, 1);
    io.num("layerLoadFilterIndex", layerLoadFilterIndex, 1);
    io.num("layerSaveFilterIndex", layerSaveFilterIndex, 1);
    io.text("scriptLoadPath", scriptLoadPath, userPath);
    io.text("scriptSavePath", scriptSavePath, userPath);
    io.flag("psdSaveClean", psdSaveClean, false);
    io.flag("psdSaveNoSelect", psdSaveNoSelect, false);
    io.flag("saveUndoClean", saveUndoClean, false);
    io.flag("saveBmp32", saveBmp32, false);
    io.text("backupPath", backupPath, "");
    io.text("paperSetFile", paperSetFile, "");
    io.num("paperDefID", paperDefID, -1);
    io.real("newPaperW", newPaper.width, 640.0f);
    io.real("newPaperH", newPaper.height, 480.0f);
    io.num("newPaperDPI", newPaper.dpi, 72);
    io.num("newPaperUnit", newPaper.unit, 0);
    // Done after all four paper values are read, and only on load, so saving does not alter them.
    if (io.loading())
        newPaper.clamp();
    io.flag("recordScript", recordScript, false);
    if (io.saving()) {
        // The size of the screen the settings were last used on, not the stored one.
        std::int32_t w = screen.width, h = screen.height;
        // Copies go to num(), which takes a variable, so lastScreenW and lastScreenH keep the
        // loaded size that load() compared with the screen.
        io.num("lastScreenW", w, 0);
        io.num("lastScreenH", h, 0);
    } else {
        io.num("lastScreenW", lastScreenW, screen.width);
        io.num("lastScreenH", lastScreenH, screen.height);
    }
    io.num("appWindowX", appWindowX, 0);
    io.num("appWindowY", appWindowY, 0);
    io.num("appWindowW", appWindowW, 0);
    io.num("appWindowH", appWindowH, 0);
    io.colour("docBgCol", docBgCol, 0x606060);
    io.flag("appMaximize", appMaximize, true);
    io.flag("docMaximize", docMaximize, true);
    io.flag("lockResize", lockResize, false);
    io.flag("useAutoScroll", useAutoScroll, false);
    io.flag("lowDragQuality", lowDragQuality, true);
    // With nothing stored, the processor decides: smoothing is on from 1 GHz, and the HQ kind from
    // level 3.
    io.flag("useAntiAlias", useAntiAlias, cpuClock >= 1e9);
    io.flag("useAntiAliasHQ", useAntiAliasHQ, cpuLevel >= 3);
    io.num("typeAntiAliasHQ", typeAntiAliasHQ, 2);
    if (io.loading() && storedAppVer < 2)
        useAntiAliasHQ = false;
    io.flag("paintUpdtAllView", paintUpdtAllView, false);
    // Resets done once per profile: each has a bit in prfFlags that is set here and stored by the
    // next save, so later loads leave the user's choice alone. This block has to follow the
    // reading of the values it replaces. While kAntiAliasHQSet is clear, its result also replaces
    // that of the version test above.
    if (io.loading()) {
        if (!(prfFlags & kAntiAliasTypeSet)) {
            typeAntiAliasHQ = 2;
            prfFlags |= kAntiAliasTypeSet;
        }
        if (!(prfFlags & kAntiAliasHQSet)) {
            useAntiAliasHQ = cpuLevel >= 3;
            typeAntiAliasHQ = 2;
            prfFlags |= kAntiAliasHQSet;
        }
    }
    io.num("undoCount", undoCount, 30);
    io.num("historyCount", historyCount, 3);
    // The default is 1 below 1 GHz and 2 otherwise; the last two arguments are the lowest and
    // highest value.
    io.num("antSpeed", antSpeed, cpuClock < 1e9 ? 1 : 2, 0, 2);
    io.num("barInfoType", barInfoType, 0, 0, 2);
    io.flag("infoColLayer", infoColLayer, false);
    io.flag("infoColHex", infoColHex, false);
    io.flag("infoUpdtPainting", infoUpdtPainting, false);
    io.num("tabletType", tabletType, 0);
    io.num("tabletFactor", tabletFactor, 3, 0, 7);
    io.num("tabletMonitor", tabletMonitor, 0, 0, 4);
    io.num("tabletOfsX", tabletOfsX, 0);
    io.num("tabletOfsY", tabletOfsY, 0);
    io.num("debugMode", debugMode, 0);
}

void AppProfile::exchangeColor(ProfileIO &io) {
    io.unlisted();
    // The array is filled before reading because each entry is passed as its own default below. A
    // missing colDlgCol03 therefore gives white, and a missing colDlgCol15 gives 0x606060.
    if (io.loading()) {
        customColors.fill(0xFFFFFF);
        customColors[15] = 0x606060;
    }
    for (int i = 0; i < 16; ++i)
        io.colour(numbered("colDlgCol%02d", i), customColors[i], customColors[i]);
    io.listed();
    io.colour("colFg", colFg, 0);
    io.colour("colBg", colBg, 0xFFFFFF);
    io.unlisted();
    // Stored as colFgDefault0 to colFgDefault2, and likewise for colBgDefault. They are unlisted
    // so that the six numbered names do not take up places in the key table.
    for (int n = 0; n < 3; ++n) {
        io.colour(numbered("%s%d", "colFgDefault", n), colFgDefault[n], 0);
        io.colour(numbered("%s%d", "colBgDefault", n), colBgDefault[n], 0xFFFFFF);
    }
    io.listed();
    // The three-valued keys keep their places in the key table under their base names.
    io.listOnly("colFgDefault");
    io.listOnly("colBgDefault");
    io.text("palPath", palPath, "");
    io.text("palFile", palFile, "");
    io.num("palOpenFilter", palOpenFilter, 1);
    io.num("palSaveFilter", palSaveFilter, 1);
    io.num("palIconW", palIconW, 16);
    io.num("palIconH", palIconH, 24);
    io.flag("palKeepSize", palKeepSize, false);
    io.flag("palHueHSV", palHueHSV, false);
}

// shapePath and methodPath fall back on userPath, so the config section must have been loaded into
// this object before.
void AppProfile::exchangeBrush(ProfileIO &io) {
    io.text("cursorFile", cursorFile, "");
    io.text("shapePath", shapePath, userPath);
    io.text("shapeFile", shapeFile, "");
    io.num("shapeFltIndex", shapeFltIndex, 0);
    io.text("methodPath", methodPath, userPath);
    io.text("methodFile", methodFile, "");
    io.flag("penGradePrev", penGradePrev, true);
    io.flag("methodAutoSave", methodAutoSave, true);
    io.flag("radiusAutoSave", radiusAutoSave, true);
    io.flag("radiusAutoSort", radiusAutoSort, true);
    io.flag("radiusCorrect", radiusCorrect, true);
    io.flag("penImgPrevClip", penImgPrevClip, true);
    io.num("brushGhostType", brushGhostType, 1, 0, 3);
    io.flag("brushGhostCenter", brushGhostCenter, true);
    io.flag("brushGhostCsrOnly", brushGhostCsrOnly, true);
    io.num("brushGhostCsrOnlyMax", brushGhostCsrOnlyMax, 400);
    io.flag("brushGhostHidePainting", brushGhostHidePainting, true);
    io.num("brushGhostCrossMax", brushGhostCrossMax, 10, 0, 100);
    io.text("lastShapeFile", lastShapeFile, "");
    io.num("lastShapeIndex", lastShapeIndex, -1);
    io.num("lastShapeIndex2", lastShapeIndex2, -1);
    io.text("lastMethodFile", lastMethodFile, "");
    io.num("lastMethodIndex", lastMethodIndex, -1);
    io.num("lastMethodIndex2", lastMethodIndex2, -1);
    io.num("lastMethodActPlace", lastMethodActPlace, -1);
    io.num("lastMethodCntPlace", lastMethodCntPlace, 0);
    // Unlike the numbered colours, these five keys are listed, so each has its own index in the
    // brush section's table.
    for (int n = 0; n < 5; ++n)
        io.num(numbered("lastMethodPlace%d", n), lastMethodPlace[n], -1);
}

void AppProfile::exchangeMaterial(ProfileIO &io) {
    io.text("tonePath", tonePath, userPath);
    io.text("toneFile", toneFile, "");
    io.num("toneFltIndex", toneFltIndex, 0);
    io.text("lastToneFile", lastToneFile, "");
    io.num("lastToneIndex", lastToneIndex, -1);
    io.text("penToneFile", penToneFile, "");
    io.text("lastPenToneFile", lastPenToneFile, "");
    io.num("lastPenToneIndex", lastPenToneIndex, -1);
    io.num("lastPenToneMode", lastPenToneMode, 1);
    io.flag("popupToneListWnd", popupToneListWnd, true);
    io.flag("popupPenToneListWnd", popupPenToneListWnd, true);
    io.text("patPath", patPath, userPath);
    io.text("patFile", patFile, "");
    io.num("patFltIndex", patFltIndex, 0);
    io.text("lastPatFile", lastPatFile, "");
    io.num("lastPatIndex", lastPatIndex, -1);
    io.flag("popupPatListWnd", popupPatListWnd, true);
    io.text("gradPath", gradPath, userPath);
    io.text("gradFile", gradFile, "");
    io.text("lastGradFile", lastGradFile, "");
    io.num("lastGradIndex", lastGradIndex, -1);
    io.flag("popupGradListWnd", popupGradListWnd, true);
    io.flag("checkOvwtPack", checkOvwtPack, true);
}

void AppProfile::exchangeTool(ProfileIO &io) {
    io.num("toolMBtnFunc", toolMBtnFunc, 2, 0, 10);
    io.num("toolWheelFunc", toolWheelFunc, 1);
    io.num("toolDragZoom", toolDragZoom, 0);
    io.num("toolBarPopup", toolBarPopup, 1);
    io.num("toolIgnoreDrag", toolIgnoreDrag, 3, 0, 32);
    io.num("toolIDLBtnShiftPaint", toolIDLBtnShiftPaint, 22);
    io.num("toolMoveRot", toolMoveRot, 0);
    io.num("toolRBtnSpuit", toolRBtnSpuit, 0);
    io.num("toolAltSpuit", toolAltSpuit, 1);
    io.num("toolPaintCtrlMove", toolPaintCtrlMove, 1);
    io.num("toolSelectAltSub", toolSelectAltSub, 1);
    io.num("toolSelectClkDel", toolSelectClkDel, 1);
    io.num("toolLBtnDragZoom", toolLBtnDragZoom, 1);
    io.num("toolCtrlAltPenSize", toolCtrlAltPenSize, 1);
    io.flag("toolListAutoAppend", toolListAutoAppend, true);
    // The tool options and the stroke presets exchange their own keys in this section. Keys they
    // list come after toolListAutoAppend, so adding one there moves the index of those that
    // follow.
    toolOptions.exchange(io);
    for (int n = 0; n < static_cast<int>(strokePresets.size()); ++n)
        strokePresets[static_cast<std::size_t>(n)].exchange(io, n);
    io.unlisted();
    // Keys toolBtnIndex00 to toolBtnIndex17, outside the key table. Row 1 starts at 1, the others
    // at 0.
    for (int row = 0; row < 18; ++row)
        io.num(numbered("toolBtnIndex%02d", row), toolBtnIndex[row], row == 1 ? 1 : 0);
    io.listed();
}

// Reads one preset again from the store, through the same section and exchange as load(), and
// leaves the other settings alone. A number out of range gives false before the store is touched;
// otherwise the preset's own exchange decides the result.
bool AppProfile::loadStrokePreset(int n) {
    if (n < 0 || n >= static_cast<int>(strokePresets.size()))
        return false;
    ProfileIO io(store_, ProfileIO::Mode::Load, kSectionNames[kTool]);
    return strokePresets[static_cast<std::size_t>(n)].exchange(io, n);
}

// Writes preset n as it is now in memory and nothing else. Unlike save(), it does not call flush()
// on the store.
bool AppProfile::saveStrokePreset(int n) {
    if (n < 0 || n >= static_cast<int>(strokePresets.size()))
        return false;
    ProfileIO io(store_, ProfileIO::Mode::Save, kSectionNames[kTool]);
    return strokePresets[static_cast<std::size_t>(n)].exchange(io, n);
}

void AppProfile::exchangeLayerSelect(ProfileIO &io) {
    io.num("layerMonotoneLM", layerMonotoneLM, 0, 0, 22);
    // Opacity here runs to 255, while the grid and guideline opacities run to 100.
    io.num("layerMonotoneOpaque", layerMonotoneOpaque, 128, 0, 255);
    io.colour("layerMonotoneColor", layerMonotoneColor, 0xFF0000);
}

void AppProfile::exchangeFont(ProfileIO &io) {
    io.text("fontFaceName", fontFaceName, "");
    io.num("fontCharSet", fontCharSet, 1);
    io.num("fontSize", fontSize, 12);
    io.num("fontSpacing", fontSpacing, 0);
    io.num("fontLeading", fontLeading, 0);
    io.num("fontBold", fontBold, 0);
    io.num("fontItalic", fontItalic, 0);
    io.num("fontVert", fontVert, 0);
    io.num("fontUseFont", fontUseFont, 0);
    io.num("fontPreview", fontPreview, 0);
    // These keys go through fontDlgRect, not the live fontWndPlacement; load() and save() copy
    // between the two, and load() does so only when the screen size matches.
    io.num("fontDlgPosX", fontDlgRect.x, 0);
    io.num("fontDlgPosY", fontDlgRect.y, 0);
    io.num("fontDlgSizeX", fontDlgRect.width, 0);
    io.num("fontDlgSizeY", fontDlgRect.height, 0);
}

void AppProfile::exchangeGrid(ProfileIO &io) {
    io.num("gridType", grid.type, 3);
    io.colour("gridColor", grid.color, 0);
    io.num("gridOpaque", grid.opaque, 10, 0, 100);
    io.num("gridLenX", grid.lenX, 100);
    io.num("gridLenY", grid.lenY, 100);
    io.num("gridDegX", grid.degX, 0);
    io.num("gridDegY", grid.degY, 0);
    io.num("gridOrgX", grid.orgX, 0);
    io.num("gridOrgY", grid.orgY, 0);
    // Checked once all the grid values are in, and only on load, so saving writes them as they
    // stand.
    if (io.loading())
        grid.validate();
    io.colour("guidelineColor", guidelineColor, 0xFF0000);
    io.num("guidelineOpaque", guidelineOpaque, 50, 1, 100);
    // Another reset done once, which relies on prfFlags having been read with the config section.
    // The first load with the bit clear replaces the stored guideline colour and opacity; the bit
    // reaches the store with the next save, and from then on the user's values are kept.
    if (io.loading() && !(prfFlags & kGuideLineSet)) {
        guidelineColor = 0xFF0000;
        guidelineOpaque = 50;
        prfFlags |= kGuideLineSet;
    }
}

} // namespace morvane
