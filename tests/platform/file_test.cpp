/*
 * Exercises File on a temporary directory and a few system devices: positions and lengths,
 * truncation, sharing locks, positioned reads from several threads, and the cause reported for
 * each failure. Failures surface in two ways: open with an error argument returns false and fills
 * the FileException, while the constructor, reads, writes and seeks throw, which causeOf turns
 * into a value to compare. Contents are checked from outside the File object with readFileBytes,
 * so the tests judge what reached the disk.
 */
#include "platform/file.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace morvane {
namespace {

class FileTest : public ::testing::Test {
protected:
    // Must stay declared before path, whose initialiser calls dir.file; members are initialised in
    // declaration order.
    TempDir dir;
    const std::string path = dir.file("data.bin");

    // The cause of the FileException that op throws; None when it throws nothing.
    template <typename Op> static FileCause causeOf(Op op) {
        // Only FileException becomes a cause. An exception of another type escapes, and gtest
        // reports it as a failure of the running test.
        try {
            op();
        } catch (const FileException &e) {
            return e.cause();
        }
        return FileCause::None;
    }
};

TEST_F(FileTest, WriteSeekReadAndLengthRoundTrip) {
    File f(path, File::ModeCreate | File::ModeReadWrite | File::ShareExclusive);
    f.write("hello world");
    EXPECT_EQ(f.length(), 11u);
    EXPECT_EQ(f.position(), 11u);
    // 11 - 5 = 6, so the next read finds the five bytes of "world" and returns 5 although 16 were
    // asked for.
    EXPECT_EQ(f.seek(-5, File::SeekFrom::End), 6u);
    // Zeroed so that the five bytes read are followed by a terminator, which EXPECT_STREQ needs.
    char buf[16] = {};
    EXPECT_EQ(f.read(buf, sizeof buf), 5u); // short only at the end
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(f.read(buf, 4), 0u);

    f.setLength(20); // grows with zero bytes
    f.seek(11, File::SeekFrom::Begin);
    // Overwriting buf with x shows that the 20 - 11 = 9 zeros come from the file and not from the
    // buffer's old contents.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(f.read(buf, 16), 9u);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(buf[i], 0) << i;
    f.setLength(5);
    EXPECT_EQ(f.length(), 5u);
    // Shrinking the file does not move the position: the last read left it at 20, so 2 more gives
    // 22 although the length is now 5.
    EXPECT_EQ(f.seek(2, File::SeekFrom::Current), 22u); // past the end is allowed
    f.close();
    EXPECT_FALSE(f.isOpen());
    EXPECT_EQ(readFileBytes(path), "hello");
}

TEST_F(FileTest, CreateTruncatesUnlessNoTruncateAndPlainOpenNeedsAnExistingFile) {
    FileException error(FileCause::None, 0, "");
    File f;
    EXPECT_FALSE(f.open(path, File::ModeReadWrite, &error));
    EXPECT_EQ(error.cause(), FileCause::FileNotFound);
    EXPECT_EQ(error.osError(), ENOENT);
    EXPECT_EQ(error.path(), path);
    EXPECT_FALSE(f.isOpen());

    ASSERT_TRUE(writeFileBytes(path, "keep me"));
    // ModeNoTruncate keeps the old content on a create. The seekToEnd is then needed, since a
    // write at the start would replace the first byte instead of appending.
    ASSERT_TRUE(f.open(path, File::ModeCreate | File::ModeNoTruncate | File::ModeWrite));
    f.seekToEnd();
    f.write("!");
    f.close();
    EXPECT_EQ(readFileBytes(path), "keep me!");

    // Without ModeNoTruncate the open itself empties the file; nothing is written before the
    // close.
    ASSERT_TRUE(f.open(path, File::ModeCreate | File::ModeWrite));
    f.close();
    EXPECT_EQ(readFileBytes(path), "");

    EXPECT_EQ(causeOf([&] { File missing(dir.file("nope"), File::ModeRead); }),
              FileCause::FileNotFound);
}

TEST_F(FileTest, SharingModesExcludeEachOtherAndALockedFileIsNeverEmptied) {
    struct Case {
        std::uint32_t first;
        std::uint32_t second;
        bool secondOpens;
    };
    // ShareExclusive tolerates no other lock holder, while two ShareDenyWrite openers coexist. The
    // last row shows that a holder opened with ShareDenyNone does not stop a later ShareExclusive.
    const Case cases[] = {
        {File::ShareExclusive, File::ShareExclusive, false},
        {File::ShareExclusive, File::ShareDenyWrite, false},
        {File::ShareDenyWrite, File::ShareDenyWrite, true},
        {File::ShareDenyWrite, File::ShareExclusive, false},
        {File::ShareDenyRead, File::ShareDenyNone, true}, // no lock asked, none checked
        {File::ShareDenyNone, File::ShareExclusive, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.first << " then " << c.second);
        ASSERT_TRUE(writeFileBytes(path, "content"));
        File first(path, File::ModeRead | c.first);
        File second;
        FileException error(FileCause::None, 0, "");
        // This open would empty the file if it went through, as it creates without ModeNoTruncate.
        // The refused cases therefore also require that the lock is obtained before anything is
        // truncated.
        EXPECT_EQ(second.open(path, File::ModeCreate | File::ModeReadWrite | c.second, &error),
                  c.secondOpens);
        if (!c.secondOpens) {
            EXPECT_EQ(error.cause(), FileCause::SharingViolation);
            EXPECT_EQ(readFileBytes(path), "content");
        }
    }
    // The lock goes with the descriptor.
    { File holder(path, File::ModeRead | File::ShareExclusive); }
    File again;
    EXPECT_TRUE(again.open(path, File::ModeRead | File::ShareExclusive));
}

// Reads at an offset leave the position alone, stop at the end, and do not disturb one another
// when threads share the file.
TEST_F(FileTest, ReadAtLeavesThePositionAndServesThreadsAtOnce) {
    // The term i * 7 repeats every 256 bytes; adding i / 256 makes all 256 blocks of the 65536
    // bytes differ, so a read that is off by whole blocks cannot match by chance.
    std::string bytes(1 << 16, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 256);
    ASSERT_TRUE(writeFileBytes(path, bytes));
    File f(path, File::ModeRead);
    f.seek(5, File::SeekFrom::Begin);
    char buf[8] = {};
    EXPECT_EQ(f.readAt(100, buf, 8), 8u);
    EXPECT_EQ(std::string(buf, 8), bytes.substr(100, 8));
    EXPECT_EQ(f.position(), 5u);
    EXPECT_EQ(f.readAt(bytes.size() - 3, buf, 8), 3u); // short only at the end
    EXPECT_EQ(std::string(buf, 3), bytes.substr(bytes.size() - 3));
    EXPECT_EQ(f.readAt(bytes.size() + 10, buf, 8), 0u);
    // The offset is 2^64 - 3: it does not fit a signed file offset, and adding the 8 bytes asked
    // for would wrap round to 5. It must count as past the end.
    EXPECT_EQ(f.readAt(~std::uint64_t{0} - 2, buf, 8), 0u); // beyond any offset the system has
    EXPECT_EQ(f.position(), 5u);

    // Every thread reads the file in pieces of its own size, in its own order.
    std::vector<std::string> got(4, std::string(bytes.size(), '\0'));
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < got.size(); ++t)
        threads.emplace_back([&, t] {
            // Piece sizes are 997, 1509, 2021 and 2533 bytes, and the count is rounded up: 65536
            // bytes in pieces of 997 make 66 pieces, the last of 731 bytes.
            const std::size_t piece = 997 + 512 * t;
            const std::size_t pieces = (bytes.size() + piece - 1) / piece;
            for (std::size_t k = 0; k < pieces; ++k) {
                // Odd threads walk from the last piece to the first, so threads ask for distant
                // offsets at the same time. Reads that moved a shared position would mix up their
                // data.
                const std::size_t from = (t % 2 ? pieces - 1 - k : k) * piece;
                const std::size_t n = std::min(piece, bytes.size() - from);
                EXPECT_EQ(f.readAt(from, got[t].data() + from, n), n);
            }
        });
    // The strings may be compared only after every thread has stopped writing to them.
    for (std::thread &thread : threads)
        thread.join();
    for (const std::string &g : got)
        EXPECT_EQ(g, bytes);

