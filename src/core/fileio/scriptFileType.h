#pragma once

#include "core/base/box.h"
#include "core/fileio/imageFileInfo.h"

#include <cstdint>
#include <string>

namespace morvane {

class File;
class FileTypeDocument;

// The file type entry of scripts (index 6): scripts open by playing them and save the
// document's recording.

// Reads the 72-byte "PAPR" header that paper and script files start with: 32 bits per pixel,
// no palette, the paper's size and dpi. False for a header this program cannot read.
bool probePaperFile(File &file, ImageFileInfo &info);
// Opens a script by starting to play it into the document.
bool loadScriptByType(FileTypeDocument &document, File &file, Box &out);
// Saves the document's recording as a script at path; a failure is shown as a warning.
bool saveScriptByType(FileTypeDocument &document, const std::string &path, Box paperRect,
                      std::int32_t typeIndex);
// Puts the three into the file type tables.
bool installScriptFileType();

} // namespace morvane
