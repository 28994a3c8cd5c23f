/*
 * Grows a recording's page list and copies packet bytes into it across page borders. The used byte
 * count moves only after the copy, so a refused append leaves the recorded length as it was.
 */
#include "core/fileio/recordingPages.h"
#include "core/base/appException.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace morvane {

bool RecordingPages::reservePages(std::size_t count) {
    try {
        while (pages.size() < count)
            pages.push_back(std::make_unique<Page>(Page{}));
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
    return true;
}

bool RecordingPages::append(const std::uint8_t *data, std::size_t size) {
    // Summed in 64 bits so that an end past 4 GiB is seen instead of wrapping. 65530 used bytes
    // plus 10 end at 65540, which rounds up to two pages.
    const std::uint64_t end = std::uint64_t{usedBytes} + size;
    if (end > UINT32_MAX ||
        !reservePages(static_cast<std::size_t>((end + kPageSize - 1) / kPageSize)))
        return false;
    std::uint64_t at = usedBytes;
    while (size > 0) {
        const std::size_t offset = static_cast<std::size_t>(at % kPageSize);
        const std::size_t n = std::min<std::size_t>(size, kPageSize - offset);
        std::memcpy(pages[static_cast<std::size_t>(at / kPageSize)]->data() + offset, data, n);
        data += n;
        size -= n;
        at += n;
    }
    usedBytes = static_cast<std::uint32_t>(end);
    return true;
}

} // namespace morvane