    File closed;
    EXPECT_EQ(causeOf([&] { closed.readAt(0, buf, 1); }), FileCause::InvalidFile);
    File writeOnly(path, File::ModeWrite);
    EXPECT_EQ(causeOf([&] { writeOnly.readAt(0, buf, 1); }), FileCause::AccessDenied);
}

TEST_F(FileTest, FailedOperationsThrowTheirCause) {
    ASSERT_TRUE(writeFileBytes(path, "abc"));
    File readOnly(path, File::ModeRead);
    EXPECT_EQ(causeOf([&] { readOnly.write("x"); }), FileCause::AccessDenied);
    EXPECT_EQ(causeOf([&] { readOnly.setLength(1); }), FileCause::AccessDenied);
    EXPECT_EQ(causeOf([&] { readOnly.seek(-1, File::SeekFrom::Begin); }), FileCause::BadSeek);
    // The refused seek must leave the position where it was.
    EXPECT_EQ(readOnly.position(), 0u);

    File writeOnly(path, File::ModeWrite);
    char c;
    EXPECT_EQ(causeOf([&] { writeOnly.read(&c, 1); }), FileCause::AccessDenied);

    File closed;
    EXPECT_EQ(causeOf([&] { closed.read(&c, 1); }), FileCause::InvalidFile);
    EXPECT_EQ(causeOf([&] { closed.length(); }), FileCause::InvalidFile);
    // Closing a file that was never opened is no error, unlike reading it or asking its length.
    EXPECT_EQ(causeOf([&] { closed.close(); }), FileCause::None);

    // On Linux a write to /dev/full fails with ENOSPC, which gives a full disk without filling
    // one. It is opened for writing only, because devices opened with read access are refused, as
    // the next test shows.
    File full("/dev/full", File::ModeWrite);
    EXPECT_EQ(causeOf([&] { full.write("x"); }), FileCause::DiskFull);
}

