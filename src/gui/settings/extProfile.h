#pragma once

#include <cstdint>
#include <string>

namespace morvane {

class AppProfile;
class IniFile;

// Base of the settings kept in an ini file: the file's path and the section and key tables.
class IniProfile {
public:
    virtual ~IniProfile() = default;
    virtual bool save() { return false; }
    virtual bool load() = 0;
    virtual std::string sectionName(int index) const = 0;
    virtual std::string keyName(int section, int key) const = 0;

    std::string path;
};

// Packs "a.b.c" into (a & 255) << 16 | (b & 255) << 8 | (c & 255); 0 unless the text holds
// three numbers.
std::int32_t packVersion(const std::string &text);

// The extended settings in "extend64.ini" in the profile folder: limits, tuning values and
// a few switches, with the versions of the program that wrote the file. The file is never
// created by the program: a template is installed from the program folder.
class ExtProfile : public IniProfile {
public:
    static constexpr const char *kFileName = "extend64.ini";
    static constexpr std::int32_t kProgramVersion = 0x010601; // 1.6.1

    explicit ExtProfile(AppProfile &profile);

    // Points the path at the profile folder's file; true when it exists.
    bool locateFile();
    bool load() override;
    bool save() override;
    // Copies the folder's template over the profile's file when its fileVersion is newer than
    // the loaded one; true when it did.
    bool updateFromNewer(const std::string &folder);
    // The value of a key, empty when missing.
    std::string readString(int section, int key) const;
    std::string sectionName(int index) const override;
    std::string keyName(int section, int key) const override;

    AppProfile &profile;
    std::int64_t loadTime = 0;
    std::int64_t saveTime = 0;
    std::int32_t appVersion = 0;
    std::int32_t maxVersion = 0;
    std::int32_t fileVersion = 0;

    // config
    std::int32_t regShellFileType = 0;
    std::int32_t paperMaxW = 12000;
    std::int32_t paperMaxH = 12000;
    bool paperAutoFocus = true;
    bool paperAutoFocusNow = true; // the run-time twin that the program switches
    bool paperAltMenuFocus = false;
    bool eachToneFile = false;
    // view
    bool openAutoReduce = true;
    bool openAutoZoom = false;
    bool prevRotCenter0 = true;
    bool prevRotFlipLR = true;
    std::int32_t transformDragPrev = 1;
    std::int32_t drawGridGuideType = 0;
    // tool
    std::int32_t toolLHoldPopup = 4;
    bool toolBoxDockable = false;
    bool gradateFg2Bg = false;
    std::int32_t areaZoomDragMin = 20;
    bool showMaskIndex = true;
    bool layerDblClk = true;
    bool selectDblClk = true;
    std::string layerBtnPermutation;
    std::string selectBtnPermutation;
    // brush
    std::int32_t brushRadiusMax = 500;
    std::int32_t brushPrevSizeMax = 1000;
    std::int32_t brushCacheType = 1;
    std::int32_t brushGhostMax = 1024;
    std::int32_t brushGhostIgnorePeriod = 40;
    std::int32_t brushGhostIgnoreSizeMouse = 80;
    std::int32_t brushGhostIgnoreSizeTablet = 40;
    std::int32_t keyOpaqueWait = 5;
    std::int32_t mouseAdjustX = 0, mouseAdjustY = 0, mouseAdjustRevX = 0, mouseAdjustRevY = 0;
    std::int32_t tabletAdjustX = 0, tabletAdjustY = 0, tabletAdjustRevX = 0, tabletAdjustRevY = 0;
    std::int32_t tabletPrsMapMin = 0;
    std::int32_t tabletPrsMapMax = 1024;
    std::string tabletLinearTransX;
    std::string tabletLinearTransY;

private:
    void loadConfig(const IniFile &ini);
    void loadView(const IniFile &ini);
    void loadTool(const IniFile &ini);
    void loadBrush(const IniFile &ini);
    void saveConfig(IniFile &ini) const;
    void saveView(IniFile &ini) const;
    void saveTool(IniFile &ini) const;
    void saveBrush(IniFile &ini) const;
    bool fileExists() const;
};

} // namespace morvane
