#pragma once

#include <cstdint>
#include <string>

namespace morvane {

class CZarelDoc;
class File;

// A document's files: reading one by its type, writing it by the type of the target with
// backup generations, the Save As dialogs, the unsaved state after a save, and the size and
// time of the file last read or written, which tell when another program changed it.
class DocFileIO {
public:
    explicit DocFileIO(CZarelDoc &doc) : doc_(doc) {}

    // Reads a file by its type into the document (a script starts playing); the path and
    // title follow. False (nothing kept) when the file cannot be opened.
    bool OnOpenDocument(const std::string &path);
    // The type dispatch of a read or a write: 0, 16 load failed, 17 save failed, 18 no type,
    // 5, 6, 4, 8 exceptions; type receives the file type.
    std::int32_t loadFile(File &file, std::int32_t &type);
    // Writes the document as the type of target into writeTo.
    std::int32_t saveFile(const std::string &target, const std::string &writeTo,
                          std::int32_t &type);
    bool DoSave(const std::string &path, bool replace);
    bool saveRoutine(const std::string &path, bool replace, bool scriptMode);
    bool paperSaveAsDialog(const std::string &proposal, std::string &chosen);
    bool scriptSaveDialog(const std::string &proposal, std::string &chosen);
    bool postSaveModified(std::int32_t type, std::uint32_t bitsBefore);
    // True when the file was changed by another program and the user wants it reopened.
    bool checkExternalChange();
    static bool fileExists(const std::string &path);

    bool loadedFromFile = false;
    bool savedToFile = false;
    std::uint64_t fileSize = 0;
    std::int64_t fileTime = 0;

private:
    CZarelDoc &doc_;
};

} // namespace morvane
