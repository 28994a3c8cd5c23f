/*
 * Stores gradient sets as a set header followed by tagged, sized records, and turns exceptions
 * into result codes at every public function. Both writers note the file position before they
 * write and cut the file back to it when a step fails; the set does so around its records, and
 * each record for itself. On the way in, a record's size fields must agree with one another before
 * its stops are allocated. A record that fails is stepped over by its stored chunk size, so one
 * damaged gradient does not cost the ones behind it.
 */
#include "core/fileio/gradSetFile.h"

#include "core/base/byteFields.h"
#include "core/fileio/blockFileCodes.h"
#include "platform/cp932.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace morvane {

namespace {

using namespace gradfile;

// Runs a reader or writer step, its exceptions as codes.
template <typename Fn> std::int32_t guarded(Fn fn) {
    // Callers capture start and entry by reference from outside the step, so after an exception
    // they still see whatever had been assigned before the throw.
    try {
        return fn();
    } catch (const std::bad_alloc &) {
        return BlockCode::kMemoryException;
    } catch (const FileException &) {
        return BlockCode::kFileException;
    } catch (...) {
        return BlockCode::kUnexpected;
    }
}

// Cuts the file back to start; 28 when even that fails.
std::int32_t cutBack(File &file, std::uint64_t start, std::int32_t code) {
    // The cut has its own guard because a file that has just failed a write may fail again here.
    // The original code is returned only when both the truncation and the seek went through.
    const std::int32_t cut = guarded([&] {
        file.setLength(start);
        file.seek(static_cast<std::int64_t>(start), File::SeekFrom::Begin);
        return BlockCode::kOk;
    });
    return cut == BlockCode::kOk ? code : BlockCode::kCutFailed;
}

// Stops whose weights make a gradient: none negative and a total within 1 .. 2^31 - 1.
bool weightsUsable(const std::vector<std::uint8_t> &bytes, std::uint32_t count) {
    // The sum is kept in 64 bits so that large weights cannot wrap: two of 2,000,000,000 make
    // 4,000,000,000, which is over the limit and refused. With no stops the total stays 0, which
    // is refused too.
    std::int64_t total = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::int32_t w = static_cast<std::int32_t>(getU32(bytes.data() + i * 32 + 16));
        if (w < 0)
            return false;
        total += w;
    }
    return total >= 1 && total <= std::numeric_limits<std::int32_t>::max();
}

std::int32_t writeRecordBody(const GradEntry &entry, File &file) {
    const GradObj &g = entry.gradient();
    if (!g.isValid())
        return BlockCode::kNoData;
    const std::uint32_t stops = static_cast<std::uint32_t>(g.last() + 1);
    const std::string name = utf8ToCp932(g.name());
    const std::uint32_t n = static_cast<std::uint32_t>(name.size());
    // Rounds up to a multiple of four with room for at least one zero byte: 3 characters take 4
    // bytes, 4 take 8, 5 take 8. An empty name takes none.
    const std::uint32_t nameField = n == 0 ? 0 : ((n + 4) & ~3u);
    std::uint8_t head[kRecordHeadSize] = {};
    std::memcpy(head, "GRDT", 4);
    // The chunk size counts everything after its own field, so from offset 8 on. A 5-byte name and
    // 2 stops give 32 + 4 + 8 + 64 = 108, for a record of 116 bytes in the file.
    putU32(head + 4, kBodySize + 4 + nameField + 32 * stops);
    putU16(head + 8, kBodySize);
    // The named flag is set even for an empty name, because the length field below is written in
    // either case and the reader looks for it only under this flag.
    putU16(head + 10,
           static_cast<std::uint16_t>((entry.ownSettings ? kFlagOwnSettings : 0) | kFlagNamed));
    head[12] = 1;
    head[13] = static_cast<std::uint8_t>(entry.settings.type);
    head[14] = static_cast<std::uint8_t>(entry.settings.map);
    head[15] = static_cast<std::uint8_t>(entry.settings.rep);
    putU16(head + 16, static_cast<std::uint16_t>(entry.settings.repCount));
    putU16(head + 20, static_cast<std::uint16_t>(stops));
    putU16(head + 22, 32);
    file.write(head, sizeof head);
    std::uint8_t length[4];
    putU32(length, nameField);
    file.write(length, sizeof length);
    if (nameField > 0) {
        std::string padded = name;
        padded.resize(nameField, '\0');
        file.write(padded.data(), padded.size());
    }
    std::vector<std::uint8_t> bytes(stops * 32);
    for (std::uint32_t i = 0; i < stops; ++i)
        g.stop(static_cast<std::int32_t>(i)).write(bytes.data() + i * 32);
    file.write(bytes.data(), bytes.size());
    return BlockCode::kOk;
}

