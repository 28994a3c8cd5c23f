#pragma once

#include "core/fileio/fileTypeTables.h"

namespace morvane {

// The PSD entries of the file-type tables, for installFileTypeHandlers at start-up: the
// probe reads the header and sections, the loader opens the file as a paper through the
// document's PSD load command, the saver has the document save its paper as PSD.
FileTypeHandlers psdFileTypeHandlers();

bool probePsdFile(File &file, ImageFileInfo &info);

} // namespace morvane
