/*
 * Stores a recording as a CMDS block with its totals, followed by one BCMD block per page, and
 * reads or skips that sequence again. Pages are compressed independently, which lets the writer
 * pack a batch in parallel and still write it in page order. The reader checks each length before
 * it allocates or copies, and sets the recording's totals only once the page lengths add up to the
 * header's figure. The public CMDS functions are noexcept and run their work inside a guard.
 */
#include "core/fileio/recordingBlocks_p.h"

#include "core/base/byteFields.h"
#include "core/fileio/blockFile.h"
#include "platform/parallelFor.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace morvane {

namespace {

constexpr std::uint32_t kCmdsTag = blockTag("CMDS");
constexpr std::uint32_t kBcmdTag = blockTag("BCMD");
constexpr std::uint32_t kCmdsBlockSize = 40;
// The length field of a BCMD block counts what follows its tag and length, so 24 of these 32 bytes
// plus the padded data.
constexpr std::uint32_t kBcmdHeadSize = 32;
constexpr std::uint32_t kPageSize = RecordingPages::kPageSize;

struct CmdsHeader {
    std::uint16_t version = 0;
    std::uint32_t count = 0;
    std::uint32_t used = 0;
    std::uint32_t pageCount = 0;
    std::uint32_t pageSize = 0;
};

// Steps 1 to 5 of reading a CMDS block: the header and the figures that must agree. A page
// count that the rest of the file cannot hold (each page takes at least a BCMD head) is a
// length error, found before any page is made.
std::int32_t readCmdsHeader(File &file, CmdsHeader &h, RecordingPages *recording) {
    std::uint8_t b[kCmdsBlockSize];
    if (!BlockFileReader::readExact(file, b, sizeof b))
        return BlockCode::kShortRead;
    if (getU32(b) != kCmdsTag)
        return BlockCode::kBadTag;
    if (getU32(b + 4) != kCmdsBlockSize - kBlockHeadSize)
        return BlockCode::kBadBlockLength;
    h.version = getU16(b + 8);
    h.count = getU32(b + 16);
    h.used = getU32(b + 20);
    h.pageCount = getU32(b + 24);
    h.pageSize = getU32(b + 28);
    if (h.version > RecordingPages::kVersion) {
        // The version is handed over even though reading fails, so the caller can tell which one
        // it met. skipCmdsBlock may pass null here.
        if (recording != nullptr)
            recording->version = h.version;
        return BlockCode::kBadVersion;
    }
    if (h.pageSize != kPageSize)
        return BlockCode::kBadPageSize;
    if (h.count == 0 || h.used == 0 || h.pageCount == 0)
        return BlockCode::kBadDataFormat;
    // Widened to 64 bits because a large page count times kPageSize could wrap and let a wrong
    // length through.
    if (std::uint64_t{h.used} > std::uint64_t{h.pageCount} * kPageSize)
        return BlockCode::kBadDataLength;
    const std::uint64_t left = file.bytesLeft();
    if (std::uint64_t{h.pageCount} * kBcmdHeadSize > left)
        return BlockCode::kBadDataLength;
    return BlockCode::kOk;
}

std::int32_t readBcmdBlock(File &file, RecordingPages &recording, std::uint32_t index,
                           std::uint32_t &rawLength) {
    rawLength = 0;
    std::uint8_t b[kBcmdHeadSize];
    if (!BlockFileReader::readExact(file, b, sizeof b))
        return BlockCode::kShortRead;
    if (getU32(b) != kBcmdTag)
        return BlockCode::kBadTag;
    const std::uint32_t size = getU32(b + 4);
    const std::uint16_t storage = getU16(b + 8);
    const std::uint32_t offset = getU32(b + 12);
    const std::uint32_t raw = getU32(b + 16);
    const std::uint32_t packed = getU32(b + 20);
    const std::uint32_t padded = getU32(b + 24);
    // Padded data of 100 bytes needs a size of 124. The sum is taken in 64 bits, as a padded
    // length near the 32-bit limit would wrap to a small size. Pages must follow each other
    // without gaps, so page 2 has to carry the offset 2 * kPageSize.
    if (std::uint64_t{padded} + 24 != size ||
        std::uint64_t{offset} != std::uint64_t{index} * kPageSize || raw > kPageSize)
        return BlockCode::kBadDataLength;
    // The data must be in the file, and what is expanded or copied must lie in the data.
    const std::uint64_t left = file.bytesLeft();
    // Tested before the vector is made, so a false length cannot ask for more memory than the file
    // has bytes left.
    if (padded > left)
        return BlockCode::kShortRead;
    // Compressed pages (storage 1) consume packed bytes and plain ones (storage 0) consume raw
    // bytes, so each is held against the padded length on its own. Other storage values are turned
    // down further on.
    if ((storage == 1 && packed > padded) || (storage == 0 && raw > padded))
        return BlockCode::kBadDataLength;
    std::vector<std::uint8_t> data(padded);
    if (!BlockFileReader::readExact(file, data.data(), data.size()))
        return BlockCode::kShortRead;
    // Pages are added one at a time as their blocks arrive, not all at once from the header's
    // count.
    if (!recording.reservePages(std::size_t{index} + 1))
        return BlockCode::kObjectAlloc;
    RecordingPages::Page &page = *recording.pages[index];
    if (storage == 1) {
        if (const std::int32_t code = lzhExpand(data.data(), packed, page.data(), raw))
            return code;
    } else if (storage == 0) {
        std::memcpy(page.data(), data.data(), raw);
    } else {
        return BlockCode::kNotSupported;
    }
    rawLength = raw;
    return BlockCode::kOk;
}

std::int32_t readCmdsBlockBody(File &file, RecordingPages &recording) {
    CmdsHeader h;
    if (const std::int32_t code = readCmdsHeader(file, h, &recording))
        return code;
    std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i < h.pageCount; ++i) {
        std::uint32_t raw = 0;
        if (const std::int32_t code = readBcmdBlock(file, recording, i, raw))
            return code;
        sum += raw;
        // A page that is not full ends the recording. With used at 2 * kPageSize + 100 the lengths
        // are two full pages and then 100, which stops the loop.
        if (raw < kPageSize)
            break;
    }
    if (sum != h.used)
        return BlockCode::kBadDataLength;
    // Set only after the sum agrees, so a failed read leaves the old byte and command counts,
    // though pages may already have been overwritten.
    recording.usedBytes = h.used;
    recording.commandCount = h.count;
    recording.version = h.version;
    return BlockCode::kOk;
}

