#pragma once

#include "core/base/appLimits.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

class File;

// One entry of the new-paper dialog's list: a size in its unit with its name and identity.
// Ids: 0..14 built-in sizes, 15 the user entry (the size last typed), 128..254 presets the
// user registered, 255 a separator. A default entry is a separator.
struct PaperPreset : NewPaperParams {
    std::string name;
    std::int32_t id = 255;
};

inline constexpr std::int32_t kUserPresetId = 15;
inline constexpr std::int32_t kSeparatorId = 255;
inline constexpr std::int32_t kFirstRegisteredId = 128;
inline constexpr const char *kPresetSeparatorText = "-----------------";

// A built-in size: the fields of a preset but its id, which is its row.
struct BuiltInPaperSize {
    std::int32_t unit;
    std::int32_t dpi;
    float width;
    float height;
    const char *name;
};

// The sixteen built-in sizes, row = id; the last is the user entry.
extern const std::array<BuiltInPaperSize, 16> kPaperSizePresets;
// The rows of the twenty slots of the built-in list, 255 marking a separator.
extern const std::array<std::uint8_t, 20> kPaperPresetSlotMap;

// The list of the new-paper dialog, in the order shown. Lookups search from the front and the
// first entry with the wanted id wins.
class PaperPresetList {
public:
    std::vector<PaperPreset> entries;

    // Exactly the twenty built-in slots: the sizes with separators between their groups and
    // the user entry last.
    void fillBuiltIn();
    // Copies the size and name of the first entry with id into out (its id stays) and returns
    // the entry's index; -1 when there is none.
    std::int32_t findById(std::int32_t id, PaperPreset &out) const;
    std::int32_t indexOf(std::int32_t id) const;
    // Inserts a clamped copy of preset as a newly numbered user preset behind the others (the
    // first one behind a new separator before the last separator) and returns its index with
    // its id in newId; -1 when the list is empty or the user range is full.
    std::int32_t addUserPreset(const PaperPreset &preset, std::int32_t &newId);
    // Removes the first entry with id (never the user entry) and merges the separators it
    // leaves side by side; the removed index, or -1.
    std::int32_t removeById(std::int32_t id);
    // Keeps one separator of every run of separators; how many entries went.
    std::int32_t mergeSeparators();
};

// The preset file ("PGST"): a 24-byte header and one 48-byte record per entry, separators
// included, little-endian, names in CP932 of at most 31 bytes. Results are codes of the object
// and file error table; neither lets an exception out.
// Writes at the file's position with the selection index of the dialog's list; 41 when the
// list holds nothing but separators.
std::int32_t writePaperPresets(File &file, const PaperPresetList &list, std::int32_t selection);
// Replaces the list by the file's entries, each clamped, and gives the stored selection; on
// any failure (13 short, 32 tag, 3 empty, 41 record size, 40 byte count) the list and the
// selection are unchanged.
std::int32_t readPaperPresets(File &file, PaperPresetList &list, std::int32_t &selection);

// The preset file in a folder: "paparSettings.pgs".
std::string paperPresetPath(const std::string &folder);

} // namespace morvane
