/*
 * Checks the framing of clipboard blocks on the raw bytes, without copying them. The attribute
 * checks zero length first and set it only when every test has passed, and the first failing test
 * decides the code.
 */
#include "core/fileio/clipBlockReader.h"

#include "core/base/byteFields.h"
#include "core/fileio/blockFile.h"
#include "core/fileio/blockFileCodes.h"
#include "core/fileio/paperHeader.h"

namespace morvane {

namespace {

constexpr std::size_t kLayerRecordSize = 88;
constexpr std::uint32_t kNameFlag = 0x100;

} // namespace

std::int32_t ClipBlockReader::checkPaperAttr(const std::uint8_t *data, std::size_t size,
                                             std::size_t &length) {
    length = 0;
    if (!data || size < PaperHeader::kSize)
        return BlockCode::kShortRead;
    if (getU32(data) != blockTag("PAPR"))
        return BlockCode::kBadTag;
    if (getU32(data + 4) != PaperHeader::kBodySize)
        return BlockCode::kBadBlockLength;
    if (static_cast<std::int16_t>(getU16(data + 16)) > PaperHeader::kVersion)
        return BlockCode::kBadVersion;
    // Bytes after the block are allowed, so length can be less than size.
    length = PaperHeader::kSize;
    return BlockCode::kOk;
}

std::int32_t ClipBlockReader::checkLayerAttr(const std::uint8_t *data, std::size_t size,
                                             std::size_t &length) {
    length = 0;
    if (!data || size < kBlockHeadSize + kLayerRecordSize)
        return BlockCode::kShortRead;
    if (getU32(data) != blockTag("LYR "))
        return BlockCode::kBadTag;
    // Held in 64 bits because a body of 4294967295 plus the 8-byte head would wrap to 7 in 32
    // bits.
    const std::uint64_t body = getU32(data + 4);
    if (body < kLayerRecordSize)
        return BlockCode::kBadBlockLength;
    const std::uint8_t *record = data + kBlockHeadSize;
    if (getU16(record + 8) > 1)
        return BlockCode::kBadVersion;
    // The name part is a 4-byte length and the stored text: a 5-byte name is stored as 8, which
    // makes 12, so the body needs at least 88 + 12 = 100 bytes.
    std::uint64_t namePart = 0;
    if (getU32(record + 4) & kNameFlag) {
        const std::size_t at = kBlockHeadSize + kLayerRecordSize;
        if (size < at + 4)
            return BlockCode::kStringRead;
        namePart = 4 + std::uint64_t{getU32(data + at)};
        if (size < at + namePart)
            return BlockCode::kStringRead;
    }
    // A name can lie within the given bytes and still overrun its own block, which is a bad block
    // length and not a string error.
    if (body < kLayerRecordSize + namePart)
        return BlockCode::kBadBlockLength;
    if (kBlockHeadSize + body > size)
        return BlockCode::kShortRead;
    length = static_cast<std::size_t>(kBlockHeadSize + body);
    return BlockCode::kOk;
}

std::int32_t ClipBlockReader::checkData(std::size_t size) {
    if (size == 0)
        return BlockCode::kNoData;
    if (std::uint64_t{size} >= (std::uint64_t{1} << 32))
        return BlockCode::kLengthError;
    return BlockCode::kOk;
}

} // namespace morvane
