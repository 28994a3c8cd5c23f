/*
 * Checks the binary form of a shortcut set, both written and read, against bytes built by hand.
 * The helpers assemble a 16-byte header and 16-byte records, so a case can damage a single field
 * and leave the rest valid. Reading appends to the caller's list, and the result code tells
 * whether the header was refused, the records ended early or nothing usable was left.
 */
#include "core/app/shortcutCatalogue.h"
#include "core/app/shortcutSetFile.h"
#include "core/fileio/blockFileCodes.h"
#include "support/scratchFileFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

using test::ScratchFileTest;

// Low byte first, whatever the byte order of the machine. The braces build the string from two
// chars, so zero bytes stay in it.
std::string le16(std::uint16_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
std::string le32(std::uint32_t v) {
    return le16(static_cast<std::uint16_t>(v)) + le16(static_cast<std::uint16_t>(v >> 16));
}
// The size field counts what follows it: the last 8 header bytes and 16 bytes for each record, so
// two records give 40. The default value of size asks for this sum, and any other value is written
// as given.
std::string header(std::uint16_t count, std::uint16_t version = 1, std::uint16_t recordSize = 16,
                   const char *tag = "SCTS", std::uint32_t size = 0xFFFFFFFF) {
    if (size == 0xFFFFFFFF)
        size = 8 + 16u * count;
    return std::string(tag, 4) + le32(size) + le16(count) + le16(version) + le16(recordSize) +
           le16(0);
}
// Five 16-bit fields, then r16 and r32, make 16 bytes. The writer stores zero in the last two, and
// the reader drops a record in which either is set.
std::string record(std::uint16_t key, std::uint16_t flags, std::uint16_t category,
                   std::uint16_t item, std::uint16_t character = 0, std::uint16_t r16 = 0,
                   std::uint32_t r32 = 0) {
    return le16(key) + le16(flags) + le16(category) + le16(item) + le16(character) + le16(r16) +
           le32(r32);
}

class ShortcutSetFile : public ScratchFileTest {};

TEST_F(ShortcutSetFile, WritesTheBlockByteForByte) {
    const std::vector<ShortcutEntry> entries = {{0x5A, ShortcutEntry::kCtrl, 4, 8},
                                                {0xDB, ShortcutEntry::kRememberedChar, 2, 12, '['}};
    EXPECT_EQ(writeShortcutSet(entries, file_), BlockCode::kOk);
    EXPECT_EQ(bytes(), header(2) + record(0x5A, 1, 4, 8) + record(0xDB, 0x100, 2, 12, '['));
}

TEST_F(ShortcutSetFile, BuiltInSetRoundTrips) {
    const auto builtIn = builtInShortcuts();
    const std::vector<ShortcutEntry> entries(builtIn.begin(), builtIn.end());
    ASSERT_EQ(writeShortcutSet(entries, file_), BlockCode::kOk);
    // Reading starts at the current position, which the write has left behind the data.
    file_.seekToBegin();
    // The entry already in the list must survive, so the entries read are compared from index 1
    // on.
    std::vector<ShortcutEntry> read = {{0x41, 0, 0, 0}};
    EXPECT_EQ(readShortcutSet(read, file_), BlockCode::kOk);
    ASSERT_EQ(read.size(), entries.size() + 1);
    EXPECT_TRUE(std::equal(entries.begin(), entries.end(), read.begin() + 1));
}

// An empty list must be refused before the file is touched, or the old content would be lost.
TEST_F(ShortcutSetFile, AnEmptyListWritesNothing) {
    file_.write("keep", 4);
    EXPECT_EQ(writeShortcutSet({}, file_), BlockCode::kNoData);
    EXPECT_EQ(bytes(), "keep");
}

// A body size below 8 is reported even when the tag is wrong too, so the size is checked first. A
// count of 0 is success, but a set whose records were all dropped is kNoData. In the case of bad
// records, one has a key above 0xFF and two have a reserved field set, so one of four remains.
TEST_F(ShortcutSetFile, ReadsDamagedFilesToTheirCodes) {
    const std::string good = record(0x41, 0, 4, 8);
    const struct {
        const char *name;
        std::string bytes;
        std::int32_t code;
        std::size_t entries; // after the one entry the list held before
    } cases[] = {
        {"short header", header(1).substr(0, 15), BlockCode::kShortRead, 1},
        {"body size below 8 beats a wrong tag", header(1, 1, 16, "XXXX", 7) + good,
         BlockCode::kBadHeaderLength, 1},
        {"wrong tag", header(1, 1, 16, "SCTT") + good, BlockCode::kBadTag, 1},
        {"record size", header(1, 1, 12) + good, BlockCode::kBadDataLength, 1},
        {"version 2 refused though the records fit", header(1, 2) + good, BlockCode::kBadVersion,
         1},
        {"version 0 read", header(1, 0) + good, BlockCode::kOk, 2},
        {"count 0 is success without entries", header(0), BlockCode::kOk, 1},
        {"records cut short keep empty entries", header(3) + good + good.substr(0, 9),
         BlockCode::kShortRead, 4},
        {"bad records are dropped",
         header(4) + record(0x100, 0, 4, 8) + good + record(0x41, 0, 4, 8, 0, 1) +
             record(0x41, 0, 4, 8, 0, 0, 1),
         BlockCode::kOk, 2},
        {"all records dropped is no data", header(1) + record(0x41, 0, 4, 8, 0, 0, 7),
         BlockCode::kNoData, 1},
        {"an empty entry is kept", header(1) + record(0, 0, 4, 8), BlockCode::kOk, 2},
        {"bytes after the records are not read", header(1) + good + "trailing", BlockCode::kOk, 2},
    };
    for (const auto &c : cases) {
        setBytes(c.bytes);
        std::vector<ShortcutEntry> entries = {{0x42, 0, 0, 0}};
        EXPECT_EQ(readShortcutSet(entries, file_), c.code) << c.name;
        EXPECT_EQ(entries.size(), c.entries) << c.name;
        EXPECT_EQ(entries[0], (ShortcutEntry{0x42, 0, 0, 0})) << c.name;
        // Only the set cut short gets here: its header promises three records, the first is
        // complete, and the last keeps its place as an empty entry.
        if (c.code == BlockCode::kShortRead && entries.size() > 2) {
            EXPECT_EQ(entries[1], (ShortcutEntry{0x41, 0, 4, 8})) << c.name;
            EXPECT_TRUE(entries.back().empty()) << c.name;
        }
    }
}

} // namespace
} // namespace morvane
