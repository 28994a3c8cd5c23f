/*
 * Each class creates an anonymous memfd and opens it again through /proc/self/fd, so a File can
 * work on memory by path. The objects own both handles, and a failure at any step leaves file_
 * unopened, which is what isOpen reports.
 */
#include "platform/memoryFile.h"

#include "platform/fileException.h"

#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace morvane {

MemoryFile::MemoryFile(const std::uint8_t *data, std::size_t size)
    : fd_(::memfd_create("morvane", MFD_CLOEXEC)) {
    if (fd_ < 0)
        return;
    std::size_t written = 0;
    // write may take fewer bytes than asked, so each round continues after those already written.
    while (written < size) {
        const ssize_t n = ::write(fd_, data + written, size - written);
        if (n <= 0)
            return;
        written += static_cast<std::size_t>(n);
    }
    file_.open("/proc/self/fd/" + std::to_string(fd_), File::ModeRead);
}

MemoryFile::~MemoryFile() {
    file_.abort();
    if (fd_ >= 0)
        ::close(fd_);
}

ScratchFile::ScratchFile() : fd_(::memfd_create("morvane-scratch", MFD_CLOEXEC)) {
    if (fd_ >= 0)
        file_.open("/proc/self/fd/" + std::to_string(fd_), File::ModeReadWrite);
}

ScratchFile::~ScratchFile() {
    file_.abort();
    if (fd_ >= 0)
        ::close(fd_);
}

std::vector<std::uint8_t> ScratchFile::bytes() {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(file_.length()));
    // Reading moves the position shared with the writer; a full read leaves it at the end again.
    file_.seekToBegin();
    if (file_.read(out.data(), out.size()) != out.size())
        throw FileException(FileCause::Generic, 0, file_.path());
    return out;
}

} // namespace morvane