// Pages of the recording compressed at once before they are written.
constexpr std::uint32_t kPagesPerBatch = 64;

// A page's compressed bytes.
struct PackedPage {
    MallocBuffer bytes;
    std::size_t size = 0;
    // Carries a worker's result to the writing loop, which returns the first failure in page
    // order.
    std::int32_t code = BlockCode::kOk;
};

void writePackedBcmd(File &file, const PackedPage &page, std::uint32_t offset,
                     std::uint32_t rawLength) {
    // Rounds up to a multiple of four: 101 compressed bytes become 104, so three zeros follow the
    // data and the block's length field is 128. The exact 101 is stored too, since the reader
    // expands only that many.
    const auto padded = static_cast<std::uint32_t>((page.size + 3) & ~std::size_t{3});
    std::uint8_t b[kBcmdHeadSize] = {};
    putU32(b, kBcmdTag);
    putU32(b + 4, padded + 24);
    putU16(b + 8, 1);
    putU32(b + 12, offset);
    putU32(b + 16, rawLength);
    putU32(b + 20, static_cast<std::uint32_t>(page.size));
    putU32(b + 24, padded);
    file.write(b, sizeof b);
    file.write(page.bytes.get(), page.size);
    BlockFileWriter::writeZeros(file, padded - page.size);
}

