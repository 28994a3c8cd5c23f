/*
 * Keeps a bitmap's header, colour table and pixel rows in one vector, so that the whole can be
 * taken in or given away as a single block. The base's info pointer and bits_ are plain addresses
 * into block_, so code that builds a new block points them at it before writing header fields.
 * Allocation and adoption finish their checks and copies before touching block_, which is why a
 * refusal leaves the old bitmap in place.
 */
#include "core/base/gbmp.h"
#include "core/base/appException.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace morvane {

namespace {
constexpr std::size_t kFullInfo = BMP::kInfoBytes + 4 * BMP::kMaxColors;
}

GBMP::GBMP() {
    dropInfoBuffer();
    block_.assign(kFullInfo, 0);
    pointInfoAt(block_.data(), true);
}

// Reads colorCount, which must therefore be set first: with 256 colours the rows start at 40 + 4 *
// 256 = 1064.
void GBMP::pointIntoBlock() {
    pointInfoAt(block_.data(), colorCount > 0);
    bits_ = block_.data() + kInfoBytes + 4 * static_cast<std::size_t>(std::max(colorCount, 0));
}

std::uint8_t *GBMP::fillBytes(std::uint8_t value) {
    if (bits_)
        std::memset(bits_, value, bitsSize_);
    return bits_;
}

// Only forgets the rows; the block keeps its memory, and the header and table in it stay readable.
void GBMP::freeBits() {
    bits_ = nullptr;
    bitsSize_ = 0;
}

bool GBMP::allocBits(std::uint64_t size) {
    const std::size_t head = kInfoBytes + 4 * static_cast<std::size_t>(std::max(colorCount, 0));
    // The size has to fit bitsSize_ and the header's image size field, both 32 bits wide.
    if (size > UINT32_MAX)
        return false;
    std::vector<std::uint8_t> fresh;
    try {
        fresh.assign(head + size, 0);
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
    // The old block may be shorter than the new header and table (a table that grew).
    std::memcpy(fresh.data(), block_.data(), std::min(head, block_.size()));
    block_ = std::move(fresh);
    pointIntoBlock();
    bitsSize_ = static_cast<std::uint32_t>(size);
    put32(20, bitsSize_);
    return true;
}

bool GBMP::assign(BMP &other) {
    auto *g = dynamic_cast<GBMP *>(&other);
    if (!g || !BMP::assign(other))
        return false;
    // Moving a vector keeps its buffer's address, so the bits_ taken over below still points at
    // the rows.
    block_ = std::move(g->block_);
    bitsSize_ = std::exchange(g->bitsSize_, 0);
    bits_ = std::exchange(g->bits_, nullptr);
    return true;
}

bool GBMP::attachGlobal(std::vector<std::uint8_t> in) {
    if (in.size() < kInfoBytes)
        return false;
    const std::uint32_t biSize = get32(in.data());
    if (biSize != 40 && biSize != 52 && biSize != 56 && biSize != 108 && biSize != 124)
        return false;
    if (in.size() < biSize)
        return false;
    std::int32_t type = -1, colors = 0, error = 0;
    bool bitFields = false;
    if (!checkInfo(in.data(), type, colors, bitFields, error))
        return false;
    // Masks of a longer header are inside it; otherwise the table follows the header.
    const bool masksInHeader = bitFields && biSize >= 52;
    // Masks in a 56-byte header put the table at 40 and the rows at 56; a 124-byte header with 256
    // colours has its table at 124 and its rows at 124 + 1024 = 1148.
    const std::size_t tableAt = masksInHeader ? kInfoBytes : biSize;
    const std::size_t tableBytes = 4 * static_cast<std::size_t>(colors);
    const std::size_t rowsAt = masksInHeader ? biSize : biSize + tableBytes;
    const auto w = static_cast<std::int32_t>(get32(in.data() + 4));
    const auto signedHeight = static_cast<std::int32_t>(get32(in.data() + 8));
    const std::int32_t h = signedHeight < 0 ? -signedHeight : signedHeight;
    const std::uint64_t rowBytes = rowBytesOf(type, w);
    const std::uint64_t bytes = rowBytes * std::uint64_t(std::uint32_t(h));
    // rowsAt is tested first so that the unsigned subtraction cannot wrap.
    if (rowsAt > in.size() || bytes > in.size() - rowsAt)
        return false;

    // Checked: rebuild the block in the 40-byte, bottom-up layout when it is not in it.
    if (biSize != kInfoBytes || signedHeight < 0 || in.size() != rowsAt + bytes) {
        std::vector<std::uint8_t> norm;
        try {
            norm.assign(kInfoBytes + tableBytes + bytes, 0);
        } catch (const std::exception &e) {
            if (!isMemoryFailure(e))
                throw;
            return false;
        }
        std::memcpy(norm.data(), in.data(), kInfoBytes);
        std::memcpy(norm.data() + kInfoBytes, in.data() + tableAt, tableBytes);
        std::uint8_t *dstRows = norm.data() + kInfoBytes + tableBytes;
        const std::uint8_t *srcRows = in.data() + rowsAt;
        for (std::int32_t y = 0; y < h; ++y) {
            // Of three top-down rows, output row 0 takes source row 2.
            const std::int32_t from = signedHeight < 0 ? h - 1 - y : y;
            std::memcpy(dstRows + rowBytes * std::uint32_t(y),
                        srcRows + rowBytes * std::uint32_t(from), rowBytes);
        }
        in = std::move(norm);
    }
    block_ = std::move(in);
    // info points at the new block before any header field is written.
    pointInfoAt(block_.data(), true);
    pixelType = type;
    state = kHasInfo | kTypeSet | (bitFields ? kBitFields : 0);
    errorCode = 0;
    colorCount = colors;
    // Uses the colorCount just set. A copied longer header still states its old length, so 40 is
    // written next.
    pointIntoBlock();
    put32(0, kInfoBytes);
    const std::uint32_t size = calcImageSize(w, h);
    setImageHeaders(size, w, h);
    bitsSize_ = size;
    return true;
}

std::vector<std::uint8_t> GBMP::detachGlobal() {
    std::vector<std::uint8_t> out = std::move(block_);
    // A blank header and table replace the block given away, so that info points at owned memory
    // again.
    block_.assign(kFullInfo, 0);
    pointInfoAt(block_.data(), true);
    freeBits();
    pixelType = -1;
    colorCount = 0;
    state = kHasInfo;
    width = height = stride = pixelStep = 0;
    setFileHeader({});
    return out;
}

} // namespace morvane
