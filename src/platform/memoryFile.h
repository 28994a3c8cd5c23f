#pragma once

#include "platform/file.h"

#include <cstddef>
#include <cstdint>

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

} // namespace morvane