std::int32_t writeCmdsBody(File &file, const RecordingView *recording) {
    if (recording == nullptr || recording->pages.empty() || !recording->recording)
        return BlockCode::kNoData;
    const std::uint32_t used = recording->usedBytes;
    // Rounds up, so kPageSize + 1 used bytes take two pages. The 64-bit sum keeps a count near the
    // 32-bit limit from wrapping.
    const std::uint32_t pageCount =
        static_cast<std::uint32_t>((std::uint64_t{used} + kPageSize - 1) / kPageSize);
    std::uint8_t b[kCmdsBlockSize] = {};
    putU32(b, kCmdsTag);
    putU32(b + 4, kCmdsBlockSize - kBlockHeadSize);
    putU16(b + 8, RecordingPages::kVersion);
    putU32(b + 16, recording->commandCount);
    putU32(b + 20, used);
    putU32(b + 24, pageCount);
    putU32(b + 28, kPageSize);
    file.write(b, sizeof b);
    // A recording with no used bytes gives a page count of 0 and ends here, matching the reader,
    // which rejects such a header.
    if (pageCount == 0 || pageCount > recording->pages.size())
        return BlockCode::kBadDataLength;
    // Each page is compressed on its own, so a batch of pages is compressed side by side on
    // the worker threads and then written in order; batches bound the memory held.
    for (std::uint32_t first = 0; first < pageCount; first += kPagesPerBatch) {
        // 150 pages go out as batches of 64, 64 and 22.
        const std::uint32_t n = std::min(kPagesPerBatch, pageCount - first);
        std::vector<PackedPage> packed(n);
        const auto rawOf = [&](std::uint32_t i) {
            // Full pages give kPageSize and the last one gives the rest. The subtraction cannot
            // wrap, because i stays below pageCount and so i * kPageSize is below used.
            return std::min(used - i * kPageSize, kPageSize);
        };
        // Each task writes only its own slot packed[k], so no lock is needed. A null page is
        // passed over here and its slot keeps kOk.
        parallelFor(n, 1, [&](std::size_t k) {
            const auto i = first + static_cast<std::uint32_t>(k);
            if (const std::uint8_t *page = recording->pages[i])
                packed[k].code = lzhCompress(page, rawOf(i), packed[k].bytes, packed[k].size);
        });
        for (std::uint32_t k = 0; k < n; ++k) {
            const std::uint32_t i = first + k;
            // Must be tested apart from the code, since the slot of a null page still says kOk but
            // holds no bytes.
            if (recording->pages[i] == nullptr)
                return BlockCode::kBadDataLength;
            if (packed[k].code != BlockCode::kOk)
                return packed[k].code;
            writePackedBcmd(file, packed[k], i * kPageSize, rawOf(i));
        }
    }
    return BlockCode::kOk;
}

} // namespace

std::int32_t writeBcmdBlock(File &file, const std::uint8_t *page, std::uint32_t offset,
                            std::uint32_t rawLength) {
    if (rawLength == 0 || rawLength > kPageSize)
        return BlockCode::kBadDataLength;
    // Compression comes before any write, so when it fails nothing of the block has reached the
    // file.
    PackedPage packed;
    if (const std::int32_t code = lzhCompress(page, rawLength, packed.bytes, packed.size))
        return code;
    writePackedBcmd(file, packed, offset, rawLength);
    return BlockCode::kOk;
}

std::int32_t writeCmdsBlock(File &file, const RecordingView *recording) noexcept {
    return BlockFileWriter::guardedWrite(file, [&] { return writeCmdsBody(file, recording); });
}

std::int32_t writeCmdsBlock(File &file, const RecordingPages *recording) noexcept {
    // The cast picks the view overload, whose body answers null with kNoData.
    if (recording == nullptr)
        return writeCmdsBlock(file, static_cast<const RecordingView *>(nullptr));
    return BlockFileWriter::guardedWrite(file, [&] {
        // The view borrows the page pointers and lives only for this call. It is built inside the
        // guarded lambda because push_back can throw and this function is noexcept.
        RecordingView view;
        view.usedBytes = recording->usedBytes;
        view.commandCount = recording->commandCount;
        view.recording = recording->recording;
        for (const auto &page : recording->pages)
            view.pages.push_back(page ? page->data() : nullptr);
        return writeCmdsBody(file, &view);
    });
}

std::int32_t readCmdsBlock(File &file, RecordingPages &recording) noexcept {
    return BlockFileReader::guardedRead(file, [&] { return readCmdsBlockBody(file, recording); });
}

std::int32_t skipCmdsBlock(File &file, RecordingPages *recording) noexcept {
    return runGuarded([&] {
        CmdsHeader h;
        if (const std::int32_t code = readCmdsHeader(file, h, recording))
            return code;
        for (std::uint32_t i = 0; i < h.pageCount; ++i) {
            BlockHead head;
            // Taken before readHead moves the position, since the seek below counts from the start
            // of the block.
            const auto at = static_cast<std::int64_t>(file.position());
            if (!BlockFileReader::readHead(file, head))
                return BlockCode::kShortRead;
            if (head.tag != kBcmdTag)
                return BlockCode::kBadTag;
            // A size of 24 covers the rest of the head alone, so a page block must be larger to
            // hold data.
            if (head.size <= 24)
                return BlockCode::kBadBlockLength;
            // Steps over the data without reading or expanding it, so damage inside a page is not
            // noticed here. Unlike reading, skipping passes all pageCount blocks and does not stop
            // at a short page.
            file.seek(at + kBlockHeadSize + head.size, File::SeekFrom::Begin);
        }
        return BlockCode::kOk;
    });
}

} // namespace morvane
