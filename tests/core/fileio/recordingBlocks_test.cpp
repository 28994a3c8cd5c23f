/*
 * Checks that a recording's pages are written as one CMDS block followed by a BCMD block for each
 * page, come back unchanged, and are refused when a field is damaged. The tests write to the
 * fixture's scratch file and look at its raw bytes through u32 and pages, or patch them with put32
 * and read the result. Offsets count from the start of a block: 8 bytes of tag and length, then
 * the fields, handled here as 32-bit values. The CMDS block takes 40 bytes in all, so the first
 * BCMD block starts at 40.
 */
#include "core/fileio/recordingBlocks_p.h"

#include "core/base/byteFields.h"
#include "core/fileio/blockFile.h"
#include "platform/workerPool.h"
#include "support/scratchFileFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace morvane {
namespace {

constexpr std::uint32_t kPage = RecordingPages::kPageSize;

// The pattern mixes a value that repeats every 256 bytes with one that changes every 512, so
// neighbouring stretches of data differ and a misplaced piece shows. The command count must not be
// zero, since a record without commands is refused on reading.
RecordingPages recordingOf(std::uint32_t used) {
    RecordingPages r;
    std::vector<std::uint8_t> bytes(used);
    for (std::uint32_t i = 0; i < used; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 131u) ^ (i >> 9));
    EXPECT_TRUE(r.append(bytes.data(), bytes.size()));
    r.commandCount = 17;
    return r;
}

class RecordingBlocksTest : public test::ScratchFileTest {
protected:
    static std::uint32_t u32(const std::string &b, std::size_t at) {
        return getU32(reinterpret_cast<const std::uint8_t *>(b.data()) + at);
    }
    static void put32(std::string &b, std::size_t at, std::uint32_t v) {
        putU32(reinterpret_cast<std::uint8_t *>(b.data()) + at, v);
    }
    // The starts of the BCMD blocks after the CMDS block.
    static std::vector<std::size_t> pages(const std::string &b) {
        std::vector<std::size_t> at;
        // A block spans its 8-byte head plus the length stored at offset 4, so a length of 32
        // moves the position on by 40. The bound asks for a whole head because the step reads the
        // length from it.
        for (std::size_t pos = 40; pos + 8 <= b.size(); pos += 8 + u32(b, pos + 4))
            at.push_back(pos);
        return at;
    }
};

TEST_F(RecordingBlocksTest, PagesAreWrittenOneBlockEachAndReadBackByteForByte) {
    // One full page, one byte more, and five bytes less than three pages give 1, 2 and 3 blocks,
    // whose last raw lengths are kPage, 1 and kPage - 5.
    for (const std::uint32_t used : {kPage, kPage + 1, 3 * kPage - 5}) {
        SCOPED_TRACE(used);
        const RecordingPages original = recordingOf(used);
        setBytes({});
        ASSERT_EQ(writeCmdsBlock(file_, &original), 0);
        const std::string b = bytes();
        EXPECT_EQ(b.substr(0, 4), "CMDS");
        EXPECT_EQ(u32(b, 4), 32u);
        EXPECT_EQ(u32(b, 16), 17u);
        EXPECT_EQ(u32(b, 20), used);
        EXPECT_EQ(u32(b, 28), kPage);
        const auto at = pages(b);
        ASSERT_EQ(at.size(), (used + kPage - 1) / kPage);
        EXPECT_EQ(u32(b, 24), at.size());
        for (std::size_t i = 0; i < at.size(); ++i) {
            EXPECT_EQ(u32(b, at[i] + 12), i * kPage);
            EXPECT_EQ(u32(b, at[i] + 16),
                      std::min(kPage, used - static_cast<std::uint32_t>(i) * kPage));
            const std::uint32_t packed = u32(b, at[i] + 20);
            const std::uint32_t padded = u32(b, at[i] + 24);
            // Packed data is padded to a multiple of four, so 5 packed bytes take 8. The block
            // length counts the padding and the 24 bytes of fields before the data, but not the
            // 8-byte head.
            EXPECT_EQ(padded, (packed + 3) & ~3u);
            EXPECT_EQ(u32(b, at[i] + 4), padded + 24);
        }
        RecordingPages back;
        file_.seekToBegin();
        ASSERT_EQ(readCmdsBlock(file_, back), 0);
        // The reader has to consume the BCMD blocks as well, so that whatever follows them is met
        // at the right position.
        EXPECT_EQ(file_.position(), b.size());
        ASSERT_EQ(back.usedBytes, used);
        EXPECT_EQ(back.commandCount, 17u);
        for (std::uint32_t p = 0; p * kPage < used; ++p)
            ASSERT_EQ(0, std::memcmp(back.pages[p]->data(), original.pages[p]->data(),
                                     std::min(kPage, used - p * kPage)));
        // Stepping over lands at the same place and changes nothing.
        RecordingPages skipped;
        file_.seekToBegin();
        ASSERT_EQ(skipCmdsBlock(file_, &skipped), 0);
        EXPECT_EQ(file_.position(), b.size());
        EXPECT_TRUE(skipped.pages.empty());
    }
}

