#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace morvane {

// The command recording as the paper and script files carry it: pages of 64 KiB holding the
// packets back to back, the bytes used (up to the end of the last complete command), the
// command count and the packet format version. The command manager maps its own page store
// onto this record when it saves or loads a file.
struct RecordingPages {
    static constexpr std::uint32_t kPageSize = 65536;
    static constexpr std::uint16_t kVersion = 46;
    using Page = std::array<std::uint8_t, kPageSize>;

    std::vector<std::unique_ptr<Page>> pages;
    std::uint32_t usedBytes = 0;
    std::uint32_t commandCount = 0;
    // The version a file stated; a newer one than kVersion is kept here when it is refused.
    std::uint16_t version = kVersion;
    // A player's recording is never written back.
    bool recording = true;

    // Makes sure the first count pages exist (new ones zeroed); false without memory.
    bool reservePages(std::size_t count);
    // Copies bytes into the pages from offset on, reserving what is missing; false without
    // memory or past 4 GiB.
    bool append(const std::uint8_t *data, std::size_t size);
};

} // namespace morvane
