#pragma once

#include "platform/file.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane {

// Bytes held in memory (an anonymous memory file), opened for reading as a File, so that
// the readers of files can read blocks that arrive inside a command or a buffer.
class MemoryFile {
public:
    MemoryFile(const std::uint8_t *data, std::size_t size);
    ~MemoryFile();
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    // False when the memory file could not be made or filled.
    bool isOpen() const { return file_.isOpen(); }
    File &file() { return file_; }

private:
    int fd_;
    File file_;
};

// An empty memory file open for reading and writing, for writers whose output is wanted as
// bytes (a block that travels inside a command or on the clipboard).
class ScratchFile {
public:
    ScratchFile();
    ~ScratchFile();
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;

    // False when the memory file could not be made.
    bool isOpen() const { return file_.isOpen(); }
    File &file() { return file_; }
    // Everything written so far; throws FileException when it cannot be read back.
    std::vector<std::uint8_t> bytes();

private:
    int fd_;
    File file_;
};

} // namespace morvane
