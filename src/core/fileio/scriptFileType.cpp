/*
 * Ties scripts into the file type tables: probing reads the shared header, loading hands the file
 * to the document's player, and saving sends the paper interface's recording through a
 * ScriptFileWriter. installScriptFileType must run before the tables can reach these handlers.
 */
#include "core/fileio/scriptFileType.h"

#include "core/base/messageSink.h"
#include "core/cmd/paperIF.h"
#include "core/fileio/blockFile.h"
#include "core/fileio/fileTypeDocument.h"
#include "core/fileio/fileTypeNames.h"
#include "core/fileio/fileTypeTables.h"
#include "core/fileio/paperHeader.h"
#include "core/fileio/scriptFile.h"

#include <algorithm>
#include <cstdio>

namespace morvane {

bool probePaperFile(File &file, ImageFileInfo &info) {
    std::uint8_t head[PaperHeader::kSize];
    PaperHeader header;
    if (!BlockFileReader::readExact(file, head, sizeof head) ||
        !probePaperHeaderMem(head, sizeof head, header))
        return false;
    info.bitsPerPixel = 32;
    info.colorCount = 0;
    // The header's sizes are unsigned and the info fields signed, so a width of 0x80000000 is held
    // at 0x7FFFFFFF instead of turning negative.
    info.width = static_cast<std::int32_t>(std::min<std::uint32_t>(header.width, 0x7FFFFFFF));
    info.height = static_cast<std::int32_t>(std::min<std::uint32_t>(header.height, 0x7FFFFFFF));
    info.xDpi = header.dpi;
    info.yDpi = header.dpi;
    return true;
}

bool loadScriptByType(FileTypeDocument &document, File &file, Box &) {
    return document.startPlaying(file);
}

bool saveScriptByType(FileTypeDocument &document, const std::string &path, Box, std::int32_t) {
    PaperIF *paper = document.paperInterface();
    ScriptFileWriter writer(path);
    // A document without a paper interface takes the same failure path as a failed write, with the
    // code for no data.
    const std::int32_t code = paper ? paper->saveScript(writer, 0) : BlockCode::kNoData;
    if (code == BlockCode::kOk)
        return true;
    char text[160];
    // Only the fixed text and the number go into the buffer. The path is appended as a string, so
    // its length cannot cut the message.
    std::snprintf(text, sizeof text, "保存に失敗しました！ (err=%d)\n  file=", code);
    threadSink().warning(std::string(text) + path + "\n");
    return false;
}

bool installScriptFileType() {
    return installFileTypeHandlers(FileTypeNames::kScript,
                                   {probePaperFile, loadScriptByType, saveScriptByType});
}

} // namespace morvane
