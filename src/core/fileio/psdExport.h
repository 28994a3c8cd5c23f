#pragma once

#include "core/fileio/paperFileArgs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

class LayerList;

// The order of PSD layer records for a layer list with folders. The list keeps a folder
// before its children (row 0 is the bottom); a PSD file keeps a divider below the children
// and the folder record above them, so every folder gets both positions.
class PsdRowTable {
public:
    enum Kind : std::int32_t { kLayer = 0, kFolderStart = 1, kFolderEnd = 2 };
    struct Row {
        std::int32_t layerIndex;
        std::int32_t depth;
        std::int32_t kind;
        friend bool operator==(const Row &, const Row &) = default;
    };

    void build(const LayerList &layers);
    const std::vector<Row> &rows() const { return rows_; }
    bool hasFolders() const { return hasFolders_; }

private:
    std::vector<Row> rows_;
    bool hasFolders_ = false;
};

// The layer index of a PSD record index for the list (the record index itself when the list
// has no folders or the row does not exist).
std::int32_t psdRowToLayerIndex(std::int32_t row, const LayerList &layers);

// Option bit 0 of the PSD save: the selection is not written.
inline constexpr std::uint32_t kPsdSaveNoSelection = 0x1;
// The name of the extra channel the selection is written into; it opens as the selection.
inline constexpr const char *kPsdSelectionChannelName = "(*選択範囲)";

// Writes the paper of args as a layered PSD file at path: layers and folders, masks as extra
// channels, the composite, thumbnail, guides, resolution, current layer and name counter.
// The file is written beside path and renamed over it when complete, so a failed save
// leaves the old file as it was. Content flag 1 (layers) is required (17). level is the
// writer's compatibility level (7 writes folders). Exceptions become 6 (memory), 7 (file)
// and 4 (others).
bool savePSDSafe(const std::string &path, PaperFileArgs &args, std::int32_t level,
                 std::uint32_t options, std::int32_t &code) noexcept;
bool savePSD(const std::string &path, PaperFileArgs &args, std::int32_t level,
             std::uint32_t options, std::int32_t &code);
std::int32_t PsdSaver(const std::string &path, PaperFileArgs &args, std::int32_t level,
                      std::uint32_t options);

} // namespace morvane
