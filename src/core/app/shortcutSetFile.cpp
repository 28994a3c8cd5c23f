/*
 * Converts shortcut entries to and from a little block of bytes: a 16-byte header followed by
 * fixed 16-byte records. The writer builds the whole block in memory and hands it over in one
 * write, while the reader checks the header first and then takes the records one at a time.
 * encode() and decode() must agree on the field offsets, so a change to one needs the same change
 * in the other.
 */
#include "core/app/shortcutSetFile.h"

#include "core/base/byteFields.h"
#include "core/fileio/blockFile.h"

#include <array>

namespace morvane {

namespace {

constexpr std::uint32_t kTag = blockTag("SCTS");
constexpr std::uint16_t kVersion = 1;
constexpr std::uint16_t kRecordSize = 16;
constexpr std::size_t kHeaderSize = 16;

// Six 16-bit fields fill bytes 0 to 11 and one 32-bit field bytes 12 to 15, which is exactly
// kRecordSize.
void encode(const ShortcutEntry &e, std::uint8_t *p) {
    putU16(p + 0, e.key);
    putU16(p + 2, e.flags);
    putU16(p + 4, e.category);
    putU16(p + 6, e.item);
    putU16(p + 8, e.character);
    putU16(p + 10, e.reserved16);
    putU32(p + 12, e.reserved32);
}

ShortcutEntry decode(const std::uint8_t *p) {
    ShortcutEntry e;
    e.key = getU16(p + 0);
    e.flags = getU16(p + 2);
    e.category = getU16(p + 4);
    e.item = getU16(p + 6);
    e.character = getU16(p + 8);
    e.reserved16 = getU16(p + 10);
    e.reserved32 = getU32(p + 12);
    return e;
}

} // namespace

std::int32_t writeShortcutSet(const std::vector<ShortcutEntry> &entries, File &file) {
    return BlockFileWriter::guardedWrite(file, [&]() -> std::int32_t {
        if (entries.empty())
            return BlockCode::kNoData;
        // The header holds the count in 16 bits, so 65535 entries are the limit and the cast below
        // loses nothing.
        if (entries.size() > 0xFFFF)
            return BlockCode::kBadDataLength;
        const auto count = static_cast<std::uint16_t>(entries.size());
        std::vector<std::uint8_t> bytes(kHeaderSize + kRecordSize * std::size_t{count});
        putU32(bytes.data(), kTag);
        // The size leaves out the tag and the size field itself: two entries make a 48-byte block
        // and store 8 + 32 = 40.
        putU32(bytes.data() + 4, 8u + kRecordSize * std::uint32_t{count});
        putU16(bytes.data() + 8, count);
        putU16(bytes.data() + 10, kVersion);
        putU16(bytes.data() + 12, kRecordSize);
        putU16(bytes.data() + 14, 0);
        for (std::size_t i = 0; i < entries.size(); ++i)
            encode(entries[i], bytes.data() + kHeaderSize + kRecordSize * i);
        file.write(bytes.data(), bytes.size());
        return BlockCode::kOk;
    });
}

std::int32_t readShortcutSet(std::vector<ShortcutEntry> &entries, File &file) {
    return runGuarded([&]() -> std::int32_t {
        std::array<std::uint8_t, kHeaderSize> header;
        if (!BlockFileReader::readExact(file, header.data(), header.size()))
            return BlockCode::kShortRead;
        // The size is checked before the tag: a short body is the more basic fault.
        if (getU32(header.data() + 4) < 8)
            return BlockCode::kBadHeaderLength;
        if (getU32(header.data()) != kTag)
            return BlockCode::kBadTag;
        // Records are read at a fixed 16 bytes, so any other record size is refused.
        if (getU16(header.data() + 12) != kRecordSize)
            return BlockCode::kBadDataLength;
        // Only versions above the current one are refused; a lower number is read in the same
        // layout.
        if (getU16(header.data() + 10) > kVersion)
            return BlockCode::kBadVersion;
        const std::uint16_t count = getU16(header.data() + 8);
        if (count == 0)
            return BlockCode::kOk;

        // Entries already in the list lie below base and are not touched.
        const std::size_t base = entries.size();
        entries.resize(base + count);
        std::size_t stored = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::array<std::uint8_t, kRecordSize> record;
            if (!BlockFileReader::readExact(file, record.data(), record.size()))
                return BlockCode::kShortRead;
            const ShortcutEntry e = decode(record.data());
            if (e.key > 0xFF || e.reserved16 != 0 || e.reserved32 != 0)
                continue;
            // stored moves on only for a kept record, so the kept ones lie without gaps. With
            // three records and the second dropped, the third lands at base + 1 and the list is
            // then cut to base + 2.
            entries[base + stored++] = e;
        }
        entries.resize(base + stored);
        return stored == 0 ? BlockCode::kNoData : BlockCode::kOk;
    });
}

} // namespace morvane
