/*
 * Moves a group of settings between the members of ExtProfile and an ini file in the profile
 * folder, one section at a time. locateFile has to set the path first, because loading, saving and
 * updating all work on it and give up when no file is there. Loading brings many numbers into
 * range and converts brush corrections from older files, using the version read with the config
 * section. Saving starts from the file's present contents and puts the members over them.
 * updateFromNewer compares versions and replaces the file as a whole.
 */
#include "gui/settings/extProfile.h"

#include "core/base/appServices.h"
#include "core/base/messageSink.h"
#include "core/base/pathUtil.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/iniFile_p.h"
#include "platform/file.h"
#include "platform/replaceFile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

namespace morvane {

namespace {

// The position is the section index used by sectionName, by the load and save methods and by the
// rows of kKeys, so both tables must keep the same order.
constexpr std::array<const char *, 4> kSections = {"config", "view", "tool", "brush"};

const std::array<std::vector<const char *>, 4> kKeys = {{
    {"appVersion", "maxVersion", "fileVersion", "saveTime", "regShellFileType", "paperMaxW",
     "paperMaxH", "paperAutoFocus", "paperAltMenuFocus", "eachToneFile"},
    {"openAutoReduce", "openAutoZoom", "prevRotCenter0", "prevRotFlipLR", "transformDragPrev",
     "drawGridGuideType"},
    {"toolLHoldPopup", "toolBoxDockable", "gradateFg2Bg", "areaZoomDragMin", "showMaskIndex",
     "layerDblClk", "selectDblClk", "layerBtnPermutation", "selectBtnPermutation"},
    {"brushRadiusMax",
     "brushPrevSizeMax",
     "brushCacheType",
     "brushGhostMax",
     "brushGhostIgnorePeriod",
     "brushGhostIgnoreSizeMouse",
     "brushGhostIgnoreSizeTablet",
     "keyOpaqueWait",
     "mouseAdjustX",
     "mouseAdjustY",
     "mouseAdjustRevX",
     "mouseAdjustRevY",
     "tabletAdjustX",
     "tabletAdjustY",
     "tabletAdjustRevX",
     "tabletAdjustRevY",
     "tabletPrsMapMin",
     "tabletPrsMapMax",
     "tabletLinearTransX",
     "tabletLinearTransY"},
}};

// Reads and writes one section's values of the ini file; a missing value keeps the member.
struct Section {
    // Just one of the two is set: in for num, flag and text, out for put. Calling a method of the
    // other direction would dereference null.
    const IniFile *in = nullptr;
    IniFile *out = nullptr;
    const char *name;

