#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

class DocViewCallback;
class Paper;

// The 72-byte "PAPR" block that opens paper and script files and the private clipboard
// blocks.
struct PaperHeader {
    static constexpr std::uint32_t kSize = 72;
    static constexpr std::uint32_t kBodySize = 64;
    static constexpr std::int16_t kVersion = 2;

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int16_t version = kVersion;
    std::uint32_t flags = 0;
    std::uint32_t paperColor = 0xFFFFFFFF;
    std::uint16_t currentLayer = 0;
    std::uint16_t currentMask = 0;
    std::uint16_t dpi = 0;
    std::uint16_t layerCount = 0;
    std::uint16_t layerNameCounter = 0;
    std::uint16_t maskCount = 0;
    std::uint16_t maskNameCounter = 0;
    std::uint16_t maxWidth = 0;
    std::uint16_t maxHeight = 0;
    std::uint16_t rowCacheSize = 0;
    std::uint16_t folderNameCounter = 0;

    // The header of a paper: flags masked to 0x0F, plus 0x20 (mask source on) and 0x10
    // (the view shows the selection) when masks are written; layer fields only with 0x01,
    // mask fields only with 0x02.
    static PaperHeader fromPaper(Paper &paper, std::uint32_t flags, const DocViewCallback *view);
    void pack(std::uint8_t out[kSize]) const;
    // The fields after tag and size (no checks).
    static PaperHeader unpack(const std::uint8_t in[kSize]);
};

// Whether a memory block starts with a paper header this program can read (at least 72
// bytes, "PAPR", body size 64, version at most 2); the header into out when it does.
bool probePaperHeaderMem(const std::uint8_t *data, std::size_t size, PaperHeader &out);

} // namespace morvane
