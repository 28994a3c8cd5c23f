/*
 * Translates between PSD blend keys and the program's blend modes through one table searched in
 * both directions, and tells folder records from ordinary layers and returns a PsdFile to its
 * empty state.
 */
#include "core/fileio/psdFile.h"

#include <cstring>

namespace morvane {

// Subtract ("fsub") is the key of mode 3; linear dodge ("lddg") adds as mode 9 does, so mode 2
// (add) has no key of its own.
const PsdBlendEntry psdBlendModeMap[23] = {
    {"norm", 0},  {"dark", 12}, {"lite", 13}, {"hue ", 19}, {"sat ", 20}, {"colr", 21},
    {"lum ", 22}, {"mul ", 1},  {"scrn", 4},  {"diss", 0},  {"over", 5},  {"hLit", 15},
    {"sLit", 14}, {"diff", 10}, {"smud", 11}, {"div ", 7},  {"idiv", 6},  {"lddg", 9},
    {"lbrn", 8},  {"vLit", 16}, {"lLit", 17}, {"pLit", 18}, {"fsub", 3},
};

const char psdAdjustmentKeys[10][5] = {"levl", "curv", "brit", "blnc", "hue ",
                                       "hue2", "selc", "thrs", "nvrt", "post"};

std::int32_t psdBlendModeOfKey(const std::uint8_t key[4]) {
    // Exactly four bytes are compared because a raw key from a file has no terminating zero.
    for (const PsdBlendEntry &entry : psdBlendModeMap)
        if (std::memcmp(entry.key, key, 4) == 0)
            return entry.mode;
    return -1;
}

const char *psdKeyOfBlendMode(std::int32_t mode) {
    if (mode == 2)
        return "lddg";
    // The first match wins, so table order matters: mode 0 gives "norm", and a "diss" layer, also
    // read as 0, is written back as "norm".
    for (const PsdBlendEntry &entry : psdBlendModeMap)
        if (entry.mode == mode)
            return entry.key;
    return "    ";
}

bool PsdLayerRec::isFolderMarker() const {
    // Each kind counts only when its flag bit says the record held it; a dividerKind of 3 is not a
    // marker.
    return ((recordFlags & PsdRecordFlag::kSectionKind) && sectionKind == 2) ||
           ((recordFlags & PsdRecordFlag::kDividerKind) && dividerKind >= 0 && dividerKind <= 2);
}

void PsdFile::resetState() {
    flags = 0;
    lastError = 0;
    fileCause = FileCause::None;
    sections = {};
    headerCopy = {};
    resolutionCopy = {};
    width = height = 0;
    colorChannels = channelCount = depth = 0;
    colorMode = 3;
    layerCount = 0;
    hResolution = vResolution = 0;
    quickMaskChannel = -1;
    quickMaskEmpty = 1;
    targetLayer = -1;
    layerIdSeed = -1;
    channelDataStart = 0;
    unmatchedMarkers = 0;
    resources.clear();
    layers.clear();
    folders.clear();
    imageChannels.clear();
    imageCompression = -1;
    imageDataStart = 0;
    imageDataLength = 0;
    writerLevel = 7;
    writerOption = 0;
}

void PsdFile::close() {
    // The open bit must be tested before resetState clears flags.
    if (flags & PsdFlag::kOpen)
        file.abort();
    resetState();
    // saveTo can work on a caller's file, so io returns to the embedded one.
    io = &file;
    path.clear();
}

} // namespace morvane