    void num(const char *key, std::int32_t &v) const { v = in->intValue(name, key, v); }
    // The clamp also covers the member's own value when the key is missing, so the result lies
    // within lo..hi in either case.
    void num(const char *key, std::int32_t &v, std::int32_t lo, std::int32_t hi) const {
        v = std::clamp(in->intValue(name, key, v), lo, hi);
    }
    void flag(const char *key, bool &v) const { v = in->intValue(name, key, v ? 1 : 0) != 0; }
    // Unlike the numbers, a missing text empties the member; a longer one is cut to 511 bytes.
    void text(const char *key, std::string &v) const {
        v = in->value(name, key).value_or(std::string()).substr(0, 511);
    }
    void put(const char *key, std::int32_t v) const { out->setValue(name, key, std::to_string(v)); }
    void put(const char *key, const std::string &v) const { out->setValue(name, key, v); }
};

// Reverses packVersion: 0x000945 becomes "0.9.69".
std::string versionText(std::int32_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%d.%d", (v >> 16) & 255, (v >> 8) & 255, v & 255);
    return buf;
}

std::int64_t now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

void report(const std::string &line) {
    writeLog(line);
    logTrace(line);
}

} // namespace

// Packs one byte per part so that versions compare as plain integers: "0.9.69" gives 9 * 256 + 69
// = 0x000945. Text without all three numbers gives 0, which callers treat as no version.
std::int32_t packVersion(const std::string &text) {
    int a = 0, b = 0, c = 0;
    if (std::sscanf(text.c_str(), "%d.%d.%d", &a, &b, &c) != 3)
        return 0;
    return (a & 255) << 16 | (b & 255) << 8 | (c & 255);
}

// saveTime copies loadTime, so loadTime must be declared before it in the class: members are
// initialised in declaration order.
ExtProfile::ExtProfile(AppProfile &p) : profile(p), loadTime(now()), saveTime(loadTime) {}

std::string ExtProfile::sectionName(int index) const {
    return index >= 0 && index < 4 ? kSections[index] : "";
}

std::string ExtProfile::keyName(int section, int key) const {
    if (section < 0 || section >= 4 || key < 0 || key >= static_cast<int>(kKeys[section].size()))
        return {};
    return kKeys[section][key];
}

bool ExtProfile::fileExists() const {
    return classifyPath(path) == kPathFile;
}

// path is set even when the result is false, so a file that appears there later is found without
// another call.
bool ExtProfile::locateFile() {
    path = joinPath(profile.prfPath, kFileName);
    return fileExists();
}

// Loads the file afresh on each call and returns the stored text, which can differ from the
// members until save has run.
std::string ExtProfile::readString(int section, int key) const {
    IniFile ini;
    if (!ini.load(path))
        return {};
    return ini.value(sectionName(section), keyName(section, key)).value_or(std::string());
}

bool ExtProfile::load() {
    IniFile ini;
    if (!fileExists() || !ini.load(path)) {
        report("-ExtProfile::load: no file.\n");
        return false;
    }
    loadTime = now();
    // The config section goes first because loadBrush decides on its conversion by the maxVersion
    // read here.
    loadConfig(ini);
    loadView(ini);
    loadTool(ini);
    loadBrush(ini);
    report(" ExtProfile::load: done. (file=" + path + ")\n");
    return true;
}

bool ExtProfile::save() {
    IniFile ini;
    // The existing file is read before the members are put into it, and a missing file is not
    // created.
    if (!fileExists() || !ini.load(path)) {
        report("-ExtProfile::save: no file.\n");
        return false;
    }
    // Taken before saveConfig, which formats this time into the file.
    saveTime = now();
    saveConfig(ini);
    saveView(ini);
    saveTool(ini);
    saveBrush(ini);
    if (!ini.save(path))
        return false;
    report("ExtProfile::save: done. (file=" + path + ")\n");
    return true;
}

void ExtProfile::loadConfig(const IniFile &ini) {
    const Section s{&ini, nullptr, kSections[0]};
    const auto version = [&](const char *key) {
        return packVersion(ini.value(s.name, key).value_or(std::string()));
    };
    appVersion = version("appVersion");
    maxVersion = version("maxVersion");
    // A file without a readable maxVersion is judged by its appVersion; if that is unreadable too,
    // the 0 keeps loadBrush from converting anything.
    if (maxVersion == 0)
        maxVersion = appVersion;
    fileVersion = version("fileVersion");
    s.num("paperMaxW", paperMaxW);
    s.num("paperMaxH", paperMaxH);
    paperMaxW = std::clamp(paperMaxW, 4000, 20000);
    paperMaxH = std::clamp(paperMaxH, 4000, 20000);
    s.flag("paperAutoFocus", paperAutoFocus);
    // A separate working value: saveConfig writes paperAutoFocus, so changes to this one are not
    // stored.
    paperAutoFocusNow = paperAutoFocus;
    s.flag("paperAltMenuFocus", paperAltMenuFocus);
    s.num("regShellFileType", regShellFileType);
    s.flag("eachToneFile", eachToneFile);
}

void ExtProfile::loadView(const IniFile &ini) {
    const Section s{&ini, nullptr, kSections[1]};
    s.flag("openAutoReduce", openAutoReduce);
    s.flag("openAutoZoom", openAutoZoom);
    s.flag("prevRotCenter0", prevRotCenter0);
    s.flag("prevRotFlipLR", prevRotFlipLR);
    s.num("transformDragPrev", transformDragPrev, 0, 2);
    s.num("drawGridGuideType", drawGridGuideType);
}

void ExtProfile::loadTool(const IniFile &ini) {
    const Section s{&ini, nullptr, kSections[2]};
    s.num("toolLHoldPopup", toolLHoldPopup, 0, 20);
    s.flag("toolBoxDockable", toolBoxDockable);
    s.flag("gradateFg2Bg", gradateFg2Bg);
    s.num("areaZoomDragMin", areaZoomDragMin, 0, 100);
    s.flag("showMaskIndex", showMaskIndex);
    s.flag("layerDblClk", layerDblClk);
    s.flag("selectDblClk", selectDblClk);
    s.text("layerBtnPermutation", layerBtnPermutation);
    s.text("selectBtnPermutation", selectBtnPermutation);
}

void ExtProfile::loadBrush(const IniFile &ini) {
    const Section s{&ini, nullptr, kSections[3]};
    s.num("brushRadiusMax", brushRadiusMax, 200, 1600);
    s.num("brushPrevSizeMax", brushPrevSizeMax, 100, 1000);
    s.num("brushCacheType", brushCacheType, 0, 1);
    s.num("brushGhostMax", brushGhostMax, 512, 4096);
    s.num("brushGhostIgnorePeriod", brushGhostIgnorePeriod, 10, 1000);
    s.num("brushGhostIgnoreSizeMouse", brushGhostIgnoreSizeMouse, 0, 1000);
    s.num("brushGhostIgnoreSizeTablet", brushGhostIgnoreSizeTablet, 0, 1000);
    s.num("keyOpaqueWait", keyOpaqueWait, 0, 20);
    // The pairs carry pointers to the members, so the loop limits each correction to -20..20 in
    // place, before any conversion of older values below.
    for (auto [key, v] : {std::pair{"mouseAdjustX", &mouseAdjustX},
                          {"mouseAdjustY", &mouseAdjustY},
                          {"mouseAdjustRevX", &mouseAdjustRevX},
                          {"mouseAdjustRevY", &mouseAdjustRevY},
                          {"tabletAdjustX", &tabletAdjustX},
                          {"tabletAdjustY", &tabletAdjustY},
                          {"tabletAdjustRevX", &tabletAdjustRevX},
                          {"tabletAdjustRevY", &tabletAdjustRevY}})
        s.num(key, *v, -20, 20);
    s.text("tabletLinearTransX", tabletLinearTransX);
    s.text("tabletLinearTransY", tabletLinearTransY);
    // Files written before 0.9.69 stored the corrections with the other sign and the tablet's
    // reverse correction relative to the forward one.
    if (maxVersion != 0 && maxVersion < 0x000945) {
        mouseAdjustX = -mouseAdjustX;
        mouseAdjustY = -mouseAdjustY;
        mouseAdjustRevX = -mouseAdjustRevX;
        mouseAdjustRevY = -mouseAdjustRevY;
        // The tablet's forward values keep their sign and are added to the reverse ones: forward 5
        // and stored reverse -3 give reverse 2.
        tabletAdjustRevX += tabletAdjustX;
        tabletAdjustRevY += tabletAdjustY;
        // Only a period of exactly 50 is moved to 40; other values from an older file stay.
        if (brushGhostIgnorePeriod == 50)
            brushGhostIgnorePeriod = 40;
    }
    s.num("tabletPrsMapMin", tabletPrsMapMin);
    s.num("tabletPrsMapMax", tabletPrsMapMax);
    // The pressure map always spans at least 128 levels and ends at 1024 at most.
    tabletPrsMapMin = std::clamp(tabletPrsMapMin, 0, 768);
    // A maximum too close to the minimum is pushed up: 300 and 350 give 300 and 428. Stored values
    // of 900 and 500 give 768 and 896, since the minimum is limited first; that limit keeps a
    // pushed maximum below 1024.
    tabletPrsMapMax = tabletPrsMapMax < tabletPrsMapMin + 128 ? tabletPrsMapMin + 128
                                                              : std::min(tabletPrsMapMax, 1024);
    tabletPrsMapMin = std::min(tabletPrsMapMin, tabletPrsMapMax - 128);
}

// fileVersion is not written here, because it belongs to the file's template and is what
// updateFromNewer compares.
void ExtProfile::saveConfig(IniFile &ini) const {
    const Section s{nullptr, &ini, kSections[0]};
    s.put("appVersion", versionText(kProgramVersion));
    // A file once written by a later version keeps that version's mark.
    if (maxVersion <= kProgramVersion)
        s.put("maxVersion", versionText(kProgramVersion));
    // Starts empty so that a failed time conversion stores an empty text instead of undefined
    // bytes.
    char stamp[64] = "";
    const std::time_t t = static_cast<std::time_t>(saveTime);
    std::tm local{};
    if (::localtime_r(&t, &local))
        std::strftime(stamp, sizeof stamp, "%Y/%m/%d-%H:%M:%S", &local);
    s.put("saveTime", std::string(stamp));
    s.put("regShellFileType", regShellFileType);
    s.put("paperMaxW", paperMaxW);
    s.put("paperMaxH", paperMaxH);
    s.put("paperAutoFocus", paperAutoFocus ? 1 : 0);
    s.put("paperAltMenuFocus", paperAltMenuFocus ? 1 : 0);
    s.put("eachToneFile", eachToneFile ? 1 : 0);
}

void ExtProfile::saveView(IniFile &ini) const {
    const Section s{nullptr, &ini, kSections[1]};
    s.put("openAutoReduce", openAutoReduce ? 1 : 0);
    s.put("openAutoZoom", openAutoZoom ? 1 : 0);
    s.put("prevRotCenter0", prevRotCenter0 ? 1 : 0);
    s.put("prevRotFlipLR", prevRotFlipLR ? 1 : 0);
    s.put("transformDragPrev", transformDragPrev);
    s.put("drawGridGuideType", drawGridGuideType);
}

// The permutation texts go back as they were loaded, without being parsed or checked here.
void ExtProfile::saveTool(IniFile &ini) const {
    const Section s{nullptr, &ini, kSections[2]};
    s.put("toolLHoldPopup", toolLHoldPopup);
    s.put("toolBoxDockable", toolBoxDockable ? 1 : 0);
    s.put("gradateFg2Bg", gradateFg2Bg ? 1 : 0);
    s.put("areaZoomDragMin", areaZoomDragMin);
    s.put("showMaskIndex", showMaskIndex ? 1 : 0);
    s.put("layerDblClk", layerDblClk ? 1 : 0);
    s.put("selectDblClk", selectDblClk ? 1 : 0);
    s.put("layerBtnPermutation", layerBtnPermutation);
    s.put("selectBtnPermutation", selectBtnPermutation);
}

// Corrections are written in the converted form, so the version mark from saveConfig has to go
// into the same file; with an old mark the next loadBrush would convert them again.
void ExtProfile::saveBrush(IniFile &ini) const {
    const Section s{nullptr, &ini, kSections[3]};
    s.put("brushRadiusMax", brushRadiusMax);
    s.put("brushPrevSizeMax", brushPrevSizeMax);
    s.put("brushCacheType", brushCacheType);
    s.put("brushGhostMax", brushGhostMax);
    s.put("brushGhostIgnorePeriod", brushGhostIgnorePeriod);
    s.put("brushGhostIgnoreSizeMouse", brushGhostIgnoreSizeMouse);
    s.put("brushGhostIgnoreSizeTablet", brushGhostIgnoreSizeTablet);
    s.put("keyOpaqueWait", keyOpaqueWait);
    s.put("mouseAdjustX", mouseAdjustX);
    s.put("mouseAdjustY", mouseAdjustY);
    s.put("mouseAdjustRevX", mouseAdjustRevX);
    s.put("mouseAdjustRevY", mouseAdjustRevY);
    s.put("tabletAdjustX", tabletAdjustX);
    s.put("tabletAdjustY", tabletAdjustY);
    s.put("tabletAdjustRevX", tabletAdjustRevX);
    s.put("tabletAdjustRevY", tabletAdjustRevY);
    s.put("tabletPrsMapMin", tabletPrsMapMin);
    s.put("tabletPrsMapMax", tabletPrsMapMax);
    s.put("tabletLinearTransX", tabletLinearTransX);
    s.put("tabletLinearTransY", tabletLinearTransY);
}

// Needs a preceding load, which supplies the fileVersion to compare. The whole file is replaced,
// stored settings included, while the members stay as they are, so a later save puts their values
// into the new file.
bool ExtProfile::updateFromNewer(const std::string &folder) {
    if (!fileExists())
        return false;
    const std::string source = joinPath(folder, kFileName);
    if (classifyPath(source) != kPathFile || source == path)
        return false;
    IniFile templ;
    if (!templ.load(source))
        return false;
    const std::int32_t version =
        packVersion(templ.value("config", "fileVersion").value_or(std::string()).substr(0, 255));
    // A source with no readable version, or the same or a lower one, changes nothing: over 0.9.69
    // (0x000945), 0.9.70 (0x000946) is taken and a second 0.9.69 is not.
    if (version == 0 || version <= fileVersion)
        return false;
    // Replace through a file beside the target so a failed copy leaves the old file.
    return replaceFile(path, [&](File &out) {
        File in(source, File::ModeRead | File::ShareDenyWrite);
        char buffer[65536];
        // Copies in blocks of up to 65536 bytes and stops when read returns 0, writing just the n
        // bytes received so that a short last block adds no stale data.
        while (const std::size_t n = in.read(buffer, sizeof buffer))
            out.write(buffer, n);
        return true;
    });
}

} // namespace morvane
