/*
 * Checks a read ahead against a file of known bytes: what it hands over must equal the file's own
 * content, and the file position must move by just the count taken. A take may give fewer bytes
 * than asked, or none, in which case the position stays put. The last test covers how a read ahead
 * is looked up from its file while several are alive.
 */
#include "core/fileio/readAhead_p.h"

#include "platform/workerPool.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace morvane {
namespace {

class ReadAheadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The i / 251 term makes bytes 256 apart differ, so data taken from a wrong offset cannot
        // match by repetition.
        for (std::size_t i = 0; i < kSize; ++i)
            bytes.push_back(static_cast<char>((i * 131 + i / 251) & 0xFF));
        ASSERT_TRUE(writeFileBytes(dir.file("bytes.bin"), bytes));
        ASSERT_TRUE(file.open(dir.file("bytes.bin"), File::ModeRead));
    }

    static constexpr std::size_t kSize = 100000;
    // Declared before file, so it is destroyed after it.
    TempDir dir;
    std::string bytes;
    File file;
};

TEST_F(ReadAheadTest, TakesTheFilesOwnBytesFromWhereTheyAreHeld) {
    const ScopedThreadCount threads(8);
    struct Case {
        const char *name;
        std::uint64_t startAt; // where the read ahead begins
        std::uint64_t position;
        std::uint64_t asked;
        std::uint64_t taken;
    };
    // With kSize 100000, the third case asks for 500 bytes at 99960 and gets the 40 that remain.
    const Case cases[] = {
        {"inside", 1000, 1500, 300, 300},
        {"at its start", 1000, 1000, 64, 64},
        {"up to the file's end", kSize - 100, kSize - 40, 500, 40},
        {"before it", 1000, 999, 10, 0},
        {"past the file's end", kSize, kSize - 10, 10, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReadAhead ahead(file);
        ahead.start(c.startAt);
        file.seek(static_cast<std::int64_t>(c.position), File::SeekFrom::Begin);
        std::vector<std::uint8_t> out(c.asked, 0);
        ASSERT_EQ(ahead.take(out.data(), c.asked), c.taken);
        EXPECT_EQ(file.position(), c.position + c.taken);
        EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(c.taken)),
                  bytes.substr(c.position, c.taken));
    }
}

TEST_F(ReadAheadTest, OnOneThreadNothingIsReadAhead) {
    const ScopedThreadCount threads(1);
    ReadAhead ahead(file);
    ahead.start(0);
    std::uint8_t out[16] = {};
    EXPECT_EQ(ahead.take(out, sizeof out), 0u);
    EXPECT_EQ(file.position(), 0u);
}

TEST_F(ReadAheadTest, BelongsToItsFileAndThreadUntilItGoes) {
    File other;
    ASSERT_TRUE(other.open(dir.file("bytes.bin"), File::ModeRead));
    EXPECT_EQ(ReadAhead::of(file), nullptr);
    {
        ReadAhead outer(file);
        EXPECT_EQ(ReadAhead::of(file), &outer);
        EXPECT_EQ(ReadAhead::of(other), nullptr);
        {
            ReadAhead inner(other);
            EXPECT_EQ(ReadAhead::of(other), &inner);
            // The newer read ahead hides the outer one, even for the outer one's own file, until
            // its scope ends.
            EXPECT_EQ(ReadAhead::of(file), nullptr);
        }
        EXPECT_EQ(ReadAhead::of(file), &outer);
    }
    EXPECT_EQ(ReadAhead::of(file), nullptr);
}

} // namespace
} // namespace morvane