TEST_F(RecordingBlocksTest, PagesCompressedOnAnyNumberOfThreadsWriteTheSameBytes) {
    // More pages than one batch compressed side by side.
    const RecordingPages original = recordingOf(70 * kPage + 123);
    std::string one;
    // The run on one thread has to stay first in the list: it sets the bytes that the later runs
    // are compared with.
    for (const std::size_t threads :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{8}}) {
        SCOPED_TRACE(threads);
        const ScopedThreadCount scoped(threads);
        setBytes({});
        ASSERT_EQ(writeCmdsBlock(file_, &original), 0);
        if (threads == 1)
            one = bytes();
        else
            EXPECT_TRUE(bytes() == one);
    }
    // 70 full pages and 123 bytes more make 71 blocks.
    EXPECT_EQ(pages(one).size(), 71u);
}

TEST_F(RecordingBlocksTest, RecordingsThatCannotBeSavedLeaveTheFileAsItWas) {
    setBytes("keep");
    // From the end of the file, anything a refused save left behind would show up after the four
    // bytes.
    file_.seekToEnd();
    RecordingPages player = recordingOf(100);
    player.recording = false;
    EXPECT_EQ(writeCmdsBlock(file_, &player), BlockCode::kNoData);
    EXPECT_EQ(writeCmdsBlock(file_, static_cast<const RecordingPages *>(nullptr)),
              BlockCode::kNoData);
    RecordingPages short_ = recordingOf(100);
    short_.usedBytes = 3 * kPage; // more than its pages hold
    EXPECT_EQ(writeCmdsBlock(file_, &short_), BlockCode::kBadDataLength);
    EXPECT_EQ(bytes(), "keep");
}

TEST_F(RecordingBlocksTest, DamagedRecordsAreRefusedWithTheirCodes) {
    const RecordingPages original = recordingOf(2 * kPage);
    ASSERT_EQ(writeCmdsBlock(file_, &original), 0);
    const std::string good = bytes();
    const auto at = pages(good);

    struct Case {
        const char *what;
        std::size_t offset;
        std::uint32_t value;
        std::int32_t code;
    };
    // Each case changes one field in a fresh copy of a file with two full pages. The first five
    // offsets lie in the CMDS block, the others in a BCMD block: at[1] + 12 is the second page's
    // offset, kPage in the good file, and at[1] + 16 is its raw length.
    const Case cases[] = {
        {"version 47", 8, 47, BlockCode::kBadVersion},
        {"page size 32768", 28, 32768, BlockCode::kBadPageSize},
        {"no commands", 16, 0, BlockCode::kBadDataFormat},
        {"used beyond the pages", 20, 2 * kPage + 1, BlockCode::kBadDataLength},
        {"pages the file cannot hold", 24, 0x10000000, BlockCode::kBadDataLength},
        {"page at the wrong offset", at[1] + 12, 0, BlockCode::kBadDataLength},
        {"raw length beyond a page", at[0] + 16, kPage + 1, BlockCode::kBadDataLength},
        {"storage 2", at[0] + 8, 2, BlockCode::kNotSupported},
        {"second page holds less", at[1] + 16, 100, BlockCode::kBadDataLength},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string b = good;
        put32(b, c.offset, c.value);
        setBytes(b);
        RecordingPages back;
        EXPECT_EQ(readCmdsBlock(file_, back), c.code);
        // Even when the first page is sound and the second is refused, no bytes may be left
        // counted as used.
        EXPECT_EQ(back.usedBytes, 0u);
        // The reader can go on after the CMDS block.
        EXPECT_EQ(file_.position(), 40u);
        // The refused version number is still handed back, so a caller can report it.
        if (c.code == BlockCode::kBadVersion) {
            EXPECT_EQ(back.version, 47);
        }
    }
    // Pages that hold less than the used bytes say so, also when the short one comes first.
    std::string b = good;
    // The used count now lies ten bytes below the 2 * kPage that the two pages hold, so the sizes
    // disagree in the other direction from the last case above.
    put32(b, 20, 2 * kPage - 10);
    setBytes(b);
    RecordingPages back;
    EXPECT_EQ(readCmdsBlock(file_, back), BlockCode::kBadDataLength);
}

TEST_F(RecordingBlocksTest, StoredPagesAreCopiedAsTheyStand) {
    std::string b(40, '\0');
    std::memcpy(b.data(), "CMDS", 4);
    put32(b, 4, 32);
    put32(b, 8, 46);
    put32(b, 16, 1);
    put32(b, 20, 6);
    put32(b, 24, 1);
    put32(b, 28, kPage);
    std::string page(32, '\0');
    std::memcpy(page.data(), "BCMD", 4);
    put32(page, 4, 8 + 24);
    put32(page, 16, 6);
    // The packed length is 0 here, while the padded length still announces the 8 bytes that
    // follow; the raw length says that 6 of them count.
    put32(page, 20, 0);
    put32(page, 24, 8);
    b += page + std::string("packet\0\0", 8);
    setBytes(b);
    RecordingPages back;
    ASSERT_EQ(readCmdsBlock(file_, back), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(back.pages[0]->data()), 6), "packet");
    // A stored page longer than its data is refused rather than read past it.
    put32(b, 20, 9);
    // The page's data starts at 72 and its block 32 bytes earlier, at 40, so this is the raw
    // length at 56. Both lengths become 9 so that they agree with each other and only the 8 bytes
    // of data fall short.
    put32(b, 72 - 32 + 16, 9);
    setBytes(b);
    RecordingPages bad;
    EXPECT_EQ(readCmdsBlock(file_, bad), BlockCode::kBadDataLength);
}

} // namespace
} // namespace morvane