std::unique_ptr<GradEntry> readRecordBody(File &file, std::int32_t &code) {
    std::uint8_t head[kRecordHeadSize];
    if (file.read(head, sizeof head) != sizeof head) {
        code = BlockCode::kShortRead;
        return nullptr;
    }
    if (std::memcmp(head, "GRDT", 4) != 0) {
        code = BlockCode::kBadTag;
        return nullptr;
    }
    if (getU16(head + 8) < kBodySize) {
        code = BlockCode::kBadHeaderLength;
        return nullptr;
    }
    if (head[12] > 1) {
        code = BlockCode::kBadVersion;
        return nullptr;
    }
    const std::uint16_t flags = getU16(head + 10);
    // What the chunk holds after the 32-byte body; everything below is checked against it
    // (and the name against the file too) before anything is allocated or read.
    std::int64_t rest = static_cast<std::int64_t>(getU32(head + 4)) - kBodySize;
    std::string name;
    if (flags & kFlagNamed) {
        std::uint8_t length[4];
        if (rest < 4 || file.read(length, sizeof length) != sizeof length) {
            code = BlockCode::kStringRead;
            return nullptr;
        }
        const std::uint32_t nameField = getU32(length);
        // The remainder is at least 4 here, so the subtraction cannot go below zero. Testing both
        // limits before the resize keeps a damaged length from asking for up to 4 GB.
        if (nameField > rest - 4 || nameField > file.bytesLeft()) {
            code = BlockCode::kStringRead;
            return nullptr;
        }
        name.resize(nameField);
        if (nameField > 0 && file.read(name.data(), nameField) != nameField) {
            code = BlockCode::kStringRead;
            return nullptr;
        }
        // Drops the zero padding by cutting at the first zero byte; a field without one keeps its
        // full length, as the string supplies its own terminator.
        name.resize(std::strlen(name.c_str()));
        rest -= 4 + static_cast<std::int64_t>(nameField);
    }
    const std::uint32_t count = getU16(head + 20);
    const std::uint32_t recordSize = getU16(head + 22);
    const std::int64_t bytes = static_cast<std::int64_t>(count) * recordSize;
    // The stops must fill the remainder exactly. With 64 bytes left, one stop (32) is a format
    // error here, three stops (96) are a length error below, and two pass.
    if (recordSize != 32 || bytes < rest) {
        code = BlockCode::kBadDataFormat;
        return nullptr;
    }
    if (bytes != rest) {
        code = BlockCode::kBadDataLength;
        return nullptr;
    }
    std::vector<std::uint8_t> stops(static_cast<std::size_t>(bytes));
    if (bytes > 0 && file.read(stops.data(), stops.size()) != stops.size()) {
        code = BlockCode::kShortRead;
        return nullptr;
    }
    if (head[12] == 0) {
        // Version 0 knew no colour source: its bytes there are noise.
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t *s = stops.data() + i * 32;
            s[2] = s[3] = s[6] = s[7] = 0;
            std::memset(s + 12, 0, 4);
            std::memset(s + 28, 0, 4);
        }
    }
    auto entry = std::make_unique<GradEntry>();
    // The order matters: the count is bounded before the weights are walked and the stops handed
    // over. A count of 0 with no bytes left passes the size checks above and is refused here.
    if (count == 0 || count > GradObj::kMaxStops || !weightsUsable(stops, count) ||
        !entry->gradient().setStops(static_cast<std::int32_t>(count), stops.data()) ||
        !entry->gradient().isValid()) {
        code = BlockCode::kObjectCreate;
        return nullptr;
    }
    // Without this flag the settings bytes of the header are ignored and the entry keeps the ones
    // it was constructed with.
    if (flags & kFlagOwnSettings) {
        entry->ownSettings = true;
        entry->settings = {head[13], head[14], head[15], getU16(head + 16)};
    }
    if (flags & kFlagNamed)
        entry->setName(cp932ToUtf8(name).c_str());
    code = BlockCode::kOk;
    return entry;
}

} // namespace

std::int32_t writeGradRecord(const GradEntry &entry, File &file) {
    std::uint64_t start = 0;
    const std::int32_t code = guarded([&] {
        start = file.position();
        return writeRecordBody(entry, file);
    });
    return code == BlockCode::kOk ? code : cutBack(file, start, code);
}