TEST_F(FileTest, BadPathsFailWithTheirCause) {
    ASSERT_TRUE(writeFileBytes(path, "x"));
    // A pipe nobody writes to would block a plain open for ever.
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::uint32_t flags;
        FileCause cause;
    };
    // A path through a regular file is a BadPath, while a missing parent folder is FileNotFound.
    // The path with an embedded zero needs its explicit length of 3, since built from the literal
    // alone it would be just "a"; it must be refused whole rather than cut at the zero.
    const Case cases[] = {
        {dir.path(), File::ModeRead, FileCause::AccessDenied},
        {dir.path(), File::ModeReadWrite, FileCause::AccessDenied},
        {fifo, File::ModeRead, FileCause::AccessDenied},
        {fifo, File::ModeRead | File::ShareDenyWrite, FileCause::AccessDenied},
        {fifo, File::ModeReadWrite, FileCause::AccessDenied},
        {fifo, File::ModeWrite, FileCause::Generic}, // no reader: ENXIO rather than a wait
        {"/dev/zero", File::ModeRead, FileCause::AccessDenied},
        {"/dev/null", File::ModeReadWrite, FileCause::AccessDenied},
        {path + "/below", File::ModeRead, FileCause::BadPath},
        {"", File::ModeRead, FileCause::BadPath},
        {std::string("a\0b", 3), File::ModeRead, FileCause::BadPath},
        {dir.file("missing/x"), File::ModeCreate | File::ModeWrite, FileCause::FileNotFound},
        {path, 0x3, FileCause::BadPath},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        File f;
        FileException error(FileCause::None, 0, "");
        EXPECT_FALSE(f.open(c.path, c.flags, &error));
        EXPECT_EQ(error.cause(), c.cause);
    }
}

TEST(FileCause, ErrnoValuesMapToTheirCauses) {
    struct Case {
        int err;
        FileCause cause;
    };
    // EWOULDBLOCK maps to LockViolation, yet an open refused over a lock reports SharingViolation
    // in the sharing test, so this mapping alone does not decide the cause that open gives.
    const Case cases[] = {
        {0, FileCause::None},
        {ENOENT, FileCause::FileNotFound},
        {ENOTDIR, FileCause::BadPath},
        {ENAMETOOLONG, FileCause::BadPath},
        {EMFILE, FileCause::TooManyOpenFiles},
        {EACCES, FileCause::AccessDenied},
        {EROFS, FileCause::AccessDenied},
        {EBADF, FileCause::InvalidFile},
        {ESPIPE, FileCause::BadSeek},
        {EIO, FileCause::HardIO},
        {EWOULDBLOCK, FileCause::LockViolation},
        {ENOSPC, FileCause::DiskFull},
        {EFBIG, FileCause::DiskFull},
        {ENOMEM, FileCause::Generic},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.err);
        EXPECT_EQ(fileCauseFromErrno(c.err), c.cause);
    }
}

} // namespace
} // namespace morvane
