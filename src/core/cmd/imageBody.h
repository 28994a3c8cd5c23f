#pragma once

#include "core/base/box.h"
#include "core/cmd/cmdParam.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace morvane {

class BMP;

// The 44-byte head of every body that carries an image: the image's size (i32 pair) at 0 and
// again at 8, its resolution (u16) at 16, the layout at 18, then the lengths of what follows
// the head: the parts, the image's BITMAPINFO (its header and 4 bytes per colour entry) and, as
// the extra data, its rows.
//   layout 1: the info header's size, the colour entries and the rows' length (u32 each) at
//             20, 24 and 28; no parts.
//   layout 2: the same, then the row the sending command names (u16) at 32 and the lengths of
//             parts 1 (u16) and 2 (u32) at 34 and 36.
//   layout 3: the info header's size and the colour entries (u16) at 20 and 22, the rows'
//             length (u32) at 24, the row (u16) at 28, the lengths of parts 1 and 2 (u16) at
//             32 and 34 and of parts 3 and 4 (u32) at 36 and 40.
// Layout 0, the new paper's, is NewPaperBody: no image follows it.
struct DibPacketHead {
    static constexpr std::size_t kSize = 44;
    Size size;
    std::uint16_t dpi = 0;
    std::uint8_t layout = 1;
    std::uint32_t infoHeaderSize = 0;
    std::uint32_t colourCount = 0;
    std::uint32_t bitsLength = 0;
    std::uint16_t row = 0;
    // Layout 2 states the first two, layout 3 all four.
    std::array<std::uint32_t, 4> partLength{};

    // The parts the layout carries.
    std::size_t partCount() const;
    // The BITMAPINFO's length, and the whole body's: head, parts and BITMAPINFO; 64-bit sums.
    std::uint64_t infoLength() const;
    std::uint64_t bodyLength() const;

    std::array<std::uint8_t, kSize> encode() const;
    // The head at the front of a body; none for fewer than kSize bytes or a layout other than
    // 1, 2 or 3.
    static std::optional<DibPacketHead> decode(std::span<const std::uint8_t> body);
    bool operator==(const DibPacketHead &) const = default;
};

// Where the parts of an image-carrying body lie: the head, the parts (paper attributes, layer
// record, and in layout 3 the two extra channels), then the bitmap info; the pixel rows are
// the extra data.
struct ImageBody {
    std::uint8_t layout = 0;
    std::int32_t row = 0;
    const std::uint8_t *part[4] = {};
    std::uint64_t partLength[4] = {};
    const std::uint8_t *info = nullptr;
    std::uint64_t infoLength = 0;
    std::uint64_t bitsLength = 0;
};

// Reads the head of layout 2 or 3; every stated length is added up in 64 bits and must match
// the body and the extra data exactly.
bool readImageBody(const CmdParam &command, ImageBody &out);

// The parts of a body: paper attributes, layer record, the two extra channels; empty when
// absent.
using ImageBodyParts = std::array<std::span<const std::uint8_t>, 4>;

// The body of every command that carries an image (a paper from a bitmap or the clipboard, a
// layer from an image). It is recorded as built: a 44-byte head, the data parts, then the
// image's BITMAPINFO (40-byte header and 4 bytes per colour entry). The pixel rows are the
// command's extra data. Layout 1 has no parts, layout 2 the paper and layer attribute blocks,
// layout 3 those and the layer's two extra channels.
//
// The image may come from outside (another program's clipboard, a scanner), so its header is
// checked before anything is built: only uncompressed or bit-field images, a colour count
// that fits the depth and the 256-entry table, rows whose size follows from the header (never
// from its size field) and that the pixel block holds, and parts that fit their lengths.
class DibPacketBuf {
public:
    static constexpr std::int32_t kHeadSize = DibPacketHead::kSize;
    static constexpr std::int32_t kInfoHeaderSize = 40;
    static constexpr std::int32_t kMaxColors = 256;
    static constexpr std::uint32_t kMaxShortPart = 0xFFFF;

    // Layout 1 from a packed bitmap's info header and colour table (info, all bytes
    // available there) whose rows are pixelBytes long. False, nothing built, for an image
    // the body cannot describe.
    bool setInfo(std::span<const std::uint8_t> info, std::uint64_t pixelBytes);
    // Layout 2: part 1 the paper attributes (may be empty), part 2 the layer attributes.
    bool setInfoWithParts(std::span<const std::uint8_t> info, std::uint64_t pixelBytes,
                          std::uint16_t target, std::span<const std::uint8_t> part1,
                          std::span<const std::uint8_t> part2);
    // Layout 3: also the two extra channels, both of which must be present.
    bool setInfoWithFourParts(std::span<const std::uint8_t> info, std::uint64_t pixelBytes,
                              std::uint16_t target, std::span<const std::uint8_t> part1,
                              std::span<const std::uint8_t> part2,
                              std::span<const std::uint8_t> part3,
                              std::span<const std::uint8_t> part4);
    // Layout 1, 2 or 3 for a bitmap with rows: its header and colour table wherever it keeps
    // them, the parts the layout carries (layout 2 parts 1 and 2, layout 3 all four); target
    // is the layer a new layer goes above. The extra data to send is the bitmap's first
    // pixelByteCount bytes.
    bool setBitmap(const BMP &image, std::int32_t layout, std::uint16_t target,
                   const ImageBodyParts &parts);

    const std::uint8_t *body() const { return data_.data(); }
    std::int32_t bodyLength() const { return static_cast<std::int32_t>(data_.size()); }
    std::span<const std::uint8_t> bytes() const { return data_; }
    // The rows the image's header describes: the command's extra length.
    std::uint32_t pixelByteCount() const { return pixelBytes_; }
    std::int32_t colorCount() const { return colors_; }
    // The resolution the head carries for a pixels-per-metre value.
    static std::uint16_t dpiOf(std::int32_t pelsPerMeter);
    // The entries of the colour table the body carries for an info header; -1 when the
    // header cannot be carried.
    static std::int32_t colorCountOf(const std::uint8_t *header);
    // The bytes of the rows an info header describes; 0 when the header cannot be carried.
    static std::uint64_t rowBytesOf(const std::uint8_t *header);

private:
    bool build(std::uint8_t layout, std::span<const std::uint8_t> info, std::uint64_t pixelBytes,
               std::uint16_t target, std::span<const std::span<const std::uint8_t>> parts);

    std::vector<std::uint8_t> data_;
    std::uint32_t pixelBytes_ = 0;
    std::int32_t colors_ = 0;
};

// The canvas of a pasted layer covers the paper as well as its own rectangle.
Box coverPaper(const Box &rect, Size paper);

} // namespace morvane
