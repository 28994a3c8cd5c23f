/*
 * Tests writing and reading gradient sets through writeGradSet() and readGradSet(). entryOf()
 * builds list entries, written() turns a list into bytes and readInto() reads bytes back into a
 * Read, so both ends can be compared. The failure tests write a good set, patch fields at fixed
 * offsets and read it again. Those offsets depend on the layout: a 40-byte header, then records
 * made of a 40-byte head, a name length, a name field and 32-byte stops. A damaged record is
 * skipped on its own, while a damaged header fails the set.
 */
#include "core/base/byteFields.h"
#include "core/fileio/blockFileCodes.h"
#include "core/fileio/gradSetFile.h"
#include "platform/memoryFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace morvane {
namespace {

// An entry of n stops from black to white with an inner stop at each step, named name.
std::unique_ptr<GradEntry> entryOf(const char *name, std::int32_t inner = 0) {
    auto e = std::make_unique<GradEntry>();
    EXPECT_TRUE(e->gradient().setTwoColors(0x000000, 0xFFFFFF, false));
    // The positions rise by 0x100 so that no two inner stops coincide: inner = 2 gives 0x8000 and
    // 0x8100.
    for (std::int32_t i = 0; i < inner; ++i)
        e->gradient().insertStop(0x8000 + i * 0x100);
    e->setName(name);
    return e;
}

// Returns whatever was written even when writeGradSet() reports a failure; the result code is
// dropped unless the caller passes code.
std::vector<std::uint8_t> written(const GradList &list, std::int32_t current,
                                  std::int32_t *code = nullptr) {
    ScratchFile out;
    const std::int32_t c = writeGradSet(list, out.file(), current);
    if (code)
        *code = c;
    return out.bytes();
}

// The starting values differ from those the tests expect of a successful read, so a field the
// reader leaves unset shows up.
struct Read {
    GradList list;
    std::int32_t code = -1, count = -1, current = -9;
};

void readInto(Read &r, const std::vector<std::uint8_t> &bytes) {
    MemoryFile in(bytes.data(), bytes.size());
    r.code = readGradSet(r.list, in.file(), r.count, r.current);
}

TEST(GradSetFile, ASetRoundTripsItsStopsNamesAndOwnSettings) {
    GradList list;
    list.append(entryOf("グラデーション 1", 2));
    auto own = entryOf("abc");
    // Only this entry has settings of its own, and one of its stops has a changed colour source,
    // so both have to survive beside plain entries.
    own->ownSettings = true;
    own->settings = {2, 1, 1, 7};
    own->gradient().stop(1).colorSource = 2;
    list.append(std::move(own));
    list.append(entryOf(""));
    const auto bytes = written(list, 1);
    Read r;
    readInto(r, bytes);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.current, 1);
    ASSERT_EQ(r.list.count(), 3);
    for (std::int32_t i = 0; i < 3; ++i) {
        const GradObj &a = list.entry(i)->gradient(), &b = r.list.entry(i)->gradient();
        EXPECT_EQ(b.name(), a.name());
        ASSERT_EQ(b.last(), a.last());
        // last() is the index of the last stop, not a count, so the loop includes it.
        for (std::int32_t s = 0; s <= a.last(); ++s)
            EXPECT_EQ(b.stop(s), a.stop(s)) << i << ":" << s;
        EXPECT_EQ(r.list.entry(i)->ownSettings, list.entry(i)->ownSettings);
    }
    EXPECT_EQ(r.list.entry(1)->settings, (GradSettings{2, 1, 1, 7}));
    // Written again, the bytes are the same.
    EXPECT_EQ(written(r.list, 1), bytes);
}

// The field holds the name and its terminator, rounded up to a multiple of 4: "abc" needs 4 bytes
// and fits exactly, "abcd" needs 5 and takes 8. An empty name has no field at all, not even a
// terminator.
TEST(GradSetFile, NameFieldsAreRoundedToWholeWordsWithATerminator) {
    struct Case {
        const char *name;
        std::uint32_t field;
    } cases[] = {{"", 0}, {"abc", 4}, {"abcd", 8}, {"グラ", 8}};
    for (const Case &c : cases) {
        GradList list;
        list.append(entryOf(c.name));
        const auto bytes = written(list, 0);
        // Header, record head, name length, name, two stops.
        ASSERT_EQ(bytes.size(), 40u + 40u + 4u + c.field + 64u) << c.name;
        EXPECT_EQ(getU32(bytes.data() + 80), c.field);
        // The chunk length at offset 4 of a record leaves out the record's first eight bytes. For
        // "abc" the record has 112 bytes and the length is 104.
        EXPECT_EQ(getU32(bytes.data() + 44), 32u + 4u + c.field + 64u);
    }
}

TEST(GradSetFile, NothingValidWritesNothing) {
    GradList empty;
    std::int32_t code = -1;
    EXPECT_TRUE(written(empty, -1, &code).empty());
    EXPECT_EQ(code, BlockCode::kNoData);
    GradList invalid;
    // An entry whose gradient was never set up does not count as valid, so this list is treated
    // like an empty one.
    invalid.append(std::make_unique<GradEntry>());
    EXPECT_TRUE(written(invalid, 0, &code).empty());
    EXPECT_EQ(code, BlockCode::kNoData);
}

