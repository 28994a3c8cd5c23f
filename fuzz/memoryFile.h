#pragma once

#include "platform/file.h"
#include "quietSink.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvane {

// The fuzz input as an open File, kept in memory (memfd) rather than on the disk.
class MemoryFile {
public:
    MemoryFile(const std::uint8_t *data, std::size_t size) : fd_(::memfd_create("fuzz", 0)) {
        if (fd_ < 0 || ::write(fd_, data, size) != static_cast<ssize_t>(size))
            return;
        file_.open("/proc/self/fd/" + std::to_string(fd_), File::ModeRead);
    }
    ~MemoryFile() {
        file_.abort();
        if (fd_ >= 0)
            ::close(fd_);
    }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    bool isOpen() const { return file_.isOpen(); }
    File &file() { return file_; }

private:
    int fd_;
    File file_;
};

// One fuzz input: the quiet sink installed and the bytes as an open file.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : scope_(quiet()), memory_(data, size) {}
    bool isOpen() const { return memory_.isOpen(); }
    File &file() { return memory_.file(); }

private:
    static QuietSink &quiet() {
        static QuietSink sink;
        return sink;
    }
    ThreadSinkScope scope_;
    MemoryFile memory_;
};

// Images larger than this are not decoded: the fuzzer looks for faults, not for memory.
inline bool smallEnough(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width * height <= 4'000'000;
}

} // namespace morvane
