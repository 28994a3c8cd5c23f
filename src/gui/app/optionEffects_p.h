#pragma once

#include <cstdint>
#include <string>

namespace morvane {

class AppProfile;
class ExtProfile;

// The settings the canvas views read (display, tools, grid), copied from the profiles: at
// start-up and again after the options sheet stored new ones.
void publishViewSettings(const AppProfile &profile, const ExtProfile &ext);
// The settings the documents read (undo, backups, saving).
void publishDocSettings(const AppProfile &profile);

// The settings whose change the frame acts on after the options sheet, as they were before it.
struct OptionSnapshot {
    std::int32_t undoCount = 0;
    bool useAntiAlias = false;
    bool useAntiAliasHQ = false;
    std::int32_t antSpeed = 0;
    std::uint32_t docBgCol = 0;
    std::string prfPath;
    bool toolListAutoAppend = false;
    bool penImgPrevClip = false;
    bool brushGhostCenter = false;
    std::int32_t brushGhostType = 0;
    std::int32_t brushGhostCrossMax = 0;
    std::int32_t regShellFileType = 0;

    static OptionSnapshot of(const AppProfile &profile, const ExtProfile &ext);
};

} // namespace morvane
