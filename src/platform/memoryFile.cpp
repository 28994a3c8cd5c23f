#include "platform/memoryFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace morvane {

MemoryFile::MemoryFile(const std::uint8_t *data, std::size_t size)
    : fd_(::memfd_create("morvane", MFD_CLOEXEC)) {
    if (fd_ < 0)
        return;
    std::size_t written = 0;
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

} // namespace morvane
