#pragma once

#include "core/fileio/imageFileInfo.h"
#include "core/fileio/paperFileArgs.h"
#include "core/fileio/psdFile.h"

#include <cstdint>
#include <string>

namespace morvane {

class BMP;
class BMPIF;
class File;

// Reads a PSD file into the new paper of args (content flag 1 required, 17): its size and
// resolution, a layer or folder per record (one layer "[背景]" from the composite when there
// are none), masks from the extra channels, the current layer, the name counter and the
// guides. Errors in single layers or masks are warned about and the paper keeps what was
// read; the load still succeeds. Exceptions become 6 (memory), 7 (file) and 4 (others).
bool loadPsdSafe(const std::string &path, PaperFileArgs &args, std::int32_t &code) noexcept;
bool loadPsd(const std::string &path, PaperFileArgs &args, std::int32_t &code);

// The text of a failed load by kind (code - 2 for codes 2 to 11).
std::string psdLoadMessage(std::int32_t code, std::int32_t kind);
// The warning shown for a failed load with the code.
std::string psdLoadFailureText(std::int32_t code);

// What the open-file probe and the preview ask of a PSD file.
bool getPsdType(const std::string &path, ImageFileInfo &info) noexcept;
bool getPsdType(const std::string &path, PsdInfo &info) noexcept;
bool getPsdThumbnail(const std::string &path, BMP &image, ImageFileInfo &info,
                     std::int32_t &code) noexcept;
bool getPsdImage(const std::string &path, BMPIF &image, ImageFileInfo &info,
                 std::int32_t &code) noexcept;

} // namespace morvane