// Byte offsets of the second record in a two-entry set of plain two-stop gradients named "ab".
constexpr std::size_t kRecordSize = 40 + 4 + 4 + 64;
constexpr std::size_t kSecond = 40 + kRecordSize;

TEST(GradSetFile, BadRecordsAreSkippedAndTheRestRead) {
    GradList list;
    list.append(entryOf("ab"));
    list.append(entryOf("ab"));
    const auto good = written(list, 0);
    // "ab" takes a 4-byte name field, so a record has 112 bytes and the file 264. The offsets in
    // the cases hold only for this layout.
    ASSERT_EQ(good.size(), 40 + 2 * kRecordSize);
    struct Case {
        const char *what;
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
        std::int32_t expectedCount;
    } cases[] = {
        {"stop record size 28", 40 + 22, {28, 0}, 1},
        {"record version 2", 40 + 12, {2}, 1},
        {"wrong tag", 40, {'X'}, 1},
        {"name longer than the chunk", 40 + 40, {0xFF, 0xFF, 0, 0}, 1},
        {"negative weight", 40 + 48 + 16, {0xFF, 0xFF, 0xFF, 0xFF}, 1},
        {"weights summing past 2^31", 40 + 48 + 16, {0xFF, 0xFF, 0xFF, 0x7F}, 1},
        {"more stops than the chunk", 40 + 20, {3, 0}, 1},
        {"header count past the records", 16, {5, 0}, 2},
    };
    // Apart from the header count, the cases damage the first record, so a count of 1 means the
    // reader went past it and found the second. The stops begin at offset 48 of a record, and a
    // weight is at offset 16 of its stop.
    for (const Case &c : cases) {
        auto bytes = good;
        std::memcpy(bytes.data() + c.offset, c.bytes.data(), c.bytes.size());
        Read r;
        readInto(r, bytes);
        EXPECT_EQ(r.code, 0) << c.what;
        EXPECT_EQ(r.count, c.expectedCount) << c.what;
    }
    // A chunk and a name that both claim more than the file holds: the name is refused before
    // anything is allocated for it, and the record before it is kept.
    auto bytes = good;
    // With the chunk length at its maximum, a name of 2^24 bytes fits the chunk, so checking
    // against the chunk is not enough to refuse it.
    putU32(bytes.data() + 40 + kRecordSize + 4, 0xFFFFFFFFu);
    putU32(bytes.data() + 40 + kRecordSize + 40, 1u << 24);
    Read r;
    readInto(r, bytes);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.count, 1);
}

TEST(GradSetFile, BadHeadersFailTheWholeSet) {
    GradList list;
    list.append(entryOf("ab"));
    const auto good = written(list, 0);
    struct Case {
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
        std::int32_t code;
    } cases[] = {
        {0, {'X'}, BlockCode::kBadTag},
        {4, {31}, BlockCode::kBadBlockLength},
        {8, {31}, BlockCode::kBadHeaderLength},
        {10, {1}, BlockCode::kBadVersion},
    };
    // Each case patches one header field of a good set, so the code returned belongs to that
    // field.
    for (const Case &c : cases) {
        auto bytes = good;
        std::memcpy(bytes.data() + c.offset, c.bytes.data(), c.bytes.size());
        Read r;
        readInto(r, bytes);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.list.count(), 0);
    }
    Read shortRead;
    // 20 bytes are half of the 40-byte header.
    readInto(shortRead, std::vector<std::uint8_t>(good.begin(), good.begin() + 20));
    EXPECT_EQ(shortRead.code, BlockCode::kShortRead);
    // A count of 0 reads as success with nothing; records that all fail as no data.
    auto none = good;
    // Offset 16 is the low byte of the record count, which was 1.
    none[16] = 0;
    Read zero;
    readInto(zero, none);
    EXPECT_EQ(zero.code, 0);
    EXPECT_EQ(zero.count, 0);
    auto broken = good;
    // Damages the tag of the only record. The header still promises one record, which is what sets
    // this apart from a count of 0.
    broken[40] = 'X';
    Read bad;
    readInto(bad, broken);
    EXPECT_EQ(bad.code, BlockCode::kNoData);
}

TEST(GradSetFile, AVersionZeroRecordLoadsWithSpecifiedColours) {
    GradList list;
    auto e = entryOf("ab");
    e->gradient().stop(0).colorSource = 1;
    list.append(std::move(e));
    auto bytes = written(list, 0);
    // Offset 12 of a record is its version. The colour source 1 is still in the bytes, but for
    // version 0 it is read as 0. Version 2 in the same place gets a record skipped.
    bytes[40 + 12] = 0;
    Read r;
    readInto(r, bytes);
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.list.entry(0)->gradient().stop(0).colorSource, 0);
}

} // namespace
} // namespace morvane
