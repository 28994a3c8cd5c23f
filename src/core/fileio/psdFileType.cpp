/*
 * Fits PSD probing, loading and saving to the file-type tables' handler signatures; each handler
 * passes on only a path, never the open file's contents.
 */
#include "core/fileio/psdFileType.h"

#include "core/fileio/fileTypeDocument.h"
#include "core/fileio/psdImport.h"
#include "platform/file.h"

namespace morvane {

namespace {

bool loadPsdByType(FileTypeDocument &document, File &file, Box &out) {
    // The PSD reader opens the file by its path itself.
    if (!document.cmdGlobalBegin() || !document.cmdLoadPsd(file.path()))
        return false;
    ImageFileInfo info;
    // The load has already succeeded, so a failed summary read still returns true and leaves out
    // as the caller set it.
    if (getPsdType(file.path(), info))
        out = {0, 0, info.width, info.height};
    return true;
}

// The box and the integer are ignored: neither reaches the document's save.
bool savePsdByType(FileTypeDocument &document, const std::string &path, Box, std::int32_t) {
    return document.savePsd(path);
}

} // namespace

bool probePsdFile(File &file, ImageFileInfo &info) {
    return getPsdType(file.path(), info);
}

FileTypeHandlers psdFileTypeHandlers() {
    return {probePsdFile, loadPsdByType, savePsdByType};
}

} // namespace morvane