std::int32_t writeGradSet(const GradList &list, File &file, std::int32_t current) {
    std::uint64_t start = 0;
    const std::int32_t code = guarded([&] {
        start = file.position();
        const auto count = static_cast<std::uint16_t>(list.count());
        // Leaves before the header is written, so an empty list adds nothing to the file.
        if (count == 0)
            return BlockCode::kNoData;
        std::uint8_t head[kHeaderSize] = {};
        std::memcpy(head, "PGRD", 4);
        putU32(head + 4, kBodySize);
        putU16(head + 8, kBodySize);
        putU16(head + 16, count);
        // Kept as a signed 16-bit value: -1 is stored as 0xFFFF, and readGradSet casts it back to
        // -1.
        putU16(head + 18, static_cast<std::uint16_t>(static_cast<std::int16_t>(current)));
        file.write(head, sizeof head);
        std::int32_t written = 0;
        for (std::int32_t i = 0; i < list.count(); ++i) {
            const GradEntry *e = list.entry(i);
            // A record that fails has its own exceptions caught and its bytes cut back by
            // writeGradRecord, so the loop carries on with the next entry.
            if (e && e->gradient().isValid() && writeGradRecord(*e, file) == BlockCode::kOk)
                ++written;
        }
        // With no record written, the failure code makes the cut below remove the header as well.
        return written > 0 ? BlockCode::kOk : BlockCode::kNoData;
    });
    return code == BlockCode::kOk ? code : cutBack(file, start, code);
}

std::unique_ptr<GradEntry> readGradRecord(File &file, std::int32_t &code) {
    std::uint64_t start = 0;
    std::unique_ptr<GradEntry> entry;
    code = guarded([&] {
        start = file.position();
        std::int32_t c = BlockCode::kOk;
        entry = readRecordBody(file, c);
        return c;
    });
    if (code == BlockCode::kOk)
        return entry;
    // Past the record by its chunk size, so that the next one can be read.
    const std::int32_t skipped = guarded([&] {
        // The failed read may have stopped anywhere in the record, so the skip starts over from
        // its beginning.
        file.seek(static_cast<std::int64_t>(start), File::SeekFrom::Begin);
        std::uint8_t head[8];
        if (file.read(head, sizeof head) != sizeof head)
            return BlockCode::kSkipFailed;
        // The position is now start + 8, just where the chunk size starts counting. A size of 108
        // leads to start + 116, the same place a successful read ends.
        file.seek(static_cast<std::int64_t>(getU32(head + 4)), File::SeekFrom::Current);
        return BlockCode::kOk;
    });
    // The reason the record was bad gives way to the skip failure, which tells readGradSet to
    // stop.
    if (skipped != BlockCode::kOk)
        code = BlockCode::kSkipFailed;
    return nullptr;
}

std::int32_t readGradSet(GradList &list, File &file, std::int32_t &count, std::int32_t &current) {
    count = 0;
    return guarded([&] {
        std::uint8_t head[kHeaderSize];
        if (file.read(head, sizeof head) != sizeof head)
            return BlockCode::kShortRead;
        if (std::memcmp(head, "PGRD", 4) != 0)
            return BlockCode::kBadTag;
        if (getU32(head + 4) != kBodySize)
            return BlockCode::kBadBlockLength;
        if (getU16(head + 8) != kBodySize)
            return BlockCode::kBadHeaderLength;
        // Only version 0 of the set header is accepted, which the writer gets by leaving these
        // bytes zero; records have a version of their own.
        if (getU16(head + 10) > 0)
            return BlockCode::kBadVersion;
        const std::uint32_t stored = getU16(head + 16);
        // An empty set is a success with a count of 0, and current is left as the caller had it.
        if (stored == 0)
            return BlockCode::kOk;
        for (std::uint32_t i = 0; i < stored; ++i) {
            std::int32_t code = BlockCode::kOk;
            std::unique_ptr<GradEntry> e = readGradRecord(file, code);
            // A record that could not even be skipped leaves nothing more to find.
            if (code == BlockCode::kSkipFailed)
                break;
            // Only entries the list accepted are counted. Those already appended stay in it if a
            // later step fails.
            if (e && list.append(std::move(e)) >= 0)
                ++count;
        }
        if (count == 0)
            return BlockCode::kNoData;
        current = static_cast<std::int16_t>(getU16(head + 18));
        return BlockCode::kOk;
    });
}

} // namespace morvane
